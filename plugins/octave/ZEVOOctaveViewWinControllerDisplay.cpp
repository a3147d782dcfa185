// What the analyzer shows and how its controls act: the frame of the shown
// channel's bands (bars, hold marks, autoscale, peak tracking), the band
// layouts and axes, the measurement settings of the live channel, the
// cursors and their read-out.

#include "ZEVOOctaveViewWinController.h"

#include "UIStrings.h"
#include "ZEVODeviceChannel.h"
#include "ZEVOOctaveBandPlan.h"
#include "ZEVOOctaveDataChannel.h"
#include "ZEVOOctaveReadout.h"
#include "ZEVOQuartzAxisView.h"
#include "ZEVOWeightingTables.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMetaObject>
#include <QPushButton>
#include <QThread>

#include <cmath>

namespace rules = ZEVOOctaveBarRules;

namespace {

// Turns the shown channel's band levels into bar heights, hold marks and a peak position, and
// carries out what the window's controls do. A report may arrive on a worker thread, so frameOf
// computes a complete frame there and applyFrame hands it to the view on the window's own thread.
// Control actions therefore store many values twice, in settings_ and in a member that the frame
// code reads. Bars are counted from the first shown band, so a cursor's bar needs that offset to
// reach the channel's band. While the tool is stopped, actions ask for the redraw themselves.
struct Layout {
    std::uint32_t bandwidth;
    int octaveScale;
    std::uint32_t bars;
};

// The bar counts differ by the low bands that are hidden: 45 - 31 = 14 for third octaves and 15 -
// 10 = 5 for octaves. rules::firstShownBand has to skip the same number, or bars and axis labels
// drift apart. Any bandwidth other than ThirdOctave is laid out as octaves.
Layout layoutOf(std::uint32_t bandwidth, bool extended)
{
    if (bandwidth == ZEVOOctaveDataChannel::ThirdOctave)
        return extended ? Layout {1, 3, 45} : Layout {1, 2, 31};
    return extended ? Layout {0, 3, 15} : Layout {0, 1, 10};
}

} // namespace

// ---- the frame ----------------------------------------------------------------

void ZEVOOctaveViewWinController::updateDisplay(ZEVOSLMDataChannel*) { displayShownChannel(); }

// Works in two passes, because bar heights depend on the range and autoscale can pick that only
// after seeing all bands. The first pass collects levels and extremes, the second normalises the
// shown bands. Everything goes into the returned frame, and the view is left to applyFrame.
ZEVOOctaveViewWinController::Frame ZEVOOctaveViewWinController::frameOf(ZEVOOctaveDataChannel& channel)
{
    Frame frame;
    // Each report's own: a redraw on the main thread never shares them with
    // one on the worker.
    std::array<double, kMaxBands> levels {};
    std::array<double, kMaxBands> maxima {};
    std::array<double, kMaxBands> peaks {};
    // The arrays hold kMaxBands entries, so further bands of a channel are ignored.
    const std::uint32_t n = std::min(channel.numberOfBands(), kMaxBands);
    // Read once, so that one frame keeps a single level type even if the user switches while it is
    // being built.
    const std::uint32_t type = soundLevelType_.load();
    const std::int64_t percentile = percentileValue_.load();
    // Both start far outside the usual levels so that the first band replaces them. With no bands
    // they keep these values, and the n > 0 test below keeps them away from autoscale.
    double highest = -10000.0;
    double lowest = 10000.0;
    for (std::uint32_t b = 0; b < n; ++b) {
        switch (type) {
        case Lp: levels[b] = channel.soundLevelAtIndex(b); break;
        case Leq: levels[b] = channel.equivalentSoundLevelAtIndex(b); break;
        case Lx: levels[b] = channel.percentileLevelAtIndex(b, percentile); break;
        default: break;
        }
        highest = std::max(highest, levels[b]);
        lowest = std::min(lowest, levels[b]);
    }
    // Max marks are left out for Leq, while peak marks go with every level type.
    const bool drawMax = drawSecondaryLevelMax_.load() && type != Leq;
    const bool drawPeak = drawSecondaryLevelPeak_.load();
    // The marks can raise the top but not lower the bottom, so autoscale leaves room for a mark
    // standing above its bar.
    if (drawMax)
        for (std::uint32_t b = 0; b < n; ++b) {
            maxima[b] = channel.soundLevelMaxAtIndex(b);
            highest = std::max(highest, maxima[b]);
        }
    if (drawPeak)
        for (std::uint32_t b = 0; b < n; ++b) {
            peaks[b] = channel.soundLevelPeakAtIndex(b);
            highest = std::max(highest, peaks[b]);
        }

    ZEVOLevelDisplayRules::Range shown = range();
    // Every band counts, the hidden extended ones too; no band with a
    // finite level yet leaves the range alone.
    if (autoscaleIsOn() && n > 0)
        if (const std::optional<rules::Scale> scale = rules::autoscale(float(highest), float(lowest))) {
            // Only a real change is put into the frame. Otherwise applyFrame would rewrite the
            // text field and run its action on every report.
            if (scale->selection != verticalScaleSelection() || scale->top != shown.maxValue) {
                frame.autoscale = scale;
                // The window's own range changes later, in applyFrame. Using the new one here
                // already keeps this frame's bars in line with the axis they will be drawn
                // against.
                shown = ZEVOLevelDisplayRules::rangeFor(scale->top, rules::dBPerDivision[scale->selection]);
            }
        }

    // From here on band b becomes bar b - first: if first is 14, band 20 is bar 6.
    const std::uint32_t first = rules::firstShownBand(bandwidth_.load(), extendedShown_.load());
    float best = 0.0f;
    for (std::uint32_t b = first; b < n; ++b) {
        const float value = ZEVOLevelDisplayRules::normalised(levels[b], shown);
        // The empty test lets the first bar win even if its value is 0 or less. Only a greater
        // value replaces it, so among equal bars the lowest in frequency is tracked.
        if (frame.bars.empty() || value > best) {
            best = value;
            // Taken before the push, when the size is still the index of the bar about to be
            // added.
            frame.peakTrackBar = std::uint32_t(frame.bars.size());
        }
        frame.bars.push_back(value);
        if (drawMax)
            frame.maxMarks.push_back(ZEVOLevelDisplayRules::normalised(maxima[b], shown));
        if (drawPeak)
            frame.peakMarks.push_back(ZEVOLevelDisplayRules::normalised(peaks[b], shown));
    }
    return frame;
}

