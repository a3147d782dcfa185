// What the 3-D view shows and how it answers the mouse: a small flat
// history read back cell by cell against the grey ramp worked out by hand,
// with OpenGL where a context can be made and with the QPainter fallback
// elsewhere (both registrations of this executable run these tests).
#include "TraceViewTestSupport.h"

#include "ZEVOOpenGLDataView3D.h"

#include <QElapsedTimer>
#include <QScreen>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

using namespace viewtest;

namespace {

constexpr int kColumns = 4;
constexpr int kRows = 8;
constexpr int kWidth = 400;
constexpr int kHeight = 300;

const float kX[kColumns] = {-0.75f, -0.25f, 0.25f, 0.75f};
// Uneven columns take the strips rather than the texture.
const float kUnevenX[kColumns] = {-0.9f, -0.5f, 0.3f, 0.8f};

float rowY(int r) { return -0.875f + 0.25f * r; }

// Column c, row r holds a value whose grey on the black-to-white map is
// 8 (4 c + r) + 4: (v + 0.5) x 255 truncated, v chosen on a byte.
float cellValue(int c, int r) { return (8.0f * (4 * c + r) + 4.0f) / 255.0f - 0.5f; }
int cellGrey(int c, int r) { return 8 * (4 * c + r) + 4; }

// The flat camera sees camera ± 1.001 x zoom at the data plane.
QPoint pixelOf(float x, float y)
{
    const double half = 1.001;
    return QPoint(static_cast<int>((x + half) / (2 * half) * kWidth),
                  static_cast<int>((1.0 - (y + half) / (2 * half)) * kHeight));
}

class View3DTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        view.setBackgroundColor(tsl::Color::deviceRGB(0, 0, 0.2));
        view.setGridColor(tsl::Color::deviceRGB(0.5, 0.5, 0.5));
        view.setCursorColor(tsl::Color::deviceRGB(1, 0, 0), 0);
        view.setCursorColor(tsl::Color::deviceRGB(0, 1, 0), 1);
        view.setCursorWidth(3.0f);
        view.setDataWindowController(&window);
        view.resize(kWidth, kHeight);
        view.show();
        settle(50);
    }
    void TearDown() override { view.setDataWindowController(nullptr); }

    void fillHistory(const float* x = kX)
    {
        std::vector<float> y(kRows);
        for (int r = 0; r < kRows; ++r)
            y[static_cast<std::size_t>(r)] = rowY(r);
        view.setDataBufferSize(kColumns, kRows);
        view.setXData(x, kColumns);
        view.setYData(y.data(), kRows);
        view.setColorScheme(1);
        for (int c = 0; c < kColumns; ++c) {
            std::vector<float> z(kRows);
            for (int r = 0; r < kRows; ++r)
                z[static_cast<std::size_t>(r)] = cellValue(c, r);
            view.appendZData(z.data(), kRows);
        }
        view.redraw();
    }

    QImage frame()
    {
        settle(30);
        return view.bitmapInsideRect();
    }

    RecordingWindow window;
    ZEVOOpenGLDataView3D view;
};

} // namespace

TEST_F(View3DTest, FlatHistoryCellsTakeTheirMapColours)
{
    for (const float* x : {kX, kUnevenX}) {
        fillHistory(x);
        const QImage image = frame();
        keepImage(image, drawsWithOpenGLHere() ? "view3d_flat_gl" : "view3d_flat_painter");
        int checked = 0;
        // Just inside each cell from its own vertex, where the strip starts.
        for (int c = 0; c + 1 < kColumns; ++c)
            for (int r = 0; r + 1 < kRows; ++r) {
                const QPoint p = pixelOf(x[c], rowY(r)) + QPoint(2, -2);
                const QRgb got = image.pixel(p);
                const int grey = cellGrey(c, r);
                EXPECT_NEAR(qRed(got), grey, 12) << "column " << c << " row " << r << " x0 " << x[0];
                EXPECT_NEAR(qGreen(got), grey, 12) << "column " << c << " row " << r << " x0 " << x[0];
                EXPECT_NEAR(qBlue(got), grey, 12) << "column " << c << " row " << r << " x0 " << x[0];
                ++checked;
            }
        EXPECT_EQ(checked, (kColumns - 1) * (kRows - 1));
    }
    const QImage image = frame();
    // Outside the history's X range the background shows.
    const QRgb outside = image.pixel(5, kHeight / 2);
    EXPECT_NEAR(qBlue(outside), 51, 3);
    EXPECT_LT(qRed(outside), 4);
}

