// The information read-out: the analysis settings and, per drawn trace, its
// statistics and cursor values (ZEVOMeasurementReadout). The trace view
// asks for it on a short thread of its own after it draws or a cursor
// moves; the window asks for it on the main thread after a change while
// the tool is stopped.

#include "ZEVOFFTWinController.h"

#include "ZEVOFFTDataChannel.h"
#include "ZEVOFFTReadoutReader.h"
#include "ZEVOFFTToolControls.h"
#include "ZEVOOpenGLDataView.h"
#include "ZEVOReadoutRowsFromOptions.h"

#include <QCheckBox>
#include <QComboBox>

#include <algorithm>
#include <cstdlib>

namespace {

constexpr std::uint32_t kTraceSlots = 16;

} // namespace

void ZEVOFFTWinController::noteReadoutChoices()
{
    ReadoutChoices choices;
    choices.hasSelectedSource = numSelectedDataSources() > 0;
    choices.sampleRate = deviceSampleRate();
    if (controls_) {
        // The span pop-up's titles begin with the span in hertz.
        choices.span = std::strtod(controls_->frequencySpanPopup()->currentText().toUtf8().constData(), nullptr);
        choices.verticalScaleType = controls_->verticalScaleTypePopup()->currentIndex();
        choices.levelType = controls_->levelTypePopup()->currentIndex();
        choices.logFrequencyAxis = controls_->horizontalScaleTypePopup()->currentIndex() >= 1;
    }
    for (int k = 0; k < 2; ++k) {
        const QCheckBox* box = enableCursorCheckbox(k);
        choices.cursorOn[static_cast<std::size_t>(k)] = box && box->isChecked();
        choices.harmonics[static_cast<std::size_t>(k)] = harmonicCursorSelection(k);
    }
    const auto lock = lockInfoView();
    readoutChoices_ = choices;
}

std::string ZEVOFFTWinController::buildReadout(const std::int32_t* cursorIndexes, std::uint32_t numberOfTraces)
{
    const ReadoutChoices& c = readoutChoices_;
    ZEVOReadoutSnapshot snapshot;
    snapshot.hasSelectedSource = c.hasSelectedSource;
    snapshot.sampleRate = c.sampleRate;
    snapshot.span = c.span;
    snapshot.verticalScaleType = c.verticalScaleType;
    snapshot.levelType = c.levelType;

    // The channel list stays as it is while the channels are read.
    const auto path = lockDataPath();
    // Trace i stands for source i; a source the view holds no trace for
    // yet (its first spectrum is still to come) is listed too.
    const std::uint32_t count = std::min(std::max(numberOfTraces, numSelectedDataSources()), kTraceSlots);
    std::array<bool, kTraceSlots> drawn {};
    {
        // The view's shown traces change under the drawing lock; it is let
        // go before any channel lock is taken (the worker holds a channel's
        // lock when it takes the drawing lock).
        const auto drawing = lockDrawing();
        for (std::uint32_t i = 0; i < count; ++i)
            drawn[i] = !traceView_ || traceView_->shouldDrawTrace(i);
    }
    const auto& channels = dataChannels();
    const auto& sources = selectedDataSources();
    const auto* first = channels.empty() ? nullptr : dynamic_cast<const ZEVOFFTDataChannel*>(channels[0].get());
    if (first) {
        snapshot.firstChannel = ZEVOReadFFTSettings(*first);
        const std::uint32_t live = std::min<std::uint32_t>(numSelectedLiveSources(), channels.size());
        // The logarithmic axis leaves out line 0: view index i is line i + 1.
        const std::uint32_t offset = c.logFrequencyAxis ? 1 : 0;
        for (std::uint32_t i = 0; i < count; ++i) {
            if (!drawn[i])
                continue;
            const bool captured = i >= live;
            const ZEVOFFTDataChannel* channel = captured
                ? (i < sources.size() ? dynamic_cast<const ZEVOFFTDataChannel*>(sources[i]) : nullptr)
                : dynamic_cast<const ZEVOFFTDataChannel*>(channels[i].get());
            // A captured source of another kind ends the read-out here.
            if (!channel)
                break;
            std::array<std::optional<std::uint32_t>, 2> lines;
            for (std::size_t k = 0; k < 2; ++k)
                if (c.cursorOn[k])
                    lines[k] = static_cast<std::uint32_t>(std::max(cursorIndexes[k * kTraceSlots + i], 0)) + offset;
            snapshot.traces.push_back(ZEVOReadFFTTrace(*channel, captured, lines, c.harmonics));
        }
    }
    return ZEVOFFTReadoutText(snapshot, ZEVOReadoutRowsFrom(infoSetupWindowController()));
}

void ZEVOFFTWinController::updateCursorValuesAtIndex(const std::int32_t* cursorIndexes, std::uint32_t numberOfTraces)
{
    if (numberOfTraces == 0)
        return;
    std::unique_lock lock = tryLockInfoView();
    // A report that meets another is dropped: the text stays as it was.
    if (!lock.owns_lock())
        return;
    std::string text = buildReadout(cursorIndexes, numberOfTraces);
    lock.unlock();
    postInfoText(std::move(text));
}

void ZEVOFFTWinController::refreshInfoPanel()
{
    if (!infoPanel())
        return;
    noteReadoutChoices();
    std::array<std::int32_t, 2 * kTraceSlots> table {};
    std::uint32_t traces = 0;
    if (traceView_) {
        traces = std::min<std::uint32_t>(traceView_->numberOfTraces(), kTraceSlots);
        for (std::uint32_t k = 0; k < 2; ++k)
            for (std::uint32_t i = 0; i < kTraceSlots; ++i)
                table[k * kTraceSlots + i] = traceView_->cursorIndex(k, i);
    }
    std::string text;
    {
        const auto lock = lockInfoView();
        text = buildReadout(table.data(), traces);
    }
    postInfoText(std::move(text));
}

void ZEVOFFTWinController::infoOptionsChanged() { refreshInfoPanel(); }

std::string ZEVOFFTWinController::readoutText() const { return infoPanel() ? infoPanel()->text() : std::string(); }

std::uint32_t ZEVOFFTWinController::cursorLineIndex(int cursor, std::uint32_t trace) const
{
    if (!traceView_)
        return 0;
    const bool log = controls_ && controls_->horizontalScaleTypePopup()->currentIndex() >= 1;
    const std::int32_t index = traceView_->cursorIndex(static_cast<std::uint32_t>(cursor), trace);
    return static_cast<std::uint32_t>(std::max(index, 0)) + (log ? 1u : 0u);
}

std::vector<ZEVOCursorReading> ZEVOFFTWinController::cursorReadings(int cursor) const
{
    std::vector<ZEVOCursorReading> readings;
    const std::int32_t harmonics = harmonicCursorSelection(cursor);
    const std::uint32_t line = cursorLineIndex(cursor);
    for (ZEVOFFTDataChannel* channel : liveFFTChannels())
        readings.push_back(ZEVOReadFFTCursor(*channel, line, harmonics));
    return readings;
}
