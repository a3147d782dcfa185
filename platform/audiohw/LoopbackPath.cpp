#include "LoopbackPath.h"

#include <algorithm>
#include <cmath>

namespace tsl {

float quantizeSample(float x, std::uint32_t bits)
{
    if (bits >= 32 || bits < 2)
        return x;
    const float scale = float(1u << (bits - 1));
    const float q = std::nearbyint(x * scale);
    return std::clamp(q, -scale, scale - 1.0f) / scale;
}

namespace {

std::unique_ptr<LoopbackConvolver> makeResponse(const std::vector<float>& taps, std::uint32_t channels)
{
    return std::make_unique<LoopbackConvolver>(taps.empty() ? std::vector<float> {1.0f} : taps, channels);
}

} // namespace

LoopbackPath::~LoopbackPath() { dropRetiredResponses(); }

void LoopbackPath::dropRetiredResponses()
{
    delete pending_.exchange(nullptr, std::memory_order_acq_rel);
    delete retired_.exchange(nullptr, std::memory_order_acq_rel);
}

void LoopbackPath::configure(std::uint32_t channels, std::uint32_t maxFrames, const LoopbackSettings& settings)
{
    dropRetiredResponses();
    response_ = makeResponse(settings.impulseResponse, channels);
    delay_ = settings.delay;
    gain_ = float(settings.gain);
    // Uniform noise in ±a has an RMS of a/√3.
    noiseAmplitude_ = float(settings.noiseRMS * std::sqrt(3.0));
    // The line spans the delay plus a cycle read and a cycle written; the
    // response keeps the history it needs itself.
    const std::uint64_t span = std::uint64_t(delay_) + 2ull * maxFrames + 1;
    std::uint64_t length = 1;
    while (length < span)
        length <<= 1;
    mask_ = length - 1;
    lines_.assign(channels, std::vector<float>(length, 0.0f));
    noiseState_.resize(channels);
    for (std::uint32_t c = 0; c < channels; ++c)
        noiseState_[c] = 0x9E3779B9u ^ (c * 0x85EBCA6Bu) ^ 1u;
}

void LoopbackPath::setImpulseResponse(const std::vector<float>& taps)
{
    auto next = makeResponse(taps, channels());
    // The capturing thread stores into `retired_` only when it found it
    // empty, and only while taking a pending response; emptying it on both
    // sides of the hand-over leaves no response waiting behind a full slot.
    delete retired_.exchange(nullptr, std::memory_order_acq_rel);
    delete pending_.exchange(next.release(), std::memory_order_acq_rel);
    delete retired_.exchange(nullptr, std::memory_order_acq_rel);
}

void LoopbackPath::takePendingResponse()
{
    if (pending_.load(std::memory_order_relaxed) == nullptr || retired_.load(std::memory_order_acquire) != nullptr)
        return;
    if (LoopbackConvolver* next = pending_.exchange(nullptr, std::memory_order_acq_rel)) {
        retired_.store(response_.release(), std::memory_order_release);
        response_.reset(next);
    }
}

float LoopbackPath::noise(std::uint32_t channel)
{
    // xorshift32: cheap, fixed sequence per channel.
    std::uint32_t x = noiseState_[channel];
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    noiseState_[channel] = x;
    return noiseAmplitude_ * (float(x) * (2.0f / 4294967296.0f) - 1.0f);
}

void LoopbackPath::play(std::uint32_t channel, const float* samples, std::size_t stride, std::uint32_t frames,
                        std::uint64_t time, float scale, std::uint32_t bits)
{
    if (channel >= lines_.size())
        return;
    float* line = lines_[channel].data();
    for (std::uint32_t j = 0; j < frames; ++j)
        line[(time + j) & mask_] = quantizeSample(scale * samples[j * stride], bits);
}

void LoopbackPath::capture(std::uint32_t channel, float* samples, std::size_t stride, std::uint32_t frames,
                           std::uint64_t time, float scale, std::uint32_t bits, bool connected)
{
    takePendingResponse();
    // A muted input still lets the response run, as a room rings on behind
    // a switched-off microphone.
    const float* line = channel < lines_.size() ? lines_[channel].data() : nullptr;
    LoopbackConvolver* response = response_.get();
    const bool noisy = noiseAmplitude_ != 0.0f && channel < noiseState_.size();
    for (std::uint32_t j = 0; j < frames; ++j) {
        float y = 0.0f;
        // Times before the start of I/O were never played: silence.
        const std::uint64_t t = time + j;
        if (line && t >= delay_) {
            const std::uint64_t played = t - delay_;
            const float heard = response->next(channel, played, line[played & mask_]);
            if (connected)
                y = gain_ * heard;
        }
        if (noisy)
            y += noise(channel);
        samples[j * stride] = quantizeSample(scale * y, bits);
    }
}

} // namespace tsl