TEST_F(View3DTest, SurfaceTypesOneAndTwoGiveTheSameImage)
{
    fillHistory();
    view.setDrawsGridZVO(true);
    view.setShouldDrawMesh(true);
    view.setMeshType(1);
    view.setRotation({-55.0f, 1.0f, 0.0f, 0.0f});
    view.setSurfaceType(1);
    const QImage one = frame();
    keepImage(one, drawsWithOpenGLHere() ? "view3d_surface_gl" : "view3d_surface_painter");
    view.setSurfaceType(2);
    const QImage two = frame();
    ASSERT_FALSE(one.isNull());
    EXPECT_EQ(one, two);
    // And the 3-D picture is not the flat one (with OpenGL; the painter
    // shows the flat map for every type).
    view.setSurfaceType(0);
    const QImage flat = frame();
    if (drawsWithOpenGLHere())
        EXPECT_NE(flat, one);
    else
        EXPECT_EQ(flat, one);
}

TEST_F(View3DTest, SchemeThreeLeavesBackgroundAndGridOnly)
{
    fillHistory();
    view.setDrawsGridZVO(true);
    view.setBackgroundColor(tsl::Color::deviceRGB(0, 0, 0));
    view.setColorScheme(3);
    const QImage image = frame();
    int grid = 0;
    int other = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            // Black, grid grey, or a blend of the two along smoothed lines.
            if (std::abs(qRed(p) - qGreen(p)) > 3 || std::abs(qGreen(p) - qBlue(p)) > 3)
                ++other;
            else if (qRed(p) > 60)
                ++grid;
        }
    EXPECT_EQ(other, 0);
    EXPECT_GT(grid, 500);
}

TEST_F(View3DTest, ThePrintImageIsTheScreen)
{
    fillHistory();
    view.setDrawsGridZVO(true);
    // Away from where the other tests' windows open, on top.
    view.move(840, 680);
    view.raise();
    for (int type : {0, 1}) {
        view.setSurfaceType(type);
        QImage printed;
        QImage screen;
        // What the window system shows of the view, once it has caught up
        // and no other test's window (they share one display) lies over it.
        QElapsedTimer clock;
        clock.start();
        while ((printed.isNull() || printed != screen) && clock.elapsed() < 20000) {
            view.raise();
            printed = frame();
            screen = view.screen()->grabWindow(view.winId()).toImage().convertToFormat(QImage::Format_RGB32);
        }
        ASSERT_EQ(printed.size(), screen.size());
        EXPECT_EQ(printed, screen) << "type " << type;
        // A part of the view is that part of the whole.
        const QRect part(40, 30, 120, 90);
        EXPECT_EQ(view.bitmapInsideRect(part), printed.copy(part));
    }
}

