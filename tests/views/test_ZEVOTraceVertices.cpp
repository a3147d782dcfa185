// The line strip of one trace: sampled and envelope forms on linear and
// logarithmic X axes, and the culling of long traces to the visible part.
#include "ZEVOTraceVertices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

struct Point {
    float x;
    float y;
    bool operator==(const Point& o) const { return x == o.x && y == o.y; }
};

std::vector<Point> strip(const ZEVOTraceVertexInput& in)
{
    std::vector<float> flat;
    ZEVOAppendTraceVertices(in, flat);
    EXPECT_EQ(flat.size() % 2, 0u);
    std::vector<Point> points;
    for (size_t i = 0; i + 1 < flat.size(); i += 2)
        points.push_back({flat[i], flat[i + 1]});
    return points;
}

ZEVOTraceVertexInput input(const std::vector<float>& y, std::uint32_t decimation, bool envelope)
{
    ZEVOTraceVertexInput in;
    in.lastIndex = static_cast<std::int32_t>(y.size()) - 1;
    in.yData = y.data();
    in.decimation = decimation;
    in.envelope = envelope;
    return in;
}

// Positions of a logarithmic axis as the data channels give them.
std::vector<float> logPositions(size_t n)
{
    std::vector<float> x(n);
    for (size_t i = 0; i < n; ++i)
        x[i] = static_cast<float>(2.0 * std::log10(i + 1.0) / std::log10(n - 1.0));
    return x;
}

} // namespace

TEST(TraceVertices, FewerThanTwoSamplesDrawNothing)
{
    const std::vector<float> one {0.5f};
    EXPECT_TRUE(strip(input(one, 1, false)).empty());
    EXPECT_TRUE(strip(input(one, 4, true)).empty());
    const std::vector<float> none;
    ZEVOTraceVertexInput in = input(none, 1, false);
    EXPECT_TRUE(strip(in).empty());
}

TEST(TraceVertices, SampledFormTakesEveryDthSampleAndEndsOnTheLast)
{
    const std::vector<float> y {0.0f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f};
    const float step = 2.0f / 7.0f;
    const std::vector<Point> expected {{0, 0.0f}, {3 * step, 0.3f}, {6 * step, 0.6f}, {7 * step, 0.7f}};
    EXPECT_EQ(strip(input(y, 3, false)), expected);

    // D = 1 draws every sample (the last twice, as the strip always ends on it).
    const auto all = strip(input(y, 1, false));
    ASSERT_EQ(all.size(), 9u);
    EXPECT_FLOAT_EQ(all[7].x, 2.0f);
    EXPECT_EQ(all[7], all[8]);

    // An envelope request with D = 1 is the sampled form.
    EXPECT_EQ(strip(input(y, 1, true)), all);
}

TEST(TraceVertices, SampledFormWithXPositionsUsesThem)
{
    const std::vector<float> y {1.0f, -1.0f, 0.5f, 0.25f, 0.0f};
    const std::vector<float> x {0.0f, 0.1f, 0.9f, 1.5f, 1.6f};
    ZEVOTraceVertexInput in = input(y, 2, false);
    in.xData = x.data();
    const std::vector<Point> expected {{0.0f, 1.0f}, {0.9f, 0.5f}, {1.6f, 0.0f}, {1.6f, 0.0f}};
    EXPECT_EQ(strip(in), expected);
}

TEST(TraceVertices, EnvelopeFormPairsMaximumAndMinimumPerGroup)
{
    // c = 6, D = 2, step 1/3; worked by hand.
    const std::vector<float> y {0.5f, 1.5f, -0.5f, 0.2f, 0.8f, 0.1f, 1.9f};
    const float step = 2.0f / 6.0f;
    const std::vector<Point> expected {
        {0.0f, 0.5f},     {0.0f, 0.5f}, // start, twice
        {0.0f, 1.5f},     {0.0f, 0.5f}, // group [0, 2) at X 0
        {2 * step, 1.5f}, {2 * step, 0.5f}, // group [0, 2) again at its end
        {4 * step, 0.2f}, {4 * step, -0.5f}, // [2, 4)
        {6 * step, 0.8f}, {6 * step, 0.1f}, // [4, 6)
        {6 * step, 1.9f}, // the last sample
    };
    EXPECT_EQ(strip(input(y, 2, true)), expected);
}

