/*
 * Holds the state of one audio device and decides when its engine runs. The engine opens when the
 * first callback is started and closes when the last one stops; changes of rate, buffer size or
 * channels close it first and reopen it afterwards. While it is open, runCycle hands each block to
 * the started callbacks and advances the sample clock. Methods ending in Locked expect mutex_ to
 * be held, and since that mutex is not recursive, methods that take it must not be called with it
 * held. After shutdown, operations that go through throwIfDead fail.
 */
#include "HALDevice.h"

#include "AudioHardwareError.h"
#include "HALStream.h"
#include "PropertyNotifier.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>

namespace tsl {

std::uint64_t audioHostTimeNow()
{
    // The monotonic clock does not jump when the wall clock is set, so differences between two
    // readings are usable as durations. The result is in nanoseconds: 2 s and 5 ns give
    // 2000000005.
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return std::uint64_t(ts.tv_sec) * 1000000000ull + std::uint64_t(ts.tv_nsec);
}

namespace {

// Marked noreturn so that functions with a return value can consist of this call alone.
[[noreturn]] void unsupported(const char* what)
{
    throw AudioHardwareError(AudioHardwareStatus::UnsupportedOperation, std::string("this device has no ") + what);
}

// The index convention for channels_, streams_ and physical_: 0 is input, 1 is output. Loops over
// d in this file rely on the same order.
int directionIndex(bool input) { return input ? 0 : 1; }

} // namespace

HALDevice::HALDevice(AudioObjectID id, Identity identity, HALContext& context)
    : HALObject(id),
      identity_(std::move(identity)),
      context_(context)
{
    // Rate and channels start at 0. The channel count is filled in by rebuildStreamsLocked, and
    // the rate stays 0 here because currentPhysicalFormat puts in rate_ when asked.
    physical_[0] = CAStreamBasicDescription::floatFormat(0, 0);
    physical_[1] = physical_[0];
}

HALDevice::~HALDevice() = default;

// Separate from the constructor because the streams receive weak_from_this(), which is empty until
// a shared_ptr owns the device. Call it once that owner exists.
void HALDevice::attach(std::uint32_t inputChannels, std::uint32_t outputChannels)
{
    std::lock_guard<std::mutex> lock(mutex_);
    channels_[0] = inputChannels;
    channels_[1] = outputChannels;
    rebuildStreamsLocked();
}

// Callers that go on to use guarded state call this with mutex_ held. shutdown clears alive_ under
// the same mutex, so the device cannot die between the check and the work.
void HALDevice::throwIfDead() const
{
    if (!alive_.load())
        throw AudioHardwareError(AudioHardwareStatus::BadObject, "the device is gone: " + identity_.name);
}

void HALDevice::post(std::vector<AudioObjectPropertyAddress> changed)
{
    context_.notifier().post(objectID(), std::move(changed));
}

// Brings streams and physical formats into line with channels_. A stream is created or withdrawn
// only when its direction goes between zero and non-zero channels; going from 2 to 8 keeps the
// same stream and identifier, so its listeners stay registered.
void HALDevice::rebuildStreamsLocked()
{
    for (int d = 0; d < 2; ++d) {
        const bool input = d == 0;
        if (channels_[d] == 0 && streams_[d]) {
            // The stream is withdrawn and its listeners dropped before the reset, since both calls
            // need its identifier.
            context_.retract(streams_[d]->objectID());
            context_.notifier().removeAllOf(streams_[d]->objectID());
            streams_[d].reset();
        } else if (channels_[d] != 0 && !streams_[d]) {
            streams_[d] = std::make_shared<HALStream>(context_.newObjectID(), weak_from_this(), input);
            context_.publish(streams_[d]);
        }
        physical_[d].mChannelsPerFrame = channels_[d];
        // The frame size has to follow the channel count or the format contradicts itself: 32-bit
        // samples in 2 channels give 4 * 2 = 8 bytes, and in 0 channels 0 bytes.
        physical_[d].mBytesPerFrame = (physical_[d].mBitsPerChannel + 7) / 8 * channels_[d];
        physical_[d].mBytesPerPacket = physical_[d].mBytesPerFrame;
    }
}

std::uint32_t HALDevice::channels(bool input) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    throwIfDead();
    return channels_[directionIndex(input)];
}

AudioObjectID HALDevice::streamID(bool input) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    throwIfDead();
    const auto& s = streams_[directionIndex(input)];
    return s ? s->objectID() : kAudioObjectUnknown;
}

