/*
 * Runs a sound card in software: a clock thread stands in for the hardware, captures input from
 * path_, runs the callbacks and plays their output back into path_. openEngine() copies the
 * settings into plain members and starts the thread, and closeEngine() joins it, so the copies
 * stay fixed while it runs. Volumes, bit depths and the data source are atomics that the thread
 * reads afresh each cycle. Accessors for a control the device lacks fall through to HALDevice,
 * which throws.
 */
#include "LoopbackDevice.h"

#include "AudioHardwareError.h"
#include "UserDefaults.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace tsl {

namespace {

// Input is 0 and output 1, the order of volumes_. Any other scope gives -1, which must be rejected
// before the result is used as an index, as checkVolumeAddress() does for volume().
int scopeIndex(std::uint32_t scope)
{
    if (scope == kAudioScopeInput)
        return 0;
    if (scope == kAudioScopeOutput)
        return 1;
    return -1;
}

// How late the clock may be and still catch up: short cycles would slip on
// every scheduling hiccup of a busy machine otherwise.
constexpr std::uint64_t kCatchUpNanoseconds = 100'000'000;

void sleepUntil(std::uint64_t hostTime)
{
    // The deadline is absolute, so a sleep interrupted by a signal can be retried and still end on
    // time. 2,500,000,000 becomes 2 s and 500,000,000 ns; a deadline already past returns at once,
    // which lets late cycles run back to back.
    timespec ts;
    ts.tv_sec = time_t(hostTime / 1000000000ull);
    ts.tv_nsec = long(hostTime % 1000000000ull);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {}
}

} // namespace

LoopbackDevice::LoopbackDevice(AudioObjectID id, Identity identity, HALContext& context)
    : HALDevice(id, std::move(identity), context)
{
    for (auto& v : volumes_) {
        // Entry 0 is the master gain and entry c + 1 belongs to channel c, hence one more than the
        // maximum. Sized for the maximum, the arrays need no reallocation when the channel counts
        // change.
        v = std::make_unique<std::atomic<float>[]>(kMaximumChannels + 1);
        for (std::uint32_t c = 0; c <= kMaximumChannels; ++c)
            v[c].store(1.0f);
    }
    setInitialRateAndSize(48000.0, 512);
}

LoopbackDevice::~LoopbackDevice()
{
    if (thread_.joinable()) {
        quit_.store(true);
        thread_.join();
    }
}

void LoopbackDevice::setChannelCounts(std::uint32_t inputChannels, std::uint32_t outputChannels)
{
    if (inputChannels > kMaximumChannels || outputChannels > kMaximumChannels)
        throw AudioHardwareError(AudioHardwareStatus::UnsupportedValue, "too many loopback channels");
    setChannels(inputChannels, outputChannels);
}

std::vector<AudioValueRange> LoopbackDevice::rateRanges() const
{
    throwIfDead();
    std::vector<AudioValueRange> out;
    for (double r : kRates)
        out.push_back({r, r});
    return out;
}

AudioValueRange LoopbackDevice::bufferSizeRange() const
{
    throwIfDead();
    return {double(kMinimumBufferSize), double(kMaximumBufferSize)};
}

bool LoopbackDevice::hasDataSourceControl(std::uint32_t scope, std::uint32_t channel) const
{
    return scope == kAudioScopeInput && channel == kAudioElementMaster && channels(true) > 0;
}

bool LoopbackDevice::dataSourceControlIsSettable(std::uint32_t scope, std::uint32_t channel) const
{
    return hasDataSourceControl(scope, channel);
}

std::vector<std::uint32_t> LoopbackDevice::dataSources(std::uint32_t scope, std::uint32_t channel) const
{
    if (!hasDataSourceControl(scope, channel))
        return HALDevice::dataSources(scope, channel);
    return {kSourceLoopback, kSourceMuted};
}

std::uint32_t LoopbackDevice::currentDataSource(std::uint32_t scope, std::uint32_t channel) const
{
    if (!hasDataSourceControl(scope, channel))
        return HALDevice::currentDataSource(scope, channel);
    return inputConnected_.load() ? kSourceLoopback : kSourceMuted;
}

