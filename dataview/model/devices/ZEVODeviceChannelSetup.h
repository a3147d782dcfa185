#pragma once
// The object for one audio device of the computer: it binds to the device
// through the audio hardware layer, builds and owns the device's channels
// (inputs and outputs numbered from 1, a master channel of each direction
// numbered 0, and combined input channels after the hardware inputs), owns
// the device's real-time data path (ZEVODeviceIOEngine), starts and stops
// its I/O, keeps its settings, follows the hardware's notices, and keeps its
// configuration in the user defaults and in the project archive.
//
// Threads: everything runs on the main thread except the engine's threads
// and the hardware listener. The listener forwards device-change and rate
// notices to the main thread without waiting, and hands a stream-
// configuration change to the main thread, where the device stops its
// callback, rebuilds its channels and buffers and starts again.
//
// Hardware failures are caught at every call: the operation then has no
// further effect and the last known values serve.

#include "AudioHardwareTypes.h"
#include "CAStreamBasicDescription.h"
#include "OVRAElement.h"
#include "ScriptProperties.h"
#include "ZEVODeviceChannelOwner.h"
#include "ZEVODeviceLosses.h"
#include "ZEVOFactoryCalibrationData.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class ZEVOCustomDeviceChannel;
class ZEVODataDestination;
class ZEVODataSource;
class ZEVODeviceChannel;
class ZEVODeviceIOEngine;

// The four user-default dictionaries of the per-device configuration, keyed
// by the device's unique identifier.
inline constexpr const char* ZEVOAudioDevicesKey = "ZEVOAudioDevicesKey";
inline constexpr const char* ZEVOAudioDeviceInputChannelsKey = "ZEVOAudioDeviceInputChannelsKey";
inline constexpr const char* ZEVOAudioDeviceOutputChannelsKey = "ZEVOAudioDeviceOutputChannelsKey";
inline constexpr const char* ZEVOAudioDeviceCustomChannelsKey = "ZEVOAudioDeviceCustomChannelsKey";
// Application default: a device rebound from a project takes the project's
// rate and buffer size.
inline constexpr const char* ZEVORestoreProjectDeviceRateInfoKey = "RestoreProjectDeviceRateInfoKey";

class ZEVODeviceChannelSetup : public OVRAElement, public ZEVODeviceChannelOwner, public tsl::ScriptPropertyOwner {
public:
    // Units indexes of the device's sensitivities and calibration levels.
    static constexpr std::uint32_t kUnitsFullScale = 0;
    static constexpr std::uint32_t kUnitsVolts = 1;
    // Delay of the start of a device that was running when its project was
    // saved, after it is bound.
    static constexpr int kDelayedStartMilliseconds = 1000;

    // For a present device: builds its channels and data path, restores its
    // saved configuration (or saves the current one when none is saved),
    // reads its formats and installs its listener. Idle until started.
    explicit ZEVODeviceChannelSetup(tsl::AudioObjectID deviceID);
    // An unbound object for the unarchiver; decode() fills it.
    explicit ZEVODeviceChannelSetup(tsl::DecodeTag);
    // Stops I/O, removes the listener, ends the worker.
    ~ZEVODeviceChannelSetup() override;

    // Registers the four configuration dictionaries as empty ones.
    static void setUserDefaults();

    // Binding.
    std::uint32_t deviceID() const override { return deviceID_; }
    bool isBound() const { return deviceID_ != 0; }
    // A decoded object takes present hardware: buffers, callback, rate and
    // buffer size (when "RestoreProjectDeviceRateInfoKey" is on), data
    // sources, formats, the channels' parent and volume, listener; a device
    // saved running starts kDelayedStartMilliseconds later.
    void restoreDeviceID(tsl::AudioObjectID deviceID);
    // The same device came back under a new identifier: stops it, moves the
    // callback registration, the listener and the channels to the new one.
    void setDeviceID(tsl::AudioObjectID deviceID);
    // Gives up every channel (a decoded object takes this one's place).
    void releaseChannels();

