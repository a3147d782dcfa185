// The line plot's picture, read back as pixels: the OpenGL pass on the
// run's display, the QPainter form offscreen. Grid lines where the window
// divides, logarithmic lines on the data, cursors with their harmonics,
// the trace's colour along its path, and the zoom band's dashes.
#include "PixelRuns.h"
#include "PlotTestSupport.h"

#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

using plottest::RecordingDelegate;
using namespace plottest;

namespace {

// Gives the pictures colours that can be told apart by pixel. The outline is blue so that a search
// for white finds grid lines and not the frame.
void blackPlotWithWhiteGrid(ZEVOLinePlot& plot)
{
    plot.setBackgroundColor(Qt::black);
    plot.setGridColor(Qt::white);
    plot.setOutlineColor(QColor(0, 0, 255));
    plot.setGridWidth(1.0f);
    plot.setDrawsGrid(true);
    plot.setNumberOfGridLines(9);
}

// Nine lines cut the extent into ten equal parts: over 400 px they stand at 40, 80, … 360. The
// ASSERT leaves only this helper, so a wrong count skips the position checks and the calling test
// goes on.
void expectAtFractions(const std::vector<double>& runs, double extent)
{
    ASSERT_EQ(runs.size(), 9u);
    for (std::size_t i = 0; i < runs.size(); ++i)
        EXPECT_NEAR(runs[i], 0.1 * double(i + 1) * extent, 1.6) << i;
}

} // namespace

TEST(LinePlotPicture, NineGridLinesDivideTheWindowAndStayWhenThePlotPans)
{
    RecordingDelegate delegate;
    auto plot = plottest::shownPlot(delegate, 400, 200);
    blackPlotWithWhiteGrid(*plot);
    const QImage picture = plot->bitmapInsideRect();
    expectAtFractions(columnRuns(picture, whiteish, 0.8), 400);
    expectAtFractions(rowRuns(picture, whiteish, 0.8), 200);

    // Grid lines belong to the window and not to the data. After zooming and panning on both axes
    // they are therefore expected at the same pixels as before.
    plot->setHorzZoomLevel(0.5);
    plot->setCameraViewPositionFromScrollerX(0.3);
    plot->setVertZoomLevel(0.5);
    plot->setCameraViewPositionFromScrollerY(0.8);
    const QImage panned = plot->bitmapInsideRect();
    expectAtFractions(columnRuns(panned, whiteish, 0.4), 400);
    expectAtFractions(rowRuns(panned, whiteish, 0.4), 200);
}

// From 20 to 20000 is three decades, so 900 px give 300 px to each. A line's place is the distance
// of its logarithm from log10(20), divided by 3 and multiplied by 900.
TEST(LinePlotPicture, LogarithmicLinesStandOnTheDecadesAndTheirMultiples)
{
    RecordingDelegate delegate;
    auto plot = plottest::shownPlot(delegate, 900, 200);
    blackPlotWithWhiteGrid(*plot);
    // Only the vertical lines follow the logarithmic axis, so the horizontal ones are left out of
    // the picture.
    plot->setDrawsHorizontalGrid(false);
    plot->setLogScaleX(true);
    plot->setAxis(20.0, 20000.0, 0.0, 10.0);
    const std::vector<double> runs = columnRuns(plot->bitmapInsideRect(), whiteish, 0.8);
    std::vector<double> expected;
    for (double decade : {10.0, 100.0, 1000.0, 10000.0})
        for (int m = 1; m <= 9; ++m)
            if (decade * m >= 20.0 && decade * m < 20000.0)
                expected.push_back((std::log10(decade * m) - std::log10(20.0)) / 3.0 * 900.0);
    // 8 lines from 20 to 90, 9 from 100 to 900, 9 from 1000 to 9000, and 10000 itself. The upper
    // end is excluded, so 20000 is not expected.
    ASSERT_EQ(expected.size(), 27u) << "20, 30, … 90, 100, … 10000";
    // 20 lies on the left edge, under the outline.
    expected.erase(expected.begin());
    ASSERT_EQ(runs.size(), expected.size());
    for (std::size_t i = 0; i < runs.size(); ++i)
        EXPECT_NEAR(runs[i], expected[i], 2.0) << i;
    EXPECT_LT(runs.back(), 890.0) << "no line at 20000";
    // log10(30 / 20) = 0.176, and 0.176 / 3 × 900 = 52.8.
    EXPECT_NEAR(runs.front(), 52.8, 2.0) << "the first line inside is 30";
}

// With 1024 samples over 0 … 1023, sample i stands at X = i, and the 1024 px wide view puts it at
// i × 1024 / 1023. A cursor at index 100 with three harmonics gives four lines, at 100, 200, 300
// and 400.
TEST(LinePlotPicture, HarmonicCursorLinesStandAtMultiplesOfTheCursorIndex)
{
    RecordingDelegate delegate;
    auto plot = plottest::shownPlot(delegate, 1024, 200);
    blackPlotWithWhiteGrid(*plot);
    plot->setDrawsGrid(false);
    plot->setAxis(0.0, 1023.0, 0.0, 10.0);
    plottest::addTrace(*plot, 1024);
    ZEVOCursor& cursor = plot->cursor(0);
    cursor.setPathColor(Qt::red);
    // The class name selects the base's setter, whatever ZEVOCursor itself declares under that
    // name.
    cursor.ZEVOPathElement::setPathWidth(1.0);
    cursor.setDrawHorizontalBar(false);
    cursor.setShouldDraw(true);
    cursor.setHarmonicCursorCount(3);
    plot->selectedTrace()->setCursorIndex1(100);
    // Each call captures a new picture, so a changed cursor index shows without building the plot
    // again.
    const auto expectLines = [&](const std::vector<double>& indices) {
        const std::vector<double> runs = columnRuns(plot->bitmapInsideRect(), reddish, 0.5);
        ASSERT_EQ(runs.size(), indices.size());
        for (std::size_t i = 0; i < runs.size(); ++i)
            EXPECT_NEAR(runs[i], indices[i] * 1024.0 / 1023.0, 1.6) << indices[i];
    };
    expectLines({100, 200, 300, 400});
    plot->selectedTrace()->setCursorIndex1(400);
    // The harmonics of 400 would be 800, 1200 and 1600. Only 800 lies within 0 … 1023, so two
    // lines remain.
    expectLines({400, 800});
}

