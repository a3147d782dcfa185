// The controls: what the analysis computes (bandwidth, early time, decay
// limits) and how its results are drawn (function, band, parameter, line,
// scale, range top, cursors, selection). Each change redraws and marks the
// project changed.

#include "ZEVORoomAnalyzerWinController.h"

#include "ZEVOLinePlot.h"
#include "ZEVOPlotView.h"
#include "ZEVORoomAnalyzer.h"
#include "ZEVORoomDisplayRules.h"
#include "ZEVOSegmentedControl.h"
#include "ZEVOTrace.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDial>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace tsl::room;

namespace {

// Rounds to one decimal, so 12.34 reads "12.3 dB". It formats the range top on its own and leaves
// the precision of valueFormatter_, which the time fields share, alone.
QString fixed1dB(double v)
{
    char text[64];
    std::snprintf(text, sizeof text, "%1.1f dB", v);
    return QString::fromUtf8(text);
}

} // namespace

// A key that was never stored reads as 0 and is not inserted. An unset scale therefore selects the
// first item, and an unset cursor position is sample 0.
double ZEVORoomAnalyzerWinController::dictNumber(const tsl::Dictionary& d, const std::string& key) const
{
    const auto it = d.find(key);
    return it == d.end() ? 0.0 : it->second.toDouble();
}

// The key under which the scale selection is stored and looked up. It depends on the function,
// normalisation and parameter, so a change to one of them may bring back a different stored scale.
std::string ZEVORoomAnalyzerWinController::currentUnitKey() const
{
    return unitKeyForDisplay(settings_.displayFunction, settings_.normalize, settings_.parameter);
}

// Among the parameters, the clarity family alone has a stored top, and the others answer 0.
// Outside the parameter display the top is looked up under the current unit key.
double ZEVORoomAnalyzerWinController::rangeTop() const
{
    if (settings_.displayFunction == kParametersDisplay)
        return familyOf(settings_.parameter) == ParameterFamily::Clarity ? dictNumber(settings_.maxValues, "Clarity")
                                                                         : 0.0;
    return dictNumber(settings_.maxValues, currentUnitKey());
}

// Accepts 0 or 1 and returns early when nothing changes, which spares a needless refiltering. The
// final applyDecayLimits computes the parameters again, redraws and marks the project changed, so
// those steps are not repeated here.
void ZEVORoomAnalyzerWinController::setFilterBandwidth(int bandwidth)
{
    if (bandwidth == roomAnalyzer_->filterBandwidth() || bandwidth < 0 || bandwidth > 1)
        return;
    filterBandwidthSegControl_->setSelectedSegment(bandwidth);
    // The analyzer must have the new bandwidth before the band list is rebuilt, because
    // updateFrequencyBandPopUp picks its keys by asking the analyzer.
    roomAnalyzer_->setFilterBandwidth(bandwidth);
    updateFrequencyBandPopUp();
    filterResponse();
    // The parameter axis takes its octave scale from the bandwidth, so it has to be set up again.
    // The other functions draw against time and need no such step.
    if (settings_.displayFunction == kParametersDisplay)
        functionChanged();
    applyDecayLimits();
}

// Fills the list with the keys of the current bandwidth and goes back to the first band, since the
// band chosen before may have no counterpart in the new set. The popup, the settings and the
// analyzer are moved together so that they name the same band.
void ZEVORoomAnalyzerWinController::updateFrequencyBandPopUp()
{
    frequencyBandPopUp_->clear();
    const auto& keys =
        roomAnalyzer_->filterBandwidth() < 1 ? roomAnalyzer_->filterBandKeys() : roomAnalyzer_->filterBandKeysN3();
    for (const std::string& key : keys)
        frequencyBandPopUp_->addItem(QString::fromStdString(key));
    frequencyBandPopUp_->setCurrentIndex(0);
    settings_.frequencyBand = keys.empty() ? std::string() : keys.front();
    roomAnalyzer_->setCurrentFilterBandKey(settings_.frequencyBand);
}

