// What the dosimeter shows and how its dose controls act: the report of the
// shown channel to the read-out and the bar, the rate check that gives the
// live channel its weighting tables and rule, and the rule's popups.

#include "ZEVODosimeterWinController.h"

#include "ZEVODeviceLosses.h"
#include "ZEVODosimeterDataChannel.h"
#include "ZEVOOpenGLBarMeterView.h"
#include "ZEVOQuartzDosimeterView.h"
#include "ZEVOWeightingTables.h"

#include <QComboBox>
#include <QMetaObject>
#include <QPushButton>
#include <QThread>

#include <cmath>
#include <cstdio>

// ---- the report -------------------------------------------------------------

void ZEVODosimeterWinController::updateDisplay(ZEVOSLMDataChannel* channel)
{
    // The history follows the live channel's reports, whatever is shown.
    if (const auto* live = dynamic_cast<const ZEVODosimeterDataChannel*>(channel);
        live && channel == liveLevelChannel() && isRecordingToMeasurementFile()) {
        // Dose and TWA come from one doseReadings call, so both figures of a row belong to the
        // same reading.
        const ZEVODosimeterDataChannel::DoseReadings r = live->doseReadings();
        recordHistoryRow({ZEVOSLMHistory::timeNow(), live->elapsedTimeString()}, {r.noiseDose, r.timeWeightedAverage});
    }
    // The channel that reported is not passed on: the shown one is looked up again and may be a
    // capture while the live input reports.
    displayShownChannel();
}

// Builds the text above the history's rows: the shared channel lines under the dosimeter's name,
// then the weighting and the live channel's rule. With no live dose channel the three levels read
// "0 dB".
std::string ZEVODosimeterWinController::historyHeader(const std::string& createdLine,
                                                      const ZEVOSLMHistory::Channel& channel) const
{
    const ZEVODosimeterDataChannel* live = liveDoseChannel();
    const auto decibels = [](double value) {
        char text[32];
        std::snprintf(text, sizeof text, "%1.0f dB", value);
        return std::string(text);
    };
    // The argument is const, so a copy takes the tool name.
    ZEVOSLMHistory::Channel named = channel;
    named.toolName = kPlugInName;
    std::string text = ZEVOSLMHistory::channelHeader(createdLine, named);
    text += ZEVOSLMHistory::labelLine("Frequency Weighting:", "A");
    text += ZEVOSLMHistory::labelLine("Criterion Level:", decibels(live ? live->criterionLevel() : 0.0));
    text += ZEVOSLMHistory::labelLine("Threshold Level:", decibels(live ? live->threshholdLevel() : 0.0));
    text += ZEVOSLMHistory::labelLine("Exchange Rate:", decibels(live ? live->exchangeRate() : 0.0));
    // The columns must keep the order in which updateDisplay passes its values to
    // recordHistoryRow: time, elapsed time, dose, TWA.
    text += "\nTime\t'Elapsed Time'\t'Noise Dose'\t'Time Weighted Average'\n";
    return text;
}

void ZEVODosimeterWinController::displayShownChannel()
{
    // With no shown channel, or one of another class, the cast gives null and the last read-out
    // stays on screen.
    const auto* shown = dynamic_cast<const ZEVODosimeterDataChannel*>(shownChannel());
    if (!shown)
        return;
    const ZEVODosimeterDataChannel::DoseReadings r = shown->doseReadings();
    Readout readout;
    readout.dose = float(r.noiseDose);
    readout.timeWeightedAverage = float(r.timeWeightedAverage);
    readout.timer = shown->elapsedTimeString();
    // On the window's own thread the read-out is drawn before the call returns; any other thread
    // has to post it, since widgets belong to the main thread.
    if (QThread::currentThread() == thread()) {
        drawReadout(readout);
        return;
    }
    // The lambda holds its own copy of the figures, so it needs no channel when it runs. With the
    // window as context, Qt drops a call still queued when the window is destroyed.
    QMetaObject::invokeMethod(
        this, [this, readout] { drawReadout(readout); }, Qt::QueuedConnection);
}

void ZEVODosimeterWinController::drawReadout(const Readout& r)
{
    if (!dosimeterTextView_)
        return;
    // 0 stands for the live input and 1 for a capture, as in updateUIForChannel.
    setDisplayDataTypeSelection(inputChannelIsCurrent() ? 0 : 1);
    dosimeterTextView_->setNoiseDose(r.dose);
    dosimeterTextView_->setTimeWeightedAverage(r.timeWeightedAverage);
    dosimeterTextView_->setTimerString(r.timer);
    // What the live input lost; a capture's losses are in its exports.
    const ZEVODeviceLosses lost = inputLosses();
    dosimeterTextView_->setLossesString(inputChannelIsCurrent() && lost.lostFrames() > 0 ? lost.summary() : "");
    // The bar takes a fraction of full scale: a dose of 50 % gives 0.5, and 100 % gives 1.0.
    const float bar = r.dose * 0.01f;
    barMeterView()->setBarData(&bar, 0, 1, 1);
    // A plain count of finished drawings that orders no other data, so relaxed access is enough.
    drawnReports_.fetch_add(1, std::memory_order_relaxed);
}

