// The analyzer measuring the 1 kHz sine the loopback plays back: the band
// levels against the sine's rms, the bars, hold marks, peak tracking,
// autoscale and capture while running.
#include "OctaveWindowFixture.h"

#include "AudioHardware.h"
#include "ZEVODeviceChannel.h"
#include "ZEVOInfoPanel.h"
#include "ZEVOOpenGLBarMeterView.h"

#include <QComboBox>
#include <QLineEdit>

#include <cmath>

using namespace tsl::test;

namespace {

class OctaveMeasurement : public OctaveWindowFixture {
protected:
    void play()
    {
        playSine(loop, 1);
        startWithDevice(window);
        ASSERT_TRUE(window->toolIsRunning());
    }
    // Until the channel has measured the sine (the loopback's first blocks
    // are silent) for a while, and the main thread has drawn it.
    void waitForTheSine()
    {
        ZEVOOctaveDataChannel* live = window->liveOctaveChannel();
        ASSERT_TRUE(waitFor(
            [&] { return live->readings().elapsedTime > 3.0 && live->equivalentSoundLevelAtIndex(10) > rms() - 1.0; },
            std::chrono::seconds(90)));
        const std::uint64_t drawn = window->drawnFrames();
        ASSERT_TRUE(waitFor([&] { return window->drawnFrames() > drawn + 3; }, std::chrono::seconds(30)));
    }
    // The sine's level in the input's unit: amplitude 0.5 of full scale.
    double rms() const
    {
        return 20.0 * std::log10(0.5 * loop->getChannelAtIndex(0, true)->sensitivity() / std::sqrt(2.0));
    }
};

} // namespace

TEST_F(OctaveMeasurement, TheToneReadsItsRmsLevelInItsBandAndLittleBeside)
{
    window->soundLevelTypeRadioButtons()->button(1)->setChecked(true);
    window->soundLevelTypeRadioButtonsAction();
    window->peakTrackCheckbox(0)->setChecked(true);
    window->peakTrackCheckboxAction();
    window->enableCursorCheckbox(0)->setChecked(true);
    window->enableCursorCheckboxAction(window->enableCursorCheckbox(0));
    play();
    waitForTheSine();
    window->setCursorFrequency(0, 1000.0);
    EXPECT_EQ(window->cursorIndex(0), 5u);
    const std::optional<double> value = window->cursorValue(0);
    ASSERT_TRUE(value);
    EXPECT_NEAR(*value, rms(), 0.2);
    for (std::int64_t beside : {4, 6}) {
        window->setCursorIndex(1, beside);
        const std::optional<double> other = window->cursorValue(1);
        ASSERT_TRUE(other);
        EXPECT_LE(*other, rms() - 16.6) << "bar " << beside;
    }
    // The highest bar is the tone's; the tracking cursor stays there.
    pump(std::chrono::milliseconds(300));
    EXPECT_EQ(window->cursorIndex(0), 5u);
    const ZEVOOpenGLBarMeterView* view = window->barMeterView();
    for (std::uint32_t bar = 0; bar < view->numberOfBars(); ++bar)
        if (bar != 5) {
            EXPECT_LT(view->barValue(bar), view->barValue(5)) << bar;
        }
    // The read-out names the cursor's band as the view redraws.
    ASSERT_TRUE(waitFor(
        [&] {
            return window->infoPanel()->text().find("\tCursor 1:\n\t\tX:\t\t1.00kHz\n\t\tLeq:") != std::string::npos;
        },
        std::chrono::seconds(30)))
        << window->infoPanel()->text();
}

