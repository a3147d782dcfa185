// The line plot under real Qt events: zoom clicks and bands, cursors,
// selection, pan, the shared dolly, the wheel, and keyboard cursor steps.
#include "PlotTestSupport.h"

#include "ZEVOLinePlotPointer.h"

#include <QWheelEvent>

#include <gtest/gtest.h>

using plottest::addTrace;
using plottest::RecordingDelegate;
using plottest::shownPlot;

namespace {

// The widget point of data (x, y) on the fresh 400 × 200 plot over
// 0 … 100 × 0 … 10.
QPoint at(double x, double y) { return QPoint(static_cast<int>(x * 4.0), static_cast<int>(200.0 - y * 20.0)); }

// Sends a whole drag with a stop halfway, so the plot handles a move on the way as well as the
// final one. The modifiers go with the press and the release only; QTest::mouseMove takes none.
void drag(QWidget* w, Qt::MouseButton button, QPoint from, QPoint to, Qt::KeyboardModifiers mods = {})
{
    QTest::mousePress(w, button, mods, from);
    QTest::mouseMove(w, (from + to) / 2);
    QTest::mouseMove(w, to);
    QTest::mouseRelease(w, button, mods, to);
}

} // namespace

// A click halves or doubles the levels and centres the window on the clicked point, as far as the
// range allows. Modifiers choose the axis, and the right button and Alt each reverse the
// direction.
TEST(LinePlotMouse, ZoomClicks)
{
    RecordingDelegate delegate;
    auto plot = shownPlot(delegate);
    plot->setMouseCursorMode(ZEVOLinePlot::ZoomMode);
    QTest::mouseClick(plot.get(), Qt::LeftButton, {}, at(50, 5));
    EXPECT_DOUBLE_EQ(plot->horzZoomLevel(), 0.5);
    EXPECT_DOUBLE_EQ(plot->vertZoomLevel(), 0.5);
    EXPECT_DOUBLE_EQ(plot->camera().viewPos.x, 50.0);
    EXPECT_DOUBLE_EQ(plot->camera().viewPos.y, 5.0);
    // Plain pixels are used from here on wherever the view is zoomed, since at() holds only for
    // the full range. (200, 100) is the middle of the widget.
    QTest::mouseClick(plot.get(), Qt::LeftButton, Qt::AltModifier, QPoint(200, 100));
    EXPECT_DOUBLE_EQ(plot->horzZoomLevel(), 1.0) << "Alt zooms back out";
    EXPECT_DOUBLE_EQ(plot->vertZoomLevel(), 1.0);

    // Near the corner the centre is clamped into the allowed window.
    QTest::mouseClick(plot.get(), Qt::LeftButton, {}, at(95, 9));
    // The click asks for the centre (95, 9). At level 0.5 the window is 50 by 5, so its centre can
    // go no further than 75 and 7.5.
    EXPECT_DOUBLE_EQ(plot->camera().viewPos.x, 75.0);
    EXPECT_DOUBLE_EQ(plot->camera().viewPos.y, 7.5);
    EXPECT_DOUBLE_EQ(delegate.horizontal.back().position, 1.0);

    struct Case {
        Qt::MouseButton button;
        Qt::KeyboardModifiers mods;
        double horz, vert;
    };
    const Case cases[] = {
        {Qt::LeftButton, Qt::ControlModifier, 1.0, 0.5}, // vertical only
        {Qt::LeftButton, Qt::ShiftModifier, 0.5, 1.0}, // horizontal only
        {Qt::RightButton, {}, 1.0, 1.0}, // the right button reverses
        {Qt::RightButton, Qt::AltModifier, 0.25, 0.25}, // and Alt reverses it back
    };
    for (const Case& c : cases) {
        // setAxis brings both levels back to 1, so no case inherits the zoom of the one before.
        plot->setAxis(0, 100, 0, 10);
        // Zooming out from level 1 would change nothing, so the right button cases start at 0.5.
        // Plain, that doubles to 1; with Alt it halves to 0.25.
        if (c.button == Qt::RightButton) {
            plot->setHorzZoomLevel(0.5);
            plot->setVertZoomLevel(0.5);
        }
        QTest::mouseClick(plot.get(), c.button, c.mods, QPoint(200, 100));
        EXPECT_DOUBLE_EQ(plot->horzZoomLevel(), c.horz) << int(c.button) << " " << c.mods;
        EXPECT_DOUBLE_EQ(plot->vertZoomLevel(), c.vert) << int(c.button) << " " << c.mods;
    }
}

