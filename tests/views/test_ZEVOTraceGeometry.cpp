// Zoom steps, the camera's range, scroll-bar positions, decimation factors
// and grid line sets of the trace view.
#include "ZEVOTraceGeometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace ZEVOTraceGeometry;

TEST(TraceZoom, StepsHalveInAndDoubleOutUpToTheWholeRange)
{
    struct Case {
        float level;
        bool zoomIn;
        float expected;
    };
    const Case cases[] = {
        {1.0f, true, 0.5f},  {0.25f, true, 0.125f}, {1e-3f, true, 5e-4f}, // no lower bound
        {0.6f, false, 1.0f}, {0.4f, false, 0.8f},   {0.5f, false, 1.0f},
        {1.0f, false, 1.0f}, {0.0f, true, 1.0f},    {-0.5f, false, 1.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(nextZoomLevel(c.level, c.zoomIn), c.expected) << c.level << (c.zoomIn ? " in" : " out");
}

TEST(TraceZoom, CameraStaysWithinTheWorldRange)
{
    // At zoom 1 the camera is forced to the centre of the range.
    EXPECT_DOUBLE_EQ(clampCamera(0.2, 1.0, false), 1.0);
    EXPECT_DOUBLE_EQ(clampCamera(1.7, 1.0, false), 1.0);
    EXPECT_DOUBLE_EQ(clampCamera(0.9, 1.0, true), 0.0);
    // A quarter window may slide from 0.25 to 1.75 (bipolar: -0.75 to 0.75).
    EXPECT_DOUBLE_EQ(clampCamera(0.1, 0.25, false), 0.25);
    EXPECT_DOUBLE_EQ(clampCamera(1.9, 0.25, false), 1.75);
    EXPECT_DOUBLE_EQ(clampCamera(1.2, 0.25, false), 1.2);
    EXPECT_DOUBLE_EQ(clampCamera(-0.9, 0.25, true), -0.75);
    EXPECT_DOUBLE_EQ(clampCamera(0.9, 0.25, true), 0.75);
}

TEST(TraceZoom, ScrollerPositionsAndCameraAreInverse)
{
    for (bool bipolar : {false, true}) {
        for (double zoom : {0.5, 0.125, 0.01}) {
            for (double p : {0.0, 0.3, 0.5, 1.0}) {
                const double cx = cameraXFromScroller(p, zoom, bipolar);
                const double cy = cameraYFromScroller(p, zoom, bipolar);
                EXPECT_NEAR(horzScrollerPosition(cx, zoom, bipolar), p, 1e-12);
                EXPECT_NEAR(vertScrollerPosition(cy, zoom, bipolar), p, 1e-12);
                EXPECT_DOUBLE_EQ(clampCamera(cx, zoom, bipolar), cx) << "position within the range";
            }
        }
    }
    // 0 is the left end horizontally and the top end vertically.
    EXPECT_DOUBLE_EQ(cameraXFromScroller(0.0, 0.25, false), 0.25);
    EXPECT_DOUBLE_EQ(cameraYFromScroller(0.0, 0.25, false), 1.75);
    EXPECT_DOUBLE_EQ(cameraYFromScroller(1.0, 0.25, true), -0.75);
    // The whole range shown: no position (the window hides its bar).
    EXPECT_TRUE(std::isnan(horzScrollerPosition(1.0, 1.0, false)));
    EXPECT_TRUE(std::isnan(vertScrollerPosition(0.0, 1.0, true)));
}

TEST(TraceDecimation, FactorIsVisibleSamplesPerPointOverTheThreshold)
{
    struct Case {
        bool decimate;
        std::uint32_t capacity;
        float zoom;
        float width;
        float threshold;
        std::uint32_t expected;
    };
    const Case cases[] = {
        {true, 10000, 1.0f, 500.0f, 2.0f, 10}, // 20 samples a point, 2 allowed
        {false, 10000, 1.0f, 500.0f, 2.0f, 1}, // off
        {true, 1000, 1.0f, 500.0f, 2.0f, 1}, // exactly at the threshold
        {true, 10000, 0.25f, 500.0f, 2.0f, 3}, // zoomed in: 5 a point, round(2.5) away from 0
        {true, 65536, 1.0f, 1000.0f, 1.0f, 66}, // two envelope points a column
        {true, 65536, 1.0f / 64.0f, 1000.0f, 1.0f, 1}, // 1.024 a point rounds to 1
        {true, 10000, 1.0f, 500.0f, 0.0f, 20}, // unregistered threshold counts as 1
        {true, 10000, 1.0f, 0.0f, 2.0f, 1}, // no area yet
    };
    for (const Case& c : cases)
        EXPECT_EQ(decimationFactor(c.decimate, c.capacity, c.zoom, c.width, c.threshold), c.expected)
            << c.capacity << " samples, zoom " << c.zoom << ", " << c.width << " points, threshold " << c.threshold;
}

TEST(TraceGrid, LinearLinesAtEveryTenthOfTheVisibleSpan)
{
    const auto whole = linearGridLines(1.0, 1.0);
    ASSERT_EQ(whole.size(), 9u);
    for (int j = 0; j < 9; ++j) {
        EXPECT_NEAR(whole[j].position, 0.2 * (j + 1), 1e-6);
        EXPECT_FALSE(whole[j].major);
    }
    // The grid moves with the camera: it divides the screen, not the data.
    const auto zoomed = linearGridLines(0.3, 0.25);
    EXPECT_NEAR(zoomed.front().position, 0.3 - 0.2, 1e-6);
    EXPECT_NEAR(zoomed.back().position, 0.3 + 0.2, 1e-6);
}

TEST(TraceGrid, LogarithmicLinesAtEveryMultipleBelowTheMaximum)
{
    const auto lines = logGridLines(1.0f, 100.0f, kLogGridFirstX);
    // 1 ... 9, 10 ... 90: 100 itself gets no line.
    ASSERT_EQ(lines.size(), 18u);
    const double expected[18] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 20, 30, 40, 50, 60, 70, 80, 90};
    for (int i = 0; i < 18; ++i) {
        EXPECT_NEAR(lines[i].position, std::log10(expected[i]), 1e-5) << expected[i];
        EXPECT_EQ(lines[i].major, i == 0 || i == 9) << expected[i];
    }
}

TEST(TraceGrid, LogarithmicLinesOverOtherRanges)
{
    // 20 Hz ... 20 kHz: a line at every multiple inside the range, none
    // outside it. (The candidates are summed in single precision, so the
    // lines at the two ends, which lie on the frame, may come or go.)
    const auto audio = logGridLines(20.0f, 20000.0f, kLogGridFirstX);
    const double lo = std::log10(20.0);
    const double scale = 2.0 / (std::log10(20000.0) - lo);
    for (double decade : {10.0, 100.0, 1000.0}) {
        for (int k = 1; k <= 9; ++k) {
            const double v = k * decade;
            if (v <= 20.0 * 1.001 || v >= 20000.0 / 1.001)
                continue;
            const double at = (std::log10(v) - lo) * scale;
            const bool found = std::any_of(audio.begin(), audio.end(), [&](const GridLine& l) {
                return std::fabs(l.position - at) < 1e-4 && l.major == (k == 1);
            });
            EXPECT_TRUE(found) << v;
        }
    }
    for (const GridLine& l : audio) {
        EXPECT_GE(l.position, -1e-4f);
        EXPECT_LE(l.position, 2.0f + 1e-4f);
    }

    // The Y axis steps from 1e-20: levels of 1e-6 ... 1e-3.
    const auto small = logGridLines(1e-6f, 1e-3f, kLogGridFirstY);
    EXPECT_EQ(small.size(), 27u);
    EXPECT_TRUE(small.front().major);

    EXPECT_TRUE(logGridLines(0.0f, 100.0f, kLogGridFirstX).empty());
    EXPECT_TRUE(logGridLines(10.0f, 10.0f, kLogGridFirstX).empty());
}

TEST(TraceSmoothing, OnlyUpToAboutOneVertexAColumn)
{
    struct Case {
        std::size_t vertices;
        double columns;
        bool smooth;
    };
    const Case cases[] = {
        {500, 1000.0, true}, // sparse
        {1000, 1000.0, true}, // every sample of a trace as long as the view is wide
        {1250, 1000.0, true}, // the limit
        {1251, 1000.0, false},  {1986, 1000.0, false}, // a min/max envelope, two a column
        {65536, 1000.0, false}, // every sample of a long trace
        {65536, 64000.0, true}, // the same zoomed in 64 times
        {10, 0.0, true}, // no area yet
    };
    for (const Case& c : cases)
        EXPECT_EQ(smoothsTrace(c.vertices, c.columns), c.smooth) << c.vertices << " vertices, " << c.columns;
}
