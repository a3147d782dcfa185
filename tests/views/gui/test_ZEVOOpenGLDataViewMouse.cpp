// Mouse modes of the trace view: cursor clicks, selection drags, zoom by
// click and by drag, pan, dolly, the wheel, and the mouse-cursor images.
// Option is Alt; a Ctrl-click is a right click that keeps Control.
#include "TraceViewTestSupport.h"

#include <gtest/gtest.h>

#include <QWheelEvent>

#include <vector>

using namespace viewtest;

namespace {

// Sends synthetic mouse and wheel events to a 400 × 300 view and checks the resulting cursors,
// selection, zoom levels, camera position and window reports. The mode set with setMouseCursorMode
// decides what a button does: the tests use the initial mode for cursors and selections, 1 for
// panning and dollying and 2 for zooming. World X runs from 0 to 2 and Y from -1 to 1, and the
// view shows the camera position ± 1.001 × zoom, which is where most expected numbers come from.
// The fixture's trace is flat, so only X positions matter to the cursor indexes.
class TraceMouse : public ::testing::Test {
protected:
    void SetUp() override
    {
        setUpPlainView(view);
        std::vector<float> y(1000, 0.2f);
        view.setTraceData(y.data(), 0, 1000, 1);
        view.setDataWindowController(&window);
    }
    void TearDown() override { view.setDataWindowController(nullptr); }

    RecordingWindow window;
    ZEVOOpenGLDataView view; // 400 × 300 points
};

} // namespace

TEST_F(TraceMouse, ClicksPlaceTheCursorOfTheirButton)
{
    // The cursor is the one expected to show, and the index is its expected sample on trace 0.
    struct Case {
        Qt::MouseButton button;
        Qt::KeyboardModifiers modifiers;
        double x;
        std::uint32_t cursor;
        std::int32_t index;
    };
    // Point 100 is world X -0.001 + 100 × 2.002 / 400 = 0.4995, or sample 0.4995 × 999 / 2 =
    // 249.5003, nearest to 250. Point 300 gives 749.4998, nearest to 749. Shift swaps the cursor a
    // button places.
    const Case cases[] = {
        {Qt::LeftButton, Qt::NoModifier, 100, 0, 250},      {Qt::LeftButton, Qt::ShiftModifier, 100, 1, 250},
        {Qt::RightButton, Qt::NoModifier, 300, 1, 749},     {Qt::RightButton, Qt::ShiftModifier, 300, 0, 749},
        {Qt::LeftButton, Qt::ControlModifier, 300, 1, 749}, // Ctrl-click is a right click
    };
    for (const Case& c : cases) {
        // Both cursors are hidden before each click, so a visible one must come from this case,
        // and each of the five clicks has to enable its cursor at the window again.
        view.setDrawCursor(false, 0);
        view.setDrawCursor(false, 1);
        click(&view, c.button, c.modifiers, {c.x, 150});
        EXPECT_TRUE(view.shouldDrawCursor(c.cursor)) << c.x << " " << c.button;
        EXPECT_FALSE(view.shouldDrawCursor(1 - c.cursor)) << c.x << " " << c.button;
        EXPECT_EQ(view.cursorIndex(c.cursor, 0), c.index) << c.x << " " << c.button;
    }
    std::lock_guard<std::mutex> lock(window.mutex);
    EXPECT_EQ(window.enableCount, 5);
}

TEST_F(TraceMouse, LogarithmicClicksNeedXPositions)
{
    view.setLogScaleX(true);
    click(&view, Qt::LeftButton, Qt::NoModifier, {200, 150});
    EXPECT_FALSE(view.shouldDrawCursor(0)) << "a trace without X data hides the cursor";
    {
        // The lock is limited to this block because the later click notifies the window again.
        std::lock_guard<std::mutex> lock(window.mutex);
        EXPECT_EQ(window.enableCount, 0);
    }
    std::vector<float> y(1000, 0.2f);
    std::vector<float> x(1000);
    // Spreads samples over X 0 to 2 by the logarithm of their number, counted from 1 because
    // log10(0) is not finite. Sample 998 lands on 2.
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = static_cast<float>(2.0 * std::log10(i + 1.0) / std::log10(999.0));
    view.setYData(y.data(), x.data(), 0, 1000, 1);
    click(&view, Qt::LeftButton, Qt::NoModifier, {200, 150});
    EXPECT_TRUE(view.shouldDrawCursor(0));
    // The middle of a log axis over 1 ... 999 is about sample sqrt(999) - 1.
    EXPECT_NEAR(view.cursorIndex(0, 0), 31, 1);
}

