// The spectrogram read-out under ThreadSanitizer: a worker feeds the
// history channel block by block while a report thread tracks both cursors
// to the peaks and builds the read-out from the channel, as the 3-D view's
// reports do, a hundred times a second.

#include "SilentChannelClient.h"
#include "ZEVOSpectrogramCursors.h"
#include "ZEVOSpectrogramDataChannel.h"
#include "ZEVOSpectrogramReadoutReader.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <numbers>
#include <thread>
#include <vector>

namespace {

TEST(SpectrogramReadoutThreads, ReportsReadWhileTheHistoryIsFed)
{
    tsl::test::SilentChannelClient window;
    ZEVOSpectrogramDataChannel channel(&window, 0);
    channel.setChannelSampleRate(48000.0);
    channel.setFftLength(1024);
    channel.setAveragingSelection(0);
    channel.setTimeScale(0.5);
    channel.setLabel("Spectrogram");
    channel.setSpectrogramRunning(true);
    channel.resetCurrentBuffer();

    // A tone on line 64 and its second harmonic, 40 dB lower.
    std::vector<float> x(256 * 600);
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = 0.5f * static_cast<float>(std::sin(2.0 * std::numbers::pi * 64 * double(i) / 1024))
            + 0.005f * static_cast<float>(std::sin(2.0 * std::numbers::pi * 128 * double(i) / 1024));

    ZEVOSpectrogramReadoutChoices choices;
    choices.hasLiveSource = true;
    choices.sampleRate = 48000;
    choices.spans = {24000, 12000, 6000, 3000};
    choices.sourceLabel = "In 1";
    choices.cursorOn = {true, true};
    choices.harmonics = {5, 5};
    ZEVOReadoutRows rows;
    rows.shown.fill(true);
    std::atomic<bool> done {false};
    std::thread worker([&] {
        for (std::size_t at = 0; at + 256 <= x.size(); at += 256)
            channel.addData(x.data() + at, 256, 1);
        done = true;
    });
    std::size_t reports = 0;
    std::string text;
    std::array<ZEVOSpectrogramCursorPosition, 2> cursors {};
    const auto next = [] { return std::chrono::steady_clock::now() + std::chrono::milliseconds(10); };
    for (auto due = next(); !done || reports == 0; due = next()) {
        cursors[0] = ZEVOSpectrogramTrackPeak(channel, cursors[0], ZEVOPeakTrackOverall);
        cursors[1] = ZEVOSpectrogramTrackPeak(channel, cursors[1], ZEVOPeakTrackFrequency);
        if (const auto readout = ZEVOSpectrogramReadout(&channel, false, choices, cursors, rows))
            text = *readout;
        ++reports;
        std::this_thread::sleep_until(due);
    }
    worker.join();
    EXPECT_GT(reports, 0u);
    EXPECT_NE(text.find("Spectrogram (In 1):\n"), std::string::npos) << text;

    // The overall peak is the tone: line 64, 3 kHz at 48 kHz.
    cursors[0] = ZEVOSpectrogramTrackPeak(channel, cursors[0], ZEVOPeakTrackOverall);
    EXPECT_EQ(cursors[0].row, 64);
    const ZEVOSpectrogramCursorReading r = ZEVOReadSpectrogramCursor(channel, cursors[0], 1, false);
    EXPECT_FLOAT_EQ(r.y, 3000.0f);
    ASSERT_EQ(r.harmonics.size(), 1u);
    EXPECT_NEAR(r.harmonics[0].z - r.z, -40.0, 0.01);
}

} // namespace
