// The dual FFT window's analysis options: what each function slot does to
// the scale controls, the scale types remembered per slot, the cursors
// across a change of lines, the excitation lengths, averaging changes
// while running, measurements added and removed while running, and the
// window as a user first sees it.

#include "DualFFTFixture.h"

#include "ReadabilityCheck.h"
#include "ZEVODeviceChannel.h"
#include "ZEVODeviceChannelSetup.h"
#include "ZEVODualFFTExcitationControls.h"
#include "ZEVOFFTToolControls.h"
#include "ZEVOOpenGLDataView.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include <gmock/gmock.h>

using namespace tsl::test;

namespace {

// Sets the dual FFT window's controls and calls their actions directly, then reads the effect in
// the controls, the window's remembered selections, the measurements and the trace view. A fresh
// window on a loopback device is opened for each test, and the helpers pair setting a control with
// running its action, since setting alone does not stand for a user's choice. Tests that run the
// analyzer choose the averaging first, because it decides whether a run ends by itself.
class DualFFTOptions : public DualFFTFixture {
protected:
    void SetUp() override
    {
        // The fixture has to be ready before a device is plugged. If an assertion here fails,
        // GoogleTest skips the test body, so the tests can use loop without checking it.
        DualFFTFixture::SetUp();
        loop = plugLoop();
        ASSERT_NE(loop, nullptr);
        w = open(loop);
    }
    void choose(std::uint32_t slot)
    {
        // Setting the index from code does not send the combo box's activated signal, so the
        // action is called by hand afterwards and finds the new index in place.
        w->functionPopup()->setCurrentIndex(static_cast<int>(slot));
        w->functionPopupAction();
    }
    void chooseVertical(int type)
    {
        w->controls()->verticalScaleTypePopup()->setCurrentIndex(type);
        w->verticalScaleTypePopupAction();
    }
    void setLines(std::uint32_t FFTLength)
    {
        // The control is written in spectral lines, so the wanted FFT length is converted first;
        // the window's action then works back to the length, as from 4096 to lines and back to
        // 4096.
        w->controls()->setSpectralLinesText(
            std::to_string(ZEVOFFTDataChannel::SpectralLinesForFFTLength(FFTLength, false)));
        w->spectralLinesComboBoxAction();
    }
    ZEVODeviceChannelSetup* loop = nullptr;
    ZEVODualFFTWinController* w = nullptr;
};

} // namespace

TEST_F(DualFFTOptions, EachSlotShowsItsRememberedOrForcedScale)
{
    QComboBox* vertical = w->controls()->verticalScaleTypePopup();
    QComboBox* horizontal = w->controls()->horizontalScaleTypePopup();
    choose(0);
    EXPECT_EQ(vertical->currentIndex(), 2) << "|H1| in dB";
    EXPECT_TRUE(vertical->isEnabled());
    // Type 1, logarithmic, differs from the dB that slot 0 starts with, so finding it again after
    // the visit to the phase proves it was remembered.
    chooseVertical(1);
    // A phase forces linear and shows the unwrap choice.
    choose(1);
    EXPECT_EQ(vertical->currentIndex(), 0);
    EXPECT_FALSE(vertical->isEnabled());
    EXPECT_FALSE(w->unwrappedPhaseButton()->isHidden());
    EXPECT_EQ(w->measurement(0)->functionIndex(), 1u);
    // Chosen while forced (as a script may): shown, not remembered.
    chooseVertical(2);
    // The remembered types are kept per slot: slot 1 still holds 0 although its popup was just
    // moved to 2.
    EXPECT_EQ(w->verticalScaleTypeSelection()[1], 0);
    choose(0);
    EXPECT_EQ(vertical->currentIndex(), 1) << "slot 0 remembered logarithmic";
    EXPECT_TRUE(w->unwrappedPhaseButton()->isHidden());

    // A time slot takes the time entry and locks the horizontal choice;
    // a choice made there is remembered nowhere.
    horizontal->setCurrentIndex(0);
    w->horizontalScaleTypePopupAction();
    // The horizontal types are remembered in two entries rather than one per slot: entry 0 for the
    // frequency functions and entry 1 for the time functions.
    EXPECT_EQ(w->horizontalScaleTypeSelection()[0], 0);
    choose(10);
    EXPECT_EQ(horizontal->currentIndex(), 0);
    EXPECT_FALSE(horizontal->isEnabled());
    horizontal->setCurrentIndex(1);
    w->horizontalScaleTypePopupAction();
    EXPECT_EQ(w->horizontalScaleTypeSelection(), (std::array<std::int32_t, 2> {0, 0}));
    // Harmonics are multiples of a frequency, which a time axis does not have.
    EXPECT_FALSE(w->harmonicCursorPopup(0)->isEnabled());
}

