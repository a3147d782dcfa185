#pragma once
// One of the line plot's two cursors. Its position is not its own: every
// trace keeps a sample index for each cursor (ZEVOTrace::cursorIndex1/2).

#include "ZEVOPathElement.h"
#include "ZEVOPlotStyle.h"

#include <cstddef>

class ZEVOCursor : public ZEVOPathElement, public ZEVOPlotPathStyle {
public:
    void setPathWidth(float width) override { ZEVOPathElement::setPathWidth(width); }
    void setPathColor(const QColor& color) override { ZEVOPathElement::setPathColor(color); }

    // Besides the vertical line, a horizontal one at the value read on
    // trace horizontalBarIndex.
    bool drawHorizontalBar() const { return drawHorizontalBar_; }
    void setDrawHorizontalBar(bool draw) { drawHorizontalBar_ = draw; }
    std::size_t horizontalBarIndex() const { return horizontalBarIndex_; }
    void setHorizontalBarIndex(std::size_t index) { horizontalBarIndex_ = index; }
    // Non-zero while peak tracking drives the cursor: clicks leave it alone.
    std::size_t peakTrackIndex() const { return peakTrackIndex_; }
    void setPeakTrackIndex(std::size_t index) { peakTrackIndex_ = index; }
    std::size_t harmonicCursorCount() const { return harmonicCursorCount_; }
    void setHarmonicCursorCount(std::size_t count) { harmonicCursorCount_ = count; }

private:
    bool drawHorizontalBar_ = true;
    std::size_t horizontalBarIndex_ = 0;
    std::size_t peakTrackIndex_ = 0;
    std::size_t harmonicCursorCount_ = 0;
};
