// The dual FFT window's excitation controls on loopback devices: the output
// channel it becomes the data source of, the level beyond the slider, the
// type's options button, the pre-emphasis checks with their alert, and the
// scripted pre-emphasis settings.

#include "DualFFTFixture.h"

#include "ReadabilityCheck.h"

#include "ScriptCommand.h"
#include "WindowTestSupport.h"
#include "ZEVODeviceChannel.h"
#include "ZEVODeviceChannelSetup.h"
#include "ZEVODualFFTExcitationControls.h"
#include "ZEVOExcitationOptionsWinController.h"
#include "ZEVOFFTToolControls.h"
#include "ZEVONoiseSignal.h"
#include "ZEVOSweptSine.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

#include <cmath>

#include <gmock/gmock.h>

using namespace tsl::test;

namespace {

// Compares addresses, so a channel fed by another source of the same kind does not count.
bool isSourceOf(const ZEVODeviceChannel* channel, const ZEVODataSource* source)
{
    for (std::uint32_t i = 0; i < channel->numSources(); ++i)
        if (channel->sourceAtIndex(i) == source)
            return true;
    return false;
}

class DualFFTExcitationWindow : public DualFFTFixture {
protected:
    void SetUp() override
    {
        DualFFTFixture::SetUp();
        // A device with a single output, for switching to while the second output of the loopback
        // is selected.
        plug("Small", 1, 1);
        loop = plugLoop();
        ASSERT_NE(loop, nullptr);
        w = open(loop);
        e = w->excitationControls();
    }
    // Item 0 is no output and item n is the device's output n - 1, so chooseOutput(2) picks
    // outputChannels()[1]. Setting a combo box from code does not emit activated(), and the
    // window's action is called directly here.
    void chooseOutput(int item)
    {
        e->outputChannelPopup()->setCurrentIndex(item);
        w->excitationOutputChannelPopupAction();
    }
    // The row is the button's id in its group: 0 is the sweep, 1 the pseudo-random noise and 2 the
    // MLS. setChecked() emits no clicked(), hence the direct call of the action.
    void chooseType(int row)
    {
        e->typeRadioButtons()->button(row)->setChecked(true);
        w->excitationTypeRadioButtonsAction(e);
    }
    ZEVODeviceChannelSetup* loop = nullptr;
    ZEVODualFFTWinController* w = nullptr;
    ZEVODualFFTExcitationControls* e = nullptr;
};

} // namespace

TEST_F(DualFFTExcitationWindow, TheWindowFeedsTheChosenOutputOnly)
{
    const ZEVODataSource* source = &w->excitationOutput();
    ZEVODeviceChannel* out1 = loop->outputChannels()[0];
    ZEVODeviceChannel* out2 = loop->outputChannels()[1];
    // Three items are the "no output" entry and the two outputs. A new window starts on the first
    // output, as the next two checks show.
    ASSERT_EQ(e->outputChannelPopup()->count(), 3);
    EXPECT_EQ(w->excitationSignalDestination(), out1);
    EXPECT_TRUE(isSourceOf(out1, source));
    chooseOutput(2);
    // Moving to another output has to detach the window from the old one as well; otherwise both
    // outputs would play the excitation.
    EXPECT_FALSE(isSourceOf(out1, source));
    EXPECT_TRUE(isSourceOf(out2, source));
    EXPECT_EQ(e->minLevelTextField()->text().toStdString(), "-60");
    chooseOutput(0);
    EXPECT_EQ(w->excitationSignalDestination(), nullptr);
    EXPECT_FALSE(isSourceOf(out2, source));
    // Having no output does not stop the window from measuring: it still takes input with a null
    // destination.
    EXPECT_TRUE(w->readyForInput());
    // A remembered output beyond the device's falls back to its first.
    chooseOutput(2);
    // Item 2 was chosen just before, and this device has items 0 and 1 only. The window has to
    // settle on item 1, the first output, and not on item 0, which would silence the excitation.
    w->setSelectedDevice(device("Small"));
    EXPECT_EQ(e->outputChannelPopup()->currentIndex(), 1);
    EXPECT_EQ(w->excitationSignalDestination(), device("Small")->outputChannels()[0]);
    EXPECT_FALSE(isSourceOf(out2, source));
    close(w);
    // Only the device is looked at here, since close() has destroyed the window. A source still
    // registered would be a dangling pointer in the channel.
    EXPECT_EQ(device("Small")->outputChannels()[0]->numSources(), 0u);
}