std::uint32_t HALDevice::streamConfigurationSize(bool input) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    throwIfDead();
    return std::uint32_t(AudioBufferList::sizeForBuffers(channels_[directionIndex(input)] ? 1 : 0));
}

// ioSize is the capacity on entry and the bytes written on return; if the call throws it is left
// as it was. A direction without channels still yields a valid list, with zero buffers, and any
// other direction yields one buffer holding all its interleaved channels.
void HALDevice::streamConfiguration(bool input, std::uint32_t& ioSize, void* out) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    throwIfDead();
    const std::uint32_t ch = channels_[directionIndex(input)];
    const std::uint32_t count = ch ? 1 : 0;
    const auto needed = std::uint32_t(AudioBufferList::sizeForBuffers(count));
    if (!out || ioSize < needed)
        throw AudioHardwareError(AudioHardwareStatus::BadPropertySize, "buffer too small for the stream configuration");
    std::memset(out, 0, needed);
    auto* list = static_cast<AudioBufferList*>(out);
    list->mNumberBuffers = count;
    if (count)
        list->buffer(0).mNumberChannels = ch;
    ioSize = needed;
}

double HALDevice::nominalRate() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    throwIfDead();
    return rate_;
}

void HALDevice::setInitialRateAndSize(double rate, std::uint32_t frames)
{
    std::lock_guard<std::mutex> lock(mutex_);
    rate_ = rate;
    bufferSize_ = frames;
}

// Applies a setting that the engine must not see change while it runs. With the engine closed the
// value is merely stored. Otherwise the engine is closed, the value applied and the engine
// reopened; if that fails, undo restores the old value and a second open is tried, so a refused
// move from 48000 to 96000 leaves the device running at 48000. The caller gets the first error
// either way.
template <class Apply, class Undo> void HALDevice::changeLocked(Apply apply, Undo undo)
{
    if (!engineOpen_) {
        apply();
        return;
    }
    closeEngineLocked();
    apply();
    try {
        openEngineLocked();
    } catch (...) {
        undo();
        try {
            openEngineLocked();
        } catch (const AudioHardwareError&) {
            // The old setting does not open any more either, so the callbacks are marked stopped
            // to agree with the closed engine, and listeners are told.
            procs_.stopAll();
            post({{kAudioSelectorIsRunning, kAudioScopeGlobal, kAudioElementMaster}});
        }
        throw;
    }
}

void HALDevice::setNominalRate(double rate)
{
    // Fetched before mutex_ is taken, so rateRanges() runs without the lock.
    const auto ranges = rateRanges();
    std::lock_guard<std::mutex> lock(mutex_);
    throwIfDead();
    const bool offered = std::any_of(ranges.begin(), ranges.end(), [&](const AudioValueRange& r) {
        return rate >= r.mMinimum && rate <= r.mMaximum;
    });
    if (!offered || !std::isfinite(rate) || rate <= 0) {
        char text[64];
        std::snprintf(text, sizeof text, "sample rate %g Hz is not supported", rate);
        throw AudioHardwareError(AudioHardwareStatus::UnsupportedValue, text);
    }
    // Setting the present rate again neither interrupts the engine nor sends a notice.
    if (rate == rate_)
        return;
    const double old = rate_;
    // A failure leaves through this call, so the notices below go out only for a rate that has
    // been taken on.
    changeLocked([&] { rate_ = rate; }, [&] { rate_ = old; });
    std::vector<AudioObjectPropertyAddress> changed = {
        {kAudioSelectorNominalSampleRate, kAudioScopeGlobal, kAudioElementMaster}};
    post(std::move(changed));
    for (int d = 0; d < 2; ++d) {
        if (!streams_[d])
            continue;
        const std::uint32_t scope = d == 0 ? kAudioScopeInput : kAudioScopeOutput;
        // Both stream formats report the device's rate, so listeners on each existing stream are
        // told as well as those on the device.
        context_.notifier().post(streams_[d]->objectID(),
                                 {{kAudioSelectorVirtualFormat, scope, kAudioElementMaster},
                                  {kAudioSelectorPhysicalFormat, scope, kAudioElementMaster}});
    }
}