// The frame is computed on the calling thread, so a worker's report costs the main thread only the
// drawing.
void ZEVOOctaveViewWinController::displayShownChannel()
{
    ZEVOOctaveDataChannel* shown = shownOctaveChannel();
    if (!shown)
        return;
    Frame frame = frameOf(*shown);
    if (QThread::currentThread() == thread()) {
        applyFrame(frame);
        return;
    }
    // The frame moves into the queued call, so the worker neither waits nor leaves a buffer behind
    // that the next report could overwrite. With this window as the context object, Qt drops the
    // call if the window is destroyed first.
    QMetaObject::invokeMethod(
        this, [this, frame = std::move(frame)] { applyFrame(frame); }, Qt::QueuedConnection);
}

// Must run on the window's thread, as it changes widgets and the view. displayShownChannel sees to
// that.
void ZEVOOctaveViewWinController::applyFrame(const Frame& frame)
{
    setDisplayDataTypeSelection(inputChannelIsCurrent() ? 0 : 1);
    if (frame.autoscale) {
        // The new top goes through the text field and its action, the same path as a typed value,
        // after the selection has been set.
        setVerticalScaleSelection(frame.autoscale->selection);
        maxValueTextField()->setText(QString::fromStdString(formatter().formattedStringForValue(frame.autoscale->top)));
        maxValueTextFieldAction(this);
    }
    ZEVOOpenGLBarMeterView* view = barMeterView();
    const auto count = std::uint32_t(frame.bars.size());
    // A frame without bars leaves the previous ones standing.
    if (count > 0) {
        view->setBarData(frame.bars.data(), 0, count, 1);
        // The marks are the frame's: one built before the level type or a
        // hold changed, applied after, must not leave them on for good.
        if (!frame.maxMarks.empty())
            view->setBarMaxData(frame.maxMarks.data(), 0, count, 1);
        else
            view->setDrawMaxLines(false);
        if (!frame.peakMarks.empty())
            view->setBarPeakData(frame.peakMarks.data(), 0, count, 1);
        else
            view->setDrawPeakLines(false);
    }
    // The boxes' state is read when the frame is applied, not when it was built, so tracking
    // switched off in between already stops with this frame.
    for (std::uint32_t c = 0; c < 2; ++c)
        if (peakTrack_[c].load())
            view->setCursorIndex(frame.peakTrackBar, c);
    view->update();
    // A plain count that publishes no other data, so relaxed order is enough.
    drawnFrames_.fetch_add(1, std::memory_order_relaxed);
}

