#pragma once
// The display settings a line plot takes from the application's display
// preferences: its plot view with the line plot and two axes inside. The
// line plot's ZEVOPlotView implements these; the preferences window's Apply
// sets every one of them on each tool that shows a line plot. Main thread.

#include <QColor>
#include <QFont>

#include <vector>

// A cursor or a trace of the plot.
class ZEVOPlotPathStyle {
public:
    virtual ~ZEVOPlotPathStyle() = default;
    virtual void setPathWidth(float width) = 0;
    virtual void setPathColor(const QColor& color) = 0;
};

// The plot's selection region.
class ZEVOPlotRegionStyle {
public:
    virtual ~ZEVOPlotRegionStyle() = default;
    virtual void setRegionColor(const QColor& color) = 0;
};

// One of the plot view's axis views.
class ZEVOPlotAxisStyle {
public:
    virtual ~ZEVOPlotAxisStyle() = default;
    virtual void setFont(const QFont& font) = 0;
    virtual void setTextColor(const QColor& color) = 0;
    virtual void setTextBackgroundColor(const QColor& color) = 0;
};

class ZEVOLinePlotStyle {
public:
    virtual ~ZEVOLinePlotStyle() = default;
    // The plot's cursors and traces, in the plot's order.
    virtual std::vector<ZEVOPlotPathStyle*> cursors() = 0;
    virtual std::vector<ZEVOPlotPathStyle*> traces() = 0;
    // nullptr when the plot has no selection region.
    virtual ZEVOPlotRegionStyle* selectionRegion() = 0;
    virtual void setGridWidth(float width) = 0;
    virtual void setTraceDecimationType(int type) = 0;
    virtual void setTraceDecimationThreshold(float threshold) = 0;
    virtual void setBackgroundColor(const QColor& color) = 0;
    virtual void setGridColor(const QColor& color) = 0;
    virtual void setOutlineColor(const QColor& color) = 0;
};

class ZEVOPlotViewStyle {
public:
    virtual ~ZEVOPlotViewStyle() = default;
    virtual ZEVOLinePlotStyle* linePlot() = 0;
    // nullptr where the view has no such axis.
    virtual ZEVOPlotAxisStyle* verticalAxis() = 0;
    virtual ZEVOPlotAxisStyle* horizontalAxis() = 0;
    virtual void setBackgroundColor(const QColor& color) = 0;
    virtual void redraw() = 0;
};

// Optional, for a tool window: the line plot it shows its data in.
class ZEVOPlotViewOwner {
public:
    virtual ~ZEVOPlotViewOwner() = default;
    // nullptr while the window has no plot.
    virtual ZEVOPlotViewStyle* plotView() = 0;
};
