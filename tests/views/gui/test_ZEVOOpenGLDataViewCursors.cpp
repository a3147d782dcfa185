// Cursors on several traces, their reports to the window, the scroll-bar
// reports of zooming, and the window's optional operations.
#include "TraceViewTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

using namespace viewtest;

namespace {

// Drives cursors, zooming and printing through the view's public calls and checks both the view's
// own answers and what a recording window receives. The fixture loads two ramps, 0 to 999 in trace
// 0 and 10000 to 10499 in trace 1, so a value read at a cursor tells which trace and sample it
// came from. Cursor reports arrive on another thread, so tests wait for them and then read the
// window's lists under its mutex. Scroll-bar and print reports are checked straight after the
// call. The last two tests build their own views and windows.
class TraceCursors : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::vector<float> a(1000);
        std::iota(a.begin(), a.end(), 0.0f);
        std::vector<float> b(500);
        std::iota(b.begin(), b.end(), 10000.0f);
        view.setTraceData(a.data(), 0, 1000, 1);
        view.setTraceData(b.data(), 1, 500, 1);
        view.setDataWindowController(&window);
    }
    void TearDown() override { view.setDataWindowController(nullptr); }

    // Declared before the view, so it is destroyed after it and outlives any call the view makes
    // while going away.
    RecordingWindow window;
    ZEVOOpenGLDataView view;
};

} // namespace

TEST_F(TraceCursors, AHiddenCursorMovedBackAppearsAtTheEndOfTheReferenceTrace)
{
    ASSERT_FALSE(view.shouldDrawCursor(0));
    // The step of -7 is not applied to a hidden cursor: its sign only picks the end where the
    // cursor appears. In proportion, trace 1 gets 999 × 500 / 1000 = 499.5, and its last sample is
    // 499.
    view.moveCursor(0, -7);
    EXPECT_TRUE(view.shouldDrawCursor(0));
    EXPECT_EQ(view.cursorIndex(0, 0), 999);
    EXPECT_EQ(view.cursorIndex(0, 1), 499) << "carried in proportion, held at the last sample";
    EXPECT_FLOAT_EQ(view.cursorYValue(1), 10499.0f);
    EXPECT_FALSE(view.newData()) << "the report is already on its way";

    // The window ticks its checkbox and gets the indexes on another thread.
    ASSERT_TRUE(window.waitFor([&] { return !window.cursorReports.empty(); }));
    std::lock_guard<std::mutex> lock(window.mutex);
    EXPECT_EQ(window.enableCount, 1);
    const auto& report = window.cursorReports.back();
    EXPECT_EQ(report.traces, 2u);
    EXPECT_EQ(report.indexes[0], 999);
    EXPECT_EQ(report.indexes[1], 499);
    EXPECT_EQ(report.indexes[16], 0) << "cursor 1 follows the 16 indexes of cursor 0";
    EXPECT_NE(report.thread, std::this_thread::get_id());
}

TEST_F(TraceCursors, MovesStopAtTheEnds)
{
    view.moveCursor(0, 0); // shown at 0
    view.moveCursor(0, 995);
    // 995 + 10 would be 1005, past the last sample, 999.
    view.moveCursor(0, 10);
    EXPECT_EQ(view.cursorIndex(0, 0), 999);
    // From 999 this would reach -1; both traces must stop at 0.
    view.moveCursor(-1000);
    EXPECT_EQ(view.cursorIndex(0, 0), 0);
    EXPECT_EQ(view.cursorIndex(0, 1), 0);
    // A trace past the last reads trace 0.
    EXPECT_EQ(view.cursorIndex(0, 9), view.cursorIndex(0, 0));
}

TEST_F(TraceCursors, SetIndexReadsEachTracesValue)
{
    // The index goes to trace 1 unscaled, unlike a move. Scaled, it would be 300 and trace 1 would
    // read 10300 rather than 0. The argument of cursorYValue is a trace, not a cursor.
    view.setCursorIndex(600, 1);
    EXPECT_EQ(view.cursorIndex(1, 0), 600);
    EXPECT_FLOAT_EQ(view.cursorYValue(0), 600.0f);
    EXPECT_FLOAT_EQ(view.cursorYValue(1), 0.0f) << "beyond the 500 samples of trace 1";
    // Setting an index leaves the report pending, whereas moveCursor sends its own and leaves
    // newData false.
    EXPECT_TRUE(view.newData());
}