// ---- the rate check ------------------------------------------------------------

void ZEVODosimeterWinController::updateDataChannels()
{
    ZEVODosimeterDataChannel* live = liveDoseChannel();
    // The rule is read from the popups further down, so nothing is done before they exist or while
    // channels are being switched.
    if (switchingChannels() || !live || !criterionLevelPopup_)
        return;
    // A selection of 0 means that no weighting table fits the device's rate.
    const std::uint32_t selection = ZEVOWeightingTables::sampleRateSelectionForRate(selectedDeviceRate());
    if (selection == 0) {
        sampleRateSupported_ = false;
        if (toolIsRunning())
            stopTool();
        showSampleRateNotSupported();
        markProjectChanged();
        return;
    }
    // The source's details and label; the dose measured so far stays.
    live->synchronizeWithSourceChannel();
    // A dose is measured A-weighted and Slow here whatever the channel was set to before; the
    // table selection has to match the rate just checked.
    live->setFrequencyWeightingSelection(ZEVOSLMDataChannel::AWeighting);
    live->setTimeWeighting(ZEVOSLMDataChannel::Slow);
    live->setValidSampleRateSelection(selection);
    applyDoseSettingsTo(*live);
    updateSamplesToRecord();
    // Set last, once the channel has its tables and its rule.
    sampleRateSupported_ = true;
    markProjectChanged();
}

// Copies the rule from the popups to the channel, the opposite direction to updateUIForChannel.
void ZEVODosimeterWinController::applyDoseSettingsTo(ZEVODosimeterDataChannel& channel) const
{
    channel.setCriterionLevel(popupValue(criterionLevelPopup_));
    channel.setThreshholdLevel(popupValue(thresholdLevelPopup_));
    channel.setExchangeRate(popupValue(exchangeRatePopup_));
}

void ZEVODosimeterWinController::configureNewLiveChannel(ZEVOSLMDataChannel* channel)
{
    channel->setLabel(kLiveChannelLabel);
    // A channel made before the popups exist gets its label alone; updateDataChannels applies the
    // rule later.
    if (auto* dose = dynamic_cast<ZEVODosimeterDataChannel*>(channel); dose && criterionLevelPopup_)
        applyDoseSettingsTo(*dose);
}

// ---- the controls follow a channel ----------------------------------------------

void ZEVODosimeterWinController::updateUIForChannel(ZEVOSLMDataChannel* channel)
{
    const auto* dose = dynamic_cast<const ZEVODosimeterDataChannel*>(channel);
    if (!dose || !criterionLevelPopup_)
        return;
    // The rule can be changed and the dose reset just while the live channel is the one on show;
    // for a capture the controls are disabled and display its stored rule.
    const bool live = channel == liveLevelChannel() && inputChannelIsCurrent();
    for (QWidget* control : {static_cast<QWidget*>(criterionLevelPopup_), static_cast<QWidget*>(thresholdLevelPopup_),
                             static_cast<QWidget*>(exchangeRatePopup_), static_cast<QWidget*>(resetButton())})
        control->setEnabled(live);
    setDisplayDataTypeSelection(live ? 0 : 1);
    selectPopupValue(criterionLevelPopup_, dose->criterionLevel());
    selectPopupValue(thresholdLevelPopup_, dose->threshholdLevel());
    selectPopupValue(exchangeRatePopup_, dose->exchangeRate());
}

// ---- the rule's popups -------------------------------------------------------------

double ZEVODosimeterWinController::popupValue(const QComboBox* popup)
{
    bool ok = false;
    const double value = popup ? popup->currentText().toDouble(&ok) : 0.0;
    return ok ? value : std::nan("");
}

bool ZEVODosimeterWinController::selectPopupValue(QComboBox* popup, double value)
{
    char title[32];
    // The title is the value in whole decibels, so 85.0 looks for "85".
    std::snprintf(title, sizeof title, "%1.0f", value);
    const int index = popup->findText(QLatin1String(title), Qt::MatchExactly);
    // Without such a title the popup keeps its selection.
    if (index < 0)
        return false;
    popup->setCurrentIndex(index);
    return true;
}

// Passes the popup's new value to the live channel. The project is marked changed even when there
// is no live dose channel.
void ZEVODosimeterWinController::criterionLevelPopupAction()
{
    if (ZEVODosimeterDataChannel* live = liveDoseChannel())
        live->setCriterionLevel(popupValue(criterionLevelPopup_));
    markProjectChanged();
}

void ZEVODosimeterWinController::thresholdLevelPopupAction()
{
    if (ZEVODosimeterDataChannel* live = liveDoseChannel())
        live->setThreshholdLevel(popupValue(thresholdLevelPopup_));
    markProjectChanged();
}

void ZEVODosimeterWinController::exchangeRatePopupAction()
{
    if (ZEVODosimeterDataChannel* live = liveDoseChannel())
        live->setExchangeRate(popupValue(exchangeRatePopup_));
    markProjectChanged();
}