// Measures the rate from the start of the first cycle to the start of the latest one: 48000 frames
// over 1000000000 ns give 48000 Hz. It is 0 when nothing runs, and the nominal rate until a second
// cycle gives a span to divide by.
double HALDevice::actualRate() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    throwIfDead();
    if (!engineOpen_ || !procs_.anyStarted())
        return 0.0;
    const std::uint64_t h0 = firstCycleHost_.load(), h1 = lastCycleHost_.load();
    const std::uint64_t f0 = firstCycleFrames_.load(), f1 = lastCycleFrames_.load();
    if (h1 <= h0 || f1 <= f0)
        return rate_;
    return double(f1 - f0) * 1e9 / double(h1 - h0);
}

std::uint32_t HALDevice::bufferSize() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    throwIfDead();
    return bufferSize_;
}

void HALDevice::setBufferSize(std::uint32_t frames)
{
    const AudioValueRange range = bufferSizeRange();
    std::lock_guard<std::mutex> lock(mutex_);
    throwIfDead();
    if (frames < range.mMinimum || frames > range.mMaximum) {
        char text[96];
        std::snprintf(text, sizeof text, "buffer size %u is outside %g to %g frames", frames, range.mMinimum,
                      range.mMaximum);
        throw AudioHardwareError(AudioHardwareStatus::UnsupportedValue, text);
    }
    if (frames == bufferSize_)
        return;
    const std::uint32_t old = bufferSize_;
    // The size changes with the engine closed, and goes back to the old one if the engine will not
    // reopen with the new.
    changeLocked([&] { bufferSize_ = frames; }, [&] { bufferSize_ = old; });
    post({{kAudioSelectorBufferFrameSize, kAudioScopeGlobal, kAudioElementMaster}});
}

AudioDeviceIOProcID HALDevice::createIOProc(AudioDeviceIOProc proc, void* clientData)
{
    std::lock_guard<std::mutex> lock(mutex_);
    throwIfDead();
    return procs_.create(proc, clientData);
}

void HALDevice::destroyIOProc(AudioDeviceIOProcID id)
{
    std::lock_guard<std::mutex> lock(mutex_);
    throwIfDead();
    procs_.destroy(id);
    // Destroying the last started callback has the same effect as stopping it: nobody is left to
    // serve, so the engine closes.
    if (engineOpen_ && !procs_.anyStarted()) {
        closeEngineLocked();
        post({{kAudioSelectorIsRunning, kAudioScopeGlobal, kAudioElementMaster}});
    }
}

void HALDevice::openEngineLocked()
{
    // The clock and the measuring points are cleared before openEngine(), because cycles may begin
    // as soon as it runs; clearing them later could wipe out the first cycle's values. Sample time
    // therefore starts from 0 at every opening, also after a change of rate or buffer size.
    sampleTime_.store(0);
    measuring_.store(false);
    firstCycleHost_.store(0);
    lastCycleHost_.store(0);
    firstCycleFrames_.store(0);
    lastCycleFrames_.store(0);
    openEngine();
    // Reached only if openEngine() did not throw, so a failed opening leaves the device marked
    // closed.
    engineOpen_ = true;
}

void HALDevice::closeEngineLocked()
{
    if (!engineOpen_)
        return;
    closeEngine();
    engineOpen_ = false;
    context_.deviceEngineClosed(objectID());
}

void HALDevice::startIOProc(AudioDeviceIOProcID id)
{
    std::lock_guard<std::mutex> lock(mutex_);
    throwIfDead();
    if (!procs_.contains(id))
        throw AudioHardwareError(AudioHardwareStatus::IllegalOperation, "unknown I/O callback");
    if (channels_[0] == 0 && channels_[1] == 0)
        throw AudioHardwareError(AudioHardwareStatus::IllegalOperation,
                                 "the device has no channels: " + identity_.name);
    if (procs_.isStarted(id))
        return;
    // The callback is marked started before the engine opens, so it is already in place for the
    // first cycle. The catch below takes the mark back if the opening fails.
    procs_.start(id);
    // Another callback already keeps the engine open. This one simply joins in, and as the running
    // state has not changed no notice is sent.
    if (engineOpen_)
        return;
    try {
        openEngineLocked();
    } catch (...) {
        procs_.stop(id);
        throw;
    }
    post({{kAudioSelectorIsRunning, kAudioScopeGlobal, kAudioElementMaster}});
}

void HALDevice::stopIOProc(AudioDeviceIOProcID id)
{
    std::lock_guard<std::mutex> lock(mutex_);
    throwIfDead();
    // Other started callbacks keep the engine open; only the last stop closes it and sends the
    // notice.
    procs_.stop(id);
    if (engineOpen_ && !procs_.anyStarted()) {
        closeEngineLocked();
        post({{kAudioSelectorIsRunning, kAudioScopeGlobal, kAudioElementMaster}});
    }
}