TEST_F(TraceCursors, LogScaleShiftsIndexesAndBackAgain)
{
    view.setCursorIndex(10, 0);
    view.setCursorIndex(0, 1);
    view.setLogScaleX(true);
    EXPECT_EQ(view.cursorIndex(0, 0), 9);
    // The index is signed and may go below zero here. Holding it at 0 would bring it back as 1
    // when the log scale is switched off.
    EXPECT_EQ(view.cursorIndex(1, 1), -1);
    view.setLogScaleX(true); // no change, no shift
    EXPECT_EQ(view.cursorIndex(0, 0), 9);
    view.setLogScaleX(false);
    EXPECT_EQ(view.cursorIndex(0, 0), 10);
    EXPECT_EQ(view.cursorIndex(1, 1), 0);
}

TEST_F(TraceCursors, HorizontalBarIndexes)
{
    // The first argument is the trace whose value the bar marks, the second the cursor; -1 as the
    // trace switches the bar off.
    view.setHorzCursorBarIndex(1, 0);
    EXPECT_TRUE(view.drawsHorzCursorBar(0));
    EXPECT_EQ(view.horzCursorBarIndex(0), 1u);
    view.setHorzCursorBarIndex(16, 0); // out of range: no change
    EXPECT_TRUE(view.drawsHorzCursorBar(0));
    EXPECT_EQ(view.horzCursorBarIndex(0), 1u);
    view.setHorzCursorBarIndex(-1, 0);
    EXPECT_FALSE(view.drawsHorzCursorBar(0));
}

TEST_F(TraceCursors, CursorsFollowACapacityChange)
{
    view.setCursorIndex(400, 0);
    // Takes the new capacity and the trace. Trace 1 had 500 samples, so its index becomes 400 ×
    // 2000 / 500 = 1600, while trace 0 keeps its own.
    view.resetCursorIndex(2000, 1);
    EXPECT_EQ(view.cursorIndex(0, 1), 1600);
    EXPECT_EQ(view.cursorIndex(0, 0), 400);
}

TEST_F(TraceCursors, XDataOfTheLastTraceRealignsItsCursors)
{
    // Trace 1 also gets 500 here, one past its last sample, until its X data arrives and the index
    // is worked out again from trace 0.
    view.setCursorIndex(500, 0);
    std::vector<float> x(500);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = 2.0f * i / 499.0f;
    view.addXData(x.data(), 1, 500, 1);
    EXPECT_EQ(view.cursorIndex(0, 1), 250); // 500 × 500 / 1000
    EXPECT_FLOAT_EQ(view.cursorYValue(1), 10250.0f);
}

TEST_F(TraceCursors, ADrawWithNewDataReportsTheCursors)
{
    std::vector<float> y(1000, 0.5f);
    view.setYData(y.data(), y.data(), 0, 1000, 1);
    ASSERT_TRUE(view.newData());
    ZEVOTraceScene scene;
    // Building the scene is what clears the flag and sends the pending report, so the flag has to
    // be checked before this call.
    view.buildScene(scene);
    EXPECT_FALSE(view.newData());
    EXPECT_TRUE(window.waitFor([&] { return !window.cursorReports.empty(); }));
}

TEST_F(TraceCursors, ShownCursorsAndHarmonicsAreInTheScene)
{
    view.setCursorIndex(100, 0);
    view.setDrawCursor(true, 0);
    view.setHarmonicCursorCount(3, 0);
    view.setHorzCursorBarIndex(0, 0);
    ZEVOTraceScene scene;
    view.buildScene(scene);
    // The cursor's line at 2 × 100 / 999, its bar at trace 0's value, and
    // three stippled harmonics at 200, 300, 400.
    bool cursorLine = false;
    bool bar = false;
    int harmonics = 0;
    const auto& colour = view.cursorColor(0);
    for (std::size_t i = 0; i < scene.size(); ++i) {
        const ZEVOScenePrimitive& p = scene[i];
        // Only primitives in the cursor's colour count, which keeps grid lines and traces out of
        // the tallies.
        if (p.color.r != colour[0] || p.color.g != colour[1] || p.color.b != colour[2])
            continue;
        // Each line takes four floats, x1, y1, x2, y2; the bound skips an incomplete group at the
        // end.
        for (std::size_t k = 0; k + 3 < p.points.size(); k += 4) {
            const float x1 = p.points[k], y1 = p.points[k + 1], x2 = p.points[k + 2], y2 = p.points[k + 3];
            if (p.stipplePattern == 0x0FFF) {
                // Counted before the check, so the first harmonic is tested with 1 + 1 = 2, at 400
                // / 999. This relies on the harmonics being stored in ascending order.
                ++harmonics;
                EXPECT_NEAR(x1, 2.0f * 100 * (harmonics + 1) / 999.0f, 1e-5f);
            } else if (x1 == x2) {
                cursorLine = cursorLine || std::fabs(x1 - 200.0f / 999.0f) < 1e-5f;
            } else if (y1 == y2) {
                bar = bar || y1 == 100.0f;
            }
        }
    }
    EXPECT_TRUE(cursorLine);
    EXPECT_TRUE(bar);
    EXPECT_EQ(harmonics, 3);
}

