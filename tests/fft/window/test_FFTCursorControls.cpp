// The cursor controls of the FFT analyzer window: the checkboxes and the
// view, the harmonic pop-ups, peak tracking while stopped and running,
// cursor 2's steps and the read-out lines they bring.
#include "FFTAnalyzerFixture.h"

#include "TestSignals.h"
#include "ZEVOFFTDataChannel.h"
#include "ZEVOOpenGLDataView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QPushButton>

#include <thread>

#include <gtest/gtest.h>

using namespace tsl::test;

namespace {

// The window with its info-view lock in reach, to stand for a report
// being built on another thread.
struct LockableFFT : ZEVOFFTWinController {
    using ZEVODataViewWinController::lockInfoView;
    using ZEVOFFTWinController::ZEVOFFTWinController;
};

class FFTCursors : public FFTAnalyzerOnLoop {
protected:
    // The read-out once the queued hand-offs have run.
    std::string readout()
    {
        QCoreApplication::processEvents();
        return window->readoutText();
    }
    void tick(QCheckBox* box, bool on)
    {
        box->setChecked(on);
        window->EnableCursorCheckboxAction(box);
    }
    void choose(QComboBox* popup, int index, void (ZEVOFFTWinController::*action)(QObject*))
    {
        popup->setCurrentIndex(index);
        (window.get()->*action)(popup);
    }
    ZEVOOpenGLDataView* view() { return window->traceView(); }
    // A 1 kHz spectrum (peak at line 25) analysed while stopped, and drawn.
    ZEVOFFTDataChannel* analyseSine()
    {
        chooseSineOptions();
        ZEVOFFTDataChannel* channel = window->liveChannel(0);
        const std::vector<float> sine = tsl::test::sine(1000.0, 48000.0, 1.0, 4 * channel->dataBufferLength());
        channel->addData(sine.data(), static_cast<int>(sine.size()), 1);
        window->optionsDisplayChanged();
        return channel;
    }
};

TEST_F(FFTCursors, CheckboxesAndTheViewKeepEachOtherInStep)
{
    QCheckBox* one = window->enableCursorCheckbox(0);
    QCheckBox* two = window->enableCursorCheckbox(1);
    delegate.projectNeedsSave = false;
    tick(one, true);
    EXPECT_TRUE(view()->shouldDrawCursor(0));
    EXPECT_FALSE(view()->shouldDrawCursor(1));
    EXPECT_TRUE(delegate.projectNeedsSave);
    EXPECT_NE(readout().find("\tCursor 1:\n\t\tX: "), std::string::npos) << readout();

    // The view showed cursor 2 after a click: the box follows.
    view()->setDrawCursor(true, 1);
    window->EnableCursorCheckboxAction(view());
    EXPECT_TRUE(two->isChecked());
    EXPECT_NE(readout().find("\tCursor Delta:\n"), std::string::npos) << readout();

    // Another sender changes neither.
    one->setChecked(false);
    window->EnableCursorCheckboxAction(window.get());
    EXPECT_TRUE(view()->shouldDrawCursor(0));

    delegate.projectNeedsSave = false;
    view()->setCursorIndex(30, 0);
    window->turnOffCursors();
    EXPECT_FALSE(view()->shouldDrawCursor(0));
    EXPECT_FALSE(view()->shouldDrawCursor(1));
    EXPECT_FALSE(two->isChecked());
    EXPECT_EQ(view()->cursorIndex(0, 0), 0);
    EXPECT_FALSE(delegate.projectNeedsSave);
}

TEST_F(FFTCursors, HarmonicPopupsChangeOnlyOnANewCount)
{
    QComboBox* popup = window->harmonicCursorPopup(0);
    ASSERT_GE(popup->count(), 6);
    tick(window->enableCursorCheckbox(0), true);
    delegate.projectNeedsSave = false;
    choose(popup, 3, &ZEVOFFTWinController::harmonicCursorPopupAction);
    EXPECT_EQ(window->harmonicCursorSelection(0), 3);
    EXPECT_TRUE(delegate.projectNeedsSave);
    // The cursor sits on line 0: the harmonic lines all read line 0.
    const std::string text = readout();
    for (const char* h : {"\t\tH2:", "\t\tH3:", "\t\tH4:"})
        EXPECT_NE(text.find(h), std::string::npos) << h << " in\n" << text;
    EXPECT_EQ(text.find("\t\tH5:"), std::string::npos) << text;

    // The same count again: no change, no mark.
    delegate.projectNeedsSave = false;
    choose(popup, 3, &ZEVOFFTWinController::harmonicCursorPopupAction);
    EXPECT_FALSE(delegate.projectNeedsSave);

    // The window's own sender re-reads both pop-ups, marking nothing.
    window->harmonicCursorPopup(1)->setCurrentIndex(2);
    window->harmonicCursorPopupAction(window.get());
    EXPECT_EQ(window->harmonicCursorSelection(1), 2);
    EXPECT_FALSE(delegate.projectNeedsSave);
}

TEST_F(FFTCursors, PeakTrackingNamesSourcesAndJumpsOnlyWhileStopped)
{
    QComboBox* track = window->peakTrackPopup(0);
    ASSERT_EQ(track->count(), 1 + int(window->numSelectedDataSources()));
    EXPECT_EQ(track->itemText(0), "Off");
    EXPECT_EQ(track->itemText(1).toStdString(), window->liveChannel(0)->label());

    ZEVOFFTDataChannel* channel = analyseSine();
    ASSERT_EQ(channel->spectrumMaxValueIndex(), 25u);
    delegate.projectNeedsSave = false;
    choose(track, 1, &ZEVOFFTWinController::peakTrackPopupAction);
    EXPECT_EQ(view()->cursorIndex(0, 0), 25);
    EXPECT_TRUE(delegate.projectNeedsSave);

    // On the logarithmic axis the view leaves out line 0: index 24 is line 25.
    window->controls()->horizontalScaleTypePopup()->setCurrentIndex(1);
    window->controls()->horizontalScaleTypePopupAction();
    choose(track, 1, &ZEVOFFTWinController::peakTrackPopupAction);
    EXPECT_EQ(view()->cursorIndex(0, 0), 24);
    EXPECT_EQ(window->cursorLineIndex(0), 25u);
}

TEST_F(FFTCursors, CursorTwoStepsOneLine)
{
    analyseSine();
    tick(window->enableCursorCheckbox(1), true);
    view()->setCursorIndex(10, 1);
    delegate.projectNeedsSave = false;
    window->cursor2Right(nullptr);
    EXPECT_EQ(view()->cursorIndex(1, 0), 11);
    window->cursor2Left(nullptr);
    window->cursor2Left(nullptr);
    EXPECT_EQ(view()->cursorIndex(1, 0), 9);
    EXPECT_TRUE(delegate.projectNeedsSave);
}

// The step buttons beside each cursor's peak tracking move their own cursor.
TEST_F(FFTCursors, EachCursorsStepButtonsMoveIt)
{
    analyseSine();
    tick(window->enableCursorCheckbox(0), true);
    tick(window->enableCursorCheckbox(1), true);
    view()->setCursorIndex(10, 0);
    view()->setCursorIndex(20, 1);
    const auto click = [this](const char* name) {
        auto* button = window->findChild<QPushButton*>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        button->click();
    };
    click("cursor1RightButton");
    click("cursor1RightButton");
    click("cursor2LeftButton");
    EXPECT_EQ(view()->cursorIndex(0, 0), 12);
    EXPECT_EQ(view()->cursorIndex(1, 0), 19);
    click("cursor1LeftButton");
    click("cursor2RightButton");
    click("cursor2RightButton");
    EXPECT_EQ(view()->cursorIndex(0, 0), 11);
    EXPECT_EQ(view()->cursorIndex(1, 0), 21);
}

TEST_F(FFTCursors, ABusyReadoutKeepsTheTextItHas)
{
    window->closeModule(&delegate);
    window = std::make_unique<LockableFFT>("FFT 2");
    window->setContainer(nullptr, "FFTAnalyzers");
    delegate.add(window.get());
    window->showWindow(nullptr);
    window->setSelectedDevice(loop);
    auto* lockable = static_cast<LockableFFT*>(window.get());

    const std::string before = readout();
    ASSERT_FALSE(before.empty());
    const std::int32_t table[32] = {};
    window->infoSetupWindowController().setShowMeasurement(true, 9);
    {
        // Another report is being built: this one is dropped.
        const auto busy = lockable->lockInfoView();
        window->updateCursorValuesAtIndex(table, 1);
    }
    EXPECT_EQ(readout(), before);
    // No traces: nothing happens either.
    window->updateCursorValuesAtIndex(table, 0);
    EXPECT_EQ(readout(), before);
    // A free lock: the text follows the options.
    window->updateCursorValuesAtIndex(table, 1);
    EXPECT_EQ(readout().rfind("Fs:\t\t48.00 kHz\n", 0), 0u) << readout();
}

} // namespace