// ---- layouts and axes -----------------------------------------------------------

std::uint32_t ZEVOOctaveViewWinController::numberOfBars() const
{
    return barMeterView() ? barMeterView()->numberOfBars() : 0;
}

// Brings the view to exactly this many bars by cutting or appending. Appended bars stay at 0 until
// the next frame fills them.
void ZEVOOctaveViewWinController::setBarCount(std::uint32_t count)
{
    ZEVOOpenGLBarMeterView* view = barMeterView();
    if (view->numberOfBars() > count)
        view->reduceNumberOfBarsTo(count);
    // These zeros cover at most kMaxBands new bars, so count has to stay within that.
    const std::vector<float> none(kMaxBands, 0.0f);
    if (view->numberOfBars() < count)
        view->addBarData(none.data(), count - view->numberOfBars(), 1);
}

// Reads the layout from the controls and takes no argument, so a caller has to set the bandwidth
// button and the extended box first.
void ZEVOOctaveViewWinController::applyBandLayout()
{
    const QAbstractButton* checked = bandwidthRadioButtons_->checkedButton();
    const QString title = checked ? checked->text() : QString();
    const bool extended = showExtendedLFButton_->isChecked();
    settings_.showExtendedLF = extended;
    extendedShown_ = extended;
    std::uint32_t bars = 10;
    // The buttons are recognised by their text, so a changed label needs a change here as well. If
    // neither matches, bandwidth and axis scale stay as they were and 10 bars are assumed.
    if (title == QLatin1String("Octave") || title == QLatin1String("1/3 Octave")) {
        const Layout layout = layoutOf(title == QLatin1String("Octave") ? 0 : 1, extended);
        bandwidth_ = layout.bandwidth;
        horizontalAxis_->setOctaveScale(layout.octaveScale);
        bars = layout.bars;
    }
    // With no source selected the bar count is left alone, while the cursors and axes below are
    // still brought up to date.
    if (!selectedDataSources().empty())
        setBarCount(bars);
    // Keeps both cursors on an existing bar. When the extended third-octave bands are hidden, a
    // cursor on bar 40 of 45 moves to 30, the last of 31.
    for (std::uint32_t c = 0; c < 2; ++c)
        if (barMeterView()->cursorIndex(c) >= bars)
            barMeterView()->setCursorIndex(bars - 1, c);
    updateHorizontalAxisView();
    updateVerticalAxisView();
}

void ZEVOOctaveViewWinController::updateVerticalAxisView()
{
    if (!verticalAxis_)
        return;
    const ZEVOLevelDisplayRules::Range r = range();
    // The axis spans ten scale steps down from the top: a top of 100 with a scale value of 10 ends
    // at 0.
    verticalAxis_->setMaxAxisValue(r.maxValue, r.maxValue - 10.0f * scaleValue());
    // The unit is the live channel's, even while another channel is shown.
    const ZEVOSLMDataChannel* live = liveLevelChannel();
    const std::string unit = live ? live->channelUnitLabel() : std::string();
    if (!unit.empty()) {
        // The leading space belongs to the label: "Pa" gives "Magnitude (dB SPL)", while another
        // unit follows directly, so "V" gives "dBV". Without a unit the previous label is kept and
        // just the title loses it.
        unitLabeldB_ = unit == "Pa" ? " SPL" : unit;
        verticalAxis_->setAxisTitleString("Magnitude (dB" + unitLabeldB_ + ")");
    } else {
        verticalAxis_->setAxisTitleString("Magnitude");
    }
    verticalAxis_->updateAxisTitleString();
    verticalAxis_->update();
}

void ZEVOOctaveViewWinController::updateHorizontalAxisView()
{
    if (!horizontalAxis_)
        return;
    horizontalAxis_->setAxisTitleString("Frequency (Hz)");
    horizontalAxis_->updateAxisTitleString();
    horizontalAxis_->update();
}