bool HALDevice::isRunning() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    throwIfDead();
    return engineOpen_ && procs_.anyStarted();
}

bool HALDevice::hasDataSourceControl(std::uint32_t, std::uint32_t) const
{
    throwIfDead();
    return false;
}
bool HALDevice::dataSourceControlIsSettable(std::uint32_t, std::uint32_t) const
{
    throwIfDead();
    return false;
}
std::vector<std::uint32_t> HALDevice::dataSources(std::uint32_t, std::uint32_t) const
{
    unsupported("data-source control");
}
std::uint32_t HALDevice::currentDataSource(std::uint32_t, std::uint32_t) const { unsupported("data-source control"); }
void HALDevice::setCurrentDataSource(std::uint32_t, std::uint32_t, std::uint32_t)
{
    unsupported("data-source control");
}
std::string HALDevice::dataSourceName(std::uint32_t, std::uint32_t, std::uint32_t) const
{
    unsupported("data-source control");
}

bool HALDevice::hasVolumeControl(std::uint32_t, std::uint32_t) const
{
    throwIfDead();
    return false;
}
bool HALDevice::volumeControlIsSettable(std::uint32_t, std::uint32_t) const
{
    throwIfDead();
    return false;
}
float HALDevice::volumeScalar(std::uint32_t, std::uint32_t) const { unsupported("volume control"); }
void HALDevice::setVolumeScalar(std::uint32_t, std::uint32_t, float) { unsupported("volume control"); }

// Converts the linear volume as 20 * log10(s): 1.0 is 0 dB and 0.5 about -6 dB. Zero has no finite
// logarithm, so it reports the floor, as do volumes quieter than that.
float HALDevice::volumeDecibels(std::uint32_t scope, std::uint32_t channel) const
{
    const float s = volumeScalar(scope, channel);
    if (s <= 0.0f)
        return kMinimumDecibels;
    return std::max(kMinimumDecibels, 20.0f * std::log10(s));
}

void HALDevice::setVolumeDecibels(std::uint32_t scope, std::uint32_t channel, float dB)
{
    if (std::isnan(dB))
        throw AudioHardwareError(AudioHardwareStatus::UnsupportedValue, "volume is not a number");
    // Values above 0 dB become full volume. The floor is mapped to exactly 0 rather than to a tiny
    // remainder, so it means silence and reads back as the floor; -20 dB becomes 0.1.
    const float clamped = std::clamp(dB, kMinimumDecibels, 0.0f);
    setVolumeScalar(scope, channel, clamped <= kMinimumDecibels ? 0.0f : std::pow(10.0f, clamped / 20.0f));
}

std::vector<AudioStreamRangedDescription> HALDevice::physicalFormats(bool input) const
{
    const auto ranges = rateRanges();
    const std::uint32_t ch = channels(input);
    std::vector<AudioStreamRangedDescription> out;
    // A range with a single rate puts that rate in the format, while a wider one leaves it 0:
    // 44100 to 44100 gives 44100, 8000 to 96000 gives 0. The range itself is returned beside it in
    // both cases.
    for (const auto& r : ranges)
        out.push_back({CAStreamBasicDescription::floatFormat(r.mMinimum == r.mMaximum ? r.mMinimum : 0, ch), r});
    return out;
}

CAStreamBasicDescription HALDevice::currentPhysicalFormat(bool input) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    throwIfDead();
    CAStreamBasicDescription f = physical_[directionIndex(input)];
    f.mSampleRate = rate_;
    return f;
}

CAStreamBasicDescription HALDevice::virtualFormat(bool input) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    throwIfDead();
    return CAStreamBasicDescription::floatFormat(rate_, channels_[directionIndex(input)]);
}