TEST_F(DualFFTOptions, SlotNineChangesNoSettingButResetsTheZoom)
{
    choose(7);
    QComboBox* vertical = w->controls()->verticalScaleTypePopup();
    const int type = vertical->currentIndex();
    const bool enabled = vertical->isEnabled();
    // Both zooms are moved off 1 first, so that the reset by slot 9 can be seen.
    w->traceView()->setHorzZoomLevel(4.0f);
    w->traceView()->setVertZoomLevel(2.0f);
    choose(9);
    EXPECT_EQ(vertical->currentIndex(), type);
    EXPECT_EQ(vertical->isEnabled(), enabled);
    EXPECT_EQ(w->traceView()->horzZoomLevel(), 1.0f);
    EXPECT_EQ(w->traceView()->vertZoomLevel(), 1.0f);
}

TEST_F(DualFFTOptions, ALinesChangeBringsEnabledCursorsBackAtTheStart)
{
    setLines(8192);
    for (int cursor = 0; cursor < 2; ++cursor) {
        w->enableCursorCheckbox(cursor)->setChecked(true);
        w->EnableCursorCheckboxAction(w->enableCursorCheckbox(cursor));
        // Index 700 is away from the start, so a cursor that merely stayed put would fail the
        // check for 0 below.
        w->traceView()->setCursorIndex(700, static_cast<std::uint32_t>(cursor));
    }
    setLines(4096);
    EXPECT_EQ(w->FFTLength(), 4096);
    EXPECT_EQ(w->measurement(0)->dataBufferLength(), 4096u);
    for (std::uint32_t cursor = 0; cursor < 2; ++cursor) {
        EXPECT_TRUE(w->enableCursorCheckbox(static_cast<int>(cursor))->isChecked()) << cursor;
        EXPECT_EQ(w->traceView()->cursorIndex(cursor, 0), 0) << cursor;
    }
}

TEST_F(DualFFTOptions, ExcitationLengthsFollowTheAveragingSpanAndLines)
{
    setLines(8192);
    ZEVOFFTToolControls* c = w->controls();
    c->averagingPopup()->setCurrentIndex(1);
    w->averagingPopupAction();
    c->setNumberOfAverages(10);
    w->averagesTextFieldAction(false);
    c->frequencySpanPopup()->setCurrentIndex(0);
    w->frequencySpanPopupAction();
    ASSERT_EQ(w->excitationPresends(), 1);
    EXPECT_EQ(w->excitationLengths().presend, 8192);
    // 98304 is 12 blocks of 8192: the presend and the ten averages account for eleven, and the
    // total holds one block more.
    EXPECT_EQ(w->excitationLengths().total, 98304);
    c->frequencySpanPopup()->setCurrentIndex(2);
    w->frequencySpanPopupAction();
    // Span selection 2 decimates by four, so each block needs four times as many samples at the
    // device's rate: 4 times 98304 is 393216.
    EXPECT_EQ(w->excitationLengths().total, 4 * 98304);
    c->averagingPopup()->setCurrentIndex(2);
    w->averagingPopupAction();
    // Exponential averaging has no last block, so the total is -1 instead of a length.
    EXPECT_EQ(w->excitationLengths().total, -1);
}