TEST_F(View3DTest, ClicksPlaceCursorsOnColumnsAndRows)
{
    // No data yet: a click places nothing.
    click(&view, Qt::LeftButton, Qt::NoModifier, QPointF(200, 150));
    EXPECT_EQ(window.enableCount, 0);
    EXPECT_FALSE(view.shouldDrawCursor(0));

    fillHistory();
    // Column: 3 x (px x 2 / 400 + 0 + 1 - 1) x 0.5; px 300 -> 2.25 -> 2.
    // Row: l = (300 - py) x 2 / 300; py 75 -> 1.5 -> 7 x 1.5 x 0.5 = 5.25 -> 5.
    click(&view, Qt::LeftButton, Qt::NoModifier, QPointF(300, 75));
    EXPECT_EQ(view.cursorXIndexForCursor(0), 2);
    EXPECT_EQ(view.cursorYIndexForCursor(0), 5);
    EXPECT_TRUE(view.shouldDrawCursor(0));
    EXPECT_EQ(window.enableCount, 1);
    EXPECT_FLOAT_EQ(view.cursorLocation(0)[0], kX[2]);
    EXPECT_FLOAT_EQ(view.cursorLocation(0)[1], rowY(5));
    // Shift-click and right click place cursor 1; shift-right cursor 0.
    click(&view, Qt::LeftButton, Qt::ShiftModifier, QPointF(0, 300));
    EXPECT_EQ(view.cursorXIndexForCursor(1), 0);
    EXPECT_EQ(view.cursorYIndexForCursor(1), 0);
    click(&view, Qt::RightButton, Qt::NoModifier, QPointF(400, 0));
    EXPECT_EQ(view.cursorXIndexForCursor(1), 3);
    EXPECT_EQ(view.cursorYIndexForCursor(1), 7);
    click(&view, Qt::RightButton, Qt::ShiftModifier, QPointF(140, 150));
    EXPECT_EQ(view.cursorXIndexForCursor(0), 1); // 3 x 0.7 x 0.5 = 1.05
    EXPECT_EQ(view.cursorYIndexForCursor(0), 4); // 7 x 1 x 0.5 = 3.5 -> 4

    // Logarithmic rows: 7 ^ (l / 2); py 150 -> l = 1 -> 2.65 -> 3.
    view.setLogScaleY(true);
    click(&view, Qt::LeftButton, Qt::NoModifier, QPointF(300, 150));
    EXPECT_EQ(view.cursorYIndexForCursor(0), 3);

    // The cursor lines are drawn in the cursor's colour.
    const QImage image = frame();
    const QPoint at = pixelOf(kX[2], 0.0f);
    bool red = false;
    for (int dx = -3; dx <= 3; ++dx)
        red = red || (qRed(image.pixel(at.x() + dx, at.y())) > 200 && qGreen(image.pixel(at.x() + dx, at.y())) < 80);
    EXPECT_TRUE(red);
}

TEST_F(View3DTest, CursorSettersClampAndTheLogSwitchShiftsRows)
{
    fillHistory();
    view.moveCursor(0, -5);
    EXPECT_EQ(view.cursorXIndexForCursor(0), 0);
    view.moveCursor(0, 99);
    EXPECT_EQ(view.cursorXIndexForCursor(0), kColumns - 1);
    view.moveCursorUp(0, 99);
    EXPECT_EQ(view.cursorYIndexForCursor(0), kRows - 1);
    view.moveCursorUp(0, -99);
    EXPECT_EQ(view.cursorYIndexForCursor(0), 0);
    EXPECT_TRUE(view.shouldDrawCursor(0));
    EXPECT_TRUE(window.waitFor([&] { return !window.cursorReports.empty(); }));

    // Row 0 stays on row 0; row 3 goes to 2 and back.
    view.setCursorYIndex(3, 1);
    view.setLogScaleY(true);
    EXPECT_EQ(view.cursorYIndexForCursor(0), 0);
    EXPECT_EQ(view.cursorYIndexForCursor(1), 2);
    view.setLogScaleY(true);
    EXPECT_EQ(view.cursorYIndexForCursor(1), 2);
    view.setLogScaleY(false);
    EXPECT_EQ(view.cursorYIndexForCursor(1), 3);
    EXPECT_EQ(view.cursorYIndexForCursor(0), 1);
}

