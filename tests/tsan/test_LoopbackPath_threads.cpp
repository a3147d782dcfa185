// The loopback's signal path under ThreadSanitizer: one thread plays and
// captures cycles as the clock thread does while another hands it new
// impulse responses, long and short, as fast as it can build them. A race
// ends the process; every captured sample stays finite, and once the
// changes stop an impulse comes back as the last response.

#include "LoopbackPath.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace {

std::vector<float> response(std::size_t taps, float scale)
{
    std::vector<float> h(taps);
    for (std::size_t i = 0; i < taps; ++i)
        h[i] = scale * float(std::pow(0.999, double(i))) * ((i % 2) ? -1.0f : 1.0f);
    return h;
}

TEST(LoopbackPathThreads, ResponsesChangeWhileCyclesRun)
{
    constexpr std::uint32_t channels = 2, frames = 256, delay = 37;
    tsl::LoopbackSettings settings;
    settings.delay = delay;
    settings.impulseResponse = response(3000, 1.0f);
    tsl::LoopbackPath path;
    path.configure(channels, frames, settings);
    const std::vector<float> lastResponse = response(1500, 0.5f);

    std::atomic<bool> changing {true};
    std::atomic<std::uint64_t> cyclesRun {0};
    std::atomic<int> unfinite {0};
    // After the changes: silence for longer than any response, one impulse,
    // and what comes back on channel 0 from that cycle on.
    constexpr std::uint32_t silentCycles = 12, heardCycles = 12;
    std::vector<float> heardLast(std::size_t(heardCycles) * frames);
    std::thread clock([&] {
        std::vector<float> played(frames), heard(std::size_t(frames) * channels);
        std::uint32_t seed = 1;
        std::uint32_t quiet = 0;
        for (std::uint64_t t = 0; quiet < silentCycles + heardCycles; t += frames) {
            if (!changing.load())
                ++quiet;
            for (std::uint32_t c = 0; c < channels; ++c)
                path.capture(c, heard.data() + c, channels, frames, t, 1.0f, 32, true);
            for (float v : heard)
                if (!std::isfinite(v))
                    unfinite.fetch_add(1);
            if (quiet > silentCycles)
                for (std::uint32_t j = 0; j < frames; ++j)
                    heardLast[std::size_t(quiet - silentCycles - 1) * frames + j] = heard[j * channels];
            for (float& v : played) {
                seed = seed * 1664525u + 1013904223u;
                v = quiet ? 0.0f : float(seed >> 8) / float(1u << 24) - 0.5f;
            }
            if (quiet == silentCycles + 1)
                played[0] = 1.0f;
            for (std::uint32_t c = 0; c < channels; ++c)
                path.play(c, played.data(), 1, frames, t + frames, 1.0f, 32);
            cyclesRun.fetch_add(1);
        }
    });
    for (int k = 0; k < 60; ++k) {
        path.setImpulseResponse(response(k % 3 == 0 ? 20000 : 600 + 97 * std::size_t(k), 1.0f / float(k + 1)));
        std::this_thread::yield();
    }
    path.setImpulseResponse(lastResponse);
    changing.store(false);
    clock.join();

    EXPECT_EQ(unfinite.load(), 0);
    EXPECT_GT(cyclesRun.load(), std::uint64_t(silentCycles + heardCycles));
    // The impulse played in the first recorded cycle is heard a cycle and the delay later.
    for (std::size_t i = 0; i < heardLast.size(); ++i) {
        const std::ptrdiff_t k = std::ptrdiff_t(i) - std::ptrdiff_t(frames + delay);
        const float expected = k >= 0 && std::size_t(k) < lastResponse.size() ? lastResponse[std::size_t(k)] : 0.0f;
        ASSERT_NEAR(heardLast[i], expected, 1e-6f) << i;
    }
}

} // namespace
