// The window's settings value and its controls: the controls bound to the
// fields of the settings table, shown from the value as the window loads,
// and what their actions then made of it noted back once it has loaded.

#include "ZEVOFFTWinController.h"

#include "ZEVOFFTDefaultKeys.h"
#include "ZEVOFFTOptionRules.h"
#include "ZEVOFFTToolControls.h"
#include "ZEVOFFTWinControllerKeys.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include <algorithm>
#include <string>

// The option controls' own signals run their actions; those of a setting
// go through its field instead, which writes the value first.
void ZEVOFFTWinController::bindSettings()
{
    for (QWidget* shared :
         {static_cast<QWidget*>(controls_->frequencySpanPopup()), static_cast<QWidget*>(controls_->windowingPopup()),
          static_cast<QWidget*>(controls_->averagingPopup()),
          static_cast<QWidget*>(controls_->frequencyWeightingPopup()),
          static_cast<QWidget*>(controls_->averagesTextField()), static_cast<QWidget*>(controls_->overlapTextField()),
          static_cast<QWidget*>(controls_->guardbandingCheckbox()),
          static_cast<QWidget*>(controls_->antialiasingCheckbox()),
          static_cast<QWidget*>(controls_->verticalScaleTypePopup()),
          static_cast<QWidget*>(controls_->levelTypePopup()),
          static_cast<QWidget*>(controls_->horizontalScaleTypePopup())})
        shared->disconnect(controls_);
    fields_ = std::make_unique<ZEVOFieldControls<ZEVOFFTWinController>>(settingsTable(), *this);
    fields_->checkBox(fftkeys::kCursor1Enable, enableCursor1Checkbox_);
    fields_->checkBox(fftkeys::kCursor2Enable, enableCursor2Checkbox_);
    fields_->popupIndex(fftkeys::kCursor1PeakTrack, peakTrackPopup1_);
    fields_->popupIndex(fftkeys::kCursor2PeakTrack, peakTrackPopup2_);
    fields_->popupIndex(fftkeys::kHarmonicCursor, harmonicCursorPopup_);
    fields_->popupIndex(fftkeys::kHarmonicCursor2, harmonicCursor2Popup_);
    fields_->checkBox(fftkeys::kTriggerAllChannels, enableTriggeringCheckbox_);
    fields_->popupIndex(fftkeys::kFrequencySpan, controls_->frequencySpanPopup());
    fields_->popupIndex(fftkeys::kWindowing, controls_->windowingPopup());
    fields_->popupIndex(fftkeys::kAveraging, controls_->averagingPopup());
    fields_->popupIndex(fftkeys::kFrequencyWeighting, controls_->frequencyWeightingPopup());
    fields_->numberField(fftkeys::kNumberOfAverages, controls_->averagesTextField());
    fields_->numberField(fftkeys::kOverlap, controls_->overlapTextField(),
                         {[](const tsl::Value& v) { return QString::number(v.toDouble(), 'f', 2); }, {}});
    fields_->checkBox(fftkeys::kGuardbanding, controls_->guardbandingCheckbox());
    fields_->checkBox(fftkeys::kAntialiasing, controls_->antialiasingCheckbox());
    fields_->popupIndex(fftkeys::kVerticalScale, controls_->verticalScaleTypePopup());
    fields_->popupIndex(fftkeys::kLevelType, controls_->levelTypePopup());
    fields_->popupIndex(fftkeys::kHorizontalScale, controls_->horizontalScaleTypePopup());
}

void ZEVOFFTWinController::showSettings()
{
    const ZEVOFFTSettings& s = settings_;
    controls_->setGuardbanding(s.guardbanding == 1);
    controls_->setNumberOfAverages(s.numberOfAverages);
    controls_->setOverlap(s.overlap);
    controls_->setAntialiasing(s.antialiasing == 1);
    controls_->updateSpectralLinesComboBox();
    controls_->updateFrequencySpanPopup();
    if (restoredFromArchive())
        showRestoredSpectralLines();
    fields_->pushAll();
    if (!restoredFromArchive()) {
        controls_->chooseSpectralLinesFromResolution(fftdefaults::kFrequencyResolution);
        controls_->updateFrequencySpanPopup();
    }
}

// The line count as stored, else as older archives placed it in the list.
void ZEVOFFTWinController::showRestoredSpectralLines()
{
    settings_.spectralLines = tsl::Value(controls_->restoreSpectralLines(
        settings_.spectralLines, settings_.legacySpectralLinesSelection, settings_.guardbanding == 1));
}

void ZEVOFFTWinController::noteSettings()
{
    if (!settingsShown_ || !controls_)
        return;
    ZEVOFFTSettings& s = settings_;
    const auto indexOf = [](const QComboBox* popup) { return std::max(0, popup->currentIndex()); };
    const auto state = [](const QCheckBox* box) { return box->isChecked() ? 1 : 0; };
    s.cursor1Enable = state(enableCursor1Checkbox_);
    s.cursor2Enable = state(enableCursor2Checkbox_);
    s.peakTrack1 = indexOf(peakTrackPopup1_);
    s.peakTrack2 = indexOf(peakTrackPopup2_);
    s.harmonicCursor1 = indexOf(harmonicCursorPopup_);
    s.harmonicCursor2 = indexOf(harmonicCursor2Popup_);
    s.triggerAllChannels = state(enableTriggeringCheckbox_);
    controls_->noteOptions(s);
    s.frequencyWeighting = indexOf(controls_->frequencyWeightingPopup());
    s.verticalScaleType = indexOf(controls_->verticalScaleTypePopup());
    s.levelType = indexOf(controls_->levelTypePopup());
    s.horizontalScaleType = indexOf(controls_->horizontalScaleTypePopup());
}

void ZEVOFFTWinController::settingsChanged()
{
    noteSettings();
    markProjectChanged();
}

void ZEVOFFTWinController::applyRestoredOptions()
{
    // The window woke before its device was chosen, with the line list of
    // no device, and choosing the device kept the place in that list: the
    // restored count is a value, taken again from the device's list.
    showRestoredSpectralLines();
    controls_->setNumberOfAverages(settings_.numberOfAverages);
    controls_->setOverlap(settings_.overlap);
    fields_->pushAll();

    controls_->averagesTextFieldAction();
    controls_->windowingPopupAction();
    controls_->averagingPopupAction();
    controls_->antialiasingButtonAction();
    controls_->guardbandingButtonAction();
    controls_->frequencySpanPopupAction();
    controls_->overlapTextFieldAction();
    controls_->verticalScaleTypePopupAction();
}
