/*
 * Display settings can reach a double by two routes. A setter double receives them directly,
 * logging the name of each call and keeping the latest value. A plot double offers plotView()
 * instead, and the caller walks from that view to its line plot, axes, cursors and traces and
 * styles each one separately. The third double answers plotView() with a real view rather than a
 * recording one. DisplayDoubleKind chooses which of the three to build, and the style pointers
 * handed out point into the tool, so they must not outlive it.
 */
#pragma once
// Tool windows that record the display settings the preferences window
// pushes into them: one that takes them through its setters and one that
// shows its data in a line plot.

#include "ColorDefaults.h"
#include "PlugInDouble.h"
#include "ZEVODisplaySettingsClient.h"
#include "ZEVOPlotStyle.h"
#include "ZEVOPlotView.h"

#include <QColor>
#include <QFont>

#include <map>
#include <memory>
#include <string>
#include <vector>

// The parts of ZEVOPlugIn no test here looks at.
class DisplayPrefsToolBase : public PlugInDouble {
public:
    explicit DisplayPrefsToolBase(std::string name) : PlugInDouble("Display Double", std::move(name)) {}
};

// A live tool window: the values it was last given, and the order of calls.
class RecordingDisplayTool : public DisplayPrefsToolBase, public ZEVODisplaySettingsClient {
public:
    using DisplayPrefsToolBase::DisplayPrefsToolBase;

    // Like the other setters here, this one logs its name and then overwrites the stored value:
    // pushing 1 and then 2 leaves gridWidth at 2 but two entries in calls.
    void setGridWidth(float w) override
    {
        record("setGridWidth");
        gridWidth = w;
    }
    void setCursorWidth(float w) override
    {
        record("setCursorWidth");
        cursorWidth = w;
    }
    void setTrWidth(float w) override
    {
        record("setTrWidth");
        traceWidth = w;
    }
    void setTraceDecimationType(std::uint32_t t) override
    {
        record("setTraceDecimationType");
        decimationType = t;
    }
    void setTraceDecimationThreshold(float t) override
    {
        record("setTraceDecimationThreshold");
        decimationThreshold = t;
    }
    void setBackgroundColor(const tsl::Color& c) override
    {
        record("setBackgroundColor");
        colors["background"] = c;
    }
    void setSelectionColor(const tsl::Color& c) override
    {
        record("setSelectionColor");
        colors["selection"] = c;
    }
    void setTextColor(const tsl::Color& c) override
    {
        record("setTextColor");
        colors["text"] = c;
    }
    void setTextBackgroundColor(const tsl::Color& c) override
    {
        record("setTextBackgroundColor");
        colors["textBackground"] = c;
    }
    void setGridColor(const tsl::Color& c) override
    {
        record("setGridColor");
        colors["grid"] = c;
    }
    void setBarColorType(const std::string& t) override
    {
        record("setBarColorType");
        barColorType = t;
    }
    void setCustomBarColor(const tsl::Color& c) override
    {
        record("setCustomBarColor");
        colors["customBar"] = c;
    }
    // The index becomes part of the key, so cursors keep separate entries: index 1 is stored under
    // "cursor1". No range is enforced, so an unexpected index shows up as an extra key.
    void setCursorColor(const tsl::Color& c, std::uint32_t cursor) override
    {
        record("setCursorColor");
        colors["cursor" + std::to_string(cursor)] = c;
    }
    // Keyed in the same way, so trace 0 lands under "trace0" and cannot overwrite a cursor's
    // colour.
    void setPrefColor(const tsl::Color& c, std::uint32_t trace) override
    {
        record("setPrefColor");
        colors["trace" + std::to_string(trace)] = c;
    }
    void setFont(const QFont& f) override
    {
        record("setFont");
        font = f;
    }
    void setNeedsDisplayFST(bool flag) override
    {
        record("setNeedsDisplayFST");
        needsDisplay = flag;
    }

    // Entries stay in call order with repeats kept, and nothing here empties the list. To look at
    // one push alone, clear it first or remember its size.
    std::vector<std::string> calls;
    // The threshold starts below zero so that a pushed 0 is visible. The widths start at 0, so for
    // them only calls can tell a pushed 0 from no push.
    float gridWidth = 0, cursorWidth = 0, traceWidth = 0, decimationThreshold = -1;
    std::uint32_t decimationType = 99;
    // A key exists only once its setter has run. Look keys up with find or at, because operator[]
    // would insert a default colour and hide a missing call.
    std::map<std::string, tsl::Color> colors;
    std::string barColorType;
    QFont font;
    bool needsDisplay = false;

private:
    void record(const char* call) { calls.emplace_back(call); }
};

struct RecordingPath : ZEVOPlotPathStyle {
    void setPathWidth(float w) override { width = w; }
    void setPathColor(const QColor& c) override { color = c; }
    float width = 0;
    QColor color;
};

struct RecordingRegion : ZEVOPlotRegionStyle {
    void setRegionColor(const QColor& c) override { color = c; }
    QColor color;
};

struct RecordingAxis : ZEVOPlotAxisStyle {
    void setFont(const QFont& f) override { font = f; }
    void setTextColor(const QColor& c) override { text = c; }
    void setTextBackgroundColor(const QColor& c) override { textBackground = c; }
    QFont font;
    QColor text, textBackground;
};

