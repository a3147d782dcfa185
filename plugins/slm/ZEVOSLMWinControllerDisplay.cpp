// What the meter shows and how its measurement controls act: the report of
// the shown channel to the read-out and the bar, weightings, level type,
// percentile, the meter's labels, sensitivity and calibration.

#include "ZEVOSLMWinController.h"

#include "ZEVODeviceChannel.h"
#include "ZEVODeviceChannelSetup.h"
#include "ZEVODeviceSetupWindowController.h"
#include "ZEVOPlugInHost.h"
#include "ZEVOQuartzSLMView.h"
#include "ZEVOSLMDataChannel.h"
#include "ZEVOWeightingTables.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QPushButton>
#include <QThread>

#include <cmath>
#include <cstdio>

using namespace ZEVOLevelDisplayRules;

namespace {

// Turns the shown channel's readings into text and bars, and carries the measurement controls to
// the live channel. A report adds a history row if one is being recorded, is condensed into a
// Readout on the calling thread and is drawn on the main thread. The level type and percentile are
// atomics, because the main thread writes them while the worker reads them. The weighting popups'
// actions reach the channel only while the tool runs; startTool brings over what was chosen
// before. Sensitivity and calibration change the device's channel and then notify the application.
std::string printed(const char* format, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

} // namespace

// Any selection other than 1 or 2 reads as Flat.
std::string ZEVOSLMWinController::weightingText(std::uint32_t selection)
{
    return selection == 2 ? "C" : selection == 1 ? "A" : "Flat";
}

// Any weighting other than 1 or 2 reads as Fast. shortImpulse matters for 2 alone:
// updateUIForChannel asks for "Imp", the popup's action for "Impulse".
std::string ZEVOSLMWinController::timeText(std::uint32_t weighting, bool shortImpulse)
{
    if (weighting == 2)
        return shortImpulse ? "Imp" : "Impulse";
    return weighting == 1 ? "Slow" : "Fast";
}

// ---- the report -------------------------------------------------------------

void ZEVOSLMWinController::updateDisplay(ZEVOSLMDataChannel* channel)
{
    // The history's row: the live channel's readings, whatever level shows.
    if (channel && channel == liveLevelChannel() && isRecordingToMeasurementFile()) {
        // Read once, so the four values of a row belong to the same report.
        const ZEVOSLMDataChannel::Readings r = channel->readings();
        // The columns are Leq, Lp, maximum and peak. The header that historyHeader supplies stands
        // above them, so their order cannot change on one side only.
        recordHistoryRow({ZEVOSLMHistory::timeNow()},
                         {r.equivalentSoundLevel, r.soundLevel, r.soundLevelMax, r.soundLevelPeak});
    }
    // Draws the channel on show, which need not be the one that reported: with a captured channel
    // in view the live one still writes its history.
    displayShownChannel();
}

std::string ZEVOSLMWinController::historyHeader(const std::string& createdLine,
                                                const ZEVOSLMHistory::Channel& channel) const
{
    return ZEVOSLMHistory::header(createdLine, channel);
}

// Reduces a channel's readings to plain values that can be handed to another thread. It draws
// nothing, and a new range found by autoscale is only noted in the result.
ZEVOSLMWinController::Readout ZEVOSLMWinController::readoutOf(ZEVOSLMDataChannel& channel)
{
    const ZEVOSLMDataChannel::Readings r = channel.readings();
    Readout out;
    // Loaded once, so the level and the lines that drawReadout chooses for it agree even if the
    // user switches the type in the meantime.
    out.levelType = soundLevelType_.load();
    switch (out.levelType) {
    case Lx: {
        const std::int64_t percentile = percentileValue_.load();
        // The channel keeps the level for one percentile ready. If it holds 90 and the window now
        // asks for 50, the level for 50 is computed here.
        out.level = float(percentile == r.percentileValue ? r.percentileExceededSoundLevel
                                                          : channel.computeLxForPercentile(percentile));
        break;
    }
    case Leq: out.level = float(r.equivalentSoundLevel); break;
    case Lp: out.level = float(r.soundLevel); break;
    default: out.level = 0.0f; break;
    }
    out.max = r.soundLevelMax;
    out.peak = r.soundLevelPeak;
    out.timer = channel.elapsedTimeString();
    out.clippedSinceReset = r.dataClippedSinceReset;
    out.clipped = r.dataClipped;
    Range shown = range();
    // Autoscale follows the peak whatever level is shown; a peak that is
    // not a number leaves the range alone.
    if (autoscaleIsOn())
        if (const std::optional<float> top = autoscaleTop(r.soundLevelPeak, scaleValue());
            top && *top != shown.maxValue) {
            // The maximum field changes only later, in drawReadout, so the bars are scaled to the
            // new range already here. The comparison above keeps an unchanged top from running the
            // field's action with every report.
            out.autoscaleTop = top;
            shown = rangeFor(*top, scaleValue());
        }
    out.bar = normalised(out.level, shown);
    out.maxBar = normalised(r.soundLevelMax, shown);
    out.peakBar = normalised(r.soundLevelPeak, shown);
    return out;
}

void ZEVOSLMWinController::displayShownChannel()
{
    ZEVOSLMDataChannel* shown = shownChannel();
    // With no channel on show the last drawing stays.
    if (!shown)
        return;
    const Readout readout = readoutOf(*shown);
    // thread() is the thread the window belongs to; a call from there draws at once.
    if (QThread::currentThread() == thread()) {
        drawReadout(readout);
        return;
    }
    // The lambda holds its own copy of the readout, so the channel can go on measuring before it
    // is drawn. With the window as context, Qt drops the call if the window is destroyed first.
    QMetaObject::invokeMethod(
        this, [this, readout] { drawReadout(readout); }, Qt::QueuedConnection);
}

void ZEVOSLMWinController::drawReadout(const Readout& r)
{
    if (!slmTextView_)
        return;
    setDisplayDataTypeSelection(inputChannelIsCurrent() ? 0 : 1);
    switch (r.levelType) {
    case Leq:
        // Leq shows the peak but no maximum; Lp and Lx show both.
        slmTextView_->setDrawMaxValue(false);
        slmTextView_->setDrawPeakValue(true);
        slmTextView_->setPeakQuantityString(printed("%.1f", r.peak));
        break;
    case Lp:
    case Lx:
        slmTextView_->setDrawMaxValue(true);
        slmTextView_->setMaxQuantityString(printed("%.1f", r.max));
        slmTextView_->setDrawPeakValue(true);
        slmTextView_->setPeakQuantityString(printed("%.1f", r.peak));
        break;
    default: break;
    }
    if (r.autoscaleTop) {
        // Done before the bars are set, since readoutOf has already scaled them to this new top.
        maxValueTextField()->setText(QString::fromStdString(formatter().formattedStringForValue(*r.autoscaleTop)));
        maxValueTextFieldAction(this);
    }
    slmTextView_->setTimerString(r.timer);
    slmTextView_->setSoundLevelQV(r.level);
    slmTextView_->setShowClipText(r.clippedSinceReset);
    slmTextView_->setShowClipRect(r.clipped);
    barMeterView()->setBarData(&r.bar, 0, 1, 1);
    barMeterView()->setBarMaxData(&r.maxBar, 0, 1, 1);
    barMeterView()->setBarPeakData(&r.peakBar, 0, 1, 1);
    // Only a count; no other data depends on its order, so relaxed is enough.
    drawnReports_.fetch_add(1, std::memory_order_relaxed);
}

// ---- weightings --------------------------------------------------------------

void ZEVOSLMWinController::timeWeightingPopupAction()
{
    if (!timeWeightingPopup_)
        return;
    // currentIndex is -1 when nothing is selected, which becomes 0, Fast.
    const auto i = std::uint32_t(std::max(0, timeWeightingPopup_->currentIndex()));
    // While the tool is stopped the channel is left alone; updateChannelFromUI takes the choice
    // over at the next start.
    if (toolIsRunning())
        if (ZEVOSLMDataChannel* live = liveLevelChannel()) {
            live->setTimeWeighting(i);
            slmTextView_->setTimeWeightString(timeText(i, false));
        }
    markProjectChanged();
}

// Applies the chosen weighting if the sample rate has one, and otherwise falls back to Flat with
// the popup disabled. The popup passes no sender; the window passes itself when the device or the
// channel may have changed.
void ZEVOSLMWinController::frequencyWeightingPopupAction(QObject* sender)
{
    if (selectedDataSources().empty() || !frequencyWeightingPopup_)
        return;
    const auto* source = dynamic_cast<const ZEVODeviceChannel*>(selectedDataSources().front());
    // Without a device channel as source, the selected device's rate decides.
    const double rate = source ? source->nominalSampleRate() : selectedDeviceRate();
    const std::uint32_t r = ZEVOWeightingTables::sampleRateSelectionForRate(rate);
    ZEVOSLMDataChannel* live = liveLevelChannel();
    // 0 stands for a rate without a weighting table.
    if (r != 0) {
        // Lifts the lock that an unsupported rate left behind. A user's own choice needs no such
        // step, since it comes from an enabled popup.
        if (sender == this)
            frequencyWeightingPopup_->setEnabled(true);
        if (live)
            live->setValidSampleRateSelection(r);
        if (toolIsRunning() && live) {
            const auto i = std::uint32_t(std::max(0, frequencyWeightingPopup_->currentIndex()));
            live->setFrequencyWeightingSelection(i);
            slmTextView_->setFreqWeightString(weightingText(i));
        }
        markProjectChanged();
        return;
    }
    // The user is told only when a chosen weighting is really lost. The popup is then disabled and
    // set to Flat, so further calls at the same rate stay quiet.
    if (frequencyWeightingPopup_->isEnabled() && frequencyWeightingPopup_->currentIndex() != 0)
        showSampleRateNotSupported();
    frequencyWeightingPopup_->setEnabled(false);
    frequencyWeightingPopup_->setCurrentIndex(0);
    if (toolIsRunning() && live) {
        live->setFrequencyWeightingSelection(ZEVOSLMDataChannel::Flat);
        slmTextView_->setFreqWeightString("Flat");
    }
    markProjectChanged();
}

// Copies both popups to the live channel whether or not the tool runs, which the popups' own
// actions do not do. startTool relies on this just before it marks the tool running.
void ZEVOSLMWinController::updateChannelFromUI()
{
    ZEVOSLMDataChannel* live = liveLevelChannel();
    if (!live)
        return;
    live->setTimeWeighting(std::uint32_t(std::max(0, timeWeightingPopup_->currentIndex())));
    live->setFrequencyWeightingSelection(std::uint32_t(std::max(0, frequencyWeightingPopup_->currentIndex())));
}

void ZEVOSLMWinController::updateDataChannels()
{
    ZEVOSLMDataChannel* live = liveLevelChannel();
    // While channels are being switched, or before the controls exist, the popups do not describe
    // the live channel and must not be written to it.
    if (switchingChannels() || !live || !timeWeightingPopup_)
        return;
    live->setPercentileValue(percentileValue_.load());
    // The source's details, but the meter's own label.
    const std::string label = live->label();
    live->synchronizeWithSourceChannel();
    live->setLabel(label);
    live->setTimeWeighting(std::uint32_t(std::max(0, timeWeightingPopup_->currentIndex())));
    // Readings gathered with the former source details or weighting must not mix with the new
    // ones.
    live->reset();
    updateSamplesToRecord();
    // The device's rate may have changed with the source, so the weighting is checked again.
    frequencyWeightingPopupAction(this);
    setVerticalScaleSelection(verticalScaleSelection());
    maxValueTextFieldAction(this);
    soundLevelTypeRadioButtonsAction();
    markProjectChanged();
}

// ---- level type and percentile -------------------------------------------------

void ZEVOSLMWinController::setSoundLevelTypeButton(std::uint32_t tag)
{
    // A tag above Lx, such as 7, selects Lp. Checking a button from code does not send idClicked,
    // so callers run soundLevelTypeRadioButtonsAction themselves.
    if (QAbstractButton* button = soundLevelTypeButtons_->button(int(tag <= Lx ? tag : Lp)))
        button->setChecked(true);
}

std::uint32_t ZEVOSLMWinController::checkedSoundLevelType() const
{
    // checkedId is -1 when no button is checked, which also gives Lp.
    return soundLevelTypeButtons_ ? std::uint32_t(std::max(0, soundLevelTypeButtons_->checkedId())) : Lp;
}

// Makes the checked button's level type the current one and adjusts the read-out's caption and the
// controls that matter for it. It also runs after a change of channel, because the caption carries
// the channel's unit.
void ZEVOSLMWinController::soundLevelTypeRadioButtonsAction()
{
    if (!soundLevelTypeButtons_ || !slmTextView_)
        return;
    const ZEVOSLMDataChannel* shown = shownChannel();
    unitLabeldB_ = shown ? shown->channelUnitLabel() : std::string();
    // Levels in pascal are captioned as sound pressure level, for example "Lp (SPL)"; other units
    // appear under their own name.
    if (unitLabeldB_ == "Pa")
        unitLabeldB_ = "SPL";
    const QAbstractButton* checked = soundLevelTypeButtons_->checkedButton();
    // With no button checked the title is empty, no branch matches and the level type stays as it
    // was.
    const QString title = checked ? checked->text() : QString();
    const bool live = inputChannelIsCurrent();
    if (title == QLatin1String("Lp")) {
        // Stored twice: settings_ goes into the archive, the atomic is what the worker's reports
        // read.
        settings_.soundLevelType = soundLevelType_ = Lp;
        timeWeightingPopup_->setEnabled(live);
        percentileTextField_->setEnabled(false);
        slmTextView_->setQuantityString("Lp (" + unitLabeldB_ + ")");
    } else if (title == QLatin1String("Leq")) {
        settings_.soundLevelType = soundLevelType_ = Leq;
        // Leq is an energy average over the measuring time, so the time weighting has no part in
        // it.
        timeWeightingPopup_->setEnabled(false);
        percentileTextField_->setEnabled(false);
        slmTextView_->setQuantityString("Leq (" + unitLabeldB_ + ")");
    } else if (title == QLatin1String("Lx")) {
        settings_.soundLevelType = soundLevelType_ = Lx;
        timeWeightingPopup_->setEnabled(live);
        percentileTextField_->setEnabled(true);
        // With percentile 90 and a unit of Pa this reads "L90 (SPL)".
        slmTextView_->setQuantityString("L" + std::to_string(percentileValue_.load()) + " (" + unitLabeldB_ + ")");
    }
    // A running tool redraws with its next report; a stopped one needs the redraw here.
    if (!toolIsRunning())
        refreshDisplay();
    markProjectChanged();
}

void ZEVOSLMWinController::setPercentileValue(std::int64_t percentile)
{
    // Out-of-range values are held at the ends, so 150 becomes 100. The field's own action then
    // stores the value, which keeps one path for typed and set percentiles.
    percentileTextField_->setText(QString::number(std::clamp<std::int64_t>(percentile, 0, 100)));
    percentileTextFieldAction();
}

void ZEVOSLMWinController::percentileTextFieldAction()
{
    const std::int64_t percentile = applyPercentileText(percentileTextField_, settings_.percentile);
    settings_.percentile = percentile;
    // The channel is not told here. Until updateDataChannels passes the value on, readoutOf sees
    // the difference and computes the level itself.
    percentileValue_ = percentile;
    // The read-out's quantity is the percentile level's only while Lx shows.
    if (soundLevelType_ == Lx) {
        slmTextView_->setQuantityString("L" + std::to_string(percentile) + " (" + unitLabeldB_ + ")");
        if (!toolIsRunning())
            refreshDisplay();
    }
}

// ---- the controls follow a channel ----------------------------------------------

void ZEVOSLMWinController::updateUIForChannel(ZEVOSLMDataChannel* channel)
{
    if (!channel || !slmTextView_)
        return;
    // True only when the channel is the live one and the input is also what the window shows.
    const bool live = channel == liveLevelChannel() && inputChannelIsCurrent();
    const std::uint32_t frequency = std::min<std::uint32_t>(channel->frequencyWeightingSelection(), 2);
    const std::uint32_t time = std::min<std::uint32_t>(channel->getTimeWeighting(), 2);
    // A captured channel keeps the weightings it was measured with, so its popups show them but
    // cannot be changed.
    frequencyWeightingPopup_->setEnabled(live);
    timeWeightingPopup_->setEnabled(live);
    resetButton()->setEnabled(live);
    setDisplayDataTypeSelection(live ? 0 : 1);
    if (live)
        slmTextView_->setDBReferenceString(
            channel->channelUnitLabel() == "Pa" ? "dB Re 20 \xC2\xB5Pa" : "dB Re 1 " + channel->channelUnitLabel());
    // Setting the index from code does not send activated, so the weighting is not written back to
    // the channel.
    frequencyWeightingPopup_->setCurrentIndex(int(frequency));
    timeWeightingPopup_->setCurrentIndex(int(time));
    slmTextView_->setFreqWeightString(weightingText(frequency));
    slmTextView_->setTimeWeightString(timeText(time, true));
    // Must follow the setEnabled calls above: it disables the time weighting again when Leq is
    // selected, even for the live channel.
    soundLevelTypeRadioButtonsAction();
}

void ZEVOSLMWinController::rangeChanged()
{
    // The range can be set before buildWindow has made the labels.
    if (!barMeterMaxValueText_)
        return;
    const Range r = range();
    // A maximum of 120 reads "120.0 dB".
    barMeterMaxValueText_->setText(QString::fromStdString(printed("%1.1f dB", r.maxValue)));
    barMeterMinValueText_->setText(QString::fromStdString(printed("%1.1f dB", r.minValue)));
}

// ---- sensitivity and calibration ------------------------------------------------

void ZEVOSLMWinController::updateChannelSensitivityText()
{
    if (!channelInputSensitivityTextField_)
        return;
    ZEVOSLMDataChannel* live = liveLevelChannel();
    ZEVODeviceChannel* source = live ? live->sourceChannel() : nullptr;
    // Without a source, or with captured data on show, there is nothing to type or calibrate; the
    // last text stays visible but disabled.
    if (!source || !inputChannelIsCurrent()) {
        channelInputSensitivityTextField_->setEnabled(false);
        channelInputCalibrationButton_->setEnabled(false);
        return;
    }
    // A copy, so the three-digit precision does not reach the window's other numbers.
    ZEVONumberUnitFormatter precise = formatter();
    precise.setPrecision(3);
    const std::string unit = source->channelUnitLabel();
    std::string text;
    // The text gives device units per channel unit: volts at the device and pascals at the channel
    // end in "V/Pa". When either side is full scale or the default unit, the value is given per FS
    // instead.
    if (unit == "Default")
        text = precise.formattedStringForValue(float(source->sensitivity())) + source->deviceUnitLabel() + "/FS";
    else if (unit == "FS")
        text = precise.formattedStringForValue(float(source->sensitivity())) + "FS/FS";
    else if (source->deviceUnitLabel() == "FS")
        text = precise.formattedStringForValue(float(source->sensitivityRelative2FS())) + unit + "/FS";
    else
        text = precise.formattedStringForValue(float(source->sensitivity())) + source->deviceUnitLabel() + "/" + unit;
    channelInputSensitivityTextField_->setText(QString::fromStdString(text));
    // Without a physical unit there is nothing to calibrate against, so Default and FS can only be
    // read.
    const bool editable = unit != "Default" && unit != "FS";
    channelInputSensitivityTextField_->setEnabled(editable);
    channelInputCalibrationButton_->setEnabled(editable);
}

namespace {

void tellToolsParametersChanged()
{
    // Does nothing when no application object exists.
    if (ZEVOPlugInHost* application = ZEVOPlugInHost::shared())
        application->notifyOfDeviceParametersChange();
}

} // namespace

bool ZEVOSLMWinController::channelSensitivityTextFieldAction(QObject* sender)
{
    markProjectChanged();
    auto* source =
        selectedDataSources().empty() ? nullptr : dynamic_cast<ZEVODeviceChannel*>(selectedDataSources().front());
    // Only the window's own field may set the sensitivity; any other sender is refused before the
    // text is read.
    if (!source || sender != channelInputSensitivityTextField_)
        return false;
    ZEVONumberUnitFormatter precise = formatter();
    precise.setPrecision(3);
    const std::string typed = channelInputSensitivityTextField_->text().toStdString();
    const double value = precise.valueForFormattedString(typed);
    // A sensitivity scales every level: one that is no positive number
    // would turn every reading into nonsense.
    const bool accepted = std::isfinite(value) && value > 0.0;
    if (accepted)
        source->setSensitivity(value);
    // Also runs after a refusal, where it replaces the typed text with the sensitivity still in
    // force.
    updateChannelSensitivityText();
    // Comes after setSensitivity, so tools that react by reading the device find the new value.
    if (accepted)
        tellToolsParametersChanged();
    return accepted;
}

bool ZEVOSLMWinController::calibrateButtonAction(QObject* sender)
{
    markProjectChanged();
    ZEVOSLMDataChannel* live = liveLevelChannel();
    auto* source =
        selectedDataSources().empty() ? nullptr : dynamic_cast<ZEVODeviceChannel*>(selectedDataSources().front());
    // The calculation needs the level measured at the live input now, so captured data on show
    // rules it out.
    if (!source || !live || !inputChannelIsCurrent() || sender != channelInputCalibrationButton_)
        return false;
    bool ok = false;
    const double target = calibratedInputLevelTextField_->text().toDouble(&ok);
    const double a = std::pow(10.0, 0.05 * live->soundLevel());
    const double b = std::pow(10.0, 0.05 * target);
    // The levels are turned back into amplitude ratios and the sensitivity is scaled by measured
    // over known. With 88 dB measured and 94 dB known the factor is 10^-0.3, about 0.501, so 0.050
    // V/Pa becomes about 0.025. Half the volts per pascal means twice the pressure for the same
    // signal, which raises the reading by the missing 6 dB.
    const double sensitivity = source->sensitivity() * a / b;
    // Text that is no number clears ok. A silent input at minus infinity dB gives a = 0, which
    // would set the sensitivity to zero, and the last tests catch a result that overflows or
    // vanishes.
    const bool accepted = ok && std::isfinite(target) && a > 0.0 && std::isfinite(sensitivity) && sensitivity > 0.0;
    if (accepted) {
        source->setSensitivity(sensitivity);
        // Takes the new sensitivity over from the source and resets the channel, so levels
        // measured with the old one do not remain in the maximum or the average.
        updateDataChannels();
        updateChannelSensitivityText();
    }
    tellToolsParametersChanged();
    return accepted;
}

void ZEVOSLMWinController::configureNewLiveChannel(ZEVOSLMDataChannel* channel)
{
    // updateDataChannels keeps this label when it copies the source's other details.
    channel->setLabel(kLiveChannelLabel);
    // With the window's percentile set from the start, the channel's own Lx can be shown without a
    // separate computation.
    channel->setPercentileValue(percentileValue_.load());
}