TEST_F(DualFFTOptions, ANewCountUnderLinearAveragingStopsARunningMeasurement)
{
    tsl::UserDefaults::standard().setInteger(0, ZEVODataViewWinController::kModuleStartDeviceKey);
    ZEVOFFTToolControls* c = w->controls();
    w->excitationControls()->outputChannelPopup()->setCurrentIndex(0);
    w->excitationOutputChannelPopupAction();
    // Exponential (2) runs first and must survive the new count; linear (1) must stop, as its run
    // is defined by the number of averages.
    for (const int averaging : {2, 1}) {
        c->averagingPopup()->setCurrentIndex(averaging);
        w->averagingPopupAction();
        w->runAnalyzerToolbarItem()->trigger();
        ASSERT_TRUE(w->toolIsRunning());
        EXPECT_TRUE(w->readyForInput()) << "no excitation output: input at once";
        c->setNumberOfAverages(8);
        w->averagesTextFieldAction(true);
        EXPECT_EQ(w->toolIsRunning(), averaging != 1) << averaging;
        // The run action is a toggle: a window still running is stopped here, so that the next
        // round's trigger starts it instead of stopping it.
        if (w->toolIsRunning())
            w->runAnalyzerToolbarItem()->trigger();
    }
}

TEST_F(DualFFTOptions, MeasurementsComeAndGoWhileTheAnalyzerRuns)
{
    playSine(loop, 1);
    setLines(1024);
    // Exponential averaging never completes, so the run lasts however slowly
    // the rounds below go.
    w->controls()->averagingPopup()->setCurrentIndex(2);
    w->averagingPopupAction();
    tsl::UserDefaults::standard().setInteger(0, ZEVODataViewWinController::kModuleStartDeviceKey);
    w->runAnalyzerToolbarItem()->trigger();
    ASSERT_TRUE(w->toolIsRunning());
    ASSERT_TRUE(waitFor([&] { return w->measurement(0)->analysedPairCount() > 2; }, std::chrono::seconds(30)));
    // Every third round keeps its new measurement, rounds 2, 5, 8, 11, 14 and 17, so the window
    // grows from one to seven; the other rounds add one and remove one.
    for (int round = 0; round < 20; ++round) {
        ZEVODualFFTDataChannel* added = w->addMeasurementAction();
        ASSERT_NE(added, nullptr) << round;
        // Inputs 1 and 2 and output 1, which plays: an output nothing plays
        // on delivers no blocks.
        w->setMeasurementReferenceChannel(w->numSelectedLiveSources() - 1, round % 3);
        pump(std::chrono::milliseconds(5));
        // The index wraps over the current count, so removals hit old and new measurements alike.
        // Round 0 has two and removes index 0, the one the window opened with.
        if (round % 3 != 2)
            w->removeMeasurement(w->measurement(round % w->numSelectedLiveSources()));
    }
    ASSERT_TRUE(w->toolIsRunning());
    // Round 19 had eight measurements and removed index 19 % 8 = 3, so the last one is the
    // measurement added in that same round, while the analyzer was running.
    const auto last = w->measurement(w->numSelectedLiveSources() - 1);
    // Measured against its own count so far, so that pairs analysed during the rounds cannot
    // satisfy the wait.
    const std::uint64_t before = last->analysedPairCount();
    EXPECT_TRUE(waitFor([&] { return last->analysedPairCount() > before + 2; }, std::chrono::seconds(30)));
    // Every channel the window listens to is one a measurement reads.
    for (ZEVODeviceChannel* channel : loop->allChannels())
        EXPECT_EQ(listens(channel, w), w->deviceChannelUseCount(channel) > 0) << channel->label();
}

TEST_F(DualFFTOptions, EveryControlReadsAtTheDefaultSize)
{
    EXPECT_THAT(readabilityProblemsWhenShown(w), ::testing::IsEmpty());
    const QSize plot = w->traceView()->size();
    // Keeps the controls from crowding out the plot at the size the window opens with.
    EXPECT_GE(plot.width(), w->width() / 2);
    EXPECT_GE(plot.height(), w->height() / 3);
    EXPECT_EQ(w->windowTitle().toStdString(), "Dual FFT 1");
}
