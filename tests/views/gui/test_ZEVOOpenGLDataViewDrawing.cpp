// What the trace view shows: a known sine grabbed from the frame and found
// along its curve by pixel statistics, with OpenGL where a context can be
// made and with the QPainter fallback elsewhere (the same tests run in both
// registrations of this executable).
#include "TestSignals.h"
#include "TraceViewTestSupport.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace viewtest;

namespace {

constexpr double kPi = 3.14159265358979323846;

struct CurveCheck {
    int columns = 0; // columns where the curve is inside the view
    int hits = 0; // of those, with green within a few rows of it
    int green = 0; // green pixels in the frame
    int strayGreen = 0; // green pixels far from the curve
};

// The rows the camera maps world Y to, and the world X of each column,
// follow the view's frustum: camera ± 1.001 × zoom at the data plane.
CurveCheck checkCurve(const QImage& image, const ZEVOOpenGLDataView& view, double periods, double amplitude)
{
    const double halfW = 1.001 * view.horzZoomLevel();
    const double halfH = 1.001 * view.vertZoomLevel();
    const double left = view.camera().viewPos[0] - halfW;
    const double bottom = view.camera().viewPos[1] - halfH;
    const int w = image.width();
    const int h = image.height();
    auto rowOf = [&](double y) { return (1.0 - (y - bottom) / (2.0 * halfH)) * h - 0.5; };
    auto curveAt = [&](double x) { return amplitude * std::sin(kPi * periods * x); }; // X 0...2 spans the trace

    CurveCheck c;
    std::vector<double> expected(static_cast<size_t>(w));
    for (int px = 0; px < w; ++px)
        expected[static_cast<size_t>(px)] = rowOf(curveAt(left + (px + 0.5) / w * 2.0 * halfW));
    for (int px = 6; px < w - 6; ++px) {
        const double row = expected[static_cast<size_t>(px)];
        if (row < 4 || row > h - 5)
            continue;
        ++c.columns;
        for (int dy = -4; dy <= 4; ++dy) {
            const int r = static_cast<int>(std::lround(row)) + dy;
            if (r >= 0 && r < h && isGreen(image.pixel(px, r))) {
                ++c.hits;
                break;
            }
        }
    }
    // The curve's rows over a little more than a column either side: steep
    // parts cross several rows within one column.
    std::vector<std::pair<double, double>> span(static_cast<size_t>(w));
    for (int px = 0; px < w; ++px) {
        double lo = 1e9, hi = -1e9;
        for (double sub = -2.0; sub <= 2.0; sub += 0.25) {
            const double r = rowOf(curveAt(left + (px + 0.5 + sub) / w * 2.0 * halfW));
            lo = std::min(lo, r);
            hi = std::max(hi, r);
        }
        span[static_cast<size_t>(px)] = {lo, hi};
    }
    for (int py = 0; py < h; ++py) {
        for (int px = 0; px < w; ++px) {
            if (!isGreen(image.pixel(px, py)))
                continue;
            ++c.green;
            const auto [lo, hi] = span[static_cast<size_t>(px)];
            if (py < lo - 5.0 || py > hi + 5.0)
                ++c.strayGreen;
        }
    }
    return c;
}

class TraceViewDrawing : public ::testing::Test {
protected:
    void SetUp() override { setUpPlainView(view); }
    ZEVOOpenGLDataView view;
};

} // namespace

TEST_F(TraceViewDrawing, UsesOpenGLExactlyWhereAContextCanBeMade)
{
    EXPECT_EQ(view.drawsWithOpenGL(), CustomOpenGL::isOpenGLAvailable());
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
        EXPECT_FALSE(view.drawsWithOpenGL());
    }
}

TEST_F(TraceViewDrawing, ASineLiesAlongItsCurve)
{
    struct Case {
        const char* name;
        float horzZoom;
        float vertZoom;
        float scrollX;
        float scrollY;
    };
    const Case cases[] = {
        {"whole", 1.0f, 1.0f, 0.0f, 0.0f},
        {"first-period", 0.5f, 1.0f, 0.0f, 0.0f}, // X 0 ... 1
        {"upper-right-quarter", 0.5f, 0.5f, 1.0f, 0.0f}, // X 1 ... 2, Y 0 ... 1
    };
    const std::vector<float> y = tsl::test::sine(2.0, 999.0, 0.8, 1000);
    view.setTraceData(y.data(), 0, static_cast<std::uint32_t>(y.size()), 1);
    for (const Case& c : cases) {
        view.setHorzZoomLevel(c.horzZoom);
        view.setVertZoomLevel(c.vertZoom);
        view.setCameraViewPositionFromScrollerX(c.scrollX);
        view.setCameraViewPositionFromScrollerY(c.scrollY);
        const QImage image = view.bitmapInsideRect();
        ASSERT_EQ(image.size(), QSize(400, 300)) << c.name;
        keepImage(image, std::string("trace-") + (view.drawsWithOpenGL() ? "gl-" : "painter-") + c.name);
        const CurveCheck check = checkCurve(image, view, 2.0, 0.8);
        ASSERT_GT(check.columns, 100) << c.name;
        EXPECT_GE(check.hits, check.columns * 97 / 100) << c.name;
        EXPECT_LE(check.strayGreen, check.green / 100) << c.name;
        // The background shows where nothing is drawn: the top-left corner.
        EXPECT_EQ(image.pixel(2, 2) & 0xFFFFFF, 0u) << c.name;
    }
}

