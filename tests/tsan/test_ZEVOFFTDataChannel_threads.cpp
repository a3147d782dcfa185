// The spectrum channel's hand-over under ThreadSanitizer: the worker scans
// each block with a trigger and appends it, while the main thread reads what
// a window and its read-outs read (peak line, averaged spectrum, readiness),
// restarts the channel as a tool start does and rebuilds its display as a
// scale change does.

#include "SilentChannelClient.h"
#include "ZEVOFFTDataChannel.h"
#include "ZEVOInputTrigger.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <numbers>
#include <thread>
#include <vector>

namespace {

constexpr std::uint32_t kLength = 1024;
constexpr std::uint32_t kLine = 64;
constexpr float kAmplitude = 0.5f;

// A sine centred on line kLine: every block of kLength consecutive samples
// holds whole periods, so its spectrum is kAmplitude at kLine alone.
std::vector<float> sine(std::size_t n)
{
    std::vector<float> x(n);
    for (std::size_t i = 0; i < n; ++i)
        x[i] = kAmplitude * static_cast<float>(std::sin(2.0 * std::numbers::pi * kLine * double(i) / kLength));
    return x;
}

TEST(ZEVOFFTDataChannelThreads, MainThreadReadsResultsAndRestartsWhileTheWorkerTriggersAndAnalyses)
{
    tsl::test::SilentChannelClient window;
    ZEVOFFTDataChannel channel(&window, 0);
    channel.setChannelSampleRate(48000.0);
    channel.setFftLength(kLength);
    channel.setAveragingSelection(0);
    channel.setAutoScale(0);
    ZEVOInputTrigger trigger;
    trigger.setTriggerAllChannels(true);
    trigger.setTriggerThreshold(0.25);
    trigger.addTriggerDestination(&channel);
    channel.setTrigger(&trigger);
    channel.resetCurrentBuffer();

    const std::vector<float> x = sine(400 * 256);
    std::atomic<bool> triggering {true};
    std::atomic<bool> done {false};
    std::thread worker([&] {
        for (std::size_t at = 0; at + 256 <= x.size(); at += 256) {
            if (triggering)
                trigger.findTriggerPointInData(x.data() + at, 256, 1);
            channel.addData(x.data() + at, 256, 1);
            if (at == x.size() / 2)
                triggering = false;
        }
        done = true;
    });
    std::uint32_t peaks = 0;
    for (std::uint32_t i = 0; !done; ++i) {
        peaks += channel.spectrumMaxValueIndex() == kLine ? 1 : 0;
        const std::vector<float> lines = channel.averagedSpectrum();
        ASSERT_EQ(lines.size(), kLength / 2 + 1);
        if (channel.isReadyForDisplay() && i % 16 == 0)
            channel.updateDisplayYBuffer();
        if (triggering && i % 64 == 0)
            channel.resetCurrentBuffer();
        std::this_thread::yield();
    }
    worker.join();
    trigger.removeTriggerDestination(&channel);
    channel.setTrigger(nullptr);

    // The last half went in without triggers: its blocks are whole periods.
    EXPECT_EQ(channel.spectrumMaxValueIndex(), kLine);
    const std::vector<float> lines = channel.averagedSpectrum();
    EXPECT_NEAR(lines[kLine], kAmplitude, 1e-4);
    EXPECT_NEAR(lines[kLine / 2], 0.0f, 1e-4);
    EXPECT_GT(peaks, 0u);
}

} // namespace