// Below the slider's end a typed level is taken; above full scale it is
// not, as no excitation plays louder than full scale.
TEST_F(DualFFTExcitationWindow, ATypedLevelPassesTheSlidersLowerEndButNotFullScale)
{
    e->levelTextField()->setText(QStringLiteral("-70"));
    w->excitationLevelTextFieldAction();
    // -70 dBFS is 10^(-70/20) = 10^-3.5 = 3.1623e-4 of full scale. The one level field drives the
    // amplitudes of all three signals, whichever type is selected.
    EXPECT_NEAR(w->sweptSine().signalAmplitude(), 3.1623e-4, 1e-8);
    EXPECT_NEAR(w->noiseSignal().signalAmplitudePsRand(), 3.1623e-4, 1e-8);
    EXPECT_NEAR(w->noiseSignal().signalAmplitudeMLS(), 3.1623e-4, 1e-8);
    EXPECT_EQ(e->levelTextField()->text().toStdString(), "-70.0 dBFS");
    // 6 dB would be an amplitude of about 2. 1e308 is still a finite number as typed, but its
    // amplitude 10^(1e308/20) overflows a double. Either way the last accepted level stays, and
    // the field goes back to showing it.
    for (const char* loud : {"6", "1e308"}) {
        e->levelTextField()->setText(QString::fromLatin1(loud));
        w->excitationLevelTextFieldAction();
        EXPECT_NEAR(w->sweptSine().signalAmplitude(), 3.1623e-4, 1e-8) << loud;
        EXPECT_EQ(e->levelTextField()->text().toStdString(), "-70.0 dBFS") << loud;
    }
    EXPECT_EQ(e->levelSlider()->maximum(), 0);
    w->enableExcitationLevelControls(false);
    EXPECT_FALSE(e->levelSlider()->isEnabled());
    EXPECT_FALSE(e->levelTextField()->isEnabled());
}

// A step of the slider, by key or page or a drag, sets the level the slider
// then shows, in one go.
TEST_F(DualFFTExcitationWindow, ASliderStepSetsTheLevelItMovesTo)
{
    QSlider* slider = e->levelSlider();
    slider->setEnabled(true);
    for (const auto action : {QAbstractSlider::SliderPageStepSub, QAbstractSlider::SliderSingleStepAdd}) {
        // QAbstractSlider emits actionTriggered() once the slider position has moved but before
        // value() follows. A handler that read value() would set the level of the previous step,
        // which the comparison with sliderdB() below would catch.
        slider->triggerAction(action);
        EXPECT_DOUBLE_EQ(w->excitationLeveldB(), e->sliderdB()) << action;
        // Amplitude is 10^(dB/20), so -20 dB would give 0.1.
        EXPECT_NEAR(w->sweptSine().signalAmplitude(), std::pow(10.0, w->excitationLeveldB() / 20.0), 1e-9) << action;
    }
    // Press, move and release stand for a drag. While the slider is down, setSliderPosition()
    // emits sliderMoved(), as the mouse would.
    slider->setSliderDown(true);
    slider->setSliderPosition(slider->minimum());
    slider->setSliderDown(false);
    EXPECT_DOUBLE_EQ(w->excitationLeveldB(), e->sliderdB());
    EXPECT_EQ(slider->value(), slider->minimum());
}

TEST_F(DualFFTExcitationWindow, TypesSetTheirCodesAndTheMLSHidesTheOptions)
{
    // The options button is shown for the noise only with this default set. The defaults are
    // shared by the whole process, so the key is removed again at the end.
    tsl::UserDefaults::standard().setInteger(1, "ShowAdvancedExcitationOptions");
    chooseType(1);
    EXPECT_EQ(w->excitation(), tsl::fourCharCode("WhtP"));
    EXPECT_TRUE(w->noiseSignal().runningStatePsRand());
    EXPECT_FALSE(e->optionsButton()->isHidden());
    e->optionsButton()->setChecked(true);
    w->showExcitationOptions(e->optionsButton());
    ASSERT_TRUE(w->excitationOptionsController()->isVisible());
    EXPECT_EQ(w->excitationOptionsController()->windowTitle(), w->windowTitle() + " Info");
    // Going to the MLS while the options are open has to undo three things together: the button is
    // hidden, the options window closes and the button is unchecked. The pseudo-random generator
    // stops as well, so that one noise runs at a time.
    chooseType(2);
    EXPECT_EQ(w->excitation(), tsl::fourCharCode("WhtN"));
    EXPECT_TRUE(w->noiseSignal().runningStateMLS());
    EXPECT_FALSE(w->noiseSignal().runningStatePsRand());
    EXPECT_TRUE(e->optionsButton()->isHidden());
    EXPECT_FALSE(w->excitationOptionsController()->isVisible());
    EXPECT_FALSE(e->optionsButton()->isChecked());
    // The MLS order follows the block: 8192 samples is order 13.
    EXPECT_EQ(w->noiseSignal().sequenceLengthMLS() + 5, 13);
    tsl::UserDefaults::standard().removeObjectForKey("ShowAdvancedExcitationOptions");
}

