// The display: the curve of the chosen function for the band shown, its
// ranges, the cursors and the selection, the information text and the
// parameter table.

#include "ZEVORoomAnalyzerWinController.h"

#include "ZEVOLinePlot.h"
#include "ZEVOPlotView.h"
#include "ZEVORoomAnalyzer.h"
#include "ZEVORoomDisplayRules.h"
#include "ZEVORoomInfoText.h"
#include "ZEVORoomParameterTableModel.h"
#include "ZEVOTrace.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <algorithm>
#include <cmath>

using namespace tsl::room;

namespace {

// A null pointer, meaning no data for the band, becomes an empty vector, so callers can test for
// emptiness alone.
std::vector<float> copyOf(const std::vector<float>* data) { return data ? *data : std::vector<float> {}; }

} // namespace

// Full-rate samples per plotted sample: a plot index times this factor is a full-rate index. It is
// at least 1, because other methods divide by it.
std::int64_t ZEVORoomAnalyzerWinController::decimationFactor() const
{
    return std::max<std::int64_t>(1, roomAnalyzer_->dataDecimationFactorForKey(settings_.frequencyBand));
}

// Draws the current settings afresh: scale first, then curves, cursors, text and table. The data
// must be plotted before the cursors are placed, since their positions are limited by the length
// of the new traces. Before the plot exists the call does nothing.
void ZEVORoomAnalyzerWinController::updateDisplay(QObject*)
{
    if (!plot_)
        return;
    roomAnalyzer_->setCurrentFilterBandKey(settings_.frequencyBand);
    updateDisplayScale();
    ZEVOLinePlot& plot = *plot_->linePlot();
    const ZEVORoomCalculator* r = roomAnalyzer_->roomCalculationForKey(settings_.frequencyBand);
    const std::string& f = settings_.displayFunction;
    if (f == kSquaredIRDisplay) {
        plotSquaredIR();
        if (r) {
            // Two traces take the cursors, the squared response and the decay curve. The
            // regression line has just two points, so a sample index means nothing on it.
            relocateCursors(kSquaredIRDisplay, 2);
            // Peak tracking comes after the relocation and so overrides the stored position with
            // the largest absolute sample of the response.
            for (int c = 0; c < 2; ++c)
                if (plot.cursor(c).peakTrackIndex() != 0)
                    for (auto& trace : plot.traceList())
                        trace->setCursorIndex(r->IRAbsMaxValueIndex(), c);
        }
    } else if (f == kParametersDisplay) {
        // The plot's first record is about to be overwritten. With the old key left standing, a
        // return to the squared display could take this data for the squared response.
        squaredTraceKey_.reset();
        const std::vector<float> values = roomAnalyzer_->octaveBandDataForParameter(settings_.parameter);
        plot_->plotData(values.data(), values.size());
        // With no values relocateCursors is not called, so a pending relocation waits for the next
        // redraw that has data.
        if (!values.empty()) {
            relocateCursors("Parameter", 1);
            // A negative peak index is raised to 0 before the cast, where it would otherwise turn
            // into a huge unsigned one.
            const auto peak = static_cast<std::size_t>(
                std::max<std::int64_t>(0, roomAnalyzer_->peakValueIndexForParameter(settings_.parameter)));
            for (int c = 0; c < 2; ++c)
                if (plot.cursor(c).peakTrackIndex() != 0 && !plot.traceList().empty())
                    plot.traceList()[0]->setCursorIndex(peak, c);
        }
    } else {
        squaredTraceKey_.reset();
        const std::vector<float> data = settings_.normalize
            ? roomAnalyzer_->normalizedIRDataForKey(settings_.frequencyBand)
            : copyOf(roomAnalyzer_->IRDataForKey(settings_.frequencyBand));
        plot_->plotData(data.data(), data.size());
        if (!data.empty()) {
            relocateCursors(kIRDisplay, 1);
            if (r)
                for (int c = 0; c < 2; ++c)
                    if (plot.cursor(c).peakTrackIndex() != 0 && !plot.traceList().empty())
                        plot.traceList()[0]->setCursorIndex(r->IRAbsMaxValueIndex(), c);
        }
    }
    // Must precede the information text, which reads the cursors through cursorIndex and thus from
    // the longest trace.
    plot.findLongestTrace();
    plot_->redraw();
    refreshInfoTextView();
    if (tableModel_)
        tableModel_->reload();
}