void ZEVORoomAnalyzerWinController::setFrequencyBandIndex(int index)
{
    if (index < 0 || index >= frequencyBandPopUp_->count())
        return;
    frequencyBandPopUp_->setCurrentIndex(index);
    settings_.frequencyBand = frequencyBandPopUp_->itemText(index).toStdString();
    // Bands can differ in decimation, so the same plot index may mean another time. The flag makes
    // updateDisplay place the cursors again from their stored full-rate positions.
    needsCursorRelocation_ = true;
    updateDisplay(this);
    markProjectChanged();
}

// Saves both cursors of the first trace as full-rate sample indices, which stay valid across
// bands. With a decimation of 4, plot index 250 is stored as 1000, and a band with a decimation of
// 8 later shows it at 125. Call it while the trace and the settings still belong to the display
// being left.
void ZEVORoomAnalyzerWinController::storeCursorPositions(const std::string& key)
{
    lastCursorPositionKey_ = key;
    ZEVOLinePlot& plot = *plot_->linePlot();
    if (plot.traceList().empty())
        return;
    // In the parameter display an index counts octave bands, not samples, so it is stored
    // unscaled.
    const std::int64_t d = key == "Parameter" ? 1 : decimationFactor();
    settings_.cursorPositions[key] = tsl::Value(static_cast<long long>(plot.traceList()[0]->cursorIndex1()) * d);
    settings_.cursor2Positions[key] = tsl::Value(static_cast<long long>(plot.traceList()[0]->cursorIndex2()) * d);
}

// A name that is not in the popup is ignored and changes nothing.
void ZEVORoomAnalyzerWinController::setDisplayFunction(const std::string& function)
{
    const int index = functionPopUp_->findText(QString::fromStdString(function));
    if (index < 0)
        return;
    // This must come before displayFunction is replaced: the key is made from the old function,
    // and the plot still holds the old function's traces.
    storeCursorPositions(cursorKeyForDisplay(settings_.displayFunction));
    functionPopUp_->setCurrentIndex(index);
    settings_.displayFunction = function;
    functionChanged();
    // Has to be set before updateDisplay, which uses up the flag once the new traces exist.
    needsCursorRelocation_ = true;
    updateDisplay(this);
    markProjectChanged();
}