TEST_F(TraceMouse, SelectionDragsReportIndexes)
{
    view.setDrawSelectionRegion(true);
    drag(&view, Qt::LeftButton, Qt::NoModifier, {100, 100}, {300, 120});
    EXPECT_EQ(view.selectionRegion(), QRectF(100, 100, 200, 20));
    EXPECT_EQ(view.selectionStartIndex(), 250);
    EXPECT_EQ(view.selectionEndIndex(), 749);
    EXPECT_FALSE(view.shouldDrawCursor(0)) << "a plain click selects instead";
    // Selection reports arrive asynchronously while the drag goes on. The early ones carry
    // intermediate ends, so several are awaited and only the last is compared with the final
    // indexes.
    ASSERT_TRUE(window.waitFor([&] { return window.selections.size() >= 4; }));
    {
        std::lock_guard<std::mutex> lock(window.mutex);
        EXPECT_EQ(window.selections.back(), std::make_pair(250, 749));
    }

    // Back to where it started: nothing changes.
    sendMouse(&view, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier, {120, 100});
    // The press lies inside the old region, 20 points from its left edge, so a region restarted at
    // the press point would be noticed. A drag with no extent must keep the old one.
    sendMouse(&view, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, Qt::NoModifier, {120, 100});
    sendMouse(&view, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, Qt::NoModifier, {120, 100});
    EXPECT_EQ(view.selectionRegion(), QRectF(100, 100, 200, 20));

    // Leftward: the region starts at the pointer.
    drag(&view, Qt::LeftButton, Qt::NoModifier, {300, 100}, {100, 120});
    // Both corner coordinates are the pointer's: the top is 120, where the drag ended, not 100,
    // where it began. Width and height stay positive, and the start index is still the lower one.
    EXPECT_EQ(view.selectionRegion(), QRectF(100, 120, 200, 20));
    EXPECT_EQ(view.selectionStartIndex(), 250);

    // The selection quad spans the plot's height between the indexes.
    ZEVOTraceScene scene;
    view.buildScene(scene);
    ASSERT_GE(scene.size(), 1u);
    ASSERT_EQ(scene[0].kind, ZEVOScenePrimitive::Kind::FilledQuads);
    // The quad's edges sit on the selected samples, 500 / 999 and 1498 / 999, rather than on the
    // pointer's own world positions. Points are x, y pairs, so element 4 is the X of the third
    // corner.
    EXPECT_FLOAT_EQ(scene[0].points[0], 2.0f * 250 / 999);
    EXPECT_FLOAT_EQ(scene[0].points[4], 2.0f * 749 / 999);

    // Shift-click still places cursor 1 while selecting is on.
    click(&view, Qt::LeftButton, Qt::ShiftModifier, {200, 150});
    EXPECT_TRUE(view.shouldDrawCursor(1));
}

TEST_F(TraceMouse, ZoomClicksByButtonAndModifiers)
{
    struct Case {
        const char* name;
        Qt::MouseButton button;
        Qt::KeyboardModifiers modifiers;
        float startH, startV, h, v;
    };
    const Qt::KeyboardModifiers alt = Qt::AltModifier;
    // A click halves or doubles a level. Left zooms in and right zooms out, Option reverses that,
    // Shift limits it to the horizontal level and Control to the vertical. Ctrl-Option-click is
    // thus a right click reversed to zooming in, vertically only: 1, 1 becomes 1, 0.5.
    const Case cases[] = {
        {"left in", Qt::LeftButton, Qt::NoModifier, 1, 1, 0.5f, 0.5f},
        {"option-left out", Qt::LeftButton, alt, 0.5f, 0.5f, 1, 1},
        {"shift: horizontal only", Qt::LeftButton, Qt::ShiftModifier, 1, 1, 0.5f, 1},
        {"option-shift-left out, horizontal only", Qt::LeftButton, alt | Qt::ShiftModifier, 0.5f, 0.5f, 1, 0.5f},
        {"right out", Qt::RightButton, Qt::NoModifier, 0.5f, 0.5f, 1, 1},
        {"option-right in", Qt::RightButton, alt, 1, 1, 0.5f, 0.5f},
        {"ctrl-click: right, vertical out", Qt::LeftButton, Qt::ControlModifier, 0.5f, 0.5f, 0.5f, 1},
        {"ctrl-option-click: vertical in", Qt::LeftButton, Qt::ControlModifier | alt, 1, 1, 1, 0.5f},
        {"ctrl-right: vertical out", Qt::RightButton, Qt::ControlModifier, 0.5f, 0.5f, 0.5f, 1},
    };
    view.setMouseCursorMode(2);
    for (const Case& c : cases) {
        // Levels are set afresh for each case, since the previous click changed them.
        view.setHorzZoomLevel(c.startH);
        view.setVertZoomLevel(c.startV);
        click(&view, c.button, c.modifiers, {200, 150});
        EXPECT_FLOAT_EQ(view.horzZoomLevel(), c.h) << c.name;
        EXPECT_FLOAT_EQ(view.vertZoomLevel(), c.v) << c.name;
    }
}