// Lays out up to three records in order: squared response, decay curve, regression line. The first
// is reused when its key still matches, and the other two are replaced on each call.
void ZEVORoomAnalyzerWinController::plotSquaredIR()
{
    const std::string& band = settings_.frequencyBand;
    const ZEVORoomCalculator* r = roomAnalyzer_->roomCalculationForKey(band);
    // The squared response is the largest record and its decibel trace the
    // costliest to make; a decay-limit change leaves both as they were.
    const SquaredTraceKey key = squaredTraceKey();
    // An equal key is not enough: the plot must also still hold a first record of the expected
    // length, in case its data has been changed from elsewhere.
    const bool kept = squaredTraceKey_ == key && !plot_->primaryPlotData().empty()
        && plot_->primaryPlotData().front().rawYDataPoints() == key.length;
    // The position for the decay curve. It is 1 after a squared record and stays 0 if the response
    // turns out to be empty.
    std::ptrdiff_t next = kept ? 1 : 0;
    if (!kept) {
        // The key is cleared first and set again only after data was plotted, so an empty result
        // is never taken for a kept trace.
        squaredTraceKey_.reset();
        const std::vector<float> squared = settings_.normalize ? roomAnalyzer_->normalizedSquaredIRDataForKey(band)
                                                               : roomAnalyzer_->squaredIRDataForKey(band);
        plot_->plotData(squared.data(), squared.size());
        if (!squared.empty()) {
            squaredTraceKey_ = key;
            next = 1;
        }
    }
    // Hold stays on while the overlay curves join the first record and is turned off before
    // returning, so that it does not affect later plots.
    plot_->setHoldData(true);
    // The plot copies the record, so the raw curve goes in as it stands.
    std::vector<float> normalized;
    const std::vector<float>* decay = roomAnalyzer_->DecayCurveDataForKey(band);
    // The pointer refers to the local vector declared above, which outlives the call that copies
    // its data.
    if (settings_.normalize)
        decay = &(normalized = roomAnalyzer_->normalizedDecayCurveDataForKey(band));
    plot_->replacePlotDataAtIndex(next++, decay ? decay->data() : nullptr, decay ? decay->size() : 0, nullptr);
    const std::string& line = settings_.regressionLine;
    if (r && (line == "T20" || line == "T30" || line == "T60" || line == "EDT")) {
        // Both ends are asked for with the same normalisation as the decay curve, so the line lies
        // on the curve it describes.
        const ZEVORoomCalculator::Point a = r->regressionLineStartForParameter(line, settings_.normalize);
        const ZEVORoomCalculator::Point b = r->regressionLineEndForParameter(line, settings_.normalize);
        const float x[2] = {float(a.first), float(b.first)};
        const float y[2] = {float(a.second), float(b.second)};
        // This record brings its own x values, because two end points do not follow the sample
        // spacing the other curves rely on.
        plot_->replacePlotDataAtIndex(next, y, 2, x);
    } else {
        // Passing no data clears the line left by an earlier choice.
        plot_->replacePlotDataAtIndex(next, nullptr, 0, nullptr);
    }
    plot_->setHoldData(false);
}

// Collects what the squared trace depends on: the data's origin and the plot settings used to
// build it. A new setting that alters the trace must be added here, or plotSquaredIR would keep an
// outdated curve. The revision tells apart two responses of equal length.
ZEVORoomAnalyzerWinController::SquaredTraceKey ZEVORoomAnalyzerWinController::squaredTraceKey() const
{
    const std::vector<float>* response = roomAnalyzer_->IRDataForKey(settings_.frequencyBand);
    return {settings_.frequencyBand,
            settings_.normalize,
            roomAnalyzer_->filterBandwidth(),
            responseRevision_,
            response ? response->size() : 0,
            plot_->verticalAxisScale(),
            plot_->dBMultiplier(),
            plot_->dBReference(),
            plot_->plotType(),
            plot_->horizontalAxis()->octaveScale()};
}