// The plot and the controls set for the function shown.
void ZEVORoomAnalyzerWinController::functionChanged()
{
    const std::string& f = settings_.displayFunction;
    // Starts from plain time axes, so that whatever the parameter display set is undone on leaving
    // it. The parameter branch below then overrides these values.
    plot_->setHorizontalAxisScale(0);
    plot_->horizontalAxis()->setOctaveScale(0);
    plot_->setXAxisTitleString(tr("Time (s)"));
    plot_->setYAxisTitleString(QString::fromStdString(f));
    const bool parameters = f == kParametersDisplay;
    const bool squared = !parameters && f != kIRDisplay;
    plot_->setVerticalAxisScale(squared ? 2 : 0);
    // The curves are already squared, hence a multiplier of 10 instead of 20: a squared sample of
    // 0.01 is drawn at 10 * log10(0.01) = -20 dB.
    plot_->setDBReference(1.0f);
    plot_->setDBMultiplier(10.0f);
    if (parameters) {
        plot_->setHorizontalAxisScale(2);
        plot_->setXAxisTitleString(tr("Octave Band (Hz)"));
        plot_->setYAxisTitleString(QString::fromStdString(settings_.parameter));
        ZEVOQuartzHorzAxis* axis = plot_->horizontalAxis();
        // Bandwidth 0 gives octave scale 1 and bandwidth 1 gives 2, because 0 is the value used
        // above for an axis without bands.
        axis->setOctaveScale(static_cast<unsigned>(roomAnalyzer_->filterBandwidth() + 1));
        char first[16];
        // The lowest label needs a decimal, while the nine that follow are whole numbers. It is
        // therefore formatted separately and takes position 0, which shifts the others to
        // positions 1 to 9.
        std::snprintf(first, sizeof first, "%1.1f", 31.3);
        axis->setAxisValueString(0, QString::fromUtf8(first));
        valueFormatter_.setPrecision(0);
        const float centres[] = {63, 125, 250, 500, 1000, 2000, 4000, 8000, 16000};
        for (std::size_t i = 0; i < 9; ++i)
            axis->setAxisValueString(i + 1,
                                     QString::fromStdString(valueFormatter_.formattedStringForValue(centres[i])));
        // The formatter is shared with the edge and early time fields. Left at precision 0, they
        // would show whole seconds.
        valueFormatter_.setPrecision(3);
    }
    frequencyBandPopUp_->setVisible(!parameters);
    frequencyBandLabel_->setVisible(!parameters);
    normalizeButton_->setVisible(!parameters);
    parametersPopUp_->setVisible(parameters);
    parametersLabel_->setVisible(parameters);
    // Selection edges and decay limits act on the decay curve, so their controls appear just with
    // the squared displays.
    for (QWidget* w : std::initializer_list<QWidget*> {
             leftEdgeLabel_, dataSelectionLeftEdgeTextField_, leftEdgeCursor1Button_, rightEdgeLabel_,
             dataSelectionRightEdgeTextField_, rightEdgeCursor2Button_, decayLimitsButton_, selectAllButton_})
        w->setVisible(squared);
    plot_->linePlot()->selectionBand().setShouldDraw(squared);
    updateVerticalScaleControls();
}

// Refilling the list loses the current item, so the caller has to select an index afterwards. The
// item texts matter beyond their looks: updateDisplayScale and turnRangeTopSlider parse the step
// size from them.
void ZEVORoomAnalyzerWinController::setVerticalScaleUnits(const std::string& units)
{
    verticalScalePopup_->clear();
    for (const std::string& item : verticalScaleItems(units))
        verticalScalePopup_->addItem(QString::fromStdString(item));
    verticalScaleUnitLabel_->setText(QString::fromStdString(verticalScaleUnitLabel(units)));
}

// Chooses the scale list and the visible controls from the function and, for parameters, from the
// parameter's family. It does not redraw, so callers follow it with updateDisplay.
void ZEVORoomAnalyzerWinController::updateVerticalScaleControls()
{
    const std::string& f = settings_.displayFunction;
    const std::string key = currentUnitKey();
    bool scaleShown = true;
    bool topShown = false;
    bool autoscaleShown = true;
    if (f == kIRDisplay) {
        setVerticalScaleUnits(settings_.normalize ? "FS" : roomAnalyzer_->roomResponse().unitLabel());
    } else if (f == kParametersDisplay) {
        switch (familyOf(settings_.parameter)) {
        // Definition values are drawn on a fixed range from 0 to 1, so there is neither a scale to
        // choose nor anything to autoscale.
        case ParameterFamily::Definition: scaleShown = autoscaleShown = false; break;
        case ParameterFamily::Clarity:
            setVerticalScaleUnits("Clarity");
            topShown = true;
            break;
        case ParameterFamily::Other: setVerticalScaleUnits(""); break;
        default: setVerticalScaleUnits(unitOfFamily(familyOf(settings_.parameter))); break;
        }
    } else {
        setVerticalScaleUnits(key);
        topShown = true;
    }
    if (scaleShown) {
        // The stored index may come from a longer list, so it is limited to the items present:
        // index 7 in a list of five selects item 4.
        const int index = static_cast<int>(dictNumber(settings_.vertScaleSelections, key));
        verticalScalePopup_->setCurrentIndex(std::clamp(index, 0, verticalScalePopup_->count() - 1));
    }
    // The list and the unit are settled by now, so the field shows the top that belongs to this
    // display.
    if (topShown)
        maxValueTextField_->setText(fixed1dB(rangeTop()));
    for (QWidget* w :
         std::initializer_list<QWidget*> {verticalScalePopup_, verticalScaleUnitLabel_, verticalScaleLabel_})
        w->setVisible(scaleShown);
    for (QWidget* w : std::initializer_list<QWidget*> {maxValueSlider_, maxValueTextField_, maxValueLabel_})
        w->setVisible(topShown);
    autoscaleButton_->setVisible(autoscaleShown);
    // Autoscaling greys these controls out but leaves them visible, so the stored choice can still
    // be read and returns when autoscaling ends.
    for (QWidget* w : std::initializer_list<QWidget*> {maxValueSlider_, maxValueTextField_, verticalScalePopup_,
                                                       verticalScaleUnitLabel_})
        w->setEnabled(!settings_.autoscale);
}

