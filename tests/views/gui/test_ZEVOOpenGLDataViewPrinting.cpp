// The trace view's page form, drawn into an image as a PDF page or a
// printer would get it, and measured: where cursors, bars and grid lines
// land against the page mapping worked out here from the world positions,
// how harmonic cursors are dashed, and what never reaches paper.
#include "TraceViewTestSupport.h"
#include "ZEVOTraceScene.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

using namespace viewtest;

namespace {

constexpr int kPageWidth = 400;
constexpr int kPageHeight = 300;

QImage printed(ZEVOOpenGLDataView& view)
{
    QImage image(kPageWidth, kPageHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    view.drawPrintForm(painter, QRectF(0, 0, kPageWidth, kPageHeight));
    return image;
}

bool isCursorBlue(QRgb p) { return qBlue(p) > 120 && qRed(p) < 80; }
bool isGridGrey(QRgb p)
{
    return qRed(p) > 25 && qRed(p) < 110 && std::abs(qRed(p) - qGreen(p)) < 12 && std::abs(qRed(p) - qBlue(p)) < 12;
}

// Centres (pixel centre = index + 0.5) of the runs of columns, or rows,
// in which at least `share` of the pixels pass.
std::vector<double> lineCentres(const QImage& image, const std::function<bool(QRgb)>& pass, double share, bool columns)
{
    const int along = columns ? image.width() : image.height();
    const int across = columns ? image.height() : image.width();
    std::vector<double> centres;
    double weight = 0.0;
    double moment = 0.0;
    for (int i = 0; i <= along; ++i) {
        int count = 0;
        for (int j = 0; i < along && j < across; ++j)
            count += pass(columns ? image.pixel(i, j) : image.pixel(j, i)) ? 1 : 0;
        if (i < along && count >= share * across) {
            weight += count;
            moment += count * (i + 0.5);
        } else if (weight > 0.0) {
            centres.push_back(moment / weight);
            weight = moment = 0.0;
        }
    }
    return centres;
}

// Page X, from the left, of world X: camera ± zoom across the width, half
// a point to the right.
double pageX(double x, const ZEVOOpenGLDataView& view)
{
    const double zH = view.horzZoomLevel();
    return (x - view.camera().viewPos[0] + zH) * kPageWidth / (2.0 * zH) + 0.5;
}

// Page row, from the top, of world Y: Y runs up the page, half a point up.
double pageRow(double y, const ZEVOOpenGLDataView& view)
{
    const double zV = view.vertZoomLevel();
    return kPageHeight - ((y - view.camera().viewPos[1] + zV) * kPageHeight / (2.0 * zV) + 0.5);
}

class TraceViewPrinting : public ::testing::Test {
protected:
    void SetUp() override
    {
        setUpPlainView(view, kPageWidth, kPageHeight);
        view.setCursorWidth(1.0f);
        view.setTraceWidth(1.0f);
    }
    ZEVOOpenGLDataView view;
};

} // namespace

TEST_F(TraceViewPrinting, CursorAndBarLandWhereThePageMappingPutsThem)
{
    struct Case {
        bool bipolarX;
        float horzZoom, scrollX, vertZoom, scrollY;
        std::uint32_t index;
        float barValue;
    };
    const Case cases[] = {
        {false, 1.0f, 0.0f, 1.0f, 0.0f, 30, 0.5f},  {false, 0.25f, 0.6f, 1.0f, 0.0f, 57, -0.25f},
        {true, 1.0f, 0.0f, 0.5f, 0.2f, 30, 0.3f},   {true, 0.5f, 0.3f, 0.5f, 0.8f, 20, -0.6f},
        {true, 0.125f, 0.9f, 1.0f, 0.0f, 91, 0.1f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "bipolar " << c.bipolarX << " zoom " << c.horzZoom << "/" << c.vertZoom
                                        << " index " << c.index);
        view.setIsBipolarInX(c.bipolarX);
        std::vector<float> y(101, c.barValue);
        view.setYData(y.data(), nullptr, 0, 101, 1);
        view.setDrawTrace(false, 0);
        view.resetView();
        view.setHorzZoomLevel(c.horzZoom);
        view.setVertZoomLevel(c.vertZoom);
        if (c.horzZoom < 1.0f)
            view.setCameraViewPositionFromScrollerX(c.scrollX);
        if (c.vertZoom < 1.0f)
            view.setCameraViewPositionFromScrollerY(c.scrollY);
        view.setCursorIndex(c.index, 0);
        view.setDrawCursor(true, 0);
        view.setHorzCursorBarIndex(0, 0);

        const QImage page = printed(view);
        keepImage(page, "printed-cursor");
        // The cursor's world X: 2k / (n - 1), or 2k / n - 1 when bipolar.
        const double x = c.bipolarX ? 2.0 * c.index / 101.0 - 1.0 : 2.0 * c.index / 100.0;
        const std::vector<double> columns = lineCentres(page, isCursorBlue, 0.6, true);
        ASSERT_EQ(columns.size(), 1u);
        EXPECT_NEAR(columns[0], pageX(x, view), 0.5);
        const std::vector<double> rows = lineCentres(page, isCursorBlue, 0.6, false);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_NEAR(rows[0], pageRow(c.barValue, view), 0.5);
    }
}

TEST_F(TraceViewPrinting, ZoomedLogarithmicGridLinesStandOverTheirFrequencies)
{
    const float low = 20.0f;
    const float high = 20000.0f;
    view.setLogScaleX(true);
    view.setMaxXValue(high, low);
    view.setHorzZoomLevel(0.25f);
    view.setCameraViewPositionFromScrollerX(0.35f);
    const QImage page = printed(view);
    keepImage(page, "printed-log-grid");

    // Every 1-9 times a power of ten from 20 Hz up, where it falls inside
    // the page (clear of the frame).
    std::vector<double> expected;
    const double span = std::log10(double(high)) - std::log10(double(low));
    for (double decade = 10.0; decade < high; decade *= 10.0) {
        for (int k = 1; k <= 9; ++k) {
            const double v = k * decade;
            if (v < low || v >= high)
                continue;
            const double px = pageX(2.0 * (std::log10(v) - std::log10(double(low))) / span, view);
            if (px > 4.0 && px < kPageWidth - 4.0)
                expected.push_back(px);
        }
    }
    ASSERT_GE(expected.size(), 4u);
    std::vector<double> found;
    for (double c : lineCentres(page, isGridGrey, 0.6, true))
        if (c > 4.0 && c < kPageWidth - 4.0)
            found.push_back(c);
    ASSERT_EQ(found.size(), expected.size());
    for (std::size_t i = 0; i < found.size(); ++i)
        EXPECT_NEAR(found[i], expected[i], 0.6) << "line " << i;
}

TEST_F(TraceViewPrinting, HarmonicCursorsAreDashedTwelveOnFourOff)
{
    std::vector<float> y(200, 0.0f);
    view.setYData(y.data(), nullptr, 0, 200, 1);
    view.setDrawTrace(false, 0);
    view.setCursorIndex(20, 0);
    view.setDrawCursor(true, 0);
    view.setHarmonicCursorCount(2, 0);
    const QImage page = printed(view);
    keepImage(page, "printed-harmonics");

    // The cursor itself is solid; its two harmonics are dashed.
    const std::vector<double> solid = lineCentres(page, isCursorBlue, 0.95, true);
    const std::vector<double> any = lineCentres(page, isCursorBlue, 0.5, true);
    ASSERT_EQ(solid.size(), 1u);
    ASSERT_EQ(any.size(), 3u);
    for (int i = 1; i < 3; ++i) {
        const int column = int(any[std::size_t(i)]);
        std::vector<int> on;
        std::vector<int> off;
        int run = 0;
        bool inDash = isCursorBlue(page.pixel(column, 0));
        for (int r = 0; r <= kPageHeight; ++r) {
            const bool lit = r < kPageHeight && isCursorBlue(page.pixel(column, r));
            if (r < kPageHeight && lit == inDash) {
                ++run;
                continue;
            }
            (inDash ? on : off).push_back(run);
            inDash = lit;
            run = 1;
        }
        // Whole runs only: not the ones cut by the page edges.
        ASSERT_GT(on.size(), 4u);
        for (std::size_t k = 1; k + 1 < on.size(); ++k)
            EXPECT_NEAR(on[k], 12, 1.5) << "dash " << k;
        for (std::size_t k = 1; k + 1 < off.size(); ++k)
            EXPECT_NEAR(off[k], 4, 1.5) << "gap " << k;
    }
}

TEST_F(TraceViewPrinting, PaperGetsNoSelectionAndTheTraceBufferStaysAsItWas)
{
    std::vector<float> y(64, 0.25f);
    y[0] = -std::numeric_limits<float>::infinity();
    y[1] = 0.3f;
    y[10] = -1e30f;
    view.setYData(y.data(), nullptr, 0, 64, 1);
    view.setSelectionColor(tsl::Color::deviceRGB(1, 0, 1));
    view.setDrawSelectionRegion(true);
    view.setSelectionStartIndex(5);
    view.setSelectionEndIndex(40);

    ZEVOTraceScene scene;
    view.buildPrintScene(scene, kPageWidth, kPageHeight);
    const ZEVOScenePrimitive* strip = nullptr;
    for (std::size_t i = 0; i < scene.size(); ++i) {
        EXPECT_NE(scene[i].kind, ZEVOScenePrimitive::Kind::FilledQuads);
        if (scene[i].kind == ZEVOScenePrimitive::Kind::LineStrip)
            strip = &scene[i];
    }
    ASSERT_NE(strip, nullptr);
    // The line starts at the second value and stops at -2 far below.
    EXPECT_FLOAT_EQ(strip->points[1], 0.3f);
    EXPECT_FLOAT_EQ(strip->points[2 * 10 + 1], -2.0f);
    float lowest = 0.0f;
    for (std::size_t i = 1; i < strip->points.size(); i += 2)
        lowest = std::min(lowest, strip->points[i]);
    EXPECT_FLOAT_EQ(lowest, -2.0f);

    // The screen still draws the stored values: the buffer is untouched.
    ZEVOTraceScene screen;
    view.buildScene(screen);
    bool sawSelection = false;
    for (std::size_t i = 0; i < screen.size(); ++i) {
        sawSelection |= screen[i].kind == ZEVOScenePrimitive::Kind::FilledQuads;
        if (screen[i].kind == ZEVOScenePrimitive::Kind::LineStrip) {
            EXPECT_TRUE(std::isinf(screen[i].points[1]));
            EXPECT_FLOAT_EQ(screen[i].points[2 * 10 + 1], -1e30f);
        }
    }
    EXPECT_TRUE(sawSelection);

    const QImage page = printed(view);
    int magenta = 0;
    for (int r = 0; r < page.height(); ++r)
        for (int c = 0; c < page.width(); ++c)
            magenta += qRed(page.pixel(c, r)) > 150 && qBlue(page.pixel(c, r)) > 150 && qGreen(page.pixel(c, r)) < 90;
    EXPECT_EQ(magenta, 0);
}
