#pragma once
// What every device has, whichever backend drives it: identity, one stream
// per direction, nominal rate and buffer size, the registered I/O callbacks
// and the cycle that hands each hardware block to them. A backend supplies
// the engine (open/close), the rates and sizes it can do, and optionally
// data sources, volumes and more physical formats.
//
// Control operations lock the device and may block; runCycle() is the only
// entry of the real-time thread and neither locks nor allocates.

#include "AudioHardwareTypes.h"
#include "CAStreamBasicDescription.h"
#include "HALObject.h"
#include "IOProcTable.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tsl {

class HALStream;

class HALDevice : public HALObject, public std::enable_shared_from_this<HALDevice> {
public:
    struct Identity {
        std::string name;
        std::string manufacturer;
        std::string uid;
        std::optional<std::string> modelUID;
    };

    HALDevice(AudioObjectID id, Identity identity, HALContext& context);
    ~HALDevice() override;

    // Creates the streams; called once, right after construction.
    void attach(std::uint32_t inputChannels, std::uint32_t outputChannels);

    const Identity& identity() const { return identity_; }
    bool isAlive() const { return alive_.load(); }

    std::uint32_t channels(bool input) const;
    AudioObjectID streamID(bool input) const; // 0 when the direction has no channels
    // The stream configuration as a buffer list: byte size, and filling it.
    std::uint32_t streamConfigurationSize(bool input) const;
    void streamConfiguration(bool input, std::uint32_t& ioSize, void* out) const;

    double nominalRate() const;
    void setNominalRate(double rate);
    virtual std::vector<AudioValueRange> rateRanges() const = 0;
    double actualRate() const;

    std::uint32_t bufferSize() const;
    void setBufferSize(std::uint32_t frames);
    virtual AudioValueRange bufferSizeRange() const = 0;

    AudioDeviceIOProcID createIOProc(AudioDeviceIOProc proc, void* clientData);
    void destroyIOProc(AudioDeviceIOProcID id);
    void startIOProc(AudioDeviceIOProcID id);
    void stopIOProc(AudioDeviceIOProcID id);
    bool isRunning() const;
    // Counted on the real-time thread without locks.
    AudioDeviceLosses losses() const;

    // Data sources and volumes. A backend without them answers false to the
    // queries and throws UnsupportedOperation from the rest.
    virtual bool hasDataSourceControl(std::uint32_t scope, std::uint32_t channel) const;
    virtual bool dataSourceControlIsSettable(std::uint32_t scope, std::uint32_t channel) const;
    virtual std::vector<std::uint32_t> dataSources(std::uint32_t scope, std::uint32_t channel) const;
    virtual std::uint32_t currentDataSource(std::uint32_t scope, std::uint32_t channel) const;
    virtual void setCurrentDataSource(std::uint32_t scope, std::uint32_t channel, std::uint32_t sourceID);
    virtual std::string dataSourceName(std::uint32_t scope, std::uint32_t channel, std::uint32_t sourceID) const;

    virtual bool hasVolumeControl(std::uint32_t scope, std::uint32_t channel) const;
    virtual bool volumeControlIsSettable(std::uint32_t scope, std::uint32_t channel) const;
    virtual float volumeScalar(std::uint32_t scope, std::uint32_t channel) const;
    virtual void setVolumeScalar(std::uint32_t scope, std::uint32_t channel, float value);
    // Decibels are 20·log10 of the scalar, from kMinimumDecibels (scalar 0) to 0.
    static constexpr float kMinimumDecibels = -96.0f;
    float volumeDecibels(std::uint32_t scope, std::uint32_t channel) const;
    void setVolumeDecibels(std::uint32_t scope, std::uint32_t channel, float dB);

    // Physical formats of a direction's stream; the virtual format (what the
    // callbacks see) is always interleaved 32-bit float at the nominal rate.
    virtual std::vector<AudioStreamRangedDescription> physicalFormats(bool input) const;
    CAStreamBasicDescription currentPhysicalFormat(bool input) const;
    void setPhysicalFormat(bool input, const AudioStreamBasicDescription& format);
    CAStreamBasicDescription virtualFormat(bool input) const;