TEST(TraceVertices, EnvelopeStartsFromThePlotBounds)
{
    // A group wholly below -1 has maximum -1; one wholly above 2 has minimum 2.
    const std::vector<float> y {-3.0f, -4.0f, 5.0f, 6.0f, 0.0f};
    const auto points = strip(input(y, 2, true));
    ASSERT_GE(points.size(), 8u);
    EXPECT_FLOAT_EQ(points[4].y, -1.0f); // max of [-3, -4]
    EXPECT_FLOAT_EQ(points[5].y, -4.0f);
    EXPECT_FLOAT_EQ(points[6].y, 6.0f);
    EXPECT_FLOAT_EQ(points[7].y, 2.0f); // min of [5, 6]
}

TEST(TraceVertices, EnvelopeLeavesOutWhatIsNoNumber)
{
    // A function not computed yet (0/0) is NaN: such a group draws nothing,
    // where the plot bounds would fill the column; beside numbers it is
    // left out.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<float> y {nan, nan, 0.5f, nan, nan, nan, 0.0f};
    const auto points = strip(input(y, 2, true));
    ASSERT_EQ(points.size(), 11u);
    for (std::size_t i : {2u, 3u, 4u, 5u, 8u, 9u})
        EXPECT_TRUE(std::isnan(points[i].y)) << i;
    EXPECT_FLOAT_EQ(points[6].y, 0.5f);
    EXPECT_FLOAT_EQ(points[7].y, 0.5f);
}

TEST(TraceVertices, EnvelopeKeepsASpikeThatSamplingMisses)
{
    std::vector<float> y(10000, 0.0f);
    y[4321] = 0.9f;
    auto peak = [](const std::vector<Point>& p) {
        float m = -10.0f;
        for (const Point& q : p)
            m = std::max(m, q.y);
        return m;
    };
    EXPECT_FLOAT_EQ(peak(strip(input(y, 100, true))), 0.9f);
    EXPECT_FLOAT_EQ(peak(strip(input(y, 100, false))), 0.0f);
    EXPECT_LE(strip(input(y, 100, true)).size(), 2u * 10000 / 100 + 8);
}

TEST(TraceVertices, GroupsNeverReachPastTheLastSample)
{
    // Poison after the last sample: any read of it shows up as NaN.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (std::uint32_t d : {3u, 7u, 50u}) {
        std::vector<float> buffer {0.1f, 0.4f, -0.2f, 0.3f, 0.9f, nan, nan, nan, nan, nan};
        std::vector<float> x {0.0f, 0.5f, 1.0f, 1.5f, 2.0f, nan, nan, nan, nan, nan};
        ZEVOTraceVertexInput in;
        in.lastIndex = 4;
        in.yData = buffer.data();
        in.decimation = d;
        in.envelope = true;
        for (bool withX : {false, true}) {
            in.xData = withX ? x.data() : nullptr;
            for (const Point& p : strip(in)) {
                EXPECT_FALSE(std::isnan(p.x)) << "D " << d;
                EXPECT_FALSE(std::isnan(p.y)) << "D " << d;
            }
        }
    }
}

