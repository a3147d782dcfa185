/*
 * Wraps one PortAudio device as a HALDevice. A Binding gives the device index, channel counts and
 * latencies, and probeRates() turns it into the list of rates offered. openEngine() opens and
 * starts a stream whose callback passes each block to runCycle(), and closeEngine() ends it.
 * rebind() swaps in a new Binding and posts the properties that came out different. The binding
 * and rates are read under the device lock, while probing, opening and closing PortAudio streams
 * take the mutex shared through PortAudioBackend.
 */
#include "PortAudioDevice.h"

#include "AudioHardwareError.h"
#include "PortAudioBackend.h"

#include <algorithm>
#include <cmath>

namespace tsl {

namespace {

// The rates a measurement program is asked for, lowest first.
constexpr double kStandardRates[] = {8000,  11025, 12000, 16000, 22050,  24000,  32000, 44100,
                                     48000, 64000, 88200, 96000, 128000, 176400, 192000};

// Never returns, so callers need no further error path after it.
[[noreturn]] void paFailure(const char* what, PaError err)
{
    throw AudioHardwareError(AudioHardwareStatus::HostError, std::string(what) + ": " + Pa_GetErrorText(err));
}

} // namespace

// probeRates() locks the PortAudio mutex, which is not recursive, so a caller must not already
// hold it when making a device.
PortAudioDevice::PortAudioDevice(AudioObjectID id, Identity identity, HALContext& context, const Binding& binding)
    : HALDevice(id, std::move(identity), context),
      binding_(binding),
      rates_(probeRates(binding))
{
    // With JACK at 48000 Hz and 1024 frames the device starts with just those; with both at 0 it
    // starts at the default rate and 512 frames.
    const double rate = binding.jackRate > 0 ? binding.jackRate : binding.defaultRate;
    setInitialRateAndSize(rate, binding.jackBufferSize ? binding.jackBufferSize : 512);
}

// The running stream's callback holds a pointer to this object, so the stream has to end here if
// closeEngine() has not ended it. Aborting drops pending buffers instead of playing them out. The
// JACK server is asked first, for the reason given in closeEngine().
PortAudioDevice::~PortAudioDevice()
{
    if (stream_) {
        std::lock_guard<std::mutex> pa(PortAudioBackend::mutex());
        if (binding_.jackRate == 0 || PortAudioBackend::jackServerAnswers()) {
            Pa_AbortStream(stream_);
            Pa_CloseStream(stream_);
        }
    }
}

// Works from the binding passed in, not from binding_, because rebind() calls it before the stored
// one is replaced.
std::vector<AudioValueRange> PortAudioDevice::probeRates(const Binding& b) const
{
    // JACK runs at one rate, so there is nothing to probe.
    if (b.jackRate > 0)
        return {{b.jackRate, b.jackRate}};
    PaStreamParameters in {b.index, int(b.inputChannels), paFloat32, b.inputLatency, nullptr};
    PaStreamParameters out {b.index, int(b.outputChannels), paFloat32, b.outputLatency, nullptr};
    std::vector<AudioValueRange> ranges;
    std::lock_guard<std::mutex> pa(PortAudioBackend::mutex());
    for (double r : kStandardRates) {
        // A direction without channels is passed as null, which is how PortAudio is told that it
        // is not used.
        if (Pa_IsFormatSupported(b.inputChannels ? &in : nullptr, b.outputChannels ? &out : nullptr, r)
            == paFormatIsSupported)
            ranges.push_back({r, r});
    }
    // A device always runs at its own default rate, even one PortAudio
    // cannot confirm while another program holds the device.
    bool haveDefault = false;
    // Exact comparison works here because the standard rates are whole numbers that a double holds
    // exactly.
    for (const auto& r : ranges)
        haveDefault |= r.mMinimum == b.defaultRate;
    if (!haveDefault) {
        ranges.push_back({b.defaultRate, b.defaultRate});
        // Keeps the list lowest first: a default of 37800 lands between 32000 and 44100. If every
        // probe failed, the default is the only entry.
        std::sort(ranges.begin(), ranges.end(),
                  [](const AudioValueRange& x, const AudioValueRange& y) { return x.mMinimum < y.mMinimum; });
    }
    return ranges;
}

// Probes first, swaps the binding under the device lock, then settles rate and buffer size and
// posts what changed. Probing before the lock is taken means the PortAudio mutex and the device
// lock are not held together here.
void PortAudioDevice::rebind(const Binding& binding)
{
    auto rates = probeRates(binding);
    double rate;
    std::uint32_t frames;
    bool ratesChanged, sizesChanged;
    {
        // The old rate and size are read under the same lock as the swap, and are what the new
        // settings are compared with below. The block must end before rateRanges() and
        // bufferSizeRange(), which lock mutex_ themselves.
        std::lock_guard<std::mutex> lock(mutex_);
        ratesChanged = rates != rates_;
        sizesChanged = binding.jackBufferSize != binding_.jackBufferSize;
        binding_ = binding;
        rates_ = std::move(rates);
        rate = rateLocked();
        frames = bufferSizeLocked();
    }
    // The device may have come back with other settings (a JACK server
    // restarted at another rate): keep what still holds.
    const auto ranges = rateRanges();
    // Each range is a single rate with equal ends, so this asks whether the current rate is in the
    // new list.
    const bool rateHolds = std::any_of(ranges.begin(), ranges.end(), [&](const AudioValueRange& r) {
        return rate >= r.mMinimum && rate <= r.mMaximum;
    });
    const AudioValueRange sizes = bufferSizeRange();
    // A device at 44100 whose JACK server returns at 48000 moves to 48000.
    const double newRate = rateHolds ? rate : (binding.jackRate > 0 ? binding.jackRate : binding.defaultRate);
    // 256 frames stay within 32 to 8192. Under JACK at 1024 both ends are 1024, so 256 becomes
    // 1024. A size of 16384 left from JACK falls back to 512 once the ordinary range applies.
    const std::uint32_t newFrames = (frames >= sizes.mMinimum && frames <= sizes.mMaximum)
        ? frames
        : std::uint32_t(sizes.mMinimum == sizes.mMaximum ? sizes.mMinimum : 512);
    setInitialRateAndSize(newRate, newFrames);
    // Listeners are told only of properties whose value really differs, so a rescan that finds the
    // same device adds nothing to this list.
    std::vector<AudioObjectPropertyAddress> changed;
    if (ratesChanged)
        changed.push_back({kAudioSelectorAvailableNominalSampleRates, kAudioScopeGlobal, kAudioElementMaster});
    if (newRate != rate)
        changed.push_back({kAudioSelectorNominalSampleRate, kAudioScopeGlobal, kAudioElementMaster});
    if (sizesChanged)
        changed.push_back({kAudioSelectorBufferFrameSizeRange, kAudioScopeGlobal, kAudioElementMaster});
    if (newFrames != frames)
        changed.push_back({kAudioSelectorBufferFrameSize, kAudioScopeGlobal, kAudioElementMaster});
    post(std::move(changed));
    setChannels(binding.inputChannels, binding.outputChannels);
}

// Returns a copy, so the caller can go through it after the lock is released, even if rebind()
// replaces the list.
std::vector<AudioValueRange> PortAudioDevice::rateRanges() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    throwIfDead();
    return rates_;
}

