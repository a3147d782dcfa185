#pragma once
// What a plot view tells the window that shows it, on the main thread.
// Every report is optional: the defaults do nothing.

#include <cstdint>

class ZEVOPlotView;

class ZEVOPlotViewDelegate {
public:
    virtual ~ZEVOPlotViewDelegate() = default;
    // A cursor moved or was shown; the window reads the traces' indices.
    virtual void updateCursorState(ZEVOPlotView&) {}
    // The selection band changed.
    virtual void updateViewSelection(ZEVOPlotView&) {}
    virtual void updateCursorValuesAtIndex(const std::uint32_t*, std::uint32_t) {}
    virtual void resetOffsetForXAxisView() {}
    virtual void incrementOffsetForXAxisView() {}
    virtual void decrementOffsetForXAxisView() {}
    virtual void incrementScaleForXAxisView() {}
    virtual void decrementScaleForXAxisView() {}
    virtual void resetOffsetForYAxisView() {}
    virtual void incrementOffsetForYAxisView() {}
    virtual void decrementOffsetForYAxisView() {}
    virtual void incrementScaleForYAxisView() {}
    virtual void decrementScaleForYAxisView() {}
    // Zoom and window were set again; the axes follow the plot.
    virtual void handleAxisChange() {}
};