// Returns false, with nothing changed, for an index outside the list. The choice is stored per
// unit key, so different units can keep different scales.
bool ZEVORoomAnalyzerWinController::setVerticalScaleIndex(int index)
{
    if (index < 0 || index >= verticalScalePopup_->count())
        return false;
    verticalScalePopup_->setCurrentIndex(index);
    settings_.vertScaleSelections[currentUnitKey()] = tsl::Value(index);
    updateDisplay(this);
    markProjectChanged();
    return true;
}

void ZEVORoomAnalyzerWinController::setMaxDisplayValue(double top)
{
    if (settings_.displayFunction == kParametersDisplay) {
        // For parameters outside the clarity family the value is dropped, as rangeTop has no
        // stored top for them.
        if (familyOf(settings_.parameter) == ParameterFamily::Clarity)
            settings_.maxValues["Clarity"] = tsl::Value(static_cast<float>(top));
    } else {
        settings_.maxValues[settings_.normalize ? "dBNorm" : "dB"] = tsl::Value(static_cast<float>(top));
    }
    // The text is read back through rangeTop instead of being made from the argument, so the field
    // shows what is really in force.
    maxValueTextField_->setText(fixed1dB(rangeTop()));
    updateDisplay(this);
    markProjectChanged();
}

// The dial works by movement: turnedRangeTop is given the present top, the scale step and both the
// new and the previous position. The previous position may be overwritten only after that call.
void ZEVORoomAnalyzerWinController::turnRangeTopSlider(double position)
{
    const double step = valueFormatter_.valueForFormattedString(verticalScalePopup_->currentText().toStdString());
    const double top = turnedRangeTop(rangeTop(), step, position, prevRoundSliderValue_);
    prevRoundSliderValue_ = position;
    setMaxDisplayValue(top);
}

void ZEVORoomAnalyzerWinController::setParameterTitle(const std::string& parameter)
{
    const int index = parametersPopUp_->findText(QString::fromStdString(parameter));
    if (index < 0)
        return;
    // As with a change of function, the cursors are saved under the old settings before the
    // parameter is replaced.
    storeCursorPositions(cursorKeyForDisplay(settings_.displayFunction));
    parametersPopUp_->setCurrentIndex(index);
    settings_.parameter = parameter;
    needsCursorRelocation_ = true;
    // In the other displays the axis title is the function's name and must stay.
    if (settings_.displayFunction == kParametersDisplay)
        plot_->setYAxisTitleString(QString::fromStdString(parameter));
    // The new parameter may belong to another family, with other units, another scale list or no
    // range top.
    updateVerticalScaleControls();
    updateDisplay(this);
    markProjectChanged();
}

// The item's text is what gets stored. plotSquaredIR draws a line for T20, T30, T60 and EDT, and
// any other text leaves the plot without one.
void ZEVORoomAnalyzerWinController::setRegressionLineIndex(int index)
{
    if (index < 0 || index >= regressionLinePopUp_->count())
        return;
    regressionLinePopUp_->setCurrentIndex(index);
    settings_.regressionLine = regressionLinePopUp_->itemText(index).toStdString();
    updateDisplay(this);
    markProjectChanged();
}

