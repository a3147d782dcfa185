// Cursors, the selection region and the reports to the window.
#include "ZEVOOpenGLDataView.h"

#include "ZEVOCursorGeometry.h"
#include "ZEVOTraceViewWindow.h"

#include <thread>

using namespace ZEVOCursorGeometry;

// Keeps a sample index for each cursor on each trace, the selection both as sample indexes and as
// world X, and passes these to the window. Moves and selections are worked out on the reference
// trace, the one with the most shown points, and a cursor move is then carried over to the other
// traces. Y values are cached from the indexes, so they are refreshed after an index is set or
// moved. Cursor reports copy the index table under viewLock_ and release it before taking the
// link's mutex, so the window is not called with the view locked.
std::uint32_t ZEVOOpenGLDataView::referenceTraceLocked(std::uint32_t* capacity) const
{
    std::uint32_t best = 0;
    std::uint32_t index = 0;
    for (std::uint32_t i = 0; i < numberOfTraces_; ++i) {
        const std::uint32_t c = traces_[i].shownPoints();
        // Strictly greater, so the first of equal traces wins: 1000, 4000 and 4000 points give
        // index 1. Without traces both results stay 0.
        if (c > best) {
            best = c;
            index = i;
        }
    }
    if (capacity)
        *capacity = best;
    return index;
}

std::uint32_t ZEVOOpenGLDataView::getMaxTraceLength(std::uint32_t* index) const
{
    // Code that already holds viewLock_ must call referenceTraceLocked instead, as locking twice
    // would deadlock.
    std::lock_guard<std::mutex> lock(viewLock_);
    std::uint32_t capacity = 0;
    const std::uint32_t m = referenceTraceLocked(&capacity);
    if (index)
        *index = m;
    return capacity;
}

void ZEVOOpenGLDataView::refreshCursorYValuesLocked(std::uint32_t cursor)
{
    // cursorYValue_ has one entry per trace, shared by both cursors, so a refresh replaces the
    // values of the cursor refreshed before it.
    for (std::uint32_t i = 0; i < numberOfTraces_; ++i) {
        const Trace& t = traces_[i];
        // Unsigned, so a negative index reads 0 like one past the end.
        const auto k = static_cast<std::uint32_t>(cursorIndex_[cursor][i]);
        cursorYValue_[i] = k < t.length ? t.y[k] : 0.0f;
    }
}

std::int32_t ZEVOOpenGLDataView::cursorIndex(std::uint32_t cursor, std::uint32_t trace) const
{
    if (cursor >= kCursorCount)
        return 0;
    std::lock_guard<std::mutex> lock(viewLock_);
    return cursorIndex_[cursor][trace < numberOfTraces_ ? trace : 0];
}

float ZEVOOpenGLDataView::cursorYValue(std::uint32_t trace) const
{
    std::lock_guard<std::mutex> lock(viewLock_);
    return trace < kMaxTraces ? cursorYValue_[trace] : 0.0f;
}

void ZEVOOpenGLDataView::setCursorIndex(std::uint32_t index, std::uint32_t cursor)
{
    if (cursor >= kCursorCount)
        return;
    std::lock_guard<std::mutex> lock(viewLock_);
    // Fills the entries past the last trace too. The index is not checked against any trace; where
    // it lies beyond the samples, the cached Y value becomes 0.
    cursorIndex_[cursor].fill(static_cast<std::int32_t>(index));
    refreshCursorYValuesLocked(cursor);
    // Leaves the report pending for the next frame, unlike moveCursor, which starts its own.
    newData_.store(true);
}

void ZEVOOpenGLDataView::moveCursor(std::int32_t amount) { moveCursor(0, amount); }

void ZEVOOpenGLDataView::moveCursor(std::uint32_t cursor, std::int32_t amount)
{
    if (cursor >= kCursorCount)
        return;
    {
        std::lock_guard<std::mutex> lock(viewLock_);
        std::uint32_t capacity = 0;
        const std::uint32_t m = referenceTraceLocked(&capacity);
        // Uses drawCursor_ as it was before this move, so it must be read before the flag is set
        // below.
        const std::int32_t moved = movedIndex(drawCursor_[cursor], cursorIndex_[cursor][m], amount, capacity);
        cursorIndex_[cursor][m] = moved;
        // The other traces take their index from the reference trace's new one, not from their own
        // old index plus the amount, so repeated moves do not let them drift apart.
        for (std::uint32_t i = 0; i < numberOfTraces_; ++i) {
            if (i != m)
                cursorIndex_[cursor][i] =
                    carriedIndex(static_cast<std::uint32_t>(traces_[i].y.size()), moved, capacity);
        }
        refreshCursorYValuesLocked(cursor);
        drawCursor_[cursor] = true;
    }
    // The cast gives null both without a window and for a window that lacks this interface. The
    // call is made after viewLock_ is released.
    if (auto* enabling = dynamic_cast<ZEVOTraceViewCursorEnabling*>(dataWindowController()))
        enabling->EnableCursorCheckboxAction(this);
    startCursorReport();
    // The report has just been started, so the next frame need not send it again.
    newData_.store(false);
    requestDisplay();
}