TEST_F(View3DTest, SurfaceTypeChangesReportScrollBarsWithoutNaN)
{
    fillHistory();
    view.setSurfaceType(1);
    view.setSurfaceType(0);
    std::lock_guard<std::mutex> lock(window.mutex);
    ASSERT_GE(window.horz.size(), 2u);
    for (const auto& s : window.horz)
        EXPECT_FALSE(std::isnan(s.offset));
    for (const auto& s : window.vert)
        EXPECT_FALSE(std::isnan(s.offset));
    EXPECT_EQ(window.horz.back().offset, 0.5);
    EXPECT_EQ(window.vert.back().offset, 0.5);
}

TEST_F(View3DTest, PanAndDollyDragsMoveThe3DCamera)
{
    fillHistory();
    view.setSurfaceType(1);
    view.setMouseCursorMode(1);
    const double z = view.camera().viewPos[2];
    // Option-drag 150 points down: z + (start - y) x z / -300 = 1.5 z.
    drag(&view, Qt::LeftButton, Qt::AltModifier, QPointF(200, 100), QPointF(200, 250), 1);
    EXPECT_NEAR(view.camera().viewPos[2], 1.5 * z, 1e-6);
    drag(&view, Qt::LeftButton, Qt::AltModifier, QPointF(200, 0), QPointF(200, 3000), 1);
    EXPECT_DOUBLE_EQ(view.camera().viewPos[2], ZEVOSurfaceCamera::kMaxDolly);
    const double x = view.camera().viewPos[0];
    drag(&view, Qt::LeftButton, Qt::NoModifier, QPointF(200, 150), QPointF(240, 150), 1);
    EXPECT_LT(view.camera().viewPos[0], x);

    // Back to flat and to 3-D: the dollied camera returns.
    view.setSurfaceType(0);
    EXPECT_DOUBLE_EQ(view.camera().viewPos[2], 1.001);
    view.setSurfaceType(1);
    EXPECT_DOUBLE_EQ(view.camera().viewPos[2], ZEVOSurfaceCamera::kMaxDolly);

    // A trackball drag rotates the 3-D surface.
    view.setMouseCursorMode(3);
    drag(&view, Qt::LeftButton, Qt::NoModifier, QPointF(150, 150), QPointF(250, 150), 4);
    EXPECT_NE(view.rotationZVO()[0], 0.0f);
}

TEST_F(View3DTest, DecimatedStripsMeetWithoutGaps)
{
    // 1000 uneven columns in 400 points: every second column makes a strip
    // edge, and each strip reaches the next edge.
    constexpr int n = 1000;
    std::vector<float> x(n);
    for (int k = 0; k < n; ++k)
        x[static_cast<std::size_t>(k)] = -0.9f + 1.8f * std::pow(k / (n - 1.0f), 1.3f);
    std::vector<float> y(kRows);
    for (int r = 0; r < kRows; ++r)
        y[static_cast<std::size_t>(r)] = rowY(r);
    view.setDecimateVertices(true);
    view.setDecimationThreshold(1.0f);
    view.setDataBufferSize(n, kRows);
    view.setXData(x.data(), n);
    view.setYData(y.data(), kRows);
    view.setColorScheme(1);
    const std::vector<float> white(kRows, 0.5f);
    for (int k = 0; k < n; ++k)
        view.appendZData(white.data(), kRows);
    view.redraw();
    const QImage image = frame();
    EXPECT_EQ(view.horizontalDecimation(), 2u);
    const QPoint from = pixelOf(x.front(), rowY(kRows - 1)) + QPoint(2, 2);
    const QPoint to = pixelOf(x.back(), rowY(0)) - QPoint(2, 2);
    int gaps = 0;
    for (int py = from.y(); py <= to.y(); ++py)
        for (int px = from.x(); px <= to.x(); ++px)
            gaps += qRed(image.pixel(px, py)) < 240;
    EXPECT_EQ(gaps, 0);
}

