// The line plot's camera and window arithmetic, without a widget or GL.
#include "ZEVOLinePlotGeometry.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ZEVOLinePlotGeometry;

// Checks the functions that turn a data range, zoom levels and a camera into what the plot shows.
// The camera comes first: resetCamera places it over the middle of a range, and frustum,
// modelView, dataPointAt and sampleIndexAt then work from it. A zoom of 1 shows the whole range,
// and a smaller one shows that share of it around the centre. windowLimits gives the interval that
// centre may move in, which the scroller functions map to 0 … 1.
TEST(LinePlotGeometry, EqualEndsWiden)
{
    struct Case {
        double a, b, lo, hi;
    };
    // Equal ends 5, 5 become 0 … 10 and 0, 0 become 0 … 1, so a later division by the span has
    // something to divide by. Ends that already differ pass through unchanged.
    for (const Case& c : {Case {5, 5, 0, 10}, Case {0, 0, 0, 1}, Case {-1, 1, -1, 1}, Case {0.1, 400, 0.1, 400}}) {
        const ZEVOPlotRange r = normalizedRange(c.a, c.b, c.a, c.b);
        EXPECT_DOUBLE_EQ(r.minX, c.lo) << c.a;
        EXPECT_DOUBLE_EQ(r.maxX, c.hi) << c.b;
        EXPECT_DOUBLE_EQ(r.minY, c.lo);
        EXPECT_DOUBLE_EQ(r.maxY, c.hi);
    }
}