void ZEVOOpenGLDataView::setDrawCursor(bool draw, std::uint32_t cursor)
{
    if (cursor >= kCursorCount)
        return;
    {
        std::lock_guard<std::mutex> lock(viewLock_);
        drawCursor_[cursor] = draw;
        // The cached Y values may belong to the other cursor, so they are read again for the one
        // being shown.
        if (draw)
            refreshCursorYValuesLocked(cursor);
    }
    newData_.store(true);
    requestDisplay();
}

bool ZEVOOpenGLDataView::shouldDrawCursor(std::uint32_t cursor) const
{
    return cursor < kCursorCount && drawCursor_[cursor];
}

void ZEVOOpenGLDataView::setHarmonicCursorCount(std::int32_t count, std::uint32_t cursor)
{
    if (cursor < kCursorCount)
        harmonicCursorCount_[cursor] = count;
}

std::int32_t ZEVOOpenGLDataView::harmonicCursorCount(std::uint32_t cursor) const
{
    return cursor < kCursorCount ? harmonicCursorCount_[cursor] : 0;
}

void ZEVOOpenGLDataView::setHorzCursorBarIndex(std::int32_t trace, std::uint32_t cursor)
{
    if (cursor < kCursorCount) {
        if (trace < 0) {
            // Hiding keeps the stored trace number, so horzCursorBarIndex still returns it.
            drawHorzCursorBar_[cursor] = false;
        } else if (trace < static_cast<std::int32_t>(kMaxTraces)) {
            drawHorzCursorBar_[cursor] = true;
            horzCursorBarIndex_[cursor] = static_cast<std::uint32_t>(trace);
        }
    }
    requestDisplay();
}

bool ZEVOOpenGLDataView::drawsHorzCursorBar(std::uint32_t cursor) const
{
    return cursor < kCursorCount && drawHorzCursorBar_[cursor];
}

std::uint32_t ZEVOOpenGLDataView::horzCursorBarIndex(std::uint32_t cursor) const
{
    return cursor < kCursorCount ? horzCursorBarIndex_[cursor] : 0;
}

void ZEVOOpenGLDataView::resetCursorIndex(std::uint32_t newCapacity, std::uint32_t trace)
{
    if (trace >= kMaxTraces)
        return;
    std::lock_guard<std::mutex> lock(viewLock_);
    // The old capacity is read from the buffer, so this must run before the buffer is resized. In
    // proportion, index 250 of 1000 becomes about 500 of 2000.
    const auto capacity = static_cast<std::uint32_t>(traces_[trace].y.size());
    for (auto& indexes : cursorIndex_)
        indexes[trace] = rescaledIndex(newCapacity, indexes[trace], capacity);
}

std::int32_t ZEVOOpenGLDataView::getLogCursorIndex(float worldX, std::int32_t trace) const
{
    std::lock_guard<std::mutex> lock(viewLock_);
    if (trace < 0 || static_cast<std::uint32_t>(trace) >= numberOfTraces_)
        return 0;
    const Trace& t = traces_[static_cast<std::uint32_t>(trace)];
    return logCursorIndex(worldX, t.x.empty() ? nullptr : t.x.data(), static_cast<std::uint32_t>(t.x.size()));
}

void ZEVOOpenGLDataView::setLogScaleX(bool on)
{
    // Only a real change shifts the indexes; setting the same value twice must not move the
    // cursors twice.
    if (on != logScaleX_) {
        std::lock_guard<std::mutex> lock(viewLock_);
        // Index 5 becomes 4 and returns to 5 when switched off. Index 0 becomes -1, so a stored
        // index can be negative on a logarithmic axis.
        const std::int32_t shift = on ? -1 : 1;
        for (auto& indexes : cursorIndex_)
            for (std::int32_t& index : indexes)
                index += shift;
    }
    CustomOpenGL::setLogScaleX(on);
}

// ---- selection --------------------------------------------------------

void ZEVOOpenGLDataView::setDrawSelectionRegion(bool draw)
{
    drawSelectionRegion_ = draw;
    requestDisplay();
}

void ZEVOOpenGLDataView::setSelectionStartIndex(std::int32_t index)
{
    // exchange stores the new index and returns the old one in a single step, so an unchanged
    // index causes no report or redraw. The order of start and end is not checked.
    if (selectionStartIndex_.exchange(index) == index)
        return;
    updateSelectionVertices();
    newData_.store(true);
    requestDisplay();
}