// One full sine between 1 and 9 is drawn, then sampled every seventh column. The mean row of the
// green pixels in a column must lie near the row worked out from the formula.
TEST(LinePlotPicture, TheTraceColourFollowsItsSine)
{
    RecordingDelegate delegate;
    auto plot = plottest::shownPlot(delegate, 400, 200);
    blackPlotWithWhiteGrid(*plot);
    plot->setDrawsGrid(false);
    std::vector<float> y(400);
    for (std::size_t i = 0; i < y.size(); ++i)
        y[i] = static_cast<float>(5.0 + 4.0 * std::sin(2.0 * std::numbers::pi * double(i) / 399.0));
    plot->traceList().push_back(std::make_unique<ZEVOTrace>(y.data(), y.size()));
    // Must follow the change to the trace list, because the vertex buffer is sized for the longest
    // trace here.
    plot->findLongestTrace();
    ZEVOTrace& trace = *plot->traceList().back();
    trace.setPathColor(QColor(0, 255, 0));
    trace.ZEVOPathElement::setPathWidth(2.0);
    trace.setShouldDraw(true);
    const QImage picture = plot->bitmapInsideRect();
    int columns = 0;
    for (int x = 10; x < 390; x += 7) {
        // 10 units over 200 px are 20 px a unit, and rows count downwards, so the value 5 falls on
        // row 100. The added 0.5 takes the middle of the pixel column.
        const double expected = 200.0 - (5.0 + 4.0 * std::sin(2.0 * std::numbers::pi * (x + 0.5) / 400.0)) * 20.0;
        double sum = 0;
        int n = 0;
        for (int row = 0; row < 200; ++row) {
            const QRgb p = picture.pixel(x, row);
            if (qGreen(p) > 128 && qRed(p) < 100 && qBlue(p) < 100) {
                sum += row + 0.5;
                ++n;
            }
        }
        // Also protects the division by n below.
        ASSERT_GT(n, 0) << "column " << x;
        // The steepest stretch spreads a column over several rows.
        EXPECT_NEAR(sum / n, expected, 4.0) << "column " << x;
        ++columns;
    }
    // Columns 10 to 388 in steps of 7 make 55, so this shows that the loop really ran across the
    // plot.
    EXPECT_GT(columns, 50);
}

// The picture is taken in the middle of a drag: the button is pressed and moved but not yet
// released, since the band exists only until the release.
TEST(LinePlotPicture, AZoomDragShowsABlackAndWhiteDashedBand)
{
    RecordingDelegate delegate;
    auto plot = plottest::shownPlot(delegate, 400, 200);
    blackPlotWithWhiteGrid(*plot);
    plot->setDrawsGrid(false);
    // A mid-gray background lets black and white dashes both stand out, and leaves the gaps
    // recognisable as neither.
    plot->setBackgroundColor(QColor(128, 128, 128));
    plot->setMouseCursorMode(ZEVOLinePlot::ZoomMode);
    QTest::mousePress(plot.get(), Qt::LeftButton, {}, QPoint(80, 160));
    QTest::mouseMove(plot.get(), QPoint(160, 100));
    QTest::mouseMove(plot.get(), QPoint(240, 40));
    ASSERT_TRUE(plot->isDraggingZoomBand());
    const QImage picture = plot->bitmapInsideRect();
    // Saves the picture for viewing only when the environment variable names a directory; the
    // checks do not depend on it.
    if (const char* keep = std::getenv("TESSALINE_TEST_IMAGES"))
        picture.save(QString("%1/zoom-band.png").arg(keep));
    int black = 0, white = 0, gray = 0;
    // The band runs from column 80 to 240 with its top edge on row 40. The scan keeps 10 px away
    // from the corners, where the side edges would be counted too.
    for (int x = 90; x < 230; ++x) {
        int darkest = 255, lightest = 0;
        // Five rows around the edge allow for a line drawn a pixel or two off.
        for (int row = 38; row <= 42; ++row) {
            darkest = std::min(darkest, qGray(picture.pixel(x, row)));
            lightest = std::max(lightest, qGray(picture.pixel(x, row)));
        }
        // Each comparison adds 0 or 1. A column is a gap only if all five rows stay near the
        // background gray. Of the 140 columns, more than a tenth must be of each kind.
        black += darkest < 90;
        white += lightest > 170;
        gray += darkest > 100 && lightest < 160;
    }
    EXPECT_GT(black, 14) << "black dashes along the top edge";
    EXPECT_GT(white, 14) << "white dashes between them";
    EXPECT_GT(gray, 14) << "and gaps";
    QTest::mouseRelease(plot.get(), Qt::LeftButton, {}, QPoint(240, 40));
}