TEST_F(OctaveMeasurement, AutoscaleTakesTheHighestLevelOverEveryBandAndHoldMarksFollowTheLevelType)
{
    window->autoscaleButton()->setChecked(true);
    window->autoscaleButtonAction();
    window->drawSecondaryLevelMaxButton()->setChecked(true);
    window->drawSecondaryLevelMaxButtonAction();
    window->drawSecondaryLevelPeakButton()->setChecked(true);
    window->drawSecondaryLevelPeakButtonAction();
    play();
    waitForTheSine();
    // The top is a whole division at or above every level and mark shown.
    const float top = window->range().maxValue;
    const float step = window->scaleValue();
    EXPECT_NEAR(std::fmod(top, step), 0.0f, 1e-3f);
    EXPECT_GE(top, window->liveOctaveChannel()->soundLevelPeakAtIndex(10) - 1e-3);
    EXPECT_LT(top - step, window->liveOctaveChannel()->soundLevelPeakAtIndex(10) + 1.0);
    ZEVOBarMeterState state = window->barMeterView()->state();
    EXPECT_TRUE(state.drawMaxLines);
    EXPECT_TRUE(state.drawPeakLines);
    // Leq has no max marks; peak marks stay.
    window->soundLevelTypeRadioButtons()->button(1)->setChecked(true);
    window->soundLevelTypeRadioButtonsAction();
    const std::uint64_t drawn = window->drawnFrames();
    ASSERT_TRUE(waitFor([&] { return window->drawnFrames() > drawn + 3; }, std::chrono::seconds(30)));
    state = window->barMeterView()->state();
    EXPECT_FALSE(state.drawMaxLines);
    EXPECT_TRUE(state.drawPeakLines);
}

TEST_F(OctaveMeasurement, CapturingTwiceWhileRunningAddsTwoChannelsAndRunsOn)
{
    play();
    waitForTheSine();
    // Each capture restarts the live channel: it measures again before the
    // next one.
    window->captureCurrentData(nullptr);
    EXPECT_TRUE(window->toolIsRunning());
    waitForTheSine();
    window->captureCurrentData(nullptr);
    EXPECT_TRUE(window->toolIsRunning());
    ASSERT_EQ(window->dataChannelCount(), 3u);
    for (unsigned i = 1; i < 3; ++i) {
        auto* captured = window->dataChannel<ZEVOOctaveDataChannel>(i);
        ASSERT_NE(captured, nullptr) << i;
        EXPECT_EQ(captured->numberOfBands(), 15u) << i;
        EXPECT_NEAR(captured->equivalentSoundLevelAtIndex(10), rms(), 0.5) << i;
    }
}

TEST_F(OctaveMeasurement, WhatTheInputLostIsCountedAsADataChannelCountsIt)
{
    loop->setDeviceIOBufferSize(1024);
    play();
    waitForTheSine();
    const auto property = [&](const char* name) {
        return window->scriptProperties().property(name)->get().value().toInt(-1);
    };
    EXPECT_EQ(property("lostFrames"), 0);
    tsl::AudioHardware::instance().slipLoopback(loop->deviceID(), 3);
    ASSERT_TRUE(waitFor([&] { return loop->losses().clockSlips == 1; }, std::chrono::seconds(120)));
    EXPECT_EQ(property("lostFrames"), 3 * 1024);
    EXPECT_EQ(property("overruns"), 1);
    std::vector<ZEVOInfoRow> rows;
    window->appendInputLossesRow(rows);
    EXPECT_EQ(rows, (std::vector<ZEVOInfoRow> {{"Lost input:", "3072 frames in 1 overruns"}}));
}

TEST_F(OctaveMeasurement, ADeviceChangeWhileRunningGoesOnHalfASecondLater)
{
    plug("Other", 2, 2);
    deliverNotices();
    ZEVODeviceChannelSetup* other = device("Other");
    ASSERT_NE(other, nullptr);
    other->setNominalSampleRate(48000.0);
    play();
    const auto before = std::chrono::steady_clock::now();
    window->setSelectedDevice(other);
    // The change returns with the tool stopped (nothing waits inside it);
    // it goes on, and the tool runs again, once half a second has passed.
    EXPECT_FALSE(window->toolIsRunning());
    ASSERT_TRUE(waitFor([&] { return window->toolIsRunning(); }, std::chrono::seconds(30)));
    EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(500));
    ASSERT_NE(window->liveOctaveChannel(), nullptr);
    EXPECT_EQ(window->liveOctaveChannel()->sourceChannel(), other->getChannelAtIndex(0, true));
}