TEST_F(TraceCursors, ZoomAndScrollerReportTheScrollBars)
{
    view.resize(400, 300);
    view.zoomInHorizontally(true);
    {
        std::lock_guard<std::mutex> lock(window.mutex);
        ASSERT_EQ(window.horz.size(), 1u);
        EXPECT_DOUBLE_EQ(window.horz[0].zoom, 0.5);
        EXPECT_DOUBLE_EQ(window.horz[0].offset, 0.5) << "the camera stays in the middle";
    }
    // At zoom 0.5 the camera can travel from 0.5 to 1.5 over world X 0 to 2, so a quarter of the
    // way is 0.75.
    view.setCameraViewPositionFromScrollerX(0.25f);
    EXPECT_DOUBLE_EQ(view.camera().viewPos[0], 0.75);
    view.zoomInVertically(true);
    view.setCameraViewPositionFromScrollerY(0.0f);
    EXPECT_DOUBLE_EQ(view.camera().viewPos[1], 0.5) << "bipolar Y, top end";
    view.zoomInHorizontally(false);
    std::lock_guard<std::mutex> lock(window.mutex);
    EXPECT_DOUBLE_EQ(window.horz.back().zoom, 1.0);
    // NaN equals nothing, itself included, so it needs isnan rather than a comparison.
    EXPECT_TRUE(std::isnan(window.horz.back().offset)) << "the whole range: the window hides its bar";
    EXPECT_DOUBLE_EQ(view.camera().viewPos[0], 1.0);
    ASSERT_FALSE(window.vert.empty());
    EXPECT_DOUBLE_EQ(window.vert.back().offset, 0.0);
}

TEST_F(TraceCursors, ZoomLevelsThatAreNotPositiveAreIgnored)
{
    view.setHorzZoomLevel(0.0f);
    view.setVertZoomLevel(-1.0f);
    EXPECT_FLOAT_EQ(view.horzZoomLevel(), 1.0f);
    EXPECT_FLOAT_EQ(view.vertZoomLevel(), 1.0f);
}

TEST_F(TraceCursors, PrintingGoesToTheWindow)
{
    view.print(nullptr);
    std::lock_guard<std::mutex> lock(window.mutex);
    EXPECT_EQ(window.printCount, 1);
}

TEST(TraceViewWindow, ViewsFreedWhileTheirReportsAreUnderway)
{
    // Selection reports hand the view itself to the window; a report that
    // comes late must find no window rather than a freed view.
    RecordingWindow window;
    // Repeated because the outcome depends on thread timing; one round could miss the overlap.
    for (int round = 0; round < 20; ++round) {
        auto view = std::make_unique<ZEVOOpenGLDataView>();
        setUpPlainView(*view);
        std::vector<float> y(100, 0.1f);
        view->setTraceData(y.data(), 0, 100, 1);
        view->setDrawSelectionRegion(true);
        view->setDataWindowController(&window);
        drag(view.get(), Qt::LeftButton, Qt::NoModifier, {100, 100}, {300, 120}, 6);
        view->moveCursor(1);
        // Destroyed with the window still attached and without waiting, so reports from the drag
        // and the move may still be pending.
        view.reset();
    }
    // Gives late reports time to arrive before the lists are read and the window goes out of
    // scope. No number of reports is required, only that those received hold valid indexes.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::lock_guard<std::mutex> lock(window.mutex);
    for (const auto& [start, end] : window.selections) {
        EXPECT_GE(start, 0);
        EXPECT_LE(end, 99);
    }
    for (const auto& report : window.cursorReports)
        EXPECT_EQ(report.traces, 1u);
}

TEST(TraceViewWindow, ClickedCursorsStayHiddenWithoutTheCheckboxOperation)
{
    ScrollOnlyWindow window;
    ZEVOOpenGLDataView view;
    setUpPlainView(view);
    std::vector<float> y(100, 0.1f);
    view.setTraceData(y.data(), 0, 100, 1);
    view.setDataWindowController(&window);
    click(&view, Qt::LeftButton, Qt::NoModifier, {200, 150});
    EXPECT_FALSE(view.shouldDrawCursor(0));
    // The click still moves the index, to the middle of 100 samples; only showing the cursor
    // depends on the window.
    EXPECT_EQ(view.cursorIndex(0, 0), 50);
    view.setDataWindowController(nullptr);
    click(&view, Qt::LeftButton, Qt::NoModifier, {100, 150});
    EXPECT_FALSE(view.shouldDrawCursor(0)) << "no window at all";
}