// Equal ends mean a fixed size; rebind() relies on this to choose the JACK size.
AudioValueRange PortAudioDevice::bufferSizeRange() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    throwIfDead();
    if (binding_.jackBufferSize)
        return {double(binding_.jackBufferSize), double(binding_.jackBufferSize)};
    return {32.0, 8192.0};
}

// An output underflow alone gives input false and output true; paPrimingOutput alone gives false
// for both.
PortAudioDevice::StatusLosses PortAudioDevice::statusLosses(PaStreamCallbackFlags flags)
{
    // An input underflow means PortAudio padded the input, an output
    // overflow that it dropped output: gaps as well. Priming is no loss.
    return {(flags & (paInputOverflow | paInputUnderflow)) != 0, (flags & (paOutputUnderflow | paOutputOverflow)) != 0};
}

// Called by PortAudio with the this pointer that openEngine() gave as user data. It always asks to
// continue, so the stream ends through closeEngine() or the destructor.
int PortAudioDevice::streamCallback(const void* input, void* output, unsigned long frames,
                                    const PaStreamCallbackTimeInfo*, PaStreamCallbackFlags flags, void* user)
{
    auto* self = static_cast<PortAudioDevice*>(user);
    const StatusLosses lost = statusLosses(flags);
    self->noteStreamStatus(lost.input, lost.output);
    self->runCycle(static_cast<const float*>(input), static_cast<float*>(output), std::uint32_t(frames),
                   audioHostTimeNow());
    return paContinue;
}

// Uses the Locked accessors and binding_, so the device lock must be held. stream_ is set only
// after a successful start, so a failure leaves it null and closeEngine() then has nothing to do.
void PortAudioDevice::openEngine()
{
    const std::uint32_t inCh = channelsLocked(true), outCh = channelsLocked(false);
    PaStreamParameters in {binding_.index, int(inCh), paFloat32, binding_.inputLatency, nullptr};
    PaStreamParameters out {binding_.index, int(outCh), paFloat32, binding_.outputLatency, nullptr};
    std::lock_guard<std::mutex> pa(PortAudioBackend::mutex());
    PaStream* stream = nullptr;
    PaError err = Pa_OpenStream(&stream, inCh ? &in : nullptr, outCh ? &out : nullptr, rateLocked(), bufferSizeLocked(),
                                paNoFlag, &PortAudioDevice::streamCallback, this);
    if (err != paNoError)
        paFailure("cannot open the PortAudio stream", err);
    err = Pa_StartStream(stream);
    if (err != paNoError) {
        // The stream is already open at this point and nothing else refers to it, so it must be
        // closed before the exception leaves.
        Pa_CloseStream(stream);
        paFailure("cannot start the PortAudio stream", err);
    }
    // The callback may run before this assignment; streamCallback() does not read stream_.
    stream_ = stream;
}

void PortAudioDevice::closeEngine()
{
    if (!stream_)
        return;
    std::lock_guard<std::mutex> pa(PortAudioBackend::mutex());
    // PortAudio waits in vain for a JACK server that has gone away; with the
    // server its process thread is gone too, so the stream is left as it is.
    if (binding_.jackRate > 0 && !PortAudioBackend::jackServerAnswers()) {
        // Clearing the pointer also keeps the destructor from touching the abandoned stream.
        stream_ = nullptr;
        return;
    }
    // Unlike the abort in the destructor, this waits until pending buffers have been played.
    Pa_StopStream(stream_);
    Pa_CloseStream(stream_);
    stream_ = nullptr;
}

} // namespace tsl