void LoopbackDevice::setCurrentDataSource(std::uint32_t scope, std::uint32_t channel, std::uint32_t sourceID)
{
    if (!hasDataSourceControl(scope, channel))
        HALDevice::setCurrentDataSource(scope, channel, sourceID);
    if (sourceID != kSourceLoopback && sourceID != kSourceMuted)
        throw AudioHardwareError(AudioHardwareStatus::UnsupportedValue, "no such data source");
    const bool connect = sourceID == kSourceLoopback;
    // exchange() returns the previous state, so choosing the current source again posts nothing.
    if (inputConnected_.exchange(connect) != connect)
        post({{kAudioSelectorDataSource, kAudioScopeInput, kAudioElementMaster}});
}

std::string LoopbackDevice::dataSourceName(std::uint32_t scope, std::uint32_t channel, std::uint32_t sourceID) const
{
    if (!hasDataSourceControl(scope, channel))
        return HALDevice::dataSourceName(scope, channel, sourceID);
    if (sourceID == kSourceLoopback)
        return "Loopback";
    if (sourceID == kSourceMuted)
        return "Muted";
    throw AudioHardwareError(AudioHardwareStatus::UnsupportedValue, "no such data source");
}

bool LoopbackDevice::hasVolumeControl(std::uint32_t scope, std::uint32_t channel) const
{
    const int d = scopeIndex(scope);
    // Channel 0 is the master and real channels count from 1: with two channels, 0, 1 and 2 are
    // accepted and 3 is refused.
    return d >= 0 && channel <= channels(d == 0);
}

bool LoopbackDevice::volumeControlIsSettable(std::uint32_t scope, std::uint32_t channel) const
{
    return hasVolumeControl(scope, channel);
}

void LoopbackDevice::checkVolumeAddress(std::uint32_t scope, std::uint32_t channel) const
{
    if (!hasVolumeControl(scope, channel))
        HALDevice::volumeScalar(scope, channel); // throws: no such control
}

std::atomic<float>& LoopbackDevice::volume(std::uint32_t scope, std::uint32_t channel) const
{
    return volumes_[scopeIndex(scope)][channel];
}

float LoopbackDevice::volumeScalar(std::uint32_t scope, std::uint32_t channel) const
{
    checkVolumeAddress(scope, channel);
    return volume(scope, channel).load();
}

void LoopbackDevice::setVolumeScalar(std::uint32_t scope, std::uint32_t channel, float value)
{
    checkVolumeAddress(scope, channel);
    // std::clamp cannot bring NaN into range, so it would reach the gains used by the clock
    // thread.
    if (std::isnan(value))
        throw AudioHardwareError(AudioHardwareStatus::UnsupportedValue, "volume is not a number");
    volume(scope, channel).store(std::clamp(value, 0.0f, 1.0f));
    post({{kAudioSelectorVolumeScalar, scope, channel}});
}

std::vector<AudioStreamRangedDescription> LoopbackDevice::physicalFormats(bool input) const
{
    const std::uint32_t ch = channels(input);
    std::vector<AudioStreamRangedDescription> out;
    for (std::uint32_t bits : {32u, 24u, 16u}) {
        for (double r : kRates) {
            const auto f = bits == 32 ? CAStreamBasicDescription::floatFormat(r, ch)
                                      : CAStreamBasicDescription::integerFormat(r, ch, bits);
            out.push_back({f, {r, r}});
        }
    }
    return out;
}

void LoopbackDevice::physicalFormatChanged(bool input, const CAStreamBasicDescription& format)
{
    bits_[input ? 0 : 1].store(format.mBitsPerChannel);
}

void LoopbackDevice::openEngine()
{
    std::vector<std::string> problems;
    const LoopbackSettings settings = LoopbackSettings::fromUserDefaults(UserDefaults::standard(), &problems);
    for (const auto& p : problems)
        std::fprintf(stderr, "%s: %s\n", identity().name.c_str(), p.c_str());
    // The clock thread uses these copies and buffers without the lock, so all of them must be set
    // before it starts. A direction without channels still gets a buffer, but clockThread() passes
    // null for it.
    frames_ = bufferSizeLocked();
    rate_ = rateLocked();
    inputChannels_ = channelsLocked(true);
    outputChannels_ = channelsLocked(false);
    freeRunning_ = settings.freeRunning;
    path_.configure(outputChannels_, frames_, settings);
    input_.assign(std::size_t(frames_) * std::max(inputChannels_, 1u), 0.0f);
    output_.assign(std::size_t(frames_) * std::max(outputChannels_, 1u), 0.0f);
    quit_.store(false);
    thread_ = std::thread([this] { clockThread(); });
}

