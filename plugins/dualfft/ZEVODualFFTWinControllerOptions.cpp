// The analysis options: the function shown and what each slot does to the
// display, the scale types remembered per slot, and the span, line and
// averaging rules with the excitation lengths they give.

#include "ZEVODualFFTWinController.h"

#include "ZEVODeviceChannel.h"
#include "ZEVODualFFTAxes.h"
#include "ZEVODualFFTDataChannel.h"
#include "ZEVODualFFTMeasurementHold.h"
#include "ZEVODualFFTTables.h"
#include "ZEVOFFTToolControls.h"
#include "ZEVOOpenGLDataView.h"
#include "ZEVOQuartzAxisView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include <algorithm>
#include <cstdlib>

using ZEVODualFFTOptionRules::slotDisplay;

// A missing popup and an empty one (Qt reports index -1) both give slot 0, so callers can use the
// result as an unsigned slot number but cannot tell these cases from a real choice of slot 0.
std::uint32_t ZEVODualFFTWinController::functionSelection() const
{
    return functionPopup_ ? static_cast<std::uint32_t>(std::max(0, functionPopup_->currentIndex())) : 0u;
}

std::int64_t ZEVODualFFTWinController::FFTLength() const { return controls_ ? controls_->FFTLength() : 0; }

// Derives the lengths from the FFT length, span, averages, presends and averaging mode as they
// stand now, then hands them on through applyExcitationLengths. Call it after the controls have
// taken a new value, or the lengths will describe the old one.
void ZEVODualFFTWinController::recomputeExcitationLengths()
{
    if (!controls_)
        return;
    excitationLengths_ = ZEVODualFFTOptionRules::excitationLengths(
        controls_->FFTLength(),
        static_cast<std::uint32_t>(std::max(0, controls_->frequencySpanPopup()->currentIndex())),
        controls_->numberOfAverages(), settings_.excitationPresends, controls_->averagingPopup()->currentIndex());
    applyExcitationLengths();
}

// Switches the measurements to the new slot first and sets up the display afterwards, because the
// scale actions called below read the slot again through functionSelection and work on
// measurements that must already show it.
void ZEVODualFFTWinController::functionPopupAction()
{
    if (!controls_ || !traceView_)
        return;
    const std::uint32_t slot = functionSelection();
    const bool stopped = !toolIsRunning();
    for (ZEVODualFFTDataChannel* m : liveMeasurements()) {
        // The hold lives for one pass of the loop, so the index change and the rebuild happen
        // under the same hold and it is released before the next measurement is taken.
        const ZEVODualFFTMeasurementHold hold(lockDataPath(), *m);
        m->setFunctionIndex(slot);
        // While the tool runs, a live measurement gets just the new index here. Captured
        // measurements are rebuilt below in either case.
        if (stopped)
            m->updateFunctionResultBuffer();
    }
    for (ZEVOFFTDataChannel* captured : shownCapturedFFTChannels()) {
        auto* m = static_cast<ZEVODualFFTDataChannel*>(captured);
        const ZEVODualFFTMeasurementHold hold(lockDataPath(), *m);
        m->setFunctionIndex(slot);
        m->updateFunctionResultBuffer();
    }
    // A slot without a display entry skips the popups, traces and axis flags, but the redraw, zoom
    // reset and axis updates further down still run.
    if (const auto display = slotDisplay(slot)) {
        const auto shown = shownMeasurements();
        for (std::size_t i = 0; i < shown.size(); ++i) {
            // A multiplier of zero or less leaves the measurement's own value in place.
            if (display->dBMultiplier > 0.0f)
                shown[i]->setDBMultiplier(display->dBMultiplier);
            // The clamp comes before the cast because a length of -1 would turn into 4294967295.
            // The trace number is the position in shownMeasurements, the same numbering that
            // horizontalScaleTypePopupAction uses.
            traceView_->setTraceBufferLength(static_cast<std::uint32_t>(std::max(0, shown[i]->displayBufferLength())),
                                             static_cast<std::uint32_t>(i));
        }
        QComboBox* vertical = controls_->verticalScaleTypePopup();
        vertical->setCurrentIndex(display->storedVerticalType ? settings_.verticalScaleTypes[slot] : 0);
        // verticalScaleTypePopupAction saves the type just while the popup is enabled, and the
        // previous slot may have left it disabled. It is therefore enabled for the call and gets
        // the state this slot wants afterwards.
        vertical->setEnabled(true);
        verticalScaleTypePopupAction();
        vertical->setEnabled(display->verticalPopupEnabled);
        for (ZEVODualFFTDataChannel* m : shown)
            m->setCurrentVerticalScaleSelection(m->currentVerticalScaleSelection());
        QComboBox* horizontal = controls_->horizontalScaleTypePopup();
        horizontal->setCurrentIndex(settings_.horizontalScaleTypes[display->horizontalEntry]);
        // Unlike the vertical action, this one does not look at the enabled state, so the popup
        // can be enabled or disabled after the call.
        horizontalScaleTypePopupAction();
        horizontal->setEnabled(display->horizontalPopupEnabled);
        for (int cursor = 0; cursor < 2; ++cursor)
            harmonicCursorPopup(cursor)->setEnabled(display->harmonicsEnabled);
        // Hiding the button does not change its checked state, so the unwrap choice is still there
        // when a slot shows it again.
        unwrappedPhaseButton_->setVisible(display->showsUnwrap);
        traceView_->setDrawSelectionRegion(display->drawsRegion);
        traceView_->setIsBipolarInY(display->bipolarY);
        traceView_->setIsBipolarInX(display->bipolarX);
        // With no measurement shown, updateHorizontalAxisView returns before it sets a title, and
        // this one stays.
        horizontalAxis_->setAxisTitleString(ZEVODualFFTOptionRules::isTimeSlot(slot) ? "Time (s)" : "Frequency (Hz)");
    }
    for (ZEVOFFTDataChannel* captured : shownCapturedFFTChannels())
        redrawChannel(captured);
    // The old zoom belonged to the ranges of the former function, so both directions return to 1
    // before the axes are worked out anew.
    traceView_->setHorzZoomLevel(1.0f);
    traceView_->setVertZoomLevel(1.0f);
    updateHorizontalAxisView();
    updateVerticalAxisView();
    refreshInfoPanel();
    settingsChanged();
}

