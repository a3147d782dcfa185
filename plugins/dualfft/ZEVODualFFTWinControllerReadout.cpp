// The information read-out of the dual-channel analyzer
// (ZEVODualFFTReadout): the trace view asks for it on a thread of its own
// after it draws or a cursor moves; the window asks for it on the main
// thread after a change while the tool is stopped. Widget state is noted on
// the main thread, so the view's thread reads no widget.

#include "ZEVODualFFTWinController.h"

#include "ZEVODualFFTDataChannel.h"
#include "ZEVODualFFTReadout.h"
#include "ZEVOFFTReadoutReader.h"
#include "ZEVOFFTToolControls.h"
#include "ZEVOInfoPanel.h"
#include "ZEVOOpenGLDataView.h"
#include "ZEVOReadoutRowsFromOptions.h"

#include <QCheckBox>
#include <QComboBox>

#include <algorithm>
#include <cstdlib>

void ZEVODualFFTWinController::noteReadoutChoices()
{
    ReadoutChoices choices;
    choices.sampleRate = deviceSampleRate();
    choices.functionSlot = functionSelection();
    if (controls_) {
        // The span pop-up's titles begin with the span in hertz.
        choices.span = std::strtod(controls_->frequencySpanPopup()->currentText().toUtf8().constData(), nullptr);
        choices.dBScale =
            controls_->verticalScaleTypePopup()->currentIndex() == static_cast<int>(ZEVOFFTDataChannel::ScaleDecibel);
        choices.logFrequencyAxis = controls_->horizontalScaleTypePopup()->currentIndex() >= 1;
    }
    for (int k = 0; k < 2; ++k) {
        const QCheckBox* box = enableCursorCheckbox(k);
        choices.cursorOn[static_cast<std::size_t>(k)] = box && box->isChecked();
        const QComboBox* harmonics = harmonicCursorPopup(k);
        choices.harmonics[static_cast<std::size_t>(k)] = harmonics ? std::max(0, harmonics->currentIndex()) : 0;
    }
    const auto lock = lockInfoView();
    readoutChoices_ = choices;
}

std::optional<std::string> ZEVODualFFTWinController::buildReadout(const std::int32_t* cursorIndexes,
                                                                  std::uint32_t numberOfTraces)
{
    const ReadoutChoices& c = readoutChoices_;
    ZEVODualFFTReadoutSnapshot snapshot;
    snapshot.sampleRate = c.sampleRate;
    snapshot.span = c.span;
    snapshot.functionSlot = c.functionSlot;
    snapshot.dBScale = c.dBScale;

    // The source list changes under this lock on the main thread.
    const auto path = lockDataPath();
    if (numSelectedDataSources() == 0)
        return std::nullopt;
    const std::uint32_t count = std::min(numberOfTraces, kMaxShownMeasurements);
    std::array<bool, kMaxShownMeasurements> drawn {};
    {
        // Let go before any channel lock is taken: the worker holds a
        // channel's lock when it takes the drawing lock.
        const auto drawing = lockDrawing();
        for (std::uint32_t i = 0; i < count; ++i)
            drawn[i] = !traceView_ || traceView_->shouldDrawTrace(i);
    }
    const auto& channels = dataChannels();
    const auto& sources = selectedDataSources();
    const std::uint32_t live =
        std::min<std::uint32_t>(numSelectedLiveSources(), static_cast<std::uint32_t>(channels.size()));
    snapshot.hasLiveMeasurements = live > 0;
    // Each measurement is read under its reading locks, which its analysis
    // and the window's set-up take while they change it.
    if (const auto* first =
            channels.empty() ? nullptr : dynamic_cast<const ZEVODualFFTDataChannel*>(channels[0].get())) {
        const auto reading = first->lockForReading();
        snapshot.firstChannel = ZEVOReadFFTSettings(*first);
    }
    const std::uint32_t offset = c.logFrequencyAxis ? 1 : 0;
    const std::uint32_t shown = std::min(count, numSelectedDataSources());
    for (std::uint32_t i = 0; i < shown; ++i) {
        if (!drawn[i])
            continue;
        const bool captured = i >= live;
        const auto* m = captured
            ? (i < sources.size() ? dynamic_cast<const ZEVODualFFTDataChannel*>(sources[i]) : nullptr)
            : dynamic_cast<const ZEVODualFFTDataChannel*>(channels[i].get());
        // A captured source of another kind leaves the old text.
        if (!m)
            return std::nullopt;
        const auto reading = m->lockForReading();
        ZEVODualFFTReadoutTrace trace;
        trace.name = m->name();
        trace.unit = m->channelUnitLabel();
        trace.referenceUnit = m->refChannelUnitLabel();
        trace.dBReference = m->dBReference();
        trace.captured = captured;
        if (captured) {
            trace.sampleRate = m->channelSampleRate();
            trace.spanSelection = m->frequencySpanSelection();
            trace.settings = ZEVOReadFFTSettings(*m);
        }
        const std::int32_t length = m->displayBufferLength();
        for (std::size_t k = 0; k < 2; ++k) {
            if (!c.cursorOn[k])
                continue;
            const auto line =
                static_cast<std::uint32_t>(std::max(cursorIndexes[k * kMaxShownMeasurements + i], 0)) + offset;
            ZEVODualFFTCursorValue value;
            value.x = m->xDataValueAtIndex(static_cast<std::int32_t>(line));
            value.y = m->yDataValueAtIndex(static_cast<std::int32_t>(line));
            std::int32_t harmonic = 2;
            for (const std::uint32_t at : ZEVODualFFTHarmonicLines(line, c.harmonics[k], length))
                value.harmonics.push_back({harmonic++, m->xDataValueAtIndex(static_cast<std::int32_t>(at)),
                                           m->yDataValueAtIndex(static_cast<std::int32_t>(at))});
            trace.cursors[k] = std::move(value);
        }
        snapshot.traces.push_back(std::move(trace));
    }
    return ZEVODualFFTReadoutText(snapshot, ZEVOReadoutRowsFrom(infoSetupWindowController()));
}

void ZEVODualFFTWinController::updateCursorValuesAtIndex(const std::int32_t* cursorIndexes,
                                                         std::uint32_t numberOfTraces)
{
    if (numberOfTraces == 0)
        return;
    std::unique_lock lock = tryLockInfoView();
    // A report that meets another is dropped: the text stays as it was.
    if (!lock.owns_lock())
        return;
    std::optional<std::string> text = buildReadout(cursorIndexes, numberOfTraces);
    lock.unlock();
    if (text)
        postInfoText(std::move(*text));
}

void ZEVODualFFTWinController::refreshInfoPanel()
{
    if (!infoPanel())
        return;
    noteReadoutChoices();
    std::array<std::int32_t, 2 * kMaxShownMeasurements> table {};
    std::uint32_t traces = 0;
    if (traceView_) {
        traces = std::min<std::uint32_t>(traceView_->numberOfTraces(), kMaxShownMeasurements);
        for (std::uint32_t k = 0; k < 2; ++k)
            for (std::uint32_t i = 0; i < kMaxShownMeasurements; ++i)
                table[k * kMaxShownMeasurements + i] = traceView_->cursorIndex(k, i);
    }
    std::optional<std::string> text;
    {
        const auto lock = lockInfoView();
        text = buildReadout(table.data(), std::max(traces, numSelectedDataSources()));
    }
    if (text)
        postInfoText(std::move(*text));
}

void ZEVODualFFTWinController::infoOptionsChanged() { refreshInfoPanel(); }

std::string ZEVODualFFTWinController::readoutText() const { return infoPanel() ? infoPanel()->text() : std::string(); }