void ZEVOOctaveViewWinController::bandwidthRadioButtonsAction()
{
    applyBandLayout();
    // While restoring_ is set only the layout follows the buttons. The live channel is neither
    // given a bandwidth nor reset.
    if (restoring_)
        return;
    // A new bandwidth changes which frequency a band index stands for, so the channel is reset
    // afterwards to keep old values from appearing under the new bands.
    if (ZEVOOctaveDataChannel* live = liveOctaveChannel()) {
        live->setBandwidth(bandwidth_.load());
        live->reset();
    }
    if (!toolIsRunning())
        refreshDisplay();
}

// Unlike the bandwidth, this changes only which bands are shown, so the live channel is not reset
// and goes on measuring.
void ZEVOOctaveViewWinController::showExtendedLFButtonAction()
{
    applyBandLayout();
    if (!toolIsRunning())
        refreshDisplay();
    markProjectChanged();
}

// ---- measurement settings ---------------------------------------------------------

void ZEVOOctaveViewWinController::setSoundLevelTypeButton(std::uint32_t tag)
{
    // A tag above Lx selects Lp, so an unknown value still ends on a valid button.
    if (QAbstractButton* button = soundLevelTypeRadioButtons_->button(int(tag <= Lx ? tag : Lp)))
        button->setChecked(true);
}

std::uint32_t ZEVOOctaveViewWinController::checkedSoundLevelType() const
{
    // Qt reports -1 when no button is checked, which becomes 0 here. Before the buttons exist the
    // answer is Lp.
    return soundLevelTypeRadioButtons_ ? std::uint32_t(std::max(0, soundLevelTypeRadioButtons_->checkedId())) : Lp;
}

void ZEVOOctaveViewWinController::setBandwidthButton(std::uint32_t tag)
{
    // Tag 1 stands for third octaves, and any other value selects octaves.
    if (QAbstractButton* button = bandwidthRadioButtons_->button(tag == 1 ? 1 : 0))
        button->setChecked(true);
}

void ZEVOOctaveViewWinController::soundLevelTypeRadioButtonsAction()
{
    const QAbstractButton* checked = soundLevelTypeRadioButtons_->checkedButton();
    const QString title = checked ? checked->text() : QString();
    // The time weighting can be edited only for the current input. Leq disables it altogether,
    // because an equivalent level is a plain energy average, and the percentile field is open for
    // Lx alone.
    const bool live = inputChannelIsCurrent();
    if (title == QLatin1String("Lp")) {
        settings_.soundLevelType = soundLevelType_ = Lp;
        timeWeightingPopup_->setEnabled(live);
        percentileTextField_->setEnabled(false);
    } else if (title == QLatin1String("Leq")) {
        settings_.soundLevelType = soundLevelType_ = Leq;
        timeWeightingPopup_->setEnabled(false);
        percentileTextField_->setEnabled(false);
        // Takes the lines down at once, and frameOf adds no max marks for Leq. The check box keeps
        // its state, so the marks come back with Lp or Lx.
        barMeterView()->setDrawMaxLines(false);
    } else if (title == QLatin1String("Lx")) {
        settings_.soundLevelType = soundLevelType_ = Lx;
        timeWeightingPopup_->setEnabled(live);
        percentileTextField_->setEnabled(true);
    }
    if (!toolIsRunning())
        refreshDisplay();
    markProjectChanged();
}

void ZEVOOctaveViewWinController::timeWeightingPopupAction()
{
    // An empty popup selection is -1 in Qt and is passed on as 0.
    if (ZEVOSLMDataChannel* live = liveLevelChannel())
        live->setTimeWeighting(std::uint32_t(std::max(0, timeWeightingPopup_->currentIndex())));
    markProjectChanged();
}

void ZEVOOctaveViewWinController::frequencyWeightingPopupAction(QObject* sender)
{
    // Zero means that no weighting filters exist for the device's rate. The live channel then
    // falls back to flat and the popup is locked on its first entry.
    const std::uint32_t r = ZEVOWeightingTables::sampleRateSelectionForRate(selectedDeviceRate());
    ZEVOSLMDataChannel* live = liveLevelChannel();
    if (r != 0) {
        // Only a call with the window itself as sender unlocks the popup again, which is how the
        // scripting code calls it.
        if (sender == this)
            frequencyWeightingPopup_->setEnabled(true);
        if (live) {
            live->setFrequencyWeightingSelection(std::uint32_t(std::max(0, frequencyWeightingPopup_->currentIndex())));
            live->setValidSampleRateSelection(r);
        }
    } else {
        if (live)
            live->setFrequencyWeightingSelection(ZEVOSLMDataChannel::Flat);
        // Has to come before the two lines below, which clear what it tests. The sheet thus
        // appears when an actual choice is lost, and a repeated call stays silent.
        if (frequencyWeightingPopup_->isEnabled() && frequencyWeightingPopup_->currentIndex() != 0)
            showSampleRateSheet();
        frequencyWeightingPopup_->setEnabled(false);
        frequencyWeightingPopup_->setCurrentIndex(0);
    }
    markProjectChanged();
}