// The band becomes the new window. From 20 to 40 is 0.2 of the X range and from 2 to 7 is 0.5 of
// the Y range, with the centre at (30, 4.5).
TEST(LinePlotMouse, BandZoomAndTheZeroWidthBand)
{
    RecordingDelegate delegate;
    auto plot = shownPlot(delegate);
    plot->setMouseCursorMode(ZEVOLinePlot::ZoomMode);
    drag(plot.get(), Qt::LeftButton, at(20, 2), at(40, 7));
    EXPECT_FALSE(plot->isDraggingZoomBand());
    EXPECT_DOUBLE_EQ(plot->horzZoomLevel(), 0.2);
    EXPECT_DOUBLE_EQ(plot->vertZoomLevel(), 0.5);
    EXPECT_DOUBLE_EQ(plot->camera().viewPos.x, 30.0);
    EXPECT_DOUBLE_EQ(plot->camera().viewPos.y, 4.5);

    // Dragged only vertically: no width, so nothing zooms or moves.
    plot->setAxis(0, 100, 0, 10);
    // The band is 6 units high but has no width. Both axes stay as they were, so the height is not
    // applied on its own.
    drag(plot.get(), Qt::LeftButton, at(30, 2), at(30, 8));
    EXPECT_DOUBLE_EQ(plot->horzZoomLevel(), 1.0);
    EXPECT_DOUBLE_EQ(plot->vertZoomLevel(), 1.0);
    EXPECT_DOUBLE_EQ(plot->camera().viewPos.x, 50.0);
    EXPECT_TRUE(std::isfinite(plot->projection().right));
}

// One click sets the cursor on each trace at the same X, not at the same index. Over 0 … 100 a
// trace of 101 samples has index 30 at X 30, and one of 11 samples has index 3 there.
TEST(LinePlotMouse, ClicksPlaceCursorsOnEveryTrace)
{
    RecordingDelegate delegate;
    auto plot = shownPlot(delegate);
    ZEVOTrace* first = addTrace(*plot, 101);
    ZEVOTrace* second = addTrace(*plot, 11);
    QTest::mouseClick(plot.get(), Qt::LeftButton, {}, at(30, 5));
    EXPECT_EQ(first->cursorIndex1(), 30u);
    EXPECT_EQ(second->cursorIndex1(), 3u);
    EXPECT_TRUE(plot->cursor(0).shouldDraw());
    EXPECT_FALSE(plot->cursor(1).shouldDraw());
    // There are two traces but one report: reports count clicks that placed a cursor, not traces.
    EXPECT_EQ(delegate.cursorReports, 1);

    struct Case {
        Qt::MouseButton button;
        Qt::KeyboardModifiers mods;
        std::size_t cursor;
    };
    // Shift and the right button each choose the second cursor, and together they cancel out and
    // give the first.
    const Case cases[] = {
        {Qt::LeftButton, Qt::ShiftModifier, 1}, {Qt::RightButton, {}, 1}, {Qt::RightButton, Qt::ShiftModifier, 0}};
    // X grows by 10 from case to case, so an index left by an earlier click cannot pass for a new
    // one.
    double x = 40;
    for (const Case& c : cases) {
        QTest::mouseClick(plot.get(), c.button, c.mods, at(x, 5));
        EXPECT_EQ(first->indexForCursor(c.cursor), static_cast<std::size_t>(x)) << int(c.button) << c.mods;
        EXPECT_TRUE(plot->cursor(c.cursor).shouldDraw());
        x += 10;
    }
    EXPECT_EQ(delegate.cursorReports, 4);

    // A peak-tracked cursor is left alone, with no report.
    plot->cursor(0).setPeakTrackIndex(1);
    const std::size_t before = first->cursorIndex1();
    QTest::mouseClick(plot.get(), Qt::LeftButton, {}, at(80, 5));
    EXPECT_EQ(first->cursorIndex1(), before);
    EXPECT_EQ(delegate.cursorReports, 4);

    // On a logarithmic axis a trace without X samples cannot take a cursor:
    // the click hides it and reports nothing.
    plot->cursor(0).setPeakTrackIndex(0);
    // Peak tracking is off again by now, so the hidden cursor below is due to the logarithmic axis
    // alone.
    plot->setLogScaleX(true);
    QTest::mouseClick(plot.get(), Qt::LeftButton, {}, at(80, 5));
    EXPECT_FALSE(plot->cursor(0).shouldDraw());
    EXPECT_EQ(delegate.cursorReports, 4);

    // No traces: no report either.
    RecordingDelegate emptyDelegate;
    // A plot and delegate of their own let the report count start from zero.
    auto empty = shownPlot(emptyDelegate);
    QTest::mouseClick(empty.get(), Qt::LeftButton, {}, at(30, 5));
    EXPECT_EQ(emptyDelegate.cursorReports, 0);
    EXPECT_FALSE(empty->cursor(0).shouldDraw());
}