// Acts once per request and turns stored full-rate positions into indices of the new traces.
// Ordinary redraws find the flag cleared and leave the cursors where the user put them.
void ZEVORoomAnalyzerWinController::relocateCursors(const std::string& key, std::size_t traces)
{
    if (!needsCursorRelocation_)
        return;
    needsCursorRelocation_ = false;
    lastCursorPositionKey_ = key;
    ZEVOLinePlot& plot = *plot_->linePlot();
    if (plot.traceList().empty())
        return;
    const auto n = static_cast<std::int64_t>(plot.traceList()[0]->traceLength());
    const std::int64_t last = std::max<std::int64_t>(0, n - 1);
    const std::int64_t d = key == "Parameter" ? 1 : decimationFactor();
    const auto place = [&](std::int64_t fullRate) {
        // Limits the result to the trace: a stored 10000 with a decimation of 4 gives 2500, which
        // in a trace of 2000 samples becomes 1999.
        return static_cast<std::size_t>(std::clamp<std::int64_t>(fullRate / d, 0, last));
    };
    const std::int64_t p1 = static_cast<std::int64_t>(dictNumber(settings_.cursorPositions, key));
    const std::int64_t p2 = static_cast<std::int64_t>(dictNumber(settings_.cursor2Positions, key));
    for (std::size_t t = 0; t < std::min(traces, plot.traceList().size()); ++t) {
        plot.traceList()[t]->setCursorIndex(place(p1), 0);
        plot.traceList()[t]->setCursorIndex(place(p2), 1);
    }
    // The selection is kept in full-rate samples as well, so it needs the same conversion when the
    // band or function changes.
    if (key == kSquaredIRDisplay) {
        plot.setSelectionStartIndex(static_cast<std::ptrdiff_t>(place(selectionStartIndex_)));
        plot.setSelectionEndIndex(static_cast<std::ptrdiff_t>(place(selectionEndIndex_)));
    }
}

// Works out the axis ranges from the scale step, the range top and the autoscale setting. Without
// a calculation for the band, the axes stay as they are.
void ZEVORoomAnalyzerWinController::updateDisplayScale()
{
    const ZEVORoomCalculator* r = roomAnalyzer_->roomCalculationForKey(settings_.frequencyBand);
    if (!r)
        return;
    const double s = valueFormatter_.valueForFormattedString(verticalScalePopup_->currentText().toStdString());
    const bool automatic = settings_.autoscale;
    const std::string& f = settings_.displayFunction;
    // The y range of 0 to 1 set here is the final one for the definition family, which does not
    // change it below.
    float xMin = r->timeValueAtIndex(0), xMax = r->lastTimeValue(), yMin = 0, yMax = 1;
    if (f == kIRDisplay) {
        const double m =
            settings_.normalize ? 1.0 : std::max(std::fabs(r->maxResponseValue()), std::fabs(r->minResponseValue()));
        // The range is symmetric about zero because a response swings both ways. Manual scaling
        // gives five steps on each side: a step of 0.2 shows -1 to 1.
        yMax = float(automatic ? m : 5 * s);
        yMin = -yMax;
    } else if (f == kParametersDisplay) {
        plot_->horizontalAxis()->setOctaveScale(static_cast<unsigned>(1 + roomAnalyzer_->filterBandwidth()));
        xMin = 0;
        xMax = 1;
        const float peak = roomAnalyzer_->peakValueForParameter(settings_.parameter);
        switch (familyOf(settings_.parameter)) {
        case ParameterFamily::Clarity:
            // Clarity can be negative, so its automatic range mirrors the peak. By hand it hangs
            // from the chosen top: a top of 10 with a step of 2 shows -10 to 10.
            if (automatic) {
                yMin = -peak;
                yMax = peak;
            } else {
                yMax = float(rangeTop());
                yMin = float(rangeTop() - 10.0 * s);
            }
            break;
        case ParameterFamily::Definition: break;
        // The remaining families start at 0 and reach either the peak or ten steps upward.
        default: yMax = automatic ? peak : float(10 * s); break;
        }
    } else {
        double top = rangeTop();
        if (automatic) {
            // The top of the plotted curve: 0 dB normalised, otherwise the
            // level of the largest squared sample.
            top = 0.0;
            if (!settings_.normalize) {
                const double peak =
                    std::max(std::fabs(double(r->maxResponseValue())), std::fabs(double(r->minResponseValue())));
                // The logarithm of zero is avoided, so a silent response keeps a top of 0 dB. The
                // factor is 20 because the peak is not squared: 0.5 gives about -6 dB, just as 10
                // * log10(0.25) does for its square.
                if (peak > 0.0)
                    top = 20.0 * std::log10(peak);
            }
        }
        yMax = float(top);
        // Autoscaling moves the top but not the span, which stays at ten steps of the selected
        // scale: a top of -6 with a step of 6 reaches down to -66.
        yMin = float(top - 10.0 * s);
    }
    plot_->setAxis(xMin, xMax, yMin, yMax);
}