void ZEVOOctaveViewWinController::setPercentileValue(std::int64_t percentile)
{
    // A value outside 0 to 100 is cut to the limit, so 120 is entered as "100". It then takes the
    // same path as typed text.
    percentileTextField_->setText(QString::number(std::clamp<std::int64_t>(percentile, 0, 100)));
    percentileTextFieldAction();
}

void ZEVOOctaveViewWinController::percentileTextFieldAction()
{
    const std::int64_t percentile = applyPercentileText(percentileTextField_, settings_.percentile);
    settings_.percentile = percentile;
    // The copy that frameOf reads, possibly on the worker thread.
    percentileValue_ = percentile;
    // The percentile affects the bars only for Lx, so other level types need no redraw.
    if (soundLevelType_ == Lx && !toolIsRunning())
        refreshDisplay();
}

// ---- display options and hold marks ---------------------------------------------

void ZEVOOctaveViewWinController::drawSecondaryLevelMaxButtonAction()
{
    settings_.drawMax = drawSecondaryLevelMaxButton_->isChecked();
    drawSecondaryLevelMax_ = settings_.drawMax;
    // Switching off removes the lines straight away. Switching on needs no call here, since the
    // next frame brings the marks, unless the level type is Leq.
    if (!drawSecondaryLevelMax_)
        barMeterView()->setDrawMaxLines(false);
    if (!toolIsRunning())
        refreshDisplay();
}

void ZEVOOctaveViewWinController::drawSecondaryLevelPeakButtonAction()
{
    settings_.drawPeak = drawSecondaryLevelPeakButton_->isChecked();
    drawSecondaryLevelPeak_ = settings_.drawPeak;
    // As with the max marks, only switching off is immediate, but the peak marks then return for
    // every level type.
    if (!drawSecondaryLevelPeak_)
        barMeterView()->setDrawPeakLines(false);
    if (!toolIsRunning())
        refreshDisplay();
}

// ---- the controls follow a channel --------------------------------------------------

void ZEVOOctaveViewWinController::updateUIForChannel(ZEVOSLMDataChannel* channel)
{
    // A null channel or one of another class leaves the controls as they are, and so does a call
    // made before the popup exists.
    auto* octave = dynamic_cast<ZEVOOctaveDataChannel*>(channel);
    if (!octave || !frequencyWeightingPopup_)
        return;
    // Measurement controls are open only if this is the live channel and the input is what the
    // window currently shows.
    const bool live = channel == liveLevelChannel() && inputChannelIsCurrent();
    frequencyWeightingPopup_->setEnabled(live);
    timeWeightingPopup_->setEnabled(live);
    for (QAbstractButton* button : bandwidthRadioButtons_->buttons())
        button->setEnabled(live);
    resetButton()->setEnabled(live);
    setDisplayDataTypeSelection(live ? 0 : 1);
    // Selections above 2 are shown as entry 2.
    frequencyWeightingPopup_->setCurrentIndex(int(std::min<std::uint32_t>(channel->frequencyWeightingSelection(), 2)));
    timeWeightingPopup_->setCurrentIndex(int(std::min<std::uint32_t>(channel->getTimeWeighting(), 2)));
    // The button comes first because applyBandLayout reads it. The button's own action is avoided
    // here, as it would set the bandwidth of the live channel and reset it just for showing a
    // channel.
    setBandwidthButton(octave->bandwidth());
    applyBandLayout();
}

// ---- cursors ----------------------------------------------------------------------------

void ZEVOOctaveViewWinController::enableCursorCheckboxAction(QObject* sender)
{
    ZEVOOpenGLBarMeterView* view = barMeterView();
    // Works in both directions: if the view is the sender, the boxes follow its cursors, otherwise
    // the sending box drives the view.
    if (sender == view) {
        enableCursor1Checkbox_->setChecked(view->shouldDrawCursor(0));
        enableCursor2Checkbox_->setChecked(view->shouldDrawCursor(1));
    } else if (sender == enableCursor1Checkbox_) {
        view->setDrawCursor(enableCursor1Checkbox_->isChecked(), 0);
    } else if (sender == enableCursor2Checkbox_) {
        view->setDrawCursor(enableCursor2Checkbox_->isChecked(), 1);
    }
    settings_.cursor1 = enableCursor1Checkbox_->isChecked();
    settings_.cursor2 = enableCursor2Checkbox_->isChecked();
    // Also provides the redraw while the tool is stopped.
    peakTrackCheckboxAction();
}