TEST_F(TraceViewDrawing, DecimatedLongTracesKeepTheirShape)
{
    // 16 periods in 65536 samples, one min/max pair per column.
    view.setDecimateVertices(true);
    view.setDecimationThreshold(1.0f);
    view.setTraceDecimationType(1);
    const std::vector<float> y = tsl::test::sine(4.0, 65535.0, 0.8, 65536);
    view.setTraceData(y.data(), 0, static_cast<std::uint32_t>(y.size()), 1);
    ZEVOTraceScene scene;
    view.buildScene(scene);
    EXPECT_LT(scene.vertexCount(), 2000u) << "about two vertices a column";
    const QImage image = view.bitmapInsideRect();
    const CurveCheck check = checkCurve(image, view, 4.0, 0.8);
    EXPECT_GE(check.hits, check.columns * 97 / 100);
    EXPECT_LE(check.strayGreen, check.green / 100);
}

TEST_F(TraceViewDrawing, TraceZeroIsDrawnOnTop)
{
    const std::vector<float> flat(500, 0.25f);
    view.setTraceData(flat.data(), 0, 500, 1);
    view.setTraceData(flat.data(), 1, 500, 1);
    const QImage image = view.bitmapInsideRect();
    const int row = static_cast<int>(std::lround((1.0 - (0.25 + 1.001) / 2.002) * 300 - 0.5));
    EXPECT_TRUE(isGreen(image.pixel(200, row))) << std::hex << image.pixel(200, row);
}

TEST_F(TraceViewDrawing, GridDividesTheViewIntoTenthsAndFramesIt)
{
    // No traces: background, grid and frame only.
    const QImage image = view.bitmapInsideRect();
    keepImage(image, std::string("grid-") + (view.drawsWithOpenGL() ? "gl" : "painter"));
    auto isGrid = [](QRgb p) {
        return qRed(p) > 20 && std::abs(qRed(p) - qGreen(p)) < 8 && std::abs(qRed(p) - qBlue(p)) < 8;
    };
    // Vertical lines at every tenth of the width, within the 0.1 % of the
    // frustum's margin; a row away from the horizontal lines.
    const int row = 45;
    for (int k = 1; k <= 9; ++k) {
        const double x = (0.2 * k + 0.001) / 2.002 * 400.0;
        bool found = false;
        for (int dx = -2; dx <= 2 && !found; ++dx)
            found = isGrid(image.pixel(static_cast<int>(x) + dx, row));
        EXPECT_TRUE(found) << "line " << k;
    }
    // Between the lines: background.
    EXPECT_EQ(image.pixel(20, row) & 0xFFFFFF, 0u);
}

TEST_F(TraceViewDrawing, BitmapOfAPartIsThatPartTopRowFirst)
{
    // A trace high up: it must show in the upper half of the picture.
    const std::vector<float> high(500, 0.8f);
    view.setTraceData(high.data(), 0, 500, 1);
    const QImage whole = view.bitmapInsideRect();
    const QImage top = view.bitmapInsideRect(QRect(0, 0, 400, 150));
    const QImage bottom = view.bitmapInsideRect(QRect(0, 150, 400, 150));
    ASSERT_EQ(top.size(), QSize(400, 150));
    auto greenRows = [](const QImage& img) {
        int n = 0;
        for (int r = 0; r < img.height(); ++r)
            n += isGreen(img.pixel(img.width() / 2, r)) ? 1 : 0;
        return n;
    };
    EXPECT_GT(greenRows(top), 0);
    EXPECT_EQ(greenRows(bottom), 0);
    EXPECT_EQ(greenRows(whole), greenRows(top));
    // Opaque: every pixel's alpha is full.
    EXPECT_EQ(qAlpha(whole.pixel(10, 10)), 255);
    EXPECT_TRUE(view.bitmapInsideRect(QRect(500, 500, 10, 10)).isNull()) << "outside the view";
}