// A drag selects samples only while the band is shown. The reported pair is ordered by index
// whichever way the pointer went, so callers can rely on first not exceeding second.
TEST(LinePlotMouse, SelectionIsTheSameDraggedEitherWay)
{
    RecordingDelegate delegate;
    auto plot = shownPlot(delegate);
    addTrace(*plot, 101);
    // Hidden band: a drag moves only the clicked cursor.
    drag(plot.get(), Qt::LeftButton, at(20, 5), at(60, 5));
    EXPECT_EQ(delegate.selectionReports, 0);
    EXPECT_EQ(plot->selectionStartIndex(), 0);

    plot->selectionBand().setShouldDraw(true);
    // The drag also moves from Y 5 to Y 3. That height has no effect, as the band covers the full
    // Y range.
    drag(plot.get(), Qt::LeftButton, at(20, 5), at(60, 3));
    const auto leftToRight = delegate.lastSelection;
    // With 101 samples over 0 … 100 the index equals the X value, so the ends read 20 and 60.
    EXPECT_EQ(leftToRight.first, 20);
    EXPECT_EQ(leftToRight.second, 60);
    EXPECT_GT(delegate.selectionReports, 0);
    EXPECT_DOUBLE_EQ(plot->selectionBand().regionRect().x(), 20.0);
    EXPECT_DOUBLE_EQ(plot->selectionBand().regionRect().width(), 40.0);
    EXPECT_DOUBLE_EQ(plot->selectionBand().terminus().y(), 10.0) << "the band spans the whole Y range";

    drag(plot.get(), Qt::LeftButton, at(60, 3), at(20, 5));
    EXPECT_EQ(delegate.lastSelection, leftToRight);

    // Leaving the view on the left starts at the first sample.
    drag(plot.get(), Qt::LeftButton, at(30, 5), QPoint(-40, 100));
    // -40 px would be X = -10, before the first sample, so the start is held at index 0.
    EXPECT_EQ(delegate.lastSelection.first, 0);
    EXPECT_EQ(delegate.lastSelection.second, 30);
}