// The live measurements take the selection whatever slot is shown. Results are rebuilt here just
// for slots 0 to 3; with slot 4, for example, the choice is stored and the traces stay as they
// are.
void ZEVODualFFTWinController::IRWindowingPopupAction()
{
    if (!IRWindowingPopup_)
        return;
    const auto selection = static_cast<std::uint32_t>(std::max(0, IRWindowingPopup_->currentIndex()));
    for (ZEVODualFFTDataChannel* m : liveMeasurements()) {
        const ZEVODualFFTMeasurementHold hold(lockDataPath(), *m);
        m->setIRWindowingSelection(selection);
    }
    // The transfer functions follow the windowed impulse response.
    if (functionSelection() < 4) {
        if (!toolIsRunning())
            for (ZEVODualFFTDataChannel* m : liveMeasurements())
                m->updateFunctionResultBuffer();
        for (ZEVOFFTDataChannel* captured : shownCapturedFFTChannels()) {
            static_cast<ZEVODualFFTDataChannel*>(captured)->updateFunctionResultBuffer();
            redrawChannel(captured);
        }
    }
    settingsChanged();
}

// Runs for a user's choice and also from functionPopupAction and optionsSpanChanged, so it must
// give the same result when the type has not changed. It needs controls_ to exist, which its
// caller has to ensure.
void ZEVODualFFTWinController::verticalScaleTypePopupAction()
{
    QComboBox* popup = controls_->verticalScaleTypePopup();
    const auto type = static_cast<std::uint32_t>(std::max(0, popup->currentIndex()));
    for (ZEVODualFFTDataChannel* m : liveMeasurements()) {
        const ZEVODualFFTMeasurementHold hold(lockDataPath(), *m);
        m->setVerticalScaleType(type);
        // The Y buffer is rebuilt just for measurements that scale themselves. A live one without
        // autoscale is not redrawn here either, while captured ones are redrawn below in both
        // cases.
        if (m->autoScale() != 0) {
            m->updateDisplayYBuffer();
            redrawChannel(m);
        }
    }
    for (ZEVOFFTDataChannel* captured : shownCapturedFFTChannels()) {
        auto* m = static_cast<ZEVODualFFTDataChannel*>(captured);
        m->setVerticalScaleType(type);
        if (m->autoScale() != 0)
            m->updateDisplayYBuffer();
        redrawChannel(m);
    }
    // Index 1 is the logarithmic scale; any other index gives a linear axis. The axis and the
    // trace view must get the same flag, or the labels would not match the curves.
    verticalAxis_->setLogScale(type == 1);
    traceView_->setLogScaleY(type == 1);
    // A type chosen while the slot forces linear is shown, not remembered.
    const std::uint32_t slot = functionSelection();
    // The slot is checked against the table size before it is used as an index. Qt also reports a
    // popup as disabled when a parent widget is, and then nothing is saved.
    if (popup->isEnabled() && slot < ZEVODualFFTOptionRules::kNumberOfSlots)
        settings_.verticalScaleTypes[slot] = static_cast<std::int32_t>(type);
    updateVerticalAxisView();
    traceView_->update();
    settingsChanged();
}

