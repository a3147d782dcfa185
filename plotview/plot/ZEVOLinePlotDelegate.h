#pragma once
// What a line plot reports to its owner (the composite plot view), on the
// main thread.

class ZEVOLinePlot;

class ZEVOLinePlotDelegate {
public:
    virtual ~ZEVOLinePlotDelegate() = default;
    // A cursor moved or was shown; the owner reads the traces' indices.
    virtual void updateCursorState(ZEVOLinePlot& plot) = 0;
    // The selection band changed during a drag; the owner reads
    // selectionStartIndex() and selectionEndIndex().
    virtual void updateViewSelection(ZEVOLinePlot& plot) = 0;
    // The horizontal window moved or changed size: position 0 … 1 from
    // the left, and the zoom level.
    virtual void updateHorizontalScrollBar(double position, double zoom) = 0;
    // The vertical window: position 0 … 1 with 0 at the top.
    virtual void updateVerticalScrollBar(double position, double zoom) = 0;
    // Zoom and window were reset; the owner reads the zoom levels and pan
    // offsets and updates its axes and scrollers.
    virtual void synchronizeAxesWithLinePlot() = 0;
};