bool ZEVOOctaveViewWinController::enableCursorCheckboxAction(ZEVOOpenGLBarMeterView* view)
{
    // The cast selects the QObject overload. Without it this function would call itself without
    // end.
    enableCursorCheckboxAction(static_cast<QObject*>(view));
    return true;
}

void ZEVOOctaveViewWinController::horizontalBarCheckboxAction(QObject* sender)
{
    if (sender == horizontalBarCheckbox1_)
        barMeterView()->setDrawHorzCursorBar(horizontalBarCheckbox1_->isChecked(), 0);
    else if (sender == horizontalBarCheckbox2_)
        barMeterView()->setDrawHorzCursorBar(horizontalBarCheckbox2_->isChecked(), 1);
    // Both states are stored whichever box sent the change.
    settings_.horizontalBar1 = horizontalBarCheckbox1_->isChecked();
    settings_.horizontalBar2 = horizontalBarCheckbox2_->isChecked();
}

void ZEVOOctaveViewWinController::peakTrackCheckboxAction()
{
    // Copies both boxes without asking for a sender, so other actions can call it too. applyFrame
    // reads the peakTrack_ copies.
    settings_.peakTrack1 = peakTrackCheckbox1_->isChecked();
    settings_.peakTrack2 = peakTrackCheckbox2_->isChecked();
    peakTrack_[0] = settings_.peakTrack1;
    peakTrack_[1] = settings_.peakTrack2;
    if (!toolIsRunning())
        refreshDisplay();
}

// The view counts cursors from 0, so its cursor 0 is the one the controls call cursor 1.
void ZEVOOctaveViewWinController::cursorLeft()
{
    barMeterView()->moveCursor(0, -1);
    markProjectChanged();
}

void ZEVOOctaveViewWinController::cursorRight()
{
    barMeterView()->moveCursor(0, 1);
    markProjectChanged();
}

void ZEVOOctaveViewWinController::cursor2Left()
{
    barMeterView()->moveCursor(1, -1);
    markProjectChanged();
}

void ZEVOOctaveViewWinController::cursor2Right()
{
    barMeterView()->moveCursor(1, 1);
    markProjectChanged();
}

void ZEVOOctaveViewWinController::turnOffCursors()
{
    for (std::uint32_t c = 0; c < 2; ++c) {
        barMeterView()->setDrawCursor(false, c);
        // The positions return to the first bar as well, while the peak tracking and horizontal
        // bar settings are kept.
        barMeterView()->setCursorIndex(0, c);
    }
    enableCursor1Checkbox_->setChecked(false);
    enableCursor2Checkbox_->setChecked(false);
    settings_.cursor1 = settings_.cursor2 = false;
}

std::uint32_t ZEVOOctaveViewWinController::cursorIndex(int cursor) const
{
    return barMeterView() ? barMeterView()->cursorIndex(std::uint32_t(cursor)) : 0;
}

void ZEVOOctaveViewWinController::setCursorIndex(int cursor, std::int64_t index)
{
    // Limited to the bars of the current layout before it is handed to the view as an unsigned
    // index.
    const std::uint32_t bar = rules::clampedBar(index, bandwidth_.load(), extendedShown_.load());
    barMeterView()->setCursorIndex(bar, std::uint32_t(cursor));
    if (!toolIsRunning())
        barMeterView()->update();
}

double ZEVOOctaveViewWinController::cursorFrequency(int cursor) const
{
    return rules::frequencyOfBar(bandwidth_.load(), extendedShown_.load(), cursorIndex(cursor));
}

void ZEVOOctaveViewWinController::setCursorFrequency(int cursor, double frequency)
{
    // The cursor can only stand on a bar, so reading the frequency back gives that bar's frequency
    // and not necessarily the value set.
    setCursorIndex(cursor, rules::barOfFrequency(bandwidth_.load(), extendedShown_.load(), frequency));
}

