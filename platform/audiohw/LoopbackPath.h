#pragma once
// The signal path of the loopback device, one delay line per channel
// addressed by absolute sample time. What is played at time t is heard on
// the same channel at time t + delay through the settings' gain, impulse
// response and noise. configure() and setImpulseResponse() allocate;
// play() and capture() are real-time safe.

#include "LoopbackConvolver.h"
#include "LoopbackSettings.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace tsl {

class LoopbackPath {
public:
    LoopbackPath() = default;
    ~LoopbackPath();
    LoopbackPath(const LoopbackPath&) = delete;
    LoopbackPath& operator=(const LoopbackPath&) = delete;

    // Not while play() or capture() may run.
    void configure(std::uint32_t channels, std::uint32_t maxFrames, const LoopbackSettings& settings);

    // Stores `frames` samples of one channel (read with `stride`) played from
    // sample time `time` on, each multiplied by `scale` and rounded to
    // `bits` (16 or 24; 32 keeps the float).
    void play(std::uint32_t channel, const float* samples, std::size_t stride, std::uint32_t frames, std::uint64_t time,
              float scale, std::uint32_t bits);
    // Writes the samples heard on one channel from sample time `time` on.
    // With `connected` false the channel hears only the noise. The result is
    // multiplied by `scale` and rounded to `bits`.
    void capture(std::uint32_t channel, float* samples, std::size_t stride, std::uint32_t frames, std::uint64_t time,
                 float scale, std::uint32_t bits, bool connected);

    // Replaces the impulse response (empty: a single tap of 1) while play()
    // and capture() run on another thread: the new one is built here and
    // taken by the next capture() without a lock, and hears what is played
    // from then on. One caller at a time, between configure() calls.
    void setImpulseResponse(const std::vector<float>& taps);

    std::uint32_t channels() const { return std::uint32_t(lines_.size()); }

private:
    float noise(std::uint32_t channel);
    void takePendingResponse();
    void dropRetiredResponses();

    std::vector<std::vector<float>> lines_;
    std::vector<std::uint32_t> noiseState_;
    // The response in use belongs to the capturing thread. A new one waits in
    // `pending_`; the one it replaced waits in `retired_` until the next
    // change or configure() deletes it, away from the real-time thread.
    std::unique_ptr<LoopbackConvolver> response_;
    std::atomic<LoopbackConvolver*> pending_ {nullptr};
    std::atomic<LoopbackConvolver*> retired_ {nullptr};
    std::uint64_t mask_ = 0;
    std::uint32_t delay_ = 0;
    float gain_ = 1.0f;
    float noiseAmplitude_ = 0.0f;
};

// Rounds a sample to a signed integer grid of `bits` bits (full scale ±1),
// clipping as a converter would; 32 bits leave it as it is.
float quantizeSample(float x, std::uint32_t bits);

} // namespace tsl