TEST_F(DualFFTExcitationWindow, AMeasurementOfAnotherSpanIsRefusedWithAnAlert)
{
    ScriptedPresenter presenter;
    w->captureCurrentData(w);
    // A capture is appended after the live measurements, so it has the last index. With one live
    // measurement at 0 that index is 1.
    const auto capture = static_cast<std::int32_t>(w->dataChannelCount() - 1);
    ASSERT_GE(capture, 1);
    ZEVOExcitationOptionsWinController* options = w->excitationOptionsController();
    // The capture keeps the span it was made with, so changing the window's span leaves it unfit
    // and the list of usable captures becomes empty.
    w->controls()->frequencySpanPopup()->setCurrentIndex(1);
    w->frequencySpanPopupAction();
    EXPECT_TRUE(w->sourceCorrectionDataChannels().empty());
    // Passing the index directly goes round the list, which no longer offers this capture. The
    // window has to check the span itself, alert once and fall back to no selection, which is -1.
    w->autoLevelWithMeasurementAtIndex(capture);
    ASSERT_EQ(presenter.alerts.size(), 1u);
    EXPECT_EQ(presenter.alerts[0].title, "DFFT Excitation Signal Auto-leveling Error");
    EXPECT_EQ(presenter.alerts[0].message,
              "The current measurement frequency span does not match the frequency span of the selected "
              "auto-leveling measurement.\n\nAuto-leveling will be reset.");
    EXPECT_EQ(presenter.alerts[0].buttons, std::vector<std::string> {"OK"});
    EXPECT_EQ(options->measurementSelection(), -1);
    EXPECT_EQ(options->statusText(), ZEVOExcitationOptionsWinController::kNoPreEmphasis);
}

TEST_F(DualFFTExcitationWindow, AFittingCaptureIsListedAndEqualisesTheSweep)
{
    ScriptedPresenter presenter;
    w->captureCurrentData(w);
    ASSERT_EQ(w->sourceCorrectionDataChannels().size(), 1u);
    const auto menu = w->sourceCorrectionMenu();
    // The menu is "None" followed by one entry for each capture that fits. An entry pairs the
    // shown name with the index of the data channel.
    ASSERT_EQ(menu.size(), 2u);
    EXPECT_EQ(menu[0].first, "None");
    EXPECT_EQ(menu[1].second, w->dataChannelCount() - 1);
    // The sequence is waited for before each read, so that two finished sweeps are compared.
    w->sweptSine().waitForSequence();
    const std::vector<double> before = w->sweptSine().currentSequence();
    ZEVOExcitationOptionsWinController* options = w->excitationOptionsController();
    options->updateMeasurementMenu();
    options->setMeasurementSelection(1);
    EXPECT_TRUE(presenter.alerts.empty());
    EXPECT_EQ(options->statusText(), menu[1].first);
    w->sweptSine().waitForSequence();
    EXPECT_NE(w->sweptSine().currentSequence(), before);
    // A new line count leaves no capture that fits; the selection goes.
    w->controls()->setSpectralLinesText(std::to_string(ZEVOFFTDataChannel::SpectralLinesForFFTLength(4096, false)));
    // 4096 samples is half the block of 8192 that the window opens with, so the capture's lines no
    // longer match those of the window.
    w->spectralLinesComboBoxAction();
    EXPECT_TRUE(w->sourceCorrectionDataChannels().empty());
    EXPECT_EQ(options->measurementSelection(), -1);
}

TEST_F(DualFFTExcitationWindow, TheFullRangeIsTheEqualisedRangeOfANewWindow)
{
    const double resolution = w->getFreqRes();
    // The resolution is a divisor below, so zero has to stop the test here.
    ASSERT_GT(resolution, 0.0);
    // The flag picks the limit: false is the lower one, true the upper. A new window's range runs
    // from the first line above 0 Hz to half the sample rate.
    EXPECT_DOUBLE_EQ(w->getAutoLevelLimitFreq(false), resolution);
    EXPECT_DOUBLE_EQ(w->getAutoLevelLimitFreq(true), loop->nominalSampleRate() / 2.0);
    w->setAutoLevelLimitFreq(1000.0, false);
    EXPECT_EQ(w->measurement(0)->sourceCorrectionFreqIndexMin(),
              static_cast<std::uint32_t>(std::round(1000.0 / resolution)));
    // One call has to reach both generators; otherwise the equalised range would change with the
    // excitation type.
    EXPECT_EQ(w->noiseSignal().autoLevelLimitIndexMin(), w->sweptSine().autoLevelLimitIndexMin());
}

TEST_F(DualFFTExcitationWindow, TheOptionsWindowReadsWhenShown)
{
    tsl::UserDefaults::standard().setInteger(1, "ShowAdvancedExcitationOptions");
    chooseType(0);
    e->optionsButton()->setChecked(true);
    w->showExcitationOptions(e->optionsButton());
    ZEVOExcitationOptionsWinController* options = w->excitationOptionsController();
    ASSERT_TRUE(options->isVisible());
    EXPECT_THAT(readabilityProblemsWhenShown(options), ::testing::IsEmpty());
    // This is the default lower limit, one line: 48000 / 8192 = 5.859 Hz.
    EXPECT_EQ(options->minFrequencyTextField()->text().toStdString(), "5.859 Hz");
    // Closing the options by their own window, and not by the button, still has to uncheck the
    // button.
    options->close();
    EXPECT_FALSE(e->optionsButton()->isChecked());
    tsl::UserDefaults::standard().removeObjectForKey("ShowAdvancedExcitationOptions");
}