    // Identity.
    std::string name() const override { return deviceName_; }
    void setName(const std::string& name) override { deviceName_ = name; }
    std::string uniqueID() const override { return deviceUID_; }
    std::string deviceUID() const override { return deviceUID_; }
    std::string deviceName() const override { return deviceName_; }
    void setDeviceName(const std::string& name) { deviceName_ = name; }
    const std::string& deviceInputName() const { return deviceInputName_; }
    void setDeviceInputName(const std::string& name) { deviceInputName_ = name; }
    const std::string& deviceManufacturer() const { return deviceManufacturer_; }
    // Empty when the hardware has no model identifier.
    const std::string& deviceModelUID() const { return deviceModelUID_; }
    const std::string& deviceInputTransducerType() const { return transducerType_; }
    void setDeviceInputTransducerType(const std::string& type) { transducerType_ = type; }
    const std::vector<std::string>& supportedUnits() const { return supportedUnits_; }
    void setSupportedUnits(std::vector<std::string> units) { supportedUnits_ = std::move(units); }
    bool supportsFactoryCalibration() const { return supportsFactoryCalibration_; }
    void setSupportsFactoryCalibration(bool supports) { supportsFactoryCalibration_ = supports; }
    const std::string& deviceSerialNumber() const { return deviceSerialNumber_; }
    void setDeviceSerialNumber(const std::string& serial) { deviceSerialNumber_ = serial; }
    // The accelerometer's calibration record, read from its hardware name;
    // empty for any other device. Not archived: it is read again whenever
    // the device is recognised.
    const ZEVOFactoryCalibrationData::AccelerometerRecord& embeddedCalibrationRecord() const { return embeddedRecord_; }
    void setEmbeddedCalibrationRecord(const ZEVOFactoryCalibrationData::AccelerometerRecord& record)
    {
        embeddedRecord_ = record;
    }
    // The accelerometer's identification record; empty for any other input.
    std::string getTMS333D01WaveChunkData() const override;

    // Channels. Input channels: the hardware ones, then the combined ones.
    std::vector<ZEVODeviceChannel*> inputChannels() const;
    std::vector<ZEVODeviceChannel*> outputChannels() const;
    // Input channels followed by output channels.
    std::vector<ZEVODeviceChannel*> allChannels() const;
    std::uint32_t numInputChannels() const override { return static_cast<std::uint32_t>(inputs_.size()); }
    std::uint32_t numOutputChannels() const override { return static_cast<std::uint32_t>(outputs_.size()); }
    std::uint32_t numDeviceInputChannels() const { return numDeviceInputChannels_; }
    std::uint32_t numAllChannels() const { return numInputChannels() + numOutputChannels(); }
    // Index 0 is channel number 1; nullptr beyond the end.
    ZEVODeviceChannel* getChannelAtIndex(std::uint32_t index, bool input) const override;
    ZEVODeviceChannel* masterInputChannel() const { return masterInput_.get(); }
    ZEVODeviceChannel* masterOutputChannel() const { return masterOutput_.get(); }
    // A combined channel numbered after the last input channel, with a work
    // buffer for the largest block and, on a device with two or more
    // hardware inputs, its first operand at position 1. nullptr (nothing
    // added) on a device without hardware inputs.
    ZEVOCustomDeviceChannel* addCustomDeviceChannel();
    // Takes it out of the channel lists; the object stays valid for whoever
    // still holds it until this device object goes.
    void removeCustomDeviceChannel(ZEVODeviceChannel* channel);
    // Takes source and destination (either may be nullptr) off every channel
    // of this device, every attachment of them, and returns once no walk of
    // the I/O thread or the worker can still call them: what whoever frees an
    // element that routes may still use does first.
    void detachEverywhere(ZEVODataSource* source, ZEVODataDestination* destination);
    // Builds the channels for the hardware's current layout.
    void updateChannelSetup();

    // I/O. StartIO answers whether the device runs, StopIO whether it is
    // stopped; neither does anything on an unbound object. A device whose
    // worker could not be made does not start (the console says why).
    bool StartIO();
    bool StopIO();
    bool deviceIsRunning() const { return running_; }
    void setDeviceIsRunning(bool running);

    // Rate and buffer size: the getters read the hardware and answer the last
    // known value when it fails; the setters store what the hardware took.
    // Off the main thread deviceIOBufferSize() answers the last known size
    // without asking the hardware.
    double nominalSampleRate() override;
    void setNominalSampleRate(double rate);
    std::uint32_t deviceIOBufferSize() override;
    void setDeviceIOBufferSize(std::uint32_t frames);

    // Positions of the current data source in the device's list of available
    // sources; -1 without a data-source control.
    std::int32_t deviceInputSourceSelection();
    std::int32_t deviceOutputSourceSelection();
    void setDeviceInputSourceSelection(std::int32_t position);
    void setDeviceOutputSourceSelection(std::int32_t position);
    // The stream-format choice of the set-up window; -1 when none was made.
    std::int32_t deviceIOStreamFormatSelection() const { return streamFormatSelection_; }
    void setDeviceIOStreamFormatSelection(std::int32_t selection) { streamFormatSelection_ = selection; }