// Hands the analyzer and a snapshot of the display state to infoText. The cursor indices come from
// the longest trace, so it has to be determined beforehand, as updateDisplay does. The text is
// also kept in infoString_.
void ZEVORoomAnalyzerWinController::refreshInfoTextView()
{
    InfoCursors c;
    c.function = settings_.displayFunction;
    c.normalized = settings_.normalize;
    c.parameter = settings_.parameter;
    c.cursor1Shown = settings_.cursor1;
    c.cursor2Shown = settings_.cursor2;
    c.index1 = cursorIndex(0);
    c.index2 = cursorIndex(1);
    for (int i = 0; i < frequencyBandPopUp_->count(); ++i)
        c.bandTitles.push_back(frequencyBandPopUp_->itemText(i).toStdString());
    c.thirdOctave = roomAnalyzer_->filterBandwidth() == 1;
    infoString_ = infoText(*roomAnalyzer_, settings_.frequencyBand, c);
    infoTextView_->setPlainText(QString::fromStdString(infoString_));
}

// Reads the longest trace because a short one, such as the regression line, cannot hold the full
// range of positions. The result counts plotted samples, not full-rate ones, and is 0 when there
// is no trace.
std::int64_t ZEVORoomAnalyzerWinController::cursorIndex(int cursor) const
{
    const ZEVOTrace* longest = plot_ ? plot_->linePlot()->longestTrace() : nullptr;
    if (!longest)
        return 0;
    return static_cast<std::int64_t>(cursor ? longest->cursorIndex2() : longest->cursorIndex1());
}

// Sets the index on each trace, raising negative values to 0, and then takes the same path as a
// change made in the plot. Positions are thereby saved and the selection edges can follow.
void ZEVORoomAnalyzerWinController::setCursorIndex(int cursor, std::int64_t index)
{
    for (auto& trace : plot_->linePlot()->traceList())
        trace->setCursorIndex(static_cast<std::size_t>(std::max<std::int64_t>(0, index)), cursor);
    updateCursorState(*plot_);
}

// Fetches the same data that updateDisplay plots for the function and reads it at the cursor. No
// value is returned when there is no data or the index lies outside it.
std::optional<double> ZEVORoomAnalyzerWinController::cursorValue(int cursor) const
{
    const std::string& band = settings_.frequencyBand;
    const std::string& f = settings_.displayFunction;
    std::vector<float> data;
    if (f == kSquaredIRDisplay)
        data = settings_.normalize ? roomAnalyzer_->normalizedSquaredIRDataForKey(band)
                                   : roomAnalyzer_->squaredIRDataForKey(band);
    else if (f == kParametersDisplay)
        data = roomAnalyzer_->octaveBandDataForParameter(settings_.parameter);
    else
        data = settings_.normalize ? roomAnalyzer_->normalizedIRDataForKey(band)
                                   : copyOf(roomAnalyzer_->IRDataForKey(band));
    const std::int64_t i = cursorIndex(cursor);
    if (data.empty() || i < 0 || i >= static_cast<std::int64_t>(data.size()))
        return std::nullopt;
    const double v = data[static_cast<std::size_t>(i)];
    // The squared data is linear, while its plot is in decibels, so the value is converted to
    // match the axis: 0.001 reads as -30 dB.
    return f == kSquaredIRDisplay ? 10.0 * std::log10(v) : v;
}