void ZEVODualFFTWinController::horizontalScaleTypePopupAction()
{
    const auto type = static_cast<std::uint32_t>(std::max(0, controls_->horizontalScaleTypePopup()->currentIndex()));
    // Only the frequency functions remember their choice.
    if (functionSelection() <= 8)
        settings_.horizontalScaleTypes[0] = static_cast<std::int32_t>(type);
    const auto shown = shownMeasurements();
    const std::size_t live = numSelectedLiveSources();
    for (std::size_t i = 0; i < shown.size(); ++i) {
        {
            const ZEVODualFFTMeasurementHold hold(lockDataPath(), *shown[i]);
            shown[i]->setHorizontalScaleType(type);
        }
        traceView_->setTraceBufferLength(static_cast<std::uint32_t>(std::max(0, shown[i]->displayBufferLength())),
                                         static_cast<std::uint32_t>(i));
        // Live measurements come first in the shown list, so an index from live upwards is a
        // captured one. With two live and one captured while the tool runs, just index 2 is
        // redrawn here.
        if (i >= live || !toolIsRunning())
            redrawChannel(shown[i]);
    }
    horizontalAxis_->setLogScale(type == 1);
    traceView_->setLogScaleX(type == 1);
    updateHorizontalAxisView();
    verticalAxis_->update();
    settingsChanged();
}

void ZEVODualFFTWinController::unwrappedPhaseButtonAction()
{
    const bool on = unwrappedPhaseButton_->isChecked();
    const bool stopped = !toolIsRunning();
    for (ZEVODualFFTDataChannel* m : liveMeasurements()) {
        m->setUnwrapPhase(on);
        // Live results are rebuilt here just when the tool is stopped; captured ones below are
        // rebuilt and redrawn in either case.
        if (stopped)
            m->updateFunctionResultBuffer();
    }
    for (ZEVOFFTDataChannel* captured : shownCapturedFFTChannels()) {
        auto* m = static_cast<ZEVODualFFTDataChannel*>(captured);
        m->setUnwrapPhase(on);
        m->updateFunctionResultBuffer();
        redrawChannel(m);
    }
    updateVerticalAxisView();
    settingsChanged();
}

void ZEVODualFFTWinController::spectralLinesComboBoxAction()
{
    // The state is kept because stopTool changes what toolIsRunning reports. The tool stays
    // stopped while the buffer lengths change and starts again after the cursors are back.
    const bool wasRunning = toolIsRunning();
    if (wasRunning)
        stopTool();
    // The checkboxes are read before turnOffCursors, since the loop near the end needs to know
    // which cursors were on.
    cursorStates_[0] = enableCursor1_->isChecked() ? 1 : 0;
    cursorStates_[1] = enableCursor2_->isChecked() ? 1 : 0;
    turnOffCursors();
    // The shared action checks the entry and sets the FFT length.
    controls_->spectralLinesComboBoxAction();
    const auto lines = static_cast<std::uint64_t>(std::max<std::int64_t>(0, controls_->spectralLines()));
    const auto live = liveMeasurements();
    for (std::size_t i = 0; i < live.size(); ++i) {
        ZEVODualFFTDataChannel* m = live[i];
        m->setNumberOfVisibleSpectralLines(lines);
        if (const ZEVODeviceChannel* source = m->sourceChannel())
            m->setRawDataBufferLength(source->deviceIOBufferSize());
        // A length of zero or less leaves the data buffer at its former size.
        if (controls_->FFTLength() > 0)
            m->setDataBufferLength(controls_->FFTLength());
        m->setChannelSampleRate(deviceSampleRate());
        traceView_->setTraceBufferLength(static_cast<std::uint32_t>(std::max(0, m->displayBufferLength())),
                                         static_cast<std::uint32_t>(i));
        // The X values come last, after the line count, buffer lengths and sample rate have been
        // set for this measurement.
        m->updateDisplayXBuffer();
    }
    // The span entries are refreshed before the span action below reads the popup.
    if (controls_->guardbanding())
        controls_->updateFrequencySpanPopup();
    frequencySpanPopupAction();
    updateHorizontalAxisView();
    verticalAxis_->update();
    // The cursors come back at the start of the new lines.
    for (int cursor = 0; cursor < 2; ++cursor)
        if (cursorStates_[cursor] != 0) {
            enableCursorCheckbox(cursor)->setChecked(true);
            // The action is called directly because setChecked emits toggled but not clicked.
            EnableCursorCheckboxAction(enableCursorCheckbox(cursor));
        }
    if (wasRunning)
        startTool();
    settingsChanged();
}