// The new cutoff takes effect in the parameters when they are computed again, so that comes before
// the redraw. The field is filled from the analyzer's own value, not from the argument.
void ZEVORoomAnalyzerWinController::setEarlyTime(double seconds)
{
    roomAnalyzer_->setTeCutoff(static_cast<float>(seconds));
    roomAnalyzer_->computeRoomParameters();
    earlyTimeCutoffTextField_->setText(
        QString::fromStdString(valueFormatter_.formattedStringForValue(roomAnalyzer_->teCutoff()) + "s"));
    updateDisplay(this);
    markProjectChanged();
}

// Carries the cursor settings to the plot; updateCursorState is the way back. Peak tracking is a
// number in the plot, written as 1 or 0 here and read there as on when it is not 0.
void ZEVORoomAnalyzerWinController::cursorFlagsChanged()
{
    ZEVOLinePlot& plot = *plot_->linePlot();
    plot.cursor(0).setShouldDraw(settings_.cursor1);
    plot.cursor(0).setDrawHorizontalBar(settings_.cursor1Bar);
    plot.cursor(0).setPeakTrackIndex(settings_.cursor1PeakTrack ? 1 : 0);
    plot.cursor(1).setShouldDraw(settings_.cursor2);
    plot.cursor(1).setDrawHorizontalBar(settings_.cursor2Bar);
    plot.cursor(1).setPeakTrackIndex(settings_.cursor2PeakTrack ? 1 : 0);
    // updateCursorState raises loading_ while it pushes the fields and redraws once itself
    // afterwards, so a redraw during that time would be wasted.
    if (!loading_)
        updateDisplay(this);
}

// Edges in full-rate samples of the response, whichever band is shown; the
// plot's selection in the band's own samples.
void ZEVORoomAnalyzerWinController::setDataSelectionLeftEdgeTime(double t)
{
    const std::int64_t n = roomAnalyzer_->numberOfIRSamples();
    if (roomAnalyzer_->roomCalculationForKey(settings_.frequencyBand) && n > 0) {
        const std::int64_t i =
            snappedEdgeIndex(t, roomAnalyzer_->timeValueAtIndex(0), roomAnalyzer_->samplePeriod(), n, 0);
        t = roomAnalyzer_->timeValueAtIndex(i);
        selectionStartIndex_ = i;
        // The division drops the remainder: full-rate index 1003 with a decimation of 4 is shown
        // at plot index 250, while selectionStartIndex_ keeps 1003.
        plot_->linePlot()->setSelectionStartIndex(static_cast<std::ptrdiff_t>(i / decimationFactor()));
        plot_->linePlot()->selectionBand().setShouldDraw(true);
    }
    settings_.selectionLeftEdge = t;
    dataSelectionLeftEdgeTextField_->setText(
        QString::fromStdString(valueFormatter_.formattedStringForValue(static_cast<float>(t)) + "s"));
    applyDecayLimits();
}

void ZEVORoomAnalyzerWinController::setDataSelectionRightEdgeTime(double t)
{
    const std::int64_t n = roomAnalyzer_->numberOfIRSamples();
    if (roomAnalyzer_->roomCalculationForKey(settings_.frequencyBand) && n > 0) {
        std::int64_t i =
            snappedEdgeIndex(t, roomAnalyzer_->timeValueAtIndex(0), roomAnalyzer_->samplePeriod(), n, n - 1);
        // A right edge on the first sample would leave no span, so it is taken as the end of the
        // response: with 48000 samples, index 0 becomes 47999.
        if (i < 1)
            i = n - 1;
        t = roomAnalyzer_->timeValueAtIndex(i);
        selectionEndIndex_ = i;
        plot_->linePlot()->setSelectionEndIndex(static_cast<std::ptrdiff_t>(i / decimationFactor()));
    }
    settings_.selectionRightEdge = t;
    dataSelectionRightEdgeTextField_->setText(
        QString::fromStdString(valueFormatter_.formattedStringForValue(static_cast<float>(t)) + "s"));
    applyDecayLimits();
}