TEST_F(TraceMouse, ZoomClickCentresOnThePointWithinTheRange)
{
    view.setMouseCursorMode(2);
    // With the 1.001 margin the point is really (0.4995, 0.5005). At zoom 0.5 the camera is held
    // to X 0.5 ... 1.5 and Y -0.5 ... 0.5, which makes both results exactly 0.5.
    click(&view, Qt::LeftButton, Qt::NoModifier, {100, 75}); // world (0.5, 0.5)
    EXPECT_DOUBLE_EQ(view.camera().viewPos[0], 0.5);
    EXPECT_DOUBLE_EQ(view.camera().viewPos[1], 0.5);
    // Now at zoom 0.25, the camera may go no further than X 0.25 and Y 0.75, so the view does not
    // run past the plot.
    click(&view, Qt::LeftButton, Qt::NoModifier, {0, 0}); // the top-left corner, held inside
    EXPECT_DOUBLE_EQ(view.camera().viewPos[0], 0.25);
    EXPECT_DOUBLE_EQ(view.camera().viewPos[1], 0.75);
}

TEST_F(TraceMouse, DragZoomShowsTheDraggedRectangle)
{
    view.setMouseCursorMode(2);
    // The events are sent one at a time because the outline exists only between press and release,
    // and the scene has to be built in between.
    sendMouse(&view, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier, {100, 75});
    sendMouse(&view, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, Qt::NoModifier, {300, 225});
    ZEVOTraceScene scene;
    view.buildScene(scene);
    int outlines = 0;
    for (std::size_t i = 0; i < scene.size(); ++i)
        outlines += scene[i].kind == ZEVOScenePrimitive::Kind::OutlinedQuads ? 1 : 0;
    EXPECT_EQ(outlines, 2) << "black and white stippled rectangles";
    sendMouse(&view, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, Qt::NoModifier, {300, 225});

    // World X 0.5 ... 1.5 and Y -0.5 ... 0.5.
    EXPECT_FLOAT_EQ(view.horzZoomLevel(), 0.5f);
    EXPECT_FLOAT_EQ(view.vertZoomLevel(), 0.5f);
    EXPECT_DOUBLE_EQ(view.camera().viewPos[0], 1.0);
    EXPECT_DOUBLE_EQ(view.camera().viewPos[1], 0.0);
    // The same scene object is filled again, so this also needs buildScene to drop the earlier
    // primitives.
    view.buildScene(scene);
    for (std::size_t i = 0; i < scene.size(); ++i)
        EXPECT_NE(scene[i].kind, ZEVOScenePrimitive::Kind::OutlinedQuads) << "gone after the release";

    // A drag straight down changes only the vertical level.
    drag(&view, Qt::LeftButton, Qt::NoModifier, {200, 0}, {200, 150});
    // A drag without width keeps the horizontal level instead of taking it to zero; the vertical
    // one becomes 0.5 × 150 / 300 = 0.25.
    EXPECT_FLOAT_EQ(view.horzZoomLevel(), 0.5f);
    EXPECT_FLOAT_EQ(view.vertZoomLevel(), 0.25f);
}

TEST_F(TraceMouse, RightButtonDragsDoNotZoomToARectangle)
{
    view.setMouseCursorMode(2);
    view.setHorzZoomLevel(0.5f);
    view.setVertZoomLevel(0.5f);
    drag(&view, Qt::RightButton, Qt::NoModifier, {100, 75}, {300, 225});
    // Released as a click: zoomed out, not into the rectangle.
    EXPECT_FLOAT_EQ(view.horzZoomLevel(), 1.0f);
    // Zooming into the rectangle would have given 0.25 for both levels.
    EXPECT_FLOAT_EQ(view.vertZoomLevel(), 1.0f);
}