void ZEVOOpenGLDataView::setSelectionEndIndex(std::int32_t index)
{
    if (selectionEndIndex_.exchange(index) == index)
        return;
    // Done before the redraw is requested, so the frame finds vertices that match the new index.
    // It takes viewLock_ itself.
    updateSelectionVertices();
    newData_.store(true);
    requestDisplay();
}

void ZEVOOpenGLDataView::updateSelectionIndices()
{
    std::uint32_t capacity = 0;
    {
        // Locked only for this lookup, because updateSelectionVertices below locks again.
        std::lock_guard<std::mutex> lock(viewLock_);
        referenceTraceLocked(&capacity);
    }
    const SelectionIndexes s = selectionIndexes(selectionRegion_.x(), selectionRegion_.width(), camera_.viewWidth,
                                                horzZoomLevel_, camera_.viewPos[0], isBipolarInX_, capacity);
    selectionStartIndex_.store(s.start);
    selectionEndIndex_.store(s.end);
    // The vertices are derived from the indexes, not from the dragged rectangle, so the drawn
    // region ends at sample positions.
    updateSelectionVertices();
}

void ZEVOOpenGLDataView::updateSelectionVertices()
{
    std::lock_guard<std::mutex> lock(viewLock_);
    std::uint32_t capacity = 0;
    referenceTraceLocked(&capacity);
    selectionVertexX1_ = linearIndexX(selectionStartIndex_.load(), capacity, isBipolarInX_);
    selectionVertexX2_ = linearIndexX(selectionEndIndex_.load(), capacity, isBipolarInX_);
    // From -1 to 2 covers the full height of both Y ranges, [-1, 1] and [0, 2].
    selectionVertexY1_ = -1.0f;
    selectionVertexY2_ = 2.0f;
}

// ---- reports ----------------------------------------------------------

void ZEVOOpenGLDataView::startCursorReport()
{
    // Avoids starting a thread for a window that takes no reports. The thread repeats the cast
    // because the window may be cleared before it runs.
    if (!dynamic_cast<ZEVOTraceViewCursorReports*>(dataWindowController()))
        return;
    std::array<std::int32_t, kCursorCount * kMaxTraces> table {};
    std::uint32_t count = 0;
    {
        std::lock_guard<std::mutex> lock(viewLock_);
        // One row of kMaxTraces entries per cursor, whatever the number of traces: cursor 1 on
        // trace 3 is at 1 * 16 + 3 = 19.
        for (std::uint32_t c = 0; c < kCursorCount; ++c)
            std::copy(cursorIndex_[c].begin(), cursorIndex_[c].end(), table.begin() + c * kMaxTraces);
        count = numberOfTraces_;
    }
    newData_.store(false);
    // The thread owns a copy of the table and a share of the link and does not touch the view, so
    // it may outlive it.
    std::thread([link = link_, table, count] {
        std::lock_guard<std::mutex> lock(link->mutex);
        if (auto* reports = dynamic_cast<ZEVOTraceViewCursorReports*>(link->window))
            reports->updateCursorValuesAtIndex(table.data(), count);
    }).detach();
}

void ZEVOOpenGLDataView::sendUpdateMessageToWindowController()
{
    std::array<std::int32_t, kCursorCount * kMaxTraces> table {};
    std::uint32_t count = 0;
    {
        std::lock_guard<std::mutex> lock(viewLock_);
        for (std::uint32_t c = 0; c < kCursorCount; ++c)
            std::copy(cursorIndex_[c].begin(), cursorIndex_[c].end(), table.begin() + c * kMaxTraces);
        count = numberOfTraces_;
    }
    // Held during the call on this thread, so the window must not call this method again from
    // updateCursorValuesAtIndex.
    std::lock_guard<std::mutex> lock(link_->mutex);
    if (auto* reports = dynamic_cast<ZEVOTraceViewCursorReports*>(link_->window))
        reports->updateCursorValuesAtIndex(table.data(), count);
}

void ZEVOOpenGLDataView::startSelectionReport()
{
    if (!dynamic_cast<ZEVOTraceViewSelectionReports*>(dataWindowController()))
        return;
    std::thread([link = link_, view = this] {
        // The view clears the window under this mutex before it goes, so a
        // window found here means the view is still alive.
        std::lock_guard<std::mutex> lock(link->mutex);
        // Passes the view rather than a copy, so the window reads the selection as it is when the
        // thread runs; the selection indexes are atomic for such reads.
        if (auto* reports = dynamic_cast<ZEVOTraceViewSelectionReports*>(link->window))
            reports->updateViewSelection(view);
    }).detach();
}

void ZEVOOpenGLDataView::setNeedsDisplay(bool needsDisplay)
{
    // Passing false does nothing; it does not withdraw a request already made.
    if (needsDisplay)
        requestDisplay();
}
