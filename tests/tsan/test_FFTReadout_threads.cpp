// The spectrum read-out under ThreadSanitizer: a worker feeds eight FFT
// channels block by block while a report thread reads every one of them
// (statistics, settings, both cursors with five harmonics, SNR, THD, THD+N)
// and builds the text, a hundred times a second.

#include "SilentChannelClient.h"
#include "ZEVOFFTDataChannel.h"
#include "ZEVOFFTReadoutReader.h"
#include "ZEVOMeasurementReadout.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <numbers>
#include <thread>
#include <vector>

namespace {

constexpr std::uint32_t kLength = 1024;
constexpr std::uint32_t kLine = 64;
constexpr std::size_t kChannels = 8;

TEST(FFTReadoutThreads, ReportsReadWhileEightChannelsAreFed)
{
    // Declared before the channels, which are given its address, so it is destroyed after them.
    tsl::test::SilentChannelClient window;
    std::vector<std::unique_ptr<ZEVOFFTDataChannel>> channels;
    for (std::size_t c = 0; c < kChannels; ++c) {
        auto channel = std::make_unique<ZEVOFFTDataChannel>(&window, static_cast<std::uint32_t>(c));
        channel->setChannelSampleRate(48000.0);
        channel->setFftLength(kLength);
        channel->setAveragingSelection(0);
        channel->setAutoScale(0);
        channel->setVerticalScaleType(ZEVOFFTDataChannel::ScaleDecibel);
        channel->setLabel("In " + std::to_string(c + 1));
        channels.push_back(std::move(channel));
    }
    // 600 blocks of 256 make 153600 samples, or 150 transform lengths for each channel.
    std::vector<float> x(256 * 600);
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = 0.5f * static_cast<float>(std::sin(2.0 * std::numbers::pi * kLine * double(i) / kLength))
            + 0.005f * static_cast<float>(std::sin(2.0 * std::numbers::pi * 2 * kLine * double(i) / kLength));

    ZEVOReadoutRows rows;
    rows.shown.fill(true);
    rows.dB.fill(true);
    rows.prefix[19] = "THD:";
    std::atomic<bool> done {false};
    std::thread worker([&] {
        // Each block goes to all eight channels before the next one, so they advance together
        // while the reports run.
        for (std::size_t at = 0; at + 256 <= x.size(); at += 256)
            for (auto& channel : channels)
                channel->addData(x.data() + at, 256, 1);
        done = true;
    });
    std::size_t reports = 0;
    std::string text;
    const auto next = [] { return std::chrono::steady_clock::now() + std::chrono::milliseconds(10); };
    // The due time is set before the report is built, so its cost comes out of the 10 ms. The
    // second condition ensures one report even if the worker finishes first.
    for (auto due = next(); !done || reports == 0; due = next()) {
        ZEVOReadoutSnapshot snapshot;
        snapshot.hasSelectedSource = true;
        snapshot.sampleRate = 48000;
        snapshot.firstChannel = ZEVOReadFFTSettings(*channels.front());
        snapshot.verticalScaleType = 2;
        for (const auto& channel : channels)
            snapshot.traces.push_back(ZEVOReadFFTTrace(*channel, false, {kLine, kLine / 2}, {5, 5}));
        text = ZEVOFFTReadoutText(snapshot, rows);
        ++reports;
        std::this_thread::sleep_until(due);
    }
    // From here on this thread alone touches the channels, so the last reading sees every block.
    worker.join();
    EXPECT_GT(reports, 0u);
    // Checks the text of the last report, where each channel must appear under its own label, "In
    // 1:" to "In 8:".
    for (std::size_t c = 0; c < kChannels; ++c)
        EXPECT_NE(text.find("In " + std::to_string(c + 1) + ":\n"), std::string::npos);

    // The second harmonic at 1 %: -40 dB once the last blocks are in.
    ZEVOReadoutSnapshot last;
    last.firstChannel = ZEVOReadFFTSettings(*channels.front());
    last.traces.push_back(ZEVOReadFFTTrace(*channels.back(), false, {kLine, std::nullopt}, {1, 0}));
    // Amplitudes 0.005 to 0.5 give 1 percent, and 20 · log10(0.01) is -40. The tolerance of 0.01
    // dB allows about 0.9988 to 1.0012 percent.
    EXPECT_NEAR(ZEVOTHDdB(last.traces.front().cursors[0]->thdPercent), -40.0, 0.01);
}

} // namespace