TEST_F(TraceMouse, PanDragsTheCameraAndReportsTheScrollBars)
{
    // Zoomed in first, because at level 1 the camera has no room to move.
    view.setHorzZoomLevel(0.5f);
    view.setVertZoomLevel(0.5f);
    view.setMouseCursorMode(1);
    drag(&view, Qt::LeftButton, Qt::NoModifier, {200, 150}, {300, 180});
    // 400 points show 2 × 1.001 × 0.5 world units.
    EXPECT_NEAR(view.camera().viewPos[0], 1.0 - 100 * 1.001 / 400, 1e-9);
    // The picture follows the pointer: dragging right moves the camera left, to 0.74975, and
    // dragging down moves it up, to 0.1001.
    EXPECT_NEAR(view.camera().viewPos[1], 30 * 1.001 / 300, 1e-9);
    std::lock_guard<std::mutex> lock(window.mutex);
    ASSERT_FALSE(window.horz.empty());
    // The offset is the camera's distance from its lowest position, 0.5, over its travel of 1.0,
    // here 0.24975.
    EXPECT_NEAR(window.horz.back().offset, (view.camera().viewPos[0] - 0.5) * 0.5 / 0.5, 1e-9);
}

TEST_F(TraceMouse, WheelPansInEveryMode)
{
    view.setHorzZoomLevel(0.5f);
    view.setVertZoomLevel(0.5f);
    const double y0 = view.camera().viewPos[1];
    // The pixel delta is empty, so the angle delta of 120, one wheel notch, has to do the work. It
    // pans by 4 points.
    QWheelEvent wheel({200, 150}, view.mapToGlobal(QPointF(200, 150)), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&view, &wheel);
    EXPECT_NEAR(view.camera().viewPos[1], y0 + 4 * 1.001 / 300, 1e-9);
}

TEST_F(TraceMouse, DollyIsSharedByEveryTraceView)
{
    view.setMouseCursorMode(1);
    // Far down: the shared value stops at 1.
    drag(&view, Qt::LeftButton, Qt::AltModifier, {200, 0}, {200, 3000});
    // The shared value outlives a single view, so driving it to its upper limit also gives the
    // next steps a known start.
    EXPECT_FLOAT_EQ(ZEVOOpenGLDataView::dollyZoomValue(), 1.0f);
    drag(&view, Qt::LeftButton, Qt::AltModifier, {200, 200}, {200, 50});
    // Dragging up lowers the value by the distance in world units at level 1: 150 × 1.001 / 300 =
    // 0.5005, leaving 0.4995.
    const float after = 1.0f - 150 * 1.001f / 300;
    EXPECT_NEAR(ZEVOOpenGLDataView::dollyZoomValue(), after, 1e-5);
    EXPECT_NEAR(view.horzZoomLevel(), after, 1e-5);
    EXPECT_NEAR(view.vertZoomLevel(), after, 1e-5);

    // Another view continues from there, down to 0.001 at the least.
    ZEVOOpenGLDataView other;
    setUpPlainView(other);
    other.setMouseCursorMode(1);
    // Continuing from 0.4995 this would reach -0.001, so the lower limit applies. Starting from
    // the new view's own level of 1 it would end at 0.4995 instead.
    drag(&other, Qt::LeftButton, Qt::AltModifier, {200, 200}, {200, 50});
    EXPECT_FLOAT_EQ(ZEVOOpenGLDataView::dollyZoomValue(), 0.001f);
    EXPECT_FLOAT_EQ(other.horzZoomLevel(), 0.001f);
}

TEST_F(TraceMouse, MouseCursorImagesFollowModeAndModifiers)
{
    view.setMouseCursorMode(0);
    EXPECT_EQ(view.cursor().shape(), Qt::CrossCursor);
    view.setMouseCursorMode(1);
    EXPECT_EQ(view.cursor().shape(), Qt::OpenHandCursor);
    view.setMouseCursorMode(2);
    // BitmapCursor only says that the shape is a custom image, so the hot spot is checked as well.
    EXPECT_EQ(view.cursor().shape(), Qt::BitmapCursor);
    EXPECT_EQ(view.cursor().hotSpot(), QPoint(6, 6));
    // Mode 3 shows the same cross as mode 0.
    view.setMouseCursorMode(3);
    EXPECT_EQ(view.cursor().shape(), Qt::CrossCursor);
}