TEST(LinePlotGeometry, TheFrustumShowsTheZoomedShareOfEachAxis)
{
    // X spans 8 around 2 and Y spans 1 around 10.5. The expected distance is half the X span plus
    // a thousandth.
    const ZEVOPlotRange range {-2.0, 6.0, 10.0, 11.0};
    ZEVOLinePlotCamera camera;
    resetCamera(camera, range);
    EXPECT_DOUBLE_EQ(camera.viewPos.x, 2.0);
    EXPECT_DOUBLE_EQ(camera.viewPos.y, 10.5);
    EXPECT_DOUBLE_EQ(camera.viewPos.z, 4.0 * 1.001);
    for (double zoom : {1.0, 0.5, 0.125}) {
        // The two zooms differ, so exchanging the axes would fail. At 0.5 the visible half-width
        // is 4 * 0.5 = 2 and the half-height 0.5 * 0.25 = 0.125.
        const ZEVOPlotFrustum f = frustum(camera, zoom, zoom / 2);
        // Projected onto the plane of the data, z away from the camera.
        const double scale = camera.viewPos.z / f.nearPlane;
        EXPECT_NEAR(f.right * scale, 4.0 * zoom, 1e-12);
        EXPECT_NEAR(f.left * scale, -4.0 * zoom, 1e-12);
        EXPECT_NEAR(f.top * scale, 0.5 * zoom / 2, 1e-12);
        EXPECT_NEAR(f.farPlane, 20.0 * camera.viewPos.z, 1e-12);
    }
    // Looking down −z with Y up: the look-at matrix is a translation by
    // −viewPos.
    const std::array<float, 16> m = modelView(camera);
    // Column-major, as OpenGL reads it: the translation sits in elements 12 to 14, and −4.004 is
    // −(4 * 1.001).
    const std::array<float, 16> translation {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -2.0f, -10.5f, -4.004f, 1};
    for (std::size_t i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(m[i], translation[i]) << i;
}

TEST(LinePlotGeometry, ZoomStepsHalveElevenTimesAndDoubleBackToOne)
{
    double level = 1.0;
    for (int i = 0; i < 11; ++i)
        level = nextZoomLevel(level, true);
    // Eleven halvings of 1 give 1 / 2048, the smallest level.
    EXPECT_DOUBLE_EQ(level, 0.00048828125);
    EXPECT_DOUBLE_EQ(nextZoomLevel(level, true), level) << "a twelfth step stays";
    struct Case {
        double from, to;
    };
    // Doubling 0.6 would give 1.2, so the result is capped at 1. Zero and negative levels, which
    // doubling could never bring up to 1, go there directly.
    for (const Case& c : {Case {0.6, 1.0}, Case {0.5, 1.0}, Case {0.25, 0.5}, Case {0.0, 1.0}, Case {-3.0, 1.0}})
        EXPECT_DOUBLE_EQ(nextZoomLevel(c.from, false), c.to) << c.from;
}

TEST(LinePlotGeometry, WindowLimitsAndScrollers)
{
    // At zoom 0.5 the window is 50 wide, so its centre can go from 25 to 75 before an edge leaves
    // 0 … 100.
    const ZEVOWindowLimits half = windowLimits(0.0, 100.0, 0.5);
    EXPECT_DOUBLE_EQ(half.lo, 25.0);
    EXPECT_DOUBLE_EQ(half.hi, 75.0);
    EXPECT_DOUBLE_EQ(clampCentre(90.0, half), 75.0);
    EXPECT_DOUBLE_EQ(horzScrollerPosition(75.0, half), 1.0);
    EXPECT_DOUBLE_EQ(vertScrollerPosition(75.0, half), 0.0) << "the vertical scroller counts from the top";
    // (37.5 − 25) / (75 − 25) = 0.25.
    EXPECT_DOUBLE_EQ(horzScrollerPosition(37.5, half), 0.25);
    // At zoom 1 both limits are 50. The position would be 0 / 0, so it has to be answered
    // separately.
    const ZEVOWindowLimits whole = windowLimits(0.0, 100.0, 1.0);
    EXPECT_DOUBLE_EQ(horzScrollerPosition(50.0, whole), 0.0) << "a window that cannot move";
    EXPECT_DOUBLE_EQ(vertScrollerPosition(50.0, whole), 0.0);
}

TEST(LinePlotGeometry, TheVerticalWindowNeverSpansLessThanItsMinimum)
{
    // The same zoom of 0.1 is raised for 1e-5 and kept for 2.0: the floor depends on the second
    // argument.
    EXPECT_DOUBLE_EQ(flooredVertZoom(0.1, 1e-5), 0.501);
    EXPECT_DOUBLE_EQ(flooredVertZoom(0.1, 2.0), 0.1);
}

TEST(LinePlotGeometry, DataPointAndSampleIndexUnderThePointer)
{
    const ZEVOPlotRange range {0.0, 10.0, -1.0, 1.0};
    ZEVOLinePlotCamera camera;
    resetCamera(camera, range);
    camera.viewWidth = 200;
    camera.viewHeight = 100;
    const DataPoint centre = dataPointAt(100, 50, camera, range, 1.0, 1.0);
    EXPECT_DOUBLE_EQ(centre.x, 5.0);
    EXPECT_DOUBLE_EQ(centre.y, 0.0);
    // The right edge at zoom 0.5 lies 5 * 0.5 = 2.5 from the centre 5. Y grows with the pixel
    // coordinate, so 100 is the upper edge of the window.
    const DataPoint corner = dataPointAt(200, 100, camera, range, 0.5, 0.5);
    EXPECT_DOUBLE_EQ(corner.x, 7.5);
    EXPECT_DOUBLE_EQ(corner.y, 0.5);

    // 11 samples spread over 0 … 10: the sample under x is round(x).
    struct Case {
        double px;
        std::size_t index;
    };
    // Pixel 131 of 200 is x = 6.55, nearest to sample 7. Pixels outside the view clamp to the
    // first or last sample.
    for (const Case& c : {Case {0, 0}, Case {100, 5}, Case {131, 7}, Case {200, 10}, Case {-50, 0}, Case {400, 10}})
        EXPECT_EQ(sampleIndexAt(c.px, camera, range, 1.0, 11, 11, false, 0, 0), c.index) << c.px;
    // X samples over 0 … 10 read the same.
    EXPECT_EQ(sampleIndexAt(131, camera, range, 1.0, 11, 11, true, 0.0f, 10.0f), 7u);
    // A trace not yet filled clamps to its valid samples; an empty one is 0.
    EXPECT_EQ(sampleIndexAt(200, camera, range, 1.0, 11, 4, false, 0, 0), 3u);
    // With no valid samples, length − 1 would wrap round in an unsigned type, so 0 is a case of
    // its own.
    EXPECT_EQ(sampleIndexAt(200, camera, range, 1.0, 11, 0, false, 0, 0), 0u);
}
