/*
 * Forwards the trace calls of the tool window to the OpenGL view, which holds the samples. Storing
 * a block marks the data as new but does not ask for a redraw; that takes a separate
 * setNeedsDisplay call.
 */
#include "ZEVOOpenGLTraceDisplay.h"

#include "ZEVOOpenGLDataView.h"

std::uint32_t ZEVOOpenGLTraceDisplay::numberOfTraces() const { return view_->numberOfTraces(); }

void ZEVOOpenGLTraceDisplay::reduceNumberOfTracesTo(std::uint32_t n) { view_->reduceNumberOfTracesTo(n); }

void ZEVOOpenGLTraceDisplay::setYData(const float* y, const float* x, std::uint32_t index, std::uint32_t length,
                                      std::uint32_t stride)
{
    // With 3 traces, index 7 writes to trace 3, the next free one. Once the view is full, only
    // existing traces can be written.
    const std::uint32_t count = view_->numberOfTraces();
    if (index >= count && count >= ZEVOOpenGLDataView::kMaxTraces)
        return;
    // An index past the last trace adds one at the end.
    const std::uint32_t trace = index < count ? index : count;
    view_->setTraceData(y, trace, length, stride);
    // The count is read again because the y call may have added the trace; x values go only to a
    // trace that exists by now.
    if (trace < view_->numberOfTraces())
        view_->addXData(x, trace, length, stride);
    view_->setNewData(true);
}

void ZEVOOpenGLTraceDisplay::setNewData(bool newData) { view_->setNewData(newData); }

void ZEVOOpenGLTraceDisplay::setNeedsDisplay(bool needsDisplay) { view_->setNeedsDisplay(needsDisplay); }

void ZEVOOpenGLTraceDisplay::sendUpdateMessageToWindowController(ZEVODataViewWinController*)
{
    view_->sendUpdateMessageToWindowController();
}