// The times lie far beyond both ends of a response, so the edges go to its first and last sample.
// Each call ends in applyDecayLimits, so the parameters are computed and the curves drawn twice.
void ZEVORoomAnalyzerWinController::selectAll()
{
    setDataSelectionLeftEdgeTime(-1e20);
    setDataSelectionRightEdgeTime(1e20);
}

void ZEVORoomAnalyzerWinController::selectNone()
{
    setDataSelectionLeftEdgeTime(0.0);
    setDataSelectionRightEdgeTime(0.0);
}

void ZEVORoomAnalyzerWinController::leftEdgeFollowsCursor()
{
    if (!settings_.leftEdgeFollowsCursor1 || !roomAnalyzer_->roomCalculationForKey(settings_.frequencyBand))
        return;
    const std::int64_t d = decimationFactor();
    // Both values count plot samples and are compared before scaling, so the left edge cannot pass
    // the right one. With the cursor at 300, the end at 250 and a decimation of 4, the edge goes
    // to 1000.
    const std::int64_t i = std::min<std::int64_t>(cursorIndex(0), plot_->linePlot()->selectionEndIndex()) * d;
    // Moving an edge computes the parameters again, which is skipped while the cursor stays on the
    // same sample.
    if (i != selectionStartIndex_)
        setDataSelectionLeftEdgeTime(roomAnalyzer_->timeValueAtIndex(i));
}

void ZEVORoomAnalyzerWinController::rightEdgeFollowsCursor()
{
    if (!settings_.rightEdgeFollowsCursor2 || !roomAnalyzer_->roomCalculationForKey(settings_.frequencyBand))
        return;
    const std::int64_t d = decimationFactor();
    // The mirror of the left edge: the larger value wins, so the right edge cannot fall before the
    // start of the selection.
    const std::int64_t i = std::max<std::int64_t>(cursorIndex(1), plot_->linePlot()->selectionStartIndex()) * d;
    if (i != selectionEndIndex_)
        setDataSelectionRightEdgeTime(roomAnalyzer_->timeValueAtIndex(i));
}

// Passes the limits of the decay integral to the analyzer, then computes the parameters, redraws
// and marks the project changed. Both edge setters end here, so their callers need do none of
// this.
void ZEVORoomAnalyzerWinController::applyDecayLimits()
{
    const std::int64_t n = roomAnalyzer_->numberOfIRSamples();
    const bool on = settings_.selectionSetsDecayLimits;
    std::int64_t l = 0;
    // By default the integral spans the whole response. With fewer than two samples there is no
    // such span, and the analyzer's present right limit is kept.
    std::int64_t r = n >= 2 ? n - 1 : roomAnalyzer_->DecayIntegralRightIndex();
    if (on) {
        l = selectionStartIndex_;
        r = selectionEndIndex_;
        if (settings_.displayFunction == kSquaredIRDisplay) {
            // The cursors are switched on in the plot alone; the settings follow when
            // updateCursorState next reads the plot.
            plot_->linePlot()->cursor(0).setShouldDraw(true);
            plot_->linePlot()->cursor(1).setShouldDraw(true);
        }
    }
    roomAnalyzer_->setDecayIntegralLeftIndex(l);
    roomAnalyzer_->setDecayIntegralRightIndex(r);
    // The analyzer may look for the right limit itself only when the selection does not dictate
    // it. Flag and limits must be in place before the parameters are computed.
    roomAnalyzer_->setDetectDecayIntegralRightIndex(!on);
    roomAnalyzer_->computeRoomParameters();
    updateDisplay(this);
    markProjectChanged();
}