void ZEVORoomAnalyzerWinController::updateCursorState(ZEVOPlotView&)
{
    ZEVOLinePlot& plot = *plot_->linePlot();
    // The earlier state is restored instead of simply cleared, so a call made during a load does
    // not end the loading state too soon.
    const bool wasLoading = loading_;
    loading_ = true;
    settings_.cursor1 = plot.cursor(0).shouldDraw();
    settings_.cursor1Bar = plot.cursor(0).drawHorizontalBar();
    settings_.cursor1PeakTrack = plot.cursor(0).peakTrackIndex() != 0;
    settings_.cursor2 = plot.cursor(1).shouldDraw();
    settings_.cursor2Bar = plot.cursor(1).drawHorizontalBar();
    settings_.cursor2PeakTrack = plot.cursor(1).peakTrackIndex() != 0;
    fields_.pushAll();
    loading_ = wasLoading;
    // Here the squared display saves its positions at once; the other displays save theirs through
    // storeCursorPositions when they are left.
    if (settings_.displayFunction == kSquaredIRDisplay && !plot.traceList().empty()) {
        const std::int64_t d = decimationFactor();
        settings_.cursorPositions[kSquaredIRDisplay] =
            tsl::Value(static_cast<long long>(plot.traceList()[0]->cursorIndex1()) * d);
        settings_.cursor2Positions[kSquaredIRDisplay] =
            tsl::Value(static_cast<long long>(plot.traceList()[0]->cursorIndex2()) * d);
        // The edges follow after the new positions are stored, and each moves only if its follow
        // setting is on and its sample has changed.
        leftEdgeFollowsCursor();
        rightEdgeFollowsCursor();
    }
    updateDisplay(this);
}

// Takes a selection changed in the plot over into the window through the edge setters, which also
// update the fields and the decay limits. The parameter display has no time selection and is
// skipped.
void ZEVORoomAnalyzerWinController::updateViewSelection(ZEVOPlotView&)
{
    const ZEVORoomCalculator* r = roomAnalyzer_->roomCalculationForKey(settings_.frequencyBand);
    if (settings_.displayFunction == kParametersDisplay || !r)
        return;
    ZEVOLinePlot& plot = *plot_->linePlot();
    // The plot's indices count the band's samples; the window's, full-rate ones.
    const std::int64_t d = decimationFactor();
    // Both edges are read before either is applied, because the setters write to the plot's
    // selection and redraw.
    const std::int64_t s = plot.selectionStartIndex() * d;
    const std::int64_t e = plot.selectionEndIndex() * d;
    // An edge that did not move is left alone, which saves computing the parameters for it.
    const auto left = [&] {
        if (s != selectionStartIndex_)
            setDataSelectionLeftEdgeTime(roomAnalyzer_->timeValueAtIndex(s));
    };
    const auto right = [&] {
        if (e != selectionEndIndex_)
            setDataSelectionRightEdgeTime(roomAnalyzer_->timeValueAtIndex(e));
    };
    // The order keeps the start from passing the end between the two steps, each of which computes
    // the decay. Going from 1000..2000 to 200..600, the left edge moves first, giving 200..2000;
    // moving the right one first would give 1000..600.
    if (e < selectionStartIndex_) {
        left();
        right();
    } else {
        // Otherwise the right edge leads: from 1000..2000 to 3000..4000 the step between is
        // 1000..4000, whereas the left edge first would give 3000..2000.
        right();
        left();
    }
}
