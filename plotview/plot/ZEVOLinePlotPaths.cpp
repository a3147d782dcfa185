// The points of the plot's traces, made into its reused buffers for the
// renderers.
#include "ZEVOLinePlot.h"

#include "ZEVOTraceDecimation.h"
#include "ZEVOTracePathVertices.h"

#include <algorithm>

// Fills traceVertexBuffer_ from the start and returns the number of vertices, x and y each, so the
// result holds only until the next make call. drawWidth is the width of the picture in the
// renderer's own units and decides how far the trace is thinned. With outline set only the curve
// is made, even for filled traces, and the caller closes the area itself.
std::size_t ZEVOLinePlot::makeLineTraceVertices(const ZEVOTrace& trace, double drawWidth, bool outline)
{
    traceDecimation_ = ZEVOTraceDecimation::factor(decimateVertices_, trace.traceBufferLength(), horzZoomLevel_,
                                                   drawWidth, traceDecimationThreshold_);
    ZEVOTracePathInput in;
    in.length = trace.traceLength();
    in.xData = trace.traceXPoints();
    in.yData = trace.traceYPoints();
    in.minX = range_.minX;
    in.maxX = range_.maxX;
    in.minY = range_.minY;
    in.maxY = range_.maxY;
    in.decimation = traceDecimation_;
    in.envelope = traceDecimationType_ != 0;
    in.fill = fillTraces_ && !outline;
    in.logScaleX = logScaleX_;
    // Two floats a vertex: a buffer of 8192 floats holds 4096 vertices, and traceVertexCount_ may
    // lower that further.
    const std::size_t capacity = std::min(traceVertexCount_, traceVertexBuffer_.size() / 2);
    return ZEVOTracePathVertices(in, traceVertexBuffer_.data(), capacity);
}

// A trace with x data gives its own value. Otherwise the samples are spread evenly with the first
// and last on the range's ends: range 0 to 10, length 11 and index 3 give 3. A single sample stays
// at the left end, which also avoids a division by zero.
double ZEVOLinePlot::cursorXAtIndex(const ZEVOTrace& selected, std::size_t index) const
{
    double x = range_.minX;
    if (selected.traceXPoints()) {
        x = selected.xPointAtIndex(index);
    } else if (selected.traceBufferLength() > 1) {
        x = range_.minX
            + static_cast<double>(index) * range_.width() / static_cast<double>(selected.traceBufferLength() - 1);
    }
    return logScaleX_ ? ZEVOLogAxisPosition(x, range_.minX, range_.maxX) : x;
}

// The result points into the plot's tables and the trace's data instead of owning copies. It is to
// be used up before the next barInput call, which rewrites the slot tables.
ZEVOBarInput ZEVOLinePlot::barInput(const ZEVOTrace& trace, bool inset)
{
    const std::size_t n = trace.traceYPoints() ? trace.traceLength() : 0;
    // findLongestTrace sizes the tables for every trace it has seen; a trace
    // that came without it still never writes past them.
    if (n > barLeftSides_.size())
        sizeBarScratch(n);
    // Comes after the resizing, which may move the tables and leave earlier pointers dangling.
    ZEVOBarSlots(n, barWidthScale_, inset, barLeftSides_.data(), barRightSides_.data());
    ZEVOBarInput in;
    in.count = n;
    in.values = trace.traceYPoints();
    in.left = barLeftSides_.data();
    in.right = barRightSides_.data();
    in.vertical = drawVerticalBars_;
    in.base = drawVerticalBars_ ? range_.minY : range_.minX;
    in.map = {colorMapRGBA_.data(), colorMapDivPoints_.data(), colorMapRGBA_.size(), solidTopColor_};
    return in;
}

std::size_t ZEVOLinePlot::makeBarVertices(const ZEVOTrace& trace, std::size_t bar)
{
    if (barVertexCount_ == 0)
        return 0;
    const ZEVOBarInput in = barInput(trace, true);
    // A vertex takes two floats of position and four of colour, and the smaller store decides: 800
    // and 1200 floats allow 400 and 300, so 300.
    const std::size_t capacity = std::min(traceVertexBuffer_.size() / 2, barColorData_.size() / 4);
    return ZEVOBarStripVertices(in, bar, traceVertexBuffer_.data(), barColorData_.data(), capacity);
}

std::size_t ZEVOLinePlot::makeSteppedVertices(const ZEVOTrace& trace)
{
    if (barVertexCount_ == 0)
        return 0;
    const ZEVOBarInput in = barInput(trace, false);
    // Two vertices a sample: more than traceVertexCount allows a trace of
    // that length, so the storage, sized for it with the trace list, limits.
    const std::size_t capacity = std::min(traceVertexBuffer_.size() / 2, barColorData_.size() / 4);
    return ZEVOSteppedVertices(in, traceVertexBuffer_.data(), barColorData_.data(), capacity);
}

// The painter's counterpart of makeBarVertices: one call covers all bars of the trace, up to the
// size of the array.
std::size_t ZEVOLinePlot::makeBarGradientRecords(const ZEVOTrace& trace)
{
    const ZEVOBarInput in = barInput(trace, true);
    return ZEVOBarGradientRecords(in, colorComponentArray_.data(), colorComponentArray_.size());
}

std::size_t ZEVOLinePlot::makeSteppedStrokes(const ZEVOTrace& trace)
{
    const ZEVOBarInput in = barInput(trace, false);
    return ZEVOSteppedStrokes(in, steppedStrokes_.data(), steppedStrokes_.size());
}
