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

void LoopbackPath::configure(std::uint32_t channels, std::uint32_t maxFrames, const LoopbackSettings& settings)
{
    taps_ = settings.impulseResponse.empty() ? std::vector<float> {1.0f} : settings.impulseResponse;
    delay_ = settings.delay;
    gain_ = float(settings.gain);
    // Uniform noise in ±a has an RMS of a/√3.
    noiseAmplitude_ = float(settings.noiseRMS * std::sqrt(3.0));
    // The line spans the delay and the response plus a cycle read and a cycle written.
    const std::uint64_t span = std::uint64_t(delay_) + taps_.size() + 2ull * maxFrames + 1;
    std::uint64_t length = 1;
    while (length < span)
        length <<= 1;
    mask_ = length - 1;
    lines_.assign(channels, std::vector<float>(length, 0.0f));
    noiseState_.resize(channels);
    for (std::uint32_t c = 0; c < channels; ++c)
        noiseState_[c] = 0x9E3779B9u ^ (c * 0x85EBCA6Bu) ^ 1u;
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
    const bool haveLine = connected && channel < lines_.size();
    const float* line = haveLine ? lines_[channel].data() : nullptr;
    const std::size_t taps = taps_.size();
    const bool noisy = noiseAmplitude_ != 0.0f && channel < noiseState_.size();
    for (std::uint32_t j = 0; j < frames; ++j) {
        float y = 0.0f;
        if (line) {
            // Times before the start of I/O were never played: silence.
            const std::uint64_t t = time + j;
            float acc = 0.0f;
            for (std::size_t i = 0; i < taps; ++i) {
                const std::uint64_t back = std::uint64_t(delay_) + i;
                if (back > t)
                    break;
                acc += taps_[i] * line[(t - back) & mask_];
            }
            y = gain_ * acc;
        }
        if (noisy)
            y += noise(channel);
        samples[j * stride] = quantizeSample(scale * y, bits);
    }
}

} // namespace tsl