void HALDevice::setPhysicalFormat(bool input, const AudioStreamBasicDescription& format)
{
    // physicalFormats and setNominalRate take mutex_ themselves, so this method locks only after
    // both are done.
    const auto offered = physicalFormats(input);
    const auto match = std::find_if(offered.begin(), offered.end(), [&](const AudioStreamRangedDescription& r) {
        CAStreamBasicDescription f = r.mFormat;
        // Clearing the rate lets IsEqual ignore it, as it is checked against the range instead. A
        // request for 48000 thus matches an offer of 8000 to 96000.
        f.mSampleRate = 0;
        const bool rateOK = format.mSampleRate == 0
            || (format.mSampleRate >= r.mSampleRateRange.mMinimum && format.mSampleRate <= r.mSampleRateRange.mMaximum);
        // IsEqual would accept a format identifier of 0 as a wildcard, so a request that leaves it
        // out is turned down here.
        return rateOK && CAStreamBasicDescription::IsEqual(f, format) && format.mFormatID != 0;
    });
    if (match == offered.end())
        throw AudioHardwareError(AudioHardwareStatus::UnsupportedValue,
                                 "the stream does not offer the format "
                                     + CAStreamBasicDescription::GetSimpleName(format, false, format.mSampleRate != 0));
    // The rate goes first because it can fail; if it throws, the stored physical format is still
    // the old one.
    if (format.mSampleRate != 0)
        setNominalRate(format.mSampleRate);
    std::lock_guard<std::mutex> lock(mutex_);
    throwIfDead();
    const int d = directionIndex(input);
    // Stores the offered description rather than the request, so fields the caller left at 0 are
    // filled in. The rate is cleared because rate_ is its one source.
    CAStreamBasicDescription chosen = match->mFormat;
    chosen.mSampleRate = 0;
    physical_[d] = chosen;
    physicalFormatChanged(input, chosen);
    if (streams_[d]) {
        const std::uint32_t scope = input ? kAudioScopeInput : kAudioScopeOutput;
        context_.notifier().post(streams_[d]->objectID(), {{kAudioSelectorPhysicalFormat, scope, kAudioElementMaster}});
    }
}

// Changes both directions in one step, with the engine closed around it. Unlike a refused rate, a
// failed reopening does not bring the old counts back: the new ones stand, the callbacks are
// stopped, and listeners learn of it through the running notice instead of an exception.
void HALDevice::setChannels(std::uint32_t inputChannels, std::uint32_t outputChannels)
{
    std::lock_guard<std::mutex> lock(mutex_);
    throwIfDead();
    if (channels_[0] == inputChannels && channels_[1] == outputChannels)
        return;
    const bool wasOpen = engineOpen_;
    closeEngineLocked();
    // Recorded before the rebuild to tell whether a stream came or went. Going from 2 in, 2 out to
    // 0 in, 2 out announces a changed stream list; 2 to 8 outputs announces only the
    // configuration.
    const bool hadStreams[2] = {bool(streams_[0]), bool(streams_[1])};
    channels_[0] = inputChannels;
    channels_[1] = outputChannels;
    rebuildStreamsLocked();
    bool stopped = false;
    if (wasOpen) {
        try {
            // Thrown only to reach the handler below, so that having no channels ends the same way
            // as an engine that will not open.
            if (inputChannels == 0 && outputChannels == 0)
                throw AudioHardwareError(AudioHardwareStatus::IllegalOperation, "no channels left");
            openEngineLocked();
        } catch (const AudioHardwareError&) {
            procs_.stopAll();
            stopped = true;
        }
    }
    std::vector<AudioObjectPropertyAddress> changed = {
        {kAudioSelectorStreamConfiguration, kAudioScopeInput, kAudioElementMaster},
        {kAudioSelectorStreamConfiguration, kAudioScopeOutput, kAudioElementMaster}};
    if (hadStreams[0] != bool(streams_[0]) || hadStreams[1] != bool(streams_[1]))
        changed.push_back({kAudioSelectorStreams, kAudioScopeGlobal, kAudioElementMaster});
    if (stopped)
        changed.push_back({kAudioSelectorIsRunning, kAudioScopeGlobal, kAudioElementMaster});
    post(std::move(changed));
}

// Closes the engine but leaves the callbacks marked as started, which is how resume knows there is
// something to reopen. No running notice is sent, though isRunning() is false meanwhile.
void HALDevice::suspend()
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (!alive_.load() || !engineOpen_)
        return;
    closeEngineLocked();
    suspended_ = true;
}

void HALDevice::resume()
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (!alive_.load() || !suspended_)
        return;
    suspended_ = false;
    // A callback started during the suspension may have opened the engine already, or all may have
    // been stopped; in both cases clearing the flag is enough.
    if (engineOpen_ || !procs_.anyStarted())
        return;
    try {
        openEngineLocked();
    } catch (const AudioHardwareError&) {
        procs_.stopAll();
        post({{kAudioSelectorIsRunning, kAudioScopeGlobal, kAudioElementMaster}});
    }
}

