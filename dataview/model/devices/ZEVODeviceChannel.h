#pragma once
// One input or output channel of an audio device, or the master channel
// (number 0) of one direction: its identity, its label and unit with a
// sensitivity per unit, its hardware volume, its polarity, and the objects
// attached to it: data destinations that receive its samples and, for an
// output channel, data sources that supply them.
//
// Threads: everything but the reader side runs on the main thread (the
// device object may also create channels on the hardware notification
// thread). The device's I/O and worker threads read invertPolarity() and walk
// the two lists through forEachDataDestination() / forEachDataSource() or a
// snapshot; see ZEVODeviceChannelObjectList.h for the publication rule.
//
// Notifications are posted synchronously on the changing thread, with the
// channel (as ZEVODeviceChannel*) as sender and no user info.

#include "OVRAElement.h"
#include "ScriptProperties.h"
#include "ZEVODataProtocols.h"
#include "ZEVODeviceChannelObjectList.h"
#include "ZEVOFourCharCode.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

class ZEVODeviceChannelOwner;

inline constexpr const char* ZEVODeviceChannelNameChanged = "ZEVODeviceChannelNameChanged";
inline constexpr const char* ZEVODeviceChannelUnitLabelChanged = "ZEVODeviceChannelUnitLabelChanged";
inline constexpr const char* ZEVODeviceChannelSensivityChanged = "ZEVODeviceChannelSensivityChanged";
inline constexpr const char* ZEVODeviceChannelVolumeChanged = "ZEVODeviceChannelVolumeChanged";
inline constexpr const char* ZEVODeviceChannelPolarityChanged = "ZEVODeviceChannelPolarityChanged";

inline constexpr std::uint32_t ZEVOScopeInput = ZEVOFourCharCode("inpt");
inline constexpr std::uint32_t ZEVOScopeOutput = ZEVOFourCharCode("outp");
// Scripting values of a channel's polarity.
inline constexpr std::uint32_t ZEVOPolarityInverted = ZEVOFourCharCode("PoIn");
inline constexpr std::uint32_t ZEVOPolarityNormal = ZEVOFourCharCode("PoNo");