namespace {

// More rows than the view shows, so the surface keeps some per cell, and
// columns that differ in where their peaks lie; column 30 rises out of the
// box, where the clip planes must cut it.
constexpr int kSurfaceRows = 600;

std::vector<float> surfaceColumn(int c)
{
    std::vector<float> z(kSurfaceRows);
    for (int r = 0; r < kSurfaceRows; ++r)
        z[static_cast<std::size_t>(r)] =
            static_cast<float>(0.4 * std::sin(0.05 * r + 0.9 * c) * std::cos(0.011 * r * (c % 5 + 1)));
    if (c == 30)
        z[kSurfaceRows / 2] = 0.9f;
    return z;
}

std::vector<float> evenCoordinates(int n)
{
    std::vector<float> v(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        v[static_cast<std::size_t>(i)] = -1.0f + 2.0f * static_cast<float>(i) / static_cast<float>(n - 1);
    return v;
}

// An empty ring of `columns` on the tilted 3-D surface, with grid and cursor.
void showSurface(ZEVOOpenGLDataView3D& v, int columns)
{
    v.setDrawsGridZVO(true);
    v.setDrawCursor(true, 0);
    v.setDataBufferSize(columns, kSurfaceRows);
    const std::vector<float> x = evenCoordinates(columns);
    const std::vector<float> y = evenCoordinates(kSurfaceRows);
    v.setXData(x.data(), columns);
    v.setYData(y.data(), kSurfaceRows);
    v.setSurfaceType(1);
    v.setRotation({-50.0f, 1.0f, 0.2f, 0.0f});
    v.setCursorXIndex(5, 0);
}

// Columns first ... first + columns - 1 drawn at once by a view of their own.
QImage surfaceDrawnAtOnce(int columns, int first)
{
    ZEVOOpenGLDataView3D once;
    once.setBackgroundColor(tsl::Color::deviceRGB(0, 0, 0.2));
    once.setGridColor(tsl::Color::deviceRGB(0.5, 0.5, 0.5));
    once.setCursorColor(tsl::Color::deviceRGB(1, 0, 0), 0);
    once.setCursorWidth(3.0f);
    once.resize(kWidth, kHeight);
    once.show();
    showSurface(once, columns);
    for (int c = first; c < first + columns; ++c) {
        const std::vector<float> z = surfaceColumn(c);
        once.appendZData(z.data(), kSurfaceRows);
    }
    once.redraw();
    settle(30);
    return once.bitmapInsideRect();
}

} // namespace

TEST_F(View3DTest, ARunningSurfaceEqualsTheSameHistoryDrawnAtOnce)
{
    constexpr int columns = 16;
    showSurface(view, columns);
    // One column per frame, twice round the ring, two at once now and then.
    int appended = 0;
    while (appended < 2 * columns + 5) {
        for (int i = 0; i < (appended % 7 == 3 ? 2 : 1); ++i) {
            const std::vector<float> z = surfaceColumn(appended++);
            view.appendZData(z.data(), kSurfaceRows);
        }
        view.redraw();
        frame();
    }
    if (drawsWithOpenGLHere()) {
        EXPECT_GT(view.surfaceRowsKept(), 0);
        EXPECT_LT(view.surfaceRowsKept(), kSurfaceRows);
    }
    const QImage running = frame();
    ASSERT_FALSE(running.isNull());
    EXPECT_EQ(running, surfaceDrawnAtOnce(columns, appended - columns));
}

TEST_F(View3DTest, ANewColumnCountRedrawsTheWholeSurface)
{
    // Same rows, so the surface keeps the same ones per column; only the
    // number of columns changes, both ways.
    int first = 0;
    for (int columns : {8, 16, 5}) {
        showSurface(view, columns);
        for (int c = 0; c < columns; ++c) {
            const std::vector<float> z = surfaceColumn(first + c);
            view.appendZData(z.data(), kSurfaceRows);
        }
        view.redraw();
        const QImage shown = frame();
        EXPECT_EQ(shown, surfaceDrawnAtOnce(columns, first)) << columns << " columns";
        first += columns;
    }
}
