#pragma once
// "Tessaline Loopback": a device without hardware whose outputs come back
// on the same-numbered inputs through a simulated system (LoopbackSettings).
// A clock thread runs the cycles in real time, or back to back when the
// settings ask for free running. Every standard measurement rate, buffer
// sizes of 32 to 8192 frames, volume controls on every channel, an input
// data source that connects or mutes the loop, and 32-bit float, 24-bit and
// 16-bit physical formats (the loop rounds to the chosen resolution).

#include "HALDevice.h"
#include "LoopbackPath.h"

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace tsl {

class LoopbackDevice : public HALDevice {
public:
    static constexpr double kRates[] = {44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0};
    static constexpr std::uint32_t kMinimumBufferSize = 32;
    static constexpr std::uint32_t kMaximumBufferSize = 8192;
    static constexpr std::uint32_t kMaximumChannels = 64;
    static inline const std::uint32_t kSourceLoopback = fourCharCode("lpbk");
    static inline const std::uint32_t kSourceMuted = fourCharCode("mute");

    LoopbackDevice(AudioObjectID id, Identity identity, HALContext& context);
    ~LoopbackDevice() override;

    // Simulates a change of the device's stream configuration.
    void setChannelCounts(std::uint32_t inputChannels, std::uint32_t outputChannels);
    // Simulates a clock slip: the next `cycles` cycles are skipped (paced,
    // their time passes without them) and counted as slipped frames.
    void slip(std::uint32_t cycles) { slipCycles_.fetch_add(cycles); }
    // Replaces the simulated impulse response of running I/O within a cycle,
    // as a microphone carried into another room (empty: a plain wire); the
    // next start of I/O reads the user defaults again. False when I/O is not
    // running.
    bool setImpulseResponse(const std::vector<float>& taps);

    std::vector<AudioValueRange> rateRanges() const override;
    AudioValueRange bufferSizeRange() const override;

    bool hasDataSourceControl(std::uint32_t scope, std::uint32_t channel) const override;
    bool dataSourceControlIsSettable(std::uint32_t scope, std::uint32_t channel) const override;
    std::vector<std::uint32_t> dataSources(std::uint32_t scope, std::uint32_t channel) const override;
    std::uint32_t currentDataSource(std::uint32_t scope, std::uint32_t channel) const override;
    void setCurrentDataSource(std::uint32_t scope, std::uint32_t channel, std::uint32_t sourceID) override;
    std::string dataSourceName(std::uint32_t scope, std::uint32_t channel, std::uint32_t sourceID) const override;

    bool hasVolumeControl(std::uint32_t scope, std::uint32_t channel) const override;
    bool volumeControlIsSettable(std::uint32_t scope, std::uint32_t channel) const override;
    float volumeScalar(std::uint32_t scope, std::uint32_t channel) const override;
    void setVolumeScalar(std::uint32_t scope, std::uint32_t channel, float value) override;

    std::vector<AudioStreamRangedDescription> physicalFormats(bool input) const override;

protected:
    void openEngine() override;
    void closeEngine() override;
    void physicalFormatChanged(bool input, const CAStreamBasicDescription& format) override;

private:
    void clockThread();
    void checkVolumeAddress(std::uint32_t scope, std::uint32_t channel) const;
    std::atomic<float>& volume(std::uint32_t scope, std::uint32_t channel) const;

    // Engine state, set by openEngine before the thread starts.
    std::thread thread_;
    std::atomic<bool> quit_ {false};
    LoopbackPath path_;
    std::vector<float> input_;
    std::vector<float> output_;
    std::uint32_t frames_ = 0;
    std::uint32_t inputChannels_ = 0;
    std::uint32_t outputChannels_ = 0;
    double rate_ = 0;
    bool freeRunning_ = false;

    // Controls, read by the clock thread on every cycle.
    mutable std::unique_ptr<std::atomic<float>[]> volumes_[2]; // input, output; [0] is the master
    std::atomic<bool> inputConnected_ {true};
    std::atomic<std::uint32_t> slipCycles_ {0};
    std::atomic<std::uint32_t> bits_[2] = {32, 32};
};

} // namespace tsl