class ZEVODeviceChannel : public OVRAElement,
                          public ZEVODataSourceList,
                          public ZEVODataDestinationList,
                          public tsl::ScriptPropertyOwner {
public:
    using DestinationList = ZEVODeviceChannelObjectList<ZEVODataDestination>;
    using SourceList = ZEVODeviceChannelObjectList<ZEVODataSource>;
    using DestinationSnapshot = DestinationList::Reader;
    using SourceSnapshot = SourceList::Reader;

    // The seven units of the older sensitivity block, in its order.
    static const std::array<const char*, 7>& legacyUnitLabels();

    // A channel of parent (not owned; it is also the scripting container when
    // it is scriptable) with number index in its direction; 0 makes the
    // direction's master channel.
    ZEVODeviceChannel(ZEVODeviceChannelOwner* parent, std::uint32_t deviceID, std::uint32_t index, bool forInput);
    // An empty channel for the unarchiver.
    explicit ZEVODeviceChannel(tsl::DecodeTag);
    ~ZEVODeviceChannel() override;

    // Identity texts and defaults from the number and direction; resets the
    // unit ("Default" for input, "FS" for output), its sensitivity to 1 and
    // the polarity, and posts the unit and sensitivity notifications.
    void updateChannelSetup();

    // Identity.
    ZEVODeviceChannelOwner* parent() const { return parent_; }
    // Also takes the parent's device identifier.
    void setParent(ZEVODeviceChannelOwner* parent);
    std::uint32_t deviceID() const { return deviceID_; }
    void setDeviceID(std::uint32_t deviceID) { deviceID_ = deviceID; }
    // Asked of the parent; empty or 0 without one.
    std::string deviceUID() const;
    std::string deviceName() const;
    double nominalSampleRate() const;
    std::uint32_t deviceIOBufferSize() const;
    std::uint32_t chanIndex() const { return chanIndex_; }
    bool isMasterChannel() const { return isMaster_; }
    void setMasterChannel(bool master) { isMaster_ = master; }
    bool isInputChannel() const { return isInput_; }
    // The hardware scope code: 'inpt' or 'outp'.
    std::uint32_t section() const { return section_; }
    // The parent's channel at index in this channel's direction (for walking a
    // device from its master channel); nullptr without one.
    ZEVODeviceChannel* getChannelAtIndex(std::int32_t index) const;
    // On a master channel the parent's channel count of its direction; -1 on
    // any other channel.
    std::int32_t numberOfChannels() const;

    // The hardware channel name.
    const std::string& channel() const { return channelName_; }
    void setChannel(const std::string& channel) { channelName_ = channel; }
    // The user label, which is also the element's name. No notification.
    const std::string& label() const { return label_; }
    void setLabel(const std::string& label);
    std::string name() const override { return label_; }
    // Scripting and user renames: sets the label and posts NameChanged.
    void setName(const std::string& name) override;

    // Units and sensitivities. An empty unit label stands for an absent one
    // and becomes "FS"; the unit notification is posted even when the unit
    // stays the same.
    const std::string& channelUnitLabel() const { return unitLabel_; }
    void setChannelUnitLabel(const std::string& label);
    void setUnitsByLabel(const std::string& label) { setChannelUnitLabel(label); }
    bool defaultUnits() const;
    // true selects "Default"; false leaves "Default" for "FS" and keeps any
    // other unit.
    void setDefaultUnits(bool useDefault);
    // The parent's unit ("FS" or "V"); empty without a parent.
    std::string deviceUnitLabel() const;
    // The unit a value of this channel is shown and exported in: "Default"
    // stands for the device's own unit.
    std::string shownUnitLabel() const { return shownUnit(unitLabel_, deviceUnitLabel()); }
    // The same rule for a stored unit: "Default" becomes deviceUnit, or "FS"
    // when that is empty.
    static std::string shownUnit(const std::string& unit, const std::string& deviceUnit);
    void setDeviceUnitLabel(const std::string& label);
    // "Default": the parent's sensitivity for this direction; otherwise the
    // stored value of the unit, or 1 when none is stored.
    double sensitivity() const;
    // Stores x for the current unit; an acceleration unit ("g", "m/s^2",
    // "m/s", "ips") stores the matching values of the other three as well.
    // Posts SensivityChanged.
    void setSensitivity(double x);
    // The factor from a full-scale sample value to the channel's unit.
    double sensitivityRelative2FS() const;
    const std::map<std::string, double>& sensitivities() const { return sensitivities_; }
    // Replaces the whole map; posts SensivityChanged.
    void setSensitivities(const std::map<std::string, double>& sensitivities);

    // Hardware volume of this channel's control. Reads refresh their cache
    // and answer it (the cache alone without a control or on a failure);
    // writes go to the hardware when the control is settable and then update
    // the cache, except when the hardware write fails. The scalar and decibel
    // caches are independent. Only the decibel write posts VolumeChanged.
    float channelVolume() const;
    void setChannelVolume(float volume);
    float channelVolumedB() const;
    void setChannelVolumedB(float dB);
    // Writes the cached scalar volume back (after a decoded device is bound).
    void restoreChannelVolume();
    bool hasVolumeControl() const;
    bool isVolumeEditable() const;

    // Polarity. invertPolarity() may be read from any thread.
    bool invertPolarity() const { return invert_.load(std::memory_order_relaxed); }
    // No notification.
    void setInvertPolarity(bool invert);
    // 'PoIn' or 'PoNo'.
    std::uint32_t polarity() const;
    // Scripting: another value sets the current script command's error
    // -1708 and keeps the polarity. Posts PolarityChanged in every case.
    void setPolarity(std::uint32_t code);

    // Data destinations: each object at most once. Data sources: an object
    // may be attached several times and then contributes once per attachment.
    // The channel does not own them; see ZEVODeviceChannelObjectList.h for
    // when a removed object may be freed.
    void addDataDestination(ZEVODataDestination* destination) override;
    void removeDataDestination(ZEVODataDestination* destination) override;
    bool hasDestination() const;
    std::uint32_t numDestinations() const;
    // nullptr at or beyond the end.
    ZEVODataDestination* destinationAtIndex(std::uint32_t index) const;
    void addDataSource(ZEVODataSource* source) override;
    // Every attachment.
    void removeDataSource(ZEVODataSource* source);
    void removeDataSourceFirstInstance(ZEVODataSource* source) override;
    // Only an output channel's sources are asked for samples.
    bool takesDataSources() const override { return !isInput_; }
    bool hasSource() const;
    std::uint32_t numSources() const;
    ZEVODataSource* sourceAtIndex(std::uint32_t index) const;

    // Reader side, for the I/O and worker threads: no lock, no allocation.
    // A snapshot is the list as it was when taken; keep it only for one walk.
    DestinationSnapshot dataDestinationsSnapshot() const { return destinations_.read(); }
    SourceSnapshot dataSourcesSnapshot() const { return sources_.read(); }
    template <class F> void forEachDataDestination(F&& f) const
    {
        const DestinationSnapshot snapshot = destinations_.read();
        for (ZEVODataDestination* destination : snapshot)
            f(destination);
    }
    template <class F> void forEachDataSource(F&& f) const
    {
        const SourceSnapshot snapshot = sources_.read();
        for (ZEVODataSource* source : snapshot)
            f(source);
    }
    // Main thread: returns once no walk that began before the call is still
    // running, so that a removed object can be freed.
    void waitForReaders();
    // Main thread: frees replaced lists no walk can still see.
    void reclaimRetiredSnapshots();

    // Calibration data loaded for a measurement microphone; not archived.
    bool shouldApplyFRC() const { return shouldApplyFRC_; }
    void setShouldApplyFRC(bool apply) { shouldApplyFRC_ = apply; }
    bool loadedFRD() const { return loadedFRD_; }
    void setLoadedFRD(bool loaded) { loadedFRD_ = loaded; }
    const std::string& loadedSerialNumber() const { return loadedSerialNumber_; }
    void setLoadedSerialNumber(const std::string& serial) { loadedSerialNumber_ = serial; }
    double loadedOverallSensitivity() const { return loadedOverallSensitivity_; }
    void setLoadedOverallSensitivity(double sensitivity) { loadedOverallSensitivity_ = sensitivity; }
    const std::vector<float>& loadedFrequencyValues() const { return loadedFrequencyValues_; }
    void setLoadedFrequencyValues(std::vector<float> values) { loadedFrequencyValues_ = std::move(values); }
    const std::vector<float>& loadedMagnitudeValues() const { return loadedMagnitudeValues_; }
    void setLoadedMagnitudeValues(std::vector<float> values) { loadedMagnitudeValues_ = std::move(values); }

    // The sensitivities of the older archive layout, kept to be written back.
    const std::array<double, 7>& legacySensitivities() const { return legacySensitivity_; }

    std::string archiveClassName() const override;
    void encode(tsl::KeyedArchiver& archiver) const override;
    void decode(tsl::KeyedUnarchiver& unarchiver) override;

    // Scripts read the channel's number, its unit as shown and its
    // sensitivity, and set its name and polarity.
    const tsl::ScriptProperties& scriptProperties() const override { return scriptProperties_; }

private:
    void declareScriptProperties();
    void post(const char* name) const;
    // Writes to a settable control; false when the hardware layer failed.
    bool writeVolume(float value, bool decibels);

    ZEVODeviceChannelOwner* parent_ = nullptr;
    std::uint32_t deviceID_ = 0;
    std::uint32_t chanIndex_ = 0;
    bool isMaster_ = false;
    bool isInput_ = false;
    std::uint32_t section_ = 0;
    std::string channelName_;
    std::string unitLabel_ = "FS";
    std::string label_;
    std::array<double, 7> legacySensitivity_ {};
    std::map<std::string, double> sensitivities_ {{"FS", 1.0}};
    mutable float volume_ = 0.0f;
    mutable float volumedB_ = 0.0f;
    std::atomic<bool> invert_ {false};

    DestinationList destinations_;
    SourceList sources_;
    tsl::ScriptProperties scriptProperties_;

    bool shouldApplyFRC_ = false;
    bool loadedFRD_ = false;
    std::string loadedSerialNumber_;
    double loadedOverallSensitivity_ = 0.0;
    std::vector<float> loadedFrequencyValues_;
    std::vector<float> loadedMagnitudeValues_;
};