bool LoopbackDevice::setImpulseResponse(const std::vector<float>& taps)
{
    // The lock keeps the engine from opening or closing meanwhile. A closed engine takes no
    // response, since openEngine() configures path_ again from the settings.
    const std::lock_guard lock(mutex_);
    if (!engineOpen())
        return false;
    path_.setImpulseResponse(taps.size() > LoopbackSettings::kMaxTaps
                                 ? std::vector<float>(taps.begin(), taps.begin() + LoopbackSettings::kMaxTaps)
                                 : taps);
    return true;
}

void LoopbackDevice::closeEngine()
{
    // The thread looks at the flag only between cycles, so the join can last for the rest of a
    // sleep and one more cycle.
    quit_.store(true);
    if (thread_.joinable())
        thread_.join();
}

void LoopbackDevice::clockThread()
{
    const std::uint32_t n = frames_;
    // 512 frames at 48000 Hz give a period of 10,666,667 ns. Eight periods are about 85 ms, so the
    // 100 ms floor sets the slack; with 1024 frames they come to about 171 ms and count instead.
    const std::uint64_t period = std::uint64_t(std::llround(double(n) * 1e9 / rate_));
    const std::uint64_t slack = std::max<std::uint64_t>(8 * period, kCatchUpNanoseconds);
    std::uint64_t next = audioHostTimeNow();
    float* in = inputChannels_ ? input_.data() : nullptr;
    float* out = outputChannels_ ? output_.data() : nullptr;
    while (!quit_.load(std::memory_order_relaxed)) {
        // exchange() takes the requested cycles and resets the count in one step, so each request
        // is served once. Three cycles of 512 frames move the deadline by 3 periods and are noted
        // as 1536 frames.
        if (const std::uint32_t told = slipCycles_.exchange(0, std::memory_order_relaxed)) {
            next += std::uint64_t(told) * period;
            noteSlip(std::uint64_t(told) * n);
        }
        std::uint64_t host;
        if (freeRunning_) {
            host = audioHostTimeNow();
        } else {
            next += period;
            sleepUntil(next);
            host = next;
            // A late clock catches up with cycles back to back, as a card's
            // own buffer would; after a long stall (a debugger, a suspended
            // machine) it skips the missed cycles instead, and counts them.
            const std::uint64_t now = audioHostTimeNow();
            if (now > next + slack) {
                // Waking 250 ms late with a period of 10,666,667 ns gives 23 whole periods, noted
                // as 23 · 512 = 11,776 frames. The remainder, under one period, stays as lateness,
                // so later deadlines keep to the same grid.
                const std::uint64_t missed = (now - next) / period;
                next += missed * period;
                noteSlip(missed * n);
            }
        }
        const std::uint64_t t = sampleTime();
        const bool connected = inputConnected_.load(std::memory_order_relaxed);
        const std::uint32_t inBits = bits_[0].load(std::memory_order_relaxed);
        const std::uint32_t outBits = bits_[1].load(std::memory_order_relaxed);
        const float inMaster = volumes_[0][0].load(std::memory_order_relaxed);
        const float outMaster = volumes_[1][0].load(std::memory_order_relaxed);
        for (std::uint32_t c = 0; c < inputChannels_; ++c)
            path_.capture(c, in + c, inputChannels_, n, t,
                          inMaster * volumes_[0][c + 1].load(std::memory_order_relaxed), inBits, connected);
        runCycle(in, out, n, host);
        // Output is stamped one buffer after the input it was computed from: with t = 5120 and n =
        // 512 the cycle captures from 5120 and plays from 5632, so it does not write into the
        // block it has just read.
        for (std::uint32_t c = 0; c < outputChannels_; ++c)
            path_.play(c, out + c, outputChannels_, n, t + n,
                       outMaster * volumes_[1][c + 1].load(std::memory_order_relaxed), outBits);
        if (freeRunning_)
            std::this_thread::yield();
    }
}

} // namespace tsl