std::optional<double> ZEVOOctaveViewWinController::cursorValue(int cursor) const
{
    const ZEVOOctaveDataChannel* channel = shownOctaveChannel();
    // No value is different from a level of 0: the scripting code reports an error for it.
    if (numSelectedLiveSources() == 0 || dataChannels().empty() || !channel)
        return std::nullopt;
    // A channel that does not compute the extended bands has none to skip, so its bar 0 is band 0.
    // Otherwise a first band of 14 makes bar 6 band 20.
    const std::uint32_t first =
        channel->computeExtendedLowFrequencies() ? rules::firstShownBand(bandwidth_.load(), extendedShown_.load()) : 0;
    const std::uint32_t band = cursorIndex(cursor) + first;
    switch (soundLevelType_.load()) {
    case Lp:
        // Subtype 2 reads the max, 1 the peak, and any other value the current level.
        return settings_.soundLevelSubtype == 2 ? channel->soundLevelMaxAtIndex(band)
            : settings_.soundLevelSubtype == 1  ? channel->soundLevelPeakAtIndex(band)
                                                : channel->soundLevelAtIndex(band);
    case Leq: return channel->equivalentSoundLevelAtIndex(band);
    default: return 0.0;
    }
}

// ---- the read-out -------------------------------------------------------------------------

void ZEVOOctaveViewWinController::updateCursorValuesAtIndex(const std::uint32_t* cursorIndexes, int count)
{
    // If the info view is locked elsewhere, this update is skipped instead of making the caller
    // wait.
    const auto lock = tryLockInfoView();
    if (!lock.owns_lock() || !cursorIndexes || count < 1)
        return;
    // The view may report only its first cursor; the second is its own.
    const std::uint32_t second = count > 1 ? cursorIndexes[1] : barMeterView()->cursorIndex(1);
    const ZEVOOctaveDataChannel* channel = shownOctaveChannel();
    if (numSelectedLiveSources() == 0 || dataChannels().empty() || !channel) {
        // Clears the read-out so that the values of an earlier channel do not remain.
        postInfoText({});
        return;
    }
    ZEVOOctaveReadout::Snapshot s;
    s.label = channel->label();
    s.elapsedTime = channel->elapsedTimeString();
    s.unit = ZEVOOctaveReadout::unitText(channel->channelUnitLabel());
    s.levelType = soundLevelType_.load();
    s.percentile = percentileValue_.load();
    // The overall values are fetched together once, while a percentile has to be computed
    // separately.
    const ZEVOSLMDataChannel::Readings r = channel->readings();
    s.overall.level = s.levelType == Lx ? channel->computeLxForPercentile(s.percentile)
        : s.levelType == Leq            ? r.equivalentSoundLevel
                                        : r.soundLevel;
    s.overall.max = r.soundLevelMax;
    s.overall.peak = r.soundLevelPeak;
    const std::uint32_t width = bandwidth_.load();
    const std::uint32_t first = rules::firstShownBand(width, extendedShown_.load());
    // Asks for the plan with the extended bands whatever is shown, so that one index fits both the
    // centres and the channel's bands.
    const auto centres = ZEVOOctaveBandPlan::centreFrequencies(width, true);
    const auto cursorAt = [&](std::uint32_t bar) {
        ZEVOOctaveReadout::Cursor c;
        // A cursor may briefly lie beyond the current layout, so the band is held to the last
        // centre: with 45 centres, bar 40 plus 14 is 54 and becomes 44. The list must not be
        // empty, or size - 1 would wrap.
        const std::uint32_t band = std::min<std::uint32_t>(bar + first, std::uint32_t(centres.size()) - 1);
        c.frequency = centres[band];
        c.band.level = s.levelType == Lx ? channel->percentileLevelAtIndex(band, s.percentile)
            : s.levelType == Leq         ? channel->equivalentSoundLevelAtIndex(band)
                                         : channel->soundLevelAtIndex(band);
        c.band.max = channel->soundLevelMaxAtIndex(band);
        c.band.peak = channel->soundLevelPeakAtIndex(band);
        return c;
    };
    // A cursor that is switched off stays unset in the snapshot.
    if (enableCursor1Checkbox_->isChecked())
        s.cursor1 = cursorAt(cursorIndexes[0]);
    if (enableCursor2Checkbox_->isChecked())
        s.cursor2 = cursorAt(second);
    postInfoText(ZEVOOctaveReadout::text(s));
}