// Final and repeatable: a second call finds alive_ false and returns. The engine is closed while
// the device still counts as alive, and the notices are posted before the listeners are removed.
void HALDevice::shutdown()
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (!alive_.load())
        return;
    // Must be read before the engine closes and the callbacks are stopped, as afterwards it would
    // be false every time.
    const bool wasRunning = engineOpen_ && procs_.anyStarted();
    closeEngineLocked();
    procs_.stopAll();
    alive_.store(false);
    std::vector<AudioObjectPropertyAddress> changed = {{kAudioSelectorIsAlive, kAudioScopeGlobal, kAudioElementMaster}};
    if (wasRunning)
        changed.push_back({kAudioSelectorIsRunning, kAudioScopeGlobal, kAudioElementMaster});
    post(std::move(changed));
    for (auto& s : streams_) {
        if (s) {
            context_.retract(s->objectID());
            context_.notifier().removeAllOf(s->objectID());
            s.reset();
        }
    }
    context_.retract(objectID());
    context_.notifier().removeAllOf(objectID());
}

// Works without the mutex or a check for life, so the totals can still be read after shutdown. The
// four counters are loaded one by one and may not belong to exactly the same moment.
AudioDeviceLosses HALDevice::losses() const
{
    return {inputOverflows_.load(std::memory_order_relaxed), outputUnderflows_.load(std::memory_order_relaxed),
            slips_.load(std::memory_order_relaxed), slippedFrames_.load(std::memory_order_relaxed)};
}

void HALDevice::noteStreamStatus(bool inputOverflow, bool outputUnderflow)
{
    if (inputOverflow)
        inputOverflows_.fetch_add(1, std::memory_order_relaxed);
    if (outputUnderflow)
        outputUnderflows_.fetch_add(1, std::memory_order_relaxed);
}

void HALDevice::noteSlip(std::uint64_t frames)
{
    slips_.fetch_add(1, std::memory_order_relaxed);
    slippedFrames_.fetch_add(frames, std::memory_order_relaxed);
}

// Runs one block of I/O without taking mutex_. It reads channels_ and rate_ directly, which is why
// setChannels and setNominalRate close the engine before changing them.
void HALDevice::runCycle(const float* input, float* output, std::uint32_t frames, std::uint64_t hostTime)
{
    const std::uint32_t inCh = channels_[0], outCh = channels_[1];
    const AudioBufferList* in = nullptr;
    AudioBufferList* out = nullptr;
    if (input && inCh) {
        inputList_.mNumberBuffers = 1;
        // The size is in bytes over all channels: 512 frames of 2 channels are 512 * 2 * 4 = 4096.
        inputList_.mBuffers[0] = {inCh, frames * inCh * std::uint32_t(sizeof(float)), const_cast<float*>(input)};
        in = &inputList_;
    }
    if (output && outCh) {
        // Cleared before the callbacks run, so output that none of them writes is silence and not
        // the remains of an earlier block.
        std::memset(output, 0, std::size_t(frames) * outCh * sizeof(float));
        outputList_.mNumberBuffers = 1;
        outputList_.mBuffers[0] = {outCh, frames * outCh * std::uint32_t(sizeof(float)), output};
        out = &outputList_;
    }
    const std::uint64_t t = sampleTime_.load(std::memory_order_relaxed);
    const double rate = rate_;
    const AudioTimeStamp now {double(t), hostTime};
    // Output is stamped one block later than the input, in frames and in host time: 480 frames at
    // 48000 Hz add 480 to the sample time and 10000000 ns to the host time.
    const AudioTimeStamp outTime {double(t + frames), hostTime + std::uint64_t(double(frames) * 1e9 / rate)};
    procs_.dispatch(objectID(), now, in, now, out, outTime);
    sampleTime_.store(t + frames, std::memory_order_relaxed);
    // The first cycle after an opening sets the fixed starting point for actualRate; later ones
    // move only the end point.
    if (!measuring_.load(std::memory_order_relaxed)) {
        firstCycleHost_.store(hostTime, std::memory_order_relaxed);
        firstCycleFrames_.store(t, std::memory_order_relaxed);
        measuring_.store(true, std::memory_order_relaxed);
    }
    lastCycleHost_.store(hostTime, std::memory_order_relaxed);
    // Stores t, the frame count at the start of this block, to match hostTime. Using t + frames
    // would count a block whose duration has not been measured yet.
    lastCycleFrames_.store(t, std::memory_order_relaxed);
}

} // namespace tsl