    // Streams and formats.
    const std::vector<tsl::AudioObjectID>& deviceInputStreams() const { return inputStreams_; }
    const std::vector<tsl::AudioObjectID>& deviceOutputStreams() const { return outputStreams_; }
    tsl::AudioObjectID currentInputStream() const { return currentInputStream_; }
    tsl::AudioObjectID currentOutputStream() const { return currentOutputStream_; }
    // The distinct physical formats of the first stream of a direction
    // ('inpt' for input, anything else for output), rates cleared, AC-3
    // left out.
    void UpdatePhysicalFormatList(std::uint32_t direction);
    const std::vector<tsl::CAStreamBasicDescription>& physicalFormats() const { return physicalFormats_; }
    // The first stream's current virtual format (the last one read when the
    // hardware fails).
    const tsl::CAStreamBasicDescription& currentIOProcStreamFormat(bool input);
    bool hasVolumeControlForChannel(std::uint32_t channel, bool onInput) const;

    // Units: index 0 "FS", 1 "V"; an absent label counts as "FS".
    std::uint32_t defaultUnitsPopupIndex() const { return unitsIndex_; }
    std::string deviceUnitLabel() const override { return deviceUnitLabel_; }
    void setDeviceUnitLabel(const std::string& label) override;
    void setUnitsByIndex(std::uint32_t index, const std::string& label);
    double sensitivityForUnitsAtIndex(std::uint32_t index, bool input) const;
    void setSensitivity(double sensitivity, std::uint32_t index, bool input);
    // The sensitivity of the current units for that direction.
    double sensitivityForInput(bool input) const override;
    double inputSensitivity() const { return sensitivityForInput(true); }
    double outputSensitivity() const { return sensitivityForInput(false); }
    void setInputSensitivity(double sensitivity) { setSensitivity(sensitivity, unitsIndex_, true); }
    void setOutputSensitivity(double sensitivity) { setSensitivity(sensitivity, unitsIndex_, false); }
    double calLevelForUnitsAtIndex(std::uint32_t index, bool input) const;
    void setCalLevel(double level, std::uint32_t index, bool input);

    // Notices. While updateNotificationRequired is false the listener drops
    // device-change and rate notices (stream changes are always handled).
    bool updateNotificationRequired() const { return updateNotificationRequired_.load(); }
    void setUpdateNotificationRequired(bool required) { updateNotificationRequired_.store(required); }
    void resetUpdateNotificationRequired() { setUpdateNotificationRequired(true); }
    // Tells the application delegate that device properties changed.
    void noteDevicePropertyChange();
    void InstallListeners();
    void RemoveListeners();
    // Main thread: stops the callback, adapts the channels and buffers to the
    // hardware's layout and starts again when it was running.
    void handleStreamConfigurationChange();

    // Per-device configuration in the user defaults. Saving answers false
    // when the device has no unique identifier, otherwise whether the
    // defaults could be written.
    bool saveDefaultConfiguration();
    void restoreDefaultConfiguration();

    // Keyed archive inside a project.
    std::string archiveClassName() const override;
    void encode(tsl::KeyedArchiver& archiver) const override;
    void decode(tsl::KeyedUnarchiver& unarchiver) override;

    // Scripting element lists "inputChannels" and "outputChannels"; the
    // properties "running" (setting it starts or stops the device's I/O),
    // "nominalSampleRate" and "bufferSize" (settable to what the device
    // offers), "lostFrames" and "overruns" (read only, see ZEVODeviceLosses).
    std::vector<tsl::ScriptableObject*> scriptingElements(const std::string& key) const override;
    const tsl::ScriptProperties& scriptProperties() const override { return scriptProperties_; }

    // The data path, for whoever must wait for a delivery (tests, benchmarks).
    ZEVODeviceIOEngine& ioEngine() { return *engine_; }

    // What the data path lost since this object was made, whatever hardware
    // it was bound to meanwhile.
    ZEVODeviceLosses losses() const override;

    // Hardware volume controls for the channels.
    bool hasVolumeControl(std::uint32_t deviceID, std::uint32_t scope, std::uint32_t channel) const override;
    bool volumeControlIsSettable(std::uint32_t deviceID, std::uint32_t scope, std::uint32_t channel) const override;
    float volumeControlScalarValue(std::uint32_t deviceID, std::uint32_t scope, std::uint32_t channel) const override;
    float volumeControlDecibelValue(std::uint32_t deviceID, std::uint32_t scope, std::uint32_t channel) const override;
    void setVolumeControlScalarValue(std::uint32_t deviceID, std::uint32_t scope, std::uint32_t channel,
                                     float value) override;
    void setVolumeControlDecibelValue(std::uint32_t deviceID, std::uint32_t scope, std::uint32_t channel,
                                      float dB) override;

private:
    using ChannelList = std::vector<std::unique_ptr<ZEVODeviceChannel>>;