    // Closes the engine for a while (the backend re-reads its devices) and
    // opens it again; the started callbacks stay started. When the engine
    // cannot be opened again the callbacks are stopped and 'goin' is posted.
    void suspend();
    void resume();

    // The device leaves the system: I/O stops for good, every later
    // operation throws BadObject, and listeners hear 'livn'.
    void shutdown();

protected:
    // Engine hooks, called with the device lock held. openEngine starts the
    // cycles with the current rate, size and channels, or throws
    // AudioHardwareError; after closeEngine returns no cycle runs.
    virtual void openEngine() = 0;
    virtual void closeEngine() = 0;
    // Tells a backend that a direction's physical format is now `format`
    // (lock held; the rate field is 0).
    virtual void physicalFormatChanged(bool input, const CAStreamBasicDescription& format)
    {
        (void)input;
        (void)format;
    }

    // Real-time: one hardware cycle of `frames` frames. `input` holds the
    // captured interleaved samples (or is null), `output` receives the
    // callbacks' sum (zeroed first; or is null).
    void runCycle(const float* input, float* output, std::uint32_t frames, std::uint64_t hostTime);
    // Real-time: what the backend says the cycle lost.
    void noteStreamStatus(bool inputOverflow, bool outputUnderflow);
    void noteSlip(std::uint64_t frames);
    // Frames handed out since the engine opened.
    std::uint64_t sampleTime() const { return sampleTime_.load(std::memory_order_relaxed); }

    // Changes the channel counts (a stream configuration change): stops the
    // engine if it runs, rebuilds the streams, restarts, and tells listeners.
    void setChannels(std::uint32_t inputChannels, std::uint32_t outputChannels);

    void post(std::vector<AudioObjectPropertyAddress> changed);
    void throwIfDead() const;
    // The stored nominal rate, for engines (lock held).
    double rateLocked() const { return rate_; }
    std::uint32_t bufferSizeLocked() const { return bufferSize_; }
    std::uint32_t channelsLocked(bool input) const { return channels_[input ? 0 : 1]; }
    // Sets the starting values; for constructors of backends.
    void setInitialRateAndSize(double rate, std::uint32_t frames);
    bool engineOpen() const { return engineOpen_; }

    mutable std::mutex mutex_;

private:
    void openEngineLocked();
    void closeEngineLocked();
    void rebuildStreamsLocked();
    // Applies a setting with the engine closed and re-opens it; when the
    // engine refuses the new setting, restores the old one and rethrows.
    template <class Apply, class Undo> void changeLocked(Apply apply, Undo undo);

    Identity identity_;
    HALContext& context_;
    std::atomic<bool> alive_ {true};
    std::uint32_t channels_[2] = {0, 0}; // input, output
    std::shared_ptr<HALStream> streams_[2]; // input, output
    CAStreamBasicDescription physical_[2]; // chosen physical formats (rate field unused)
    double rate_ = 48000.0;
    std::uint32_t bufferSize_ = 512;
    bool engineOpen_ = false;
    bool suspended_ = false;
    IOProcTable procs_;

    // Cycle state, written by the real-time thread.
    std::atomic<std::uint64_t> sampleTime_ {0};
    std::atomic<std::uint64_t> firstCycleHost_ {0};
    std::atomic<std::uint64_t> firstCycleFrames_ {0};
    std::atomic<std::uint64_t> lastCycleHost_ {0};
    std::atomic<std::uint64_t> lastCycleFrames_ {0};
    std::atomic<bool> measuring_ {false};
    std::atomic<std::uint64_t> inputOverflows_ {0};
    std::atomic<std::uint64_t> outputUnderflows_ {0};
    std::atomic<std::uint64_t> slips_ {0};
    std::atomic<std::uint64_t> slippedFrames_ {0};
    AudioBufferList inputList_ {};
    AudioBufferList outputList_ {};
};

// Monotonic clock in nanoseconds, the time base of AudioTimeStamp.
std::uint64_t audioHostTimeNow();

} // namespace tsl