void ZEVODualFFTWinController::frequencySpanPopupAction() { controls_->frequencySpanPopupAction(); }

// The measurements have their span: this window's own scale actions, and the
// excitation follows the new block.
void ZEVODualFFTWinController::optionsSpanChanged(ZEVOFFTToolControls&)
{
    horizontalScaleTypePopupAction();
    verticalScaleTypePopupAction();
    // The lengths are recomputed before excitationBlockChanged, so that it finds the new ones.
    recomputeExcitationLengths();
    excitationBlockChanged();
}

void ZEVODualFFTWinController::averagingPopupAction()
{
    // The controls act first, because recomputeExcitationLengths reads the average count and mode
    // back from them.
    controls_->averagingPopupAction();
    recomputeExcitationLengths();
    settingsChanged();
}

// Calls with fromUser false refresh the count and the excitation lengths without ending a running
// measurement.
void ZEVODualFFTWinController::averagesTextFieldAction(bool fromUser)
{
    controls_->averagesTextFieldAction();
    // A new count under linear averaging ends a running measurement.
    if (fromUser && controls_->averagingPopup()->currentIndex() == 1 && toolIsRunning())
        toggleAnalyzer(this);
    recomputeExcitationLengths();
    settingsChanged();
}

// ---- axes -----------------------------------------------------------------

void ZEVODualFFTWinController::updateVerticalAxisView()
{
    if (!verticalAxis_ || !controls_)
        return;
    std::vector<ZEVODualFFTAxes::Row> rows;
    for (ZEVODualFFTDataChannel* m : shownMeasurements())
        rows.push_back({m->drawChannel(), m->currentVerticalScaleSelection(), m->verticalOffsetForText(),
                        m->channelUnitLabel(), m->refChannelUnitLabel(), m->dBReference()});
    const ZEVOAxisUpdate update =
        ZEVODualFFTAxes::verticalAxis(controls_->verticalScaleTypePopup()->currentIndex(), functionSelection(), rows);
    verticalAxis_->setShouldDrawAxisValues(update.drawValues);
    // Without a new range, the axis keeps its former limits and title, and the plot keeps its
    // range. An empty title likewise leaves the old one standing.
    if (update.setRange) {
        verticalAxis_->setMaxAxisValue(update.top, update.bottom);
        if (update.setPlotRange && traceView_)
            traceView_->setMaxYValue(update.top, update.bottom);
        if (!update.title.empty())
            verticalAxis_->setAxisTitleString(update.title);
    }
    verticalAxis_->update();
    // The offset texts follow the function and scale.
    if (tables_)
        tables_->reload();
}

void ZEVODualFFTWinController::updateHorizontalAxisView()
{
    if (!horizontalAxis_ || !controls_)
        return;
    // The values are switched off first, so an axis with no measurement shown carries no numbers;
    // otherwise the update below decides.
    horizontalAxis_->setShouldDrawAxisValues(false);
    const auto shown = shownMeasurements();
    if (shown.empty())
        return;
    std::vector<ZEVODualFFTAxes::HorizontalRow> rows;
    for (const ZEVODualFFTDataChannel* m : shown)
        rows.push_back(
            {m->drawChannel(), m->frequencyResolution(), m->xDataValueAtIndex(m->displayBufferLength() - 1)});
    // The first shown measurement supplies the resolution and end values for the whole axis. Its
    // last index comes from the data buffer, not the display buffer: 4096 points give index 4095.
    const ZEVODualFFTDataChannel* object = shown.front();
    const auto last = static_cast<std::int32_t>(object->dataBufferLength()) - 1;
    const ZEVODualFFTAxes::HorizontalObject of {object->frequencyResolution(), object->displayBufferLength(),
                                                object->xDataValueAtIndex(0), object->xDataValueAtIndex(last)};
    // The span is taken from the popup's text. strtod reads the leading number and stops at the
    // first character that does not fit, so "20000 Hz" gives 20000 and a text without a leading
    // number gives 0.
    const std::string span = controls_->frequencySpanPopup()->currentText().toStdString();
    const auto update =
        ZEVODualFFTAxes::horizontalAxis(functionSelection(), controls_->horizontalScaleTypePopup()->currentIndex() >= 1,
                                        std::strtod(span.c_str(), nullptr), numSelectedLiveSources() > 0, rows, of);
    horizontalAxis_->setShouldDrawAxisValues(update.drawValues);
    horizontalAxis_->setMaxAxisValue(update.maximum, update.minimum);
    horizontalAxis_->setAxisTitleString(update.title);
    if (update.setPlotRange && traceView_)
        traceView_->setMaxXValue(update.maximum, update.minimum);
    horizontalAxis_->update();
}