// The dolly level is one static value shared by all plots, while pan and wheel act on the plot
// that receives the event. The order of the steps matters, since the second plot's dolly starts
// from the level the first one left.
TEST(LinePlotMouse, PanDollyAndWheel)
{
    RecordingDelegate delegate;
    auto plot = shownPlot(delegate);
    plot->setHorzZoomLevel(0.5);
    plot->setVertZoomLevel(0.5);
    plot->setMouseCursorMode(ZEVOLinePlot::PanMode);
    // Content follows the pointer: 40 px right is 5 units of the window left.
    drag(plot.get(), Qt::LeftButton, QPoint(200, 100), QPoint(240, 100));
    // At level 0.5 a pixel is 50 / 400 = 0.125 units, so 40 px take the centre from 50 to 45.
    EXPECT_DOUBLE_EQ(plot->camera().viewPos.x, 45.0);

    // The dolly: Alt held (as the window last saw it), a drag down by
    // 300 px raises the level by 1.001, up to 1.
    RecordingDelegate otherDelegate;
    // The extra height leaves room for a drag of 300 px.
    auto other = shownPlot(otherDelegate, 400, 400);
    other->setMouseCursorMode(ZEVOLinePlot::PanMode);
    // drag() is called without modifiers below, so the dolly depends on this key press having
    // reached the plot beforehand.
    QTest::keyPress(other.get(), Qt::Key_Alt, Qt::AltModifier);
    drag(other.get(), Qt::LeftButton, QPoint(200, 350), QPoint(200, 50));
    const double level = ZEVOLinePlot::dollyLevel();
    // The drag goes up, from row 350 to row 50, which lowers the level.
    EXPECT_LT(level, 1.0);
    EXPECT_DOUBLE_EQ(other->horzZoomLevel(), level);
    QTest::keyRelease(other.get(), Qt::Key_Alt, Qt::NoModifier);
    // Another plot's dolly starts where this one ended.
    QTest::keyPress(plot.get(), Qt::Key_Alt, Qt::AltModifier);
    drag(plot.get(), Qt::LeftButton, QPoint(200, 100), QPoint(200, 130));
    // 30 px down add 30 × 1.001 / 300 = 0.1001, capped at 1. The drag arrives in two moves, so the
    // sum is compared with a small tolerance.
    EXPECT_NEAR(ZEVOLinePlot::dollyLevel(), std::min(level + 30 * 1.001 / 300, 1.0), 1e-12);
    EXPECT_DOUBLE_EQ(plot->horzZoomLevel(), ZEVOLinePlot::dollyLevel());
    QTest::keyRelease(plot.get(), Qt::Key_Alt, Qt::NoModifier);

    // The wheel pans in every mode, also where clicks do nothing.
    plot->setMouseCursorMode(3);
    plot->setHorzZoomLevel(0.25);
    // Read after the zoom change, because a new level may itself move the centre.
    const double x = plot->camera().viewPos.x;
    // Qt counts 120 for a wheel notch, so this is five notches sideways. The pixel delta is empty,
    // which leaves only the angle to go by.
    QWheelEvent wheel(QPointF(200, 100), plot->mapToGlobal(QPointF(200, 100)), QPoint(), QPoint(120 * 5, 0),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(plot.get(), &wheel);
    const double unitsPerPixel = 100.0 * 0.25 / 400.0;
    // Five notches pan 20 px, or 4 px each. At 0.0625 units a pixel the centre moves by 1.25
    // units.
    EXPECT_NEAR(plot->camera().viewPos.x, x - 20.0 * unitsPerPixel, 1e-9);
    const std::size_t reports = delegate.horizontal.size();
    QTest::mouseClick(plot.get(), Qt::LeftButton, {}, QPoint(100, 100));
    EXPECT_EQ(delegate.horizontal.size(), reports) << "mode 3 clicks do nothing";
}

// moveCursor steps the index on the first trace, holds it within the samples, and places the other
// traces' cursors in proportion. A hidden cursor is first shown at an end sample instead of being
// stepped.
TEST(LinePlotMouse, KeyboardCursorSteps)
{
    RecordingDelegate delegate;
    auto plot = shownPlot(delegate);
    ZEVOTrace* first = addTrace(*plot, 1000);
    ZEVOTrace* second = addTrace(*plot, 500);

    plot->moveCursor(0, -5);
    EXPECT_EQ(first->cursorIndex1(), 999u) << "a hidden cursor goes to the last sample";
    EXPECT_TRUE(plot->cursor(0).shouldDraw());
    first->setCursorIndex(3, 0);
    // 3 - 5 stops at 0. The indices are unsigned, so a plain subtraction would wrap round to a
    // huge value.
    plot->moveCursor(0, -5);
    EXPECT_EQ(first->cursorIndex1(), 0u);
    first->setCursorIndex(997, 0);
    // 997 + 5 = 1002 lies past the end and stops at 999, the last of 1000 samples.
    plot->moveCursor(0, 5);
    EXPECT_EQ(first->cursorIndex1(), 999u);
    first->setCursorIndex(390, 0);
    plot->moveCursor(0, 10);
    EXPECT_EQ(first->cursorIndex1(), 400u);
    // 400 of 1000 samples corresponds to 200 of 500.
    EXPECT_EQ(second->cursorIndex1(), 200u) << "proportionally on the other traces";
    // One report for each of the four moves, including those stopped at an end. Setting an index
    // directly on the trace reports nothing.
    EXPECT_EQ(delegate.cursorReports, 4);
    EXPECT_FALSE(plot->cursor(1).shouldDraw());

    plot->setDrawBothCursors(true);
    plot->moveCursor(1, 1);
    EXPECT_EQ(first->cursorIndex2(), 0u) << "a hidden cursor 2 starts at the first sample";
    EXPECT_TRUE(plot->cursor(0).shouldDraw());
    EXPECT_TRUE(plot->cursor(1).shouldDraw());
}

TEST(LinePlotMouse, PointerImagesFollowModeAndKeys)
{
    const QCursor dolly = ZEVOLinePlotPointer::cursorFor(1, true, false, false);
    EXPECT_EQ(dolly.shape(), Qt::BitmapCursor);
    EXPECT_EQ(dolly.hotSpot(), ZEVOLinePlotPointer::hotSpot("Dolly.tiff", dolly.pixmap().width()));
    // The hot spot is looked up by image name and width. It is not scaled: half the width gives
    // (7, 6), not half of (31, 26).
    EXPECT_EQ(ZEVOLinePlotPointer::hotSpot("Dolly.tiff", 32), QPoint(31, 26));
    EXPECT_EQ(ZEVOLinePlotPointer::hotSpot("Dolly.tiff", 16), QPoint(7, 6));
    EXPECT_EQ(ZEVOLinePlotPointer::hotSpot("MagGlassPlusVert.tiff", 20), QPoint(6, 6));
    EXPECT_EQ(ZEVOLinePlotPointer::hotSpot("MagGlassPlus.tiff", 20), QPoint(26, 26));
    EXPECT_EQ(ZEVOLinePlotPointer::cursorFor(1, false, false, false).shape(), Qt::OpenHandCursor);
    // Mode 0 shows the cross whatever the three key flags say, and so does a number that is no
    // known mode.
    EXPECT_EQ(ZEVOLinePlotPointer::cursorFor(0, true, true, true).shape(), Qt::CrossCursor);
    EXPECT_EQ(ZEVOLinePlotPointer::cursorFor(7, false, false, false).shape(), Qt::CrossCursor);

    RecordingDelegate delegate;
    auto plot = shownPlot(delegate);
    plot->setMouseCursorMode(ZEVOLinePlot::PanMode);
    // The plot's own cursor(index) hides the QWidget function of the same name, so the pointer has
    // to be asked for with the class name.
    EXPECT_EQ(plot->QWidget::cursor().shape(), Qt::OpenHandCursor);
    QTest::keyPress(plot.get(), Qt::Key_Alt, Qt::AltModifier);
    EXPECT_EQ(plot->QWidget::cursor().shape(), Qt::BitmapCursor) << "the dolly";
    QTest::keyRelease(plot.get(), Qt::Key_Alt, Qt::NoModifier);
    EXPECT_EQ(plot->QWidget::cursor().shape(), Qt::OpenHandCursor);
}
