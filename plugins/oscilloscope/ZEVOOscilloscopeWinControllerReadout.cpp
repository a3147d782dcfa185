// The information read-out: per drawn trace its statistics and the values
// under the cursors (ZEVOTimeDomainReadout). The trace view asks for it on
// a short thread of its own after it draws or a cursor moves; the window
// asks for it on the main thread after a change.

#include "ZEVOOscilloscopeWinController.h"

#include "ZEVOTimeDomainReadout.h"

#include "ZEVODataChannel.h"
#include "ZEVOInfoPanel.h"
#include "ZEVOOpenGLDataView.h"
#include "ZEVOReadoutRowsFromOptions.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::uint32_t kTraceSlots = 16;

} // namespace

std::string ZEVOOscilloscopeWinController::buildReadout(const std::int32_t* cursorIndexes, std::uint32_t numberOfTraces)
{
    const std::array<bool, 2> cursorOn {readoutCursorOn_[0].load(), readoutCursorOn_[1].load()};
    // The channel list stays as it is while the channels are read.
    const auto path = lockDataPath();
    const std::uint32_t count = std::min({numberOfTraces, numSelectedDataSources(), kTraceSlots});
    std::array<bool, kTraceSlots> drawn {};
    {
        // Let go before any channel lock is taken: the worker holds a
        // channel's lock when it takes the drawing lock.
        const auto drawing = lockDrawing();
        for (std::uint32_t i = 0; i < count; ++i)
            drawn[i] = !traceView_ || traceView_->shouldDrawTrace(i);
    }
    std::vector<ZEVOTimeDomainTraceReading> traces;
    for (std::uint32_t i = 0; i < count; ++i) {
        const ZEVODataChannel* channel = drawn[i] ? traceChannel(i) : nullptr;
        if (!channel)
            continue;
        ZEVOTimeDomainTraceReading reading;
        reading.label = channel->label();
        reading.unit = channel->channelUnitLabel();
        reading.statistics = channel->statistics();
        for (std::size_t k = 0; k < 2; ++k) {
            const std::int32_t index = cursorIndexes[k * kTraceSlots + i];
            reading.x[k] = channel->xDataValueAtIndex(index);
            reading.y[k] = channel->yDataValueAtIndex(index);
        }
        traces.push_back(std::move(reading));
    }
    return ZEVOTimeDomainReadoutText(traces, ZEVOReadoutRowsFrom(infoSetupWindowController()), cursorOn);
}

void ZEVOOscilloscopeWinController::updateCursorValuesAtIndex(const std::int32_t* cursorIndexes,
                                                              std::uint32_t numberOfTraces)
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

void ZEVOOscilloscopeWinController::refreshInfoPanel()
{
    if (!infoPanel() || !traceView_)
        return;
    std::array<std::int32_t, 2 * kTraceSlots> table {};
    const std::uint32_t traces = std::min<std::uint32_t>(traceView_->numberOfTraces(), kTraceSlots);
    for (std::uint32_t k = 0; k < 2; ++k)
        for (std::uint32_t i = 0; i < kTraceSlots; ++i)
            table[k * kTraceSlots + i] = traceView_->cursorIndex(k, i);
    std::string text;
    {
        const auto lock = lockInfoView();
        text = buildReadout(table.data(), traces);
    }
    postInfoText(std::move(text));
}

std::string ZEVOOscilloscopeWinController::readoutText() const
{
    return infoPanel() ? infoPanel()->text() : std::string();
}