    tsl::ScriptProperties scriptProperties_;

    static int devicePropertyListener(tsl::AudioObjectID object, std::uint32_t count,
                                      const tsl::AudioObjectPropertyAddress* addresses, void* clientData);
    void setDefaultState();
    void declareScriptProperties();
    void readStreams();
    void registerIOProc();
    void destroyIOProc();
    void makeMasterChannels();
    std::vector<std::uint32_t> inputStreamLayout() const;
    void initializeBuffers();
    void bindChannels();
    std::int32_t readSourceSelection(std::uint32_t scope, std::int32_t& stored) const;
    void writeSourceSelection(std::uint32_t scope, std::int32_t position, std::int32_t& stored);
    void scheduleDelayedStart();
    void cancelDelayedStart();
    // Runs fn on the main thread later, unless this object is gone by then.
    void onMainThreadLater(void (ZEVODeviceChannelSetup::*fn)());
    void promptForSerialNumber();
    // The hardware's values, or the last known ones when it fails.
    double readNominalSampleRate() const;
    // Whether the bound device offers a rate (inside one of its nominal-rate
    // ranges) or an I/O buffer size; false for an unbound device.
    bool offersRate(double rate) const;
    bool offersBufferSize(std::int64_t frames) const;
    std::uint32_t readIOBufferSize() const;
    void removeAllCustomChannels();
    void retire(std::unique_ptr<ZEVODeviceChannel> channel);
    // Binds to the identifier, keeping what the previous hardware lost.
    void bindLossCounters(tsl::AudioObjectID deviceID);
    const ZEVODeviceLosses& readHardwareLosses() const;

    tsl::AudioObjectID deviceID_ = 0;
    tsl::AudioDeviceIOProcID ioProcID_ = 0;
    std::string deviceName_;
    std::string deviceInputName_;
    std::string deviceManufacturer_;
    std::string deviceUID_;
    std::string deviceModelUID_;
    std::string transducerType_ = "Voltage";
    std::vector<std::string> supportedUnits_;
    bool supportsFactoryCalibration_ = false;
    std::string deviceSerialNumber_;
    ZEVOFactoryCalibrationData::AccelerometerRecord embeddedRecord_;

    bool running_ = false;
    std::atomic<bool> updateNotificationRequired_ {true};
    bool listening_ = false;

    std::array<double, 2> inputCalLevel_ {1.0, 1.0};
    std::array<double, 2> outputCalLevel_ {1.0, 1.0};
    std::array<double, 2> inputSensitivity_ {1.0, 2.5};
    std::array<double, 2> outputSensitivity_ {1.0, 2.5};
    std::uint32_t unitsIndex_ = kUnitsVolts;
    std::string deviceUnitLabel_ = "V";

    std::uint32_t numDeviceInputChannels_ = 0;
    std::vector<tsl::AudioObjectID> inputStreams_;
    std::vector<tsl::AudioObjectID> outputStreams_;
    tsl::AudioObjectID currentInputStream_ = 0;
    tsl::AudioObjectID currentOutputStream_ = 0;
    std::vector<tsl::CAStreamBasicDescription> physicalFormats_;
    tsl::CAStreamBasicDescription currentIOProcStreamFormat_;

    // Last known hardware values, refreshed by every read.
    mutable double nominalSampleRate_ = 0.0;
    // Read from any thread (deviceIOBufferSize()).
    mutable std::atomic<std::uint32_t> deviceIOBufferSize_ {0};
    mutable std::int32_t inputSourceSelection_ = -1;
    mutable std::int32_t outputSourceSelection_ = -1;
    std::int32_t streamFormatSelection_ = -1;
    bool buffersBuilt_ = false;
    // Hardware losses: of earlier bindings, at binding, and the last read.
    ZEVODeviceLosses hardwareLossesCarried_;
    ZEVODeviceLosses hardwareLossesBase_;
    mutable ZEVODeviceLosses hardwareLossesLastRead_;

    // Declared before the engine, which reads them, so they outlive it.
    ChannelList inputs_;
    ChannelList outputs_;
    std::unique_ptr<ZEVODeviceChannel> masterInput_;
    std::unique_ptr<ZEVODeviceChannel> masterOutput_;
    // Channels taken out of the lists, kept for references held elsewhere.
    ChannelList retired_;
    std::unique_ptr<ZEVODeviceIOEngine> engine_;

    // Main-thread hand-offs check that the object still exists.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

    // The delayed start: a thread waiting out the delay, cancellable.
    std::thread delayedStart_;
    std::mutex delayedStartMutex_;
    std::condition_variable delayedStartCancelled_;
    bool cancelDelayedStart_ = false;
};