struct RecordingLinePlot : ZEVOLinePlotStyle {
    // The trace count is fixed here. Nothing in this struct resizes the list later, which keeps
    // the pointers from traces() valid.
    explicit RecordingLinePlot(std::size_t traceCount) : traceList(traceCount) {}
    std::vector<ZEVOPlotPathStyle*> cursors() override { return {&cursorList[0], &cursorList[1]}; }
    std::vector<ZEVOPlotPathStyle*> traces() override
    {
        std::vector<ZEVOPlotPathStyle*> out;
        // Iterating by reference is essential: with a copy, every pointer would refer to the loop
        // variable and dangle. A count of 3 gives three distinct pointers, and 0 gives an empty
        // vector.
        for (RecordingPath& t : traceList)
            out.push_back(&t);
        return out;
    }
    ZEVOPlotRegionStyle* selectionRegion() override { return &region; }
    void setGridWidth(float w) override { gridWidth = w; }
    void setTraceDecimationType(int t) override { decimationType = t; }
    void setTraceDecimationThreshold(float t) override { decimationThreshold = t; }
    void setBackgroundColor(const QColor& c) override { background = c; }
    void setGridColor(const QColor& c) override { grid = c; }
    void setOutlineColor(const QColor& c) override { outline = c; }

    RecordingPath cursorList[2];
    std::vector<RecordingPath> traceList;
    RecordingRegion region;
    float gridWidth = 0, decimationThreshold = -1;
    int decimationType = -1;
    // A default QColor is invalid, so isValid() tells whether a colour was ever pushed.
    QColor background, grid, outline;
};

struct RecordingPlotView : ZEVOPlotViewStyle {
    explicit RecordingPlotView(std::size_t traceCount) : plot(traceCount) {}
    ZEVOLinePlotStyle* linePlot() override { return &plot; }
    ZEVOPlotAxisStyle* verticalAxis() override { return &vertical; }
    ZEVOPlotAxisStyle* horizontalAxis() override { return &horizontal; }
    // Kept apart from plot.background, so a test can see whether the view, the plot or both were
    // given the colour.
    void setBackgroundColor(const QColor& c) override { background = c; }
    // Only counts, so redundant redraws can be detected as well as missing ones.
    void redraw() override { ++redraws; }

    RecordingLinePlot plot;
    RecordingAxis vertical, horizontal;
    QColor background;
    int redraws = 0;
};

// A built-in tool with a line plot of `traceCount` traces.
class RecordingPlotTool : public DisplayPrefsToolBase, public ZEVOPlotViewOwner {
public:
    RecordingPlotTool(std::string name, std::size_t traceCount)
        : DisplayPrefsToolBase(std::move(name)),
          view(traceCount)
    {
    }
    ZEVOPlotViewStyle* plotView() override { return &view; }
    RecordingPlotView view;
};

// A built-in tool showing `traceCount` traces in a real plot view.
class RealPlotTool : public DisplayPrefsToolBase, public ZEVOPlotViewOwner {
public:
    RealPlotTool(std::string name, std::size_t traceCount) : DisplayPrefsToolBase(std::move(name))
    {
        const std::vector<float> samples(64, 0.5f);
        // Set before the loop so that it is in force for every plotData call. The same 64 samples
        // are passed once per trace, so a count of 2 makes two calls and 0 makes none.
        view.setHoldData(true);
        for (std::size_t i = 0; i < traceCount; ++i)
            view.plotData(samples.data(), samples.size());
    }
    ZEVOPlotViewStyle* plotView() override { return &view; }
    ZEVOPlotView view;
};

// Makes the windows of one double kind.
class DisplayDoubleKind : public ZEVOPlugInClass {
public:
    enum class Make { Setters, Plot, RealPlot };
    // The trace count matters only to the two plot kinds; Setters ignores it.
    DisplayDoubleKind(std::string name, Make make, std::size_t traceCount = 0)
        : name_(std::move(name)),
          make_(make),
          traceCount_(traceCount)
    {
    }
    std::string plugInPreferredName() const override { return name_; }
    bool isLiveTool() const override { return make_ == Make::Setters; }
    bool supportsDataExport() const override { return false; }
    bool supportsDataCapture() const override { return false; }
    bool hasSavePanelAccessoryView() const override { return false; }
    bool hasPreferencesPane() const override { return false; }
    ZVOPreferencesPane* preferencesPane() override { return nullptr; }
    // Each call builds a new tool owned by the caller, named after the window rather than after
    // name_. With Make::Plot and a count of 2, the result's line plot returns two traces; Setters
    // is what remains after both plot checks.
    std::unique_ptr<ZEVOPlugIn> initWithWindowName(const std::string& name) override
    {
        if (make_ == Make::Plot)
            return std::make_unique<RecordingPlotTool>(name, traceCount_);
        if (make_ == Make::RealPlot)
            return std::make_unique<RealPlotTool>(name, traceCount_);
        return std::make_unique<RecordingDisplayTool>(name);
    }

private:
    std::string name_;
    Make make_;
    std::size_t traceCount_;
};
