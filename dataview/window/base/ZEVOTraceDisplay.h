#pragma once
// What the tool-window base asks of its plot view: the traces it holds and
// when to draw. The trace view of a tool implements it beside being a
// QWidget; the window finds it with dynamic_cast when the tool installs its
// view (ZEVODataViewWinController::setDataView).
//
// setYData() is called on the device's worker thread while the window holds
// its drawing lock, and copies the samples; everything else runs on the
// main thread.

#include <cstdint>

class ZEVODataViewWinController;

class ZEVOTraceDisplay {
public:
    virtual ~ZEVOTraceDisplay() = default;

    virtual std::uint32_t numberOfTraces() const = 0;
    // Drops the traces from n on; nothing when n is not below the count.
    virtual void reduceNumberOfTracesTo(std::uint32_t n) = 0;
    // Copies length values, every stride-th, of y and of x into trace index;
    // an index at the count adds a trace.
    virtual void setYData(const float* y, const float* x, std::uint32_t index, std::uint32_t length,
                          std::uint32_t stride) = 0;
    // New data are there: the view reports its cursors after the next draw.
    virtual void setNewData(bool newData) { (void)newData; }
    // Main thread: draw at the next opportunity.
    virtual void setNeedsDisplay(bool needsDisplay) = 0;
    // Main thread: report the view's cursor and selection state back.
    virtual void sendUpdateMessageToWindowController(ZEVODataViewWinController* window) { (void)window; }
};