TEST(TraceVertices, CullingKeepsTheVisiblePartOfTheSameStrip)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    std::vector<float> y(65536);
    for (float& v : y)
        v = value(random);
    struct Window {
        float lo, hi;
    };
    const Window windows[] = {{-0.02f, 0.04f}, {0.9f, 0.93f}, {1.97f, 2.02f}, {0.5f, 1.5f}, {-1.0f, 3.0f}};
    for (bool envelope : {false, true}) {
        for (std::uint32_t d : {1u, 2u, 33u}) {
            const auto whole = strip(input(y, d, envelope));
            for (const Window& w : windows) {
                ZEVOTraceVertexInput in = input(y, d, envelope);
                in.cullToVisible = true;
                in.visibleMinX = w.lo;
                in.visibleMaxX = w.hi;
                const auto part = strip(in);
                ASSERT_FALSE(part.empty());
                // A contiguous run of the whole strip ...
                const auto at = std::search(whole.begin(), whole.end(), part.begin(), part.end());
                ASSERT_NE(at, whole.end()) << "D " << d << " window " << w.lo << " " << w.hi;
                // ... that reaches beyond both edges of the window (or the trace's ends).
                EXPECT_TRUE(part.front().x <= w.lo || at == whole.begin());
                EXPECT_TRUE(part.back().x >= w.hi || at + static_cast<long>(part.size()) == whole.end());
                if (w.hi - w.lo < 0.1f) {
                    EXPECT_LT(part.size(), whole.size() / 10) << "a narrow window draws few vertices";
                }
            }
        }
    }
}

TEST(TraceVertices, LogarithmicAxisNeedsXPositions)
{
    std::vector<float> y(100, 0.5f);
    ZEVOTraceVertexInput in = input(y, 1, false);
    in.logScaleX = true;
    EXPECT_TRUE(strip(in).empty());
}

TEST(TraceVertices, LogarithmicColumnsKeepTheLowEndAndThinTheHighEnd)
{
    const size_t n = 4096;
    const std::vector<float> x = logPositions(n);
    std::vector<float> y(n);
    for (size_t i = 0; i < n; ++i)
        y[i] = static_cast<float>(i) / n;
    for (std::uint32_t d : {1u, 8u}) {
        ZEVOTraceVertexInput in = input(y, d, false);
        in.xData = x.data();
        in.logScaleX = true;
        const auto points = strip(in);
        ASSERT_GT(points.size(), 2u);
        EXPECT_EQ(points.front(), (Point {x[0], y[0]}));
        EXPECT_EQ(points.back(), (Point {x[n - 1], y[n - 1]}));
        // Every vertex is a sample of the trace, in order of X.
        for (size_t k = 0; k < points.size(); ++k) {
            const auto it = std::find(x.begin(), x.end(), points[k].x);
            ASSERT_NE(it, x.end());
            EXPECT_FLOAT_EQ(points[k].y, y[static_cast<size_t>(it - x.begin())]);
            if (k > 0) {
                EXPECT_GE(points[k].x, points[k - 1].x);
            }
        }
        // The sparse low end keeps each of its first samples.
        for (size_t i = 1; i < 6; ++i)
            EXPECT_EQ(points[i], (Point {x[i], y[i]})) << "D " << d << " sample " << i;
        // About n / D columns, far fewer vertices than samples for D > 1.
        EXPECT_LE(points.size(), n / d + 2);
    }
}

TEST(TraceVertices, LogarithmicEnvelopeKeepsASpikeInTheDenseEnd)
{
    const size_t n = 8192;
    const std::vector<float> x = logPositions(n);
    std::vector<float> y(n, 0.0f);
    y[7000] = 1.5f;
    ZEVOTraceVertexInput in = input(y, 16, true);
    in.xData = x.data();
    in.logScaleX = true;
    const auto points = strip(in);
    float peak = -10.0f;
    for (const Point& p : points)
        peak = std::max(peak, p.y);
    EXPECT_FLOAT_EQ(peak, 1.5f);
    in.envelope = false;
    float sampledPeak = -10.0f;
    for (const Point& p : strip(in))
        sampledPeak = std::max(sampledPeak, p.y);
    EXPECT_FLOAT_EQ(sampledPeak, 0.0f);
}
