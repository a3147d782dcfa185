// The points of line traces: the decimation factor, the stride and envelope
// forms over even, sampled and logarithmic X, and the filled forms. Every
// buffer ends in guard values that a write past its capacity spoils.
#include "AllocationCounting.h"
#include "GuardBuffer.h"
#include "ShellCommand.h"
#include "TempDir.h"
#include "TestSignals.h"
#include "ZEVOTraceDecimation.h"
#include "ZEVOTracePathVertices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

constexpr float kGuard = -12345.0f;

struct Point {
    float x;
    float y;
};

// Runs the generator into a guarded buffer of `capacity` vertices.
std::vector<Point> points(const ZEVOTracePathInput& in, std::size_t capacity = 4096)
{
    tsl::test::GuardBuffer<float> buffer(2 * capacity, 0.0f, kGuard, 32);
    const std::size_t n = ZEVOTracePathVertices(in, buffer.data.data(), capacity);
    EXPECT_LE(n, capacity);
    EXPECT_TRUE(buffer.guardIntact()) << "written past " << capacity << " vertices";
    std::vector<Point> out;
    for (std::size_t i = 0; i < n; ++i)
        out.push_back({buffer.data[2 * i], buffer.data[2 * i + 1]});
    return out;
}

ZEVOTracePathInput evenly(const std::vector<float>& y, std::uint32_t d, bool envelope)
{
    ZEVOTracePathInput in;
    in.length = y.size();
    in.yData = y.data();
    in.minX = 0.0;
    in.maxX = static_cast<double>(y.size() - 1);
    in.minY = -1.0;
    in.maxY = 1.0;
    in.decimation = d;
    in.envelope = envelope;
    return in;
}

std::vector<float> indexRamp(std::size_t n)
{
    std::vector<float> v(n);
    for (std::size_t i = 0; i < n; ++i)
        v[i] = static_cast<float>(i) / static_cast<float>(n);
    return v;
}

struct Pair {
    float hi;
    float lo;
};

// numpy's extremes of every whole block of d samples, seeded with the range.
std::vector<Pair> referenceBlocks(const std::vector<float>& y, std::uint32_t d, double minY, double maxY)
{
    tsl::test::TempDir dir;
    const std::string file = dir / "samples.f32";
    {
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(y.data()), static_cast<std::streamsize>(y.size() * sizeof(float)));
    }
    std::ostringstream args;
    args << tsl::test::shellQuote(file) << ' ' << d << ' ' << minY << ' ' << maxY;
    const tsl::test::CommandResult run = tsl::test::runReferenceScript("tests/plotview/block_extremes.py", args.str());
    EXPECT_EQ(run.exitCode, 0) << run.output;
    std::vector<Pair> blocks;
    std::istringstream lines(run.output);
    double hi = 0.0, lo = 0.0;
    while (lines >> hi >> lo)
        blocks.push_back({static_cast<float>(hi), static_cast<float>(lo)});
    return blocks;
}

} // namespace

TEST(TraceDecimation, FactorFromSamplesPerPixel)
{
    struct Case {
        bool decimate;
        std::size_t samples;
        double zoom, width, threshold;
        std::uint32_t d;
    };
    const Case cases[] = {
        {true, 1000000, 1.0, 1000, 3.0, 334}, // ceil(1000/3)
        {true, 1000000, 0.5, 1000, 3.0, 167}, // zooming in lowers D
        {true, 1000, 1.0, 1000, 3.0, 1}, // P = 1 ≤ 3: every sample
        {true, 3000, 1.0, 1000, 3.0, 1}, // P equal to the threshold
        {true, 3001, 1.0, 1000, 3.0, 2},
        {false, 1000000, 1.0, 1000, 3.0, 1}, // decimation off
        {true, 1000000, 1.0, 1000, 0.0, 1}, // no threshold
        {true, 1000000, 1.0, 1000, -2.0, 1},
        {true, 1000000, 1.0, 0, 3.0, 1}, // no width
        {true, 1000000, std::nan(""), 1000, 3.0, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZEVOTraceDecimation::factor(c.decimate, c.samples, c.zoom, c.width, c.threshold), c.d)
            << c.samples << " at " << c.zoom << " over " << c.width << " px, threshold " << c.threshold;
}

TEST(TracePathVertices, StrideTakesEveryDthSampleAndTheLastOnlyOnTheGrid)
{
    for (std::size_t n : {10u, 11u}) {
        const std::vector<float> y = indexRamp(n);
        const std::vector<Point> p = points(evenly(y, 3, false));
        ASSERT_EQ(p.size(), 4u) << n;
        // X runs over 0 … N − 1: one unit a sample.
        for (std::size_t k = 0; k < 4; ++k) {
            EXPECT_FLOAT_EQ(p[k].x, static_cast<float>(3 * k)) << n;
            EXPECT_FLOAT_EQ(p[k].y, y[3 * k]) << n;
        }
    }
    // With its own X samples, and with D = 1 every sample.
    const std::vector<float> y = indexRamp(5);
    const std::vector<float> x {1, 2, 4, 8, 16};
    ZEVOTracePathInput in = evenly(y, 1, true);
    in.xData = x.data();
    const std::vector<Point> p = points(in);
    ASSERT_EQ(p.size(), 5u);
    EXPECT_FLOAT_EQ(p[3].x, 8.0f);
    // Filled: each point from the bottom of the range.
    in.fill = true;
    const std::vector<Point> f = points(in);
    ASSERT_EQ(f.size(), 10u);
    EXPECT_FLOAT_EQ(f[6].x, 8.0f);
    EXPECT_FLOAT_EQ(f[6].y, -1.0f);
    EXPECT_FLOAT_EQ(f[7].y, y[3]);
}

TEST(TracePathVertices, EmptyAndSingleSampleTraces)
{
    const std::vector<float> one {0.5f};
    EXPECT_TRUE(points(evenly(std::vector<float>(), 1, false)).empty());
    const std::vector<Point> single = points(evenly(one, 1, false));
    ASSERT_EQ(single.size(), 1u);
    EXPECT_TRUE(std::isfinite(single[0].x));
    EXPECT_TRUE(points(evenly(one, 4, true)).empty()) << "the envelope of one sample";
    // A trace no longer than one block has no spacing over L − D; its points
    // stay within reach of the range instead of at infinity.
    const std::vector<float> five {0.1f, 0.9f, -0.4f, 0.3f, 0.2f};
    for (std::uint32_t d : {4u, 9u})
        for (const Point& p : points(evenly(five, d, true)))
            EXPECT_TRUE(std::isfinite(p.x) && p.x >= 0.0f && p.x <= 8.0f) << d << ": " << p.x;
}

TEST(TracePathVertices, EnvelopeMatchesNumpysBlockExtremes)
{
    const std::uint32_t d = 7;
    std::vector<float> y = tsl::test::gaussianNoise(1000, 0.8, 4242);
    // A block wholly above the range and one wholly below it.
    for (std::size_t i = 70; i < 77; ++i) {
        y[i] = 3.0f + static_cast<float>(i - 70);
        y[i + 70] = -5.0f - static_cast<float>(i - 70);
    }
    const std::vector<Pair> blocks = referenceBlocks(y, d, -1.0, 1.0);
    ASSERT_EQ(blocks.size(), 1000u / d);
    ASSERT_FLOAT_EQ(blocks[10].hi, 9.0f);
    ASSERT_FLOAT_EQ(blocks[10].lo, 1.0f) << "drawn from the top of the range up to its maximum";
    ASSERT_FLOAT_EQ(blocks[20].hi, -1.0f) << "drawn from its minimum up to the bottom";

    // Evenly spaced: (minX, Y[0]) twice, the first block at x(0) and x(D),
    // block k − 1 at x(kD) while kD ≤ L, then (maxX, Y[L]).
    const ZEVOTracePathInput in = evenly(y, d, true);
    const std::vector<Point> p = points(in);
    const std::size_t last = y.size() - 1;
    const std::size_t pairs = last / d + 1;
    ASSERT_EQ(p.size(), 2 + 2 * pairs + 1);
    EXPECT_FLOAT_EQ(p[0].y, y[0]);
    EXPECT_FLOAT_EQ(p[1].y, y[0]);
    const float delta = static_cast<float>(in.maxX / static_cast<double>(last - d));
    for (std::size_t k = 0; k < pairs; ++k) {
        const Pair& expected = blocks[k == 0 ? 0 : k - 1];
        const Point& hi = p[2 + 2 * k];
        const Point& lo = p[3 + 2 * k];
        EXPECT_EQ(hi.y, expected.hi) << "pair " << k;
        EXPECT_EQ(lo.y, expected.lo) << "pair " << k;
        EXPECT_FLOAT_EQ(hi.x, static_cast<float>(k * d) * delta);
        EXPECT_EQ(hi.x, lo.x);
    }
    EXPECT_FLOAT_EQ(p.back().x, static_cast<float>(in.maxX));
    EXPECT_FLOAT_EQ(p.back().y, y[last]);

    // With X samples: (X[0], Y[0]), then block k − 1 at X[kD], then the
    // last sample.
    std::vector<float> x(y.size());
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = 0.5f * static_cast<float>(i * i);
    ZEVOTracePathInput sampled = in;
    sampled.xData = x.data();
    const std::vector<Point> s = points(sampled);
    const std::size_t sampledPairs = (last - d) / d + 1;
    ASSERT_EQ(s.size(), 1 + 2 * sampledPairs + 1);
    for (std::size_t k = 1; k <= sampledPairs; ++k) {
        EXPECT_EQ(s[2 * k - 1].x, x[k * d]);
        EXPECT_EQ(s[2 * k - 1].y, blocks[k - 1].hi);
        EXPECT_EQ(s[2 * k].y, blocks[k - 1].lo);
    }
    EXPECT_EQ(s.back().x, x[last]);

    // Filled: the pairs become baseline and maximum.
    ZEVOTracePathInput filled = in;
    filled.fill = true;
    const std::vector<Point> f = points(filled);
    ASSERT_EQ(f.size(), 2 + 2 * pairs + 2);
    EXPECT_FLOAT_EQ(f[0].y, -1.0f);
    EXPECT_FLOAT_EQ(f[1].y, y[0]);
    EXPECT_FLOAT_EQ(f[2 + 2 * 11].y, -1.0f);
    EXPECT_EQ(f[3 + 2 * 11].y, blocks[10].hi);
    EXPECT_FLOAT_EQ(f[f.size() - 2].y, -1.0f);
}

TEST(TracePathVertices, AMillionSamplesAtAThousandPixels)
{
    const std::vector<float> y = tsl::test::uniformNoise(1000000, 1.0f, 7);
    const std::uint32_t d = ZEVOTraceDecimation::factor(true, y.size(), 1.0, 1000.0, 3.0);
    ASSERT_EQ(d, 334u);
    ZEVOTracePathInput in = evenly(y, d, true);
    // About 2N/D + 3 points, never more than the buffer holds.
    const std::vector<Point> p = points(in, 2 * y.size() / d + 8);
    EXPECT_NEAR(static_cast<double>(p.size()), 2.0 * 1e6 / 334 + 3, 4.0);
    // A buffer too small for the trace takes what fits and no more.
    EXPECT_EQ(points(in, 100).size(), 100u);
}

TEST(TracePathVertices, LogarithmicXBinsByPosition)
{
    // Decades 1 … 1000 over the plot range 1 … 1000: 0.1-decade steps, the
    // first sample at 0 (skipped).
    std::vector<float> x {0.0f};
    std::vector<float> y {9.0f};
    for (int k = 0; k <= 30; ++k) {
        x.push_back(std::pow(10.0f, static_cast<float>(k) / 10.0f));
        y.push_back(static_cast<float>(k % 7) / 7.0f);
    }
    ZEVOTracePathInput in;
    in.length = x.size();
    in.xData = x.data();
    in.yData = y.data();
    in.minX = 1.0;
    in.maxX = 1000.0;
    in.minY = 0.0;
    in.maxY = 1.0;
    in.logScaleX = true;
    in.decimation = 1;
    const std::vector<Point> p = points(in);
    ASSERT_GE(p.size(), 2u);
    EXPECT_FLOAT_EQ(p.front().x, 1.0f) << "the sample at 0 is skipped";
    EXPECT_FLOAT_EQ(p.front().y, y[1]);
    EXPECT_FLOAT_EQ(p.back().x, 1000.0f);
    EXPECT_FLOAT_EQ(p.back().y, y.back());
    // Even decades: sample 11 (10 Hz) lands a third of the way across.
    const double tenHz = ZEVOLogAxisPosition(10.0, 1.0, 1000.0);
    EXPECT_NEAR(tenHz, 1.0 + 999.0 / 3.0, 1e-9);
    for (const Point& q : p)
        EXPECT_TRUE(q.x >= 1.0f && q.x <= 1000.0f) << q.x;

    // Three bins of ten samples each (D = 10): each bin's envelope at its
    // last sample, the first bin from the sample whose index is its number.
    in.decimation = 10;
    in.envelope = true;
    const std::vector<Point> e = points(in);
    // (first) + bins 1 and 2 + (last).
    ASSERT_EQ(e.size(), 1u + 2 + 2 + 1);
    const float edge1 = static_cast<float>(ZEVOLogAxisPosition(x[11], 1.0, 1000.0));
    EXPECT_FLOAT_EQ(e[1].x, edge1) << "bin 1 ends with the sample at its right edge";
    // Without X samples, or with fewer than two, nothing is drawn.
    in.xData = nullptr;
    EXPECT_TRUE(points(in).empty());
}

TEST(TracePathVertices, NoAllocationWhileMakingPoints)
{
    const std::vector<float> y = tsl::test::uniformNoise(100000, 1.0f, 3);
    std::vector<float> x(y.size());
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = 1.0f + static_cast<float>(i);
    std::vector<float> buffer(2 * 2 * y.size());
    long count = 0;
    {
        tsl::test::AllocationScope scope;
        for (bool log : {false, true})
            for (bool envelope : {false, true})
                for (const float* xs : {static_cast<const float*>(nullptr), static_cast<const float*>(x.data())}) {
                    ZEVOTracePathInput in = evenly(y, 50, envelope);
                    in.xData = xs;
                    in.logScaleX = log;
                    in.minX = 1.0;
                    in.maxX = static_cast<double>(y.size());
                    in.fill = envelope;
                    ZEVOTracePathVertices(in, buffer.data(), buffer.size() / 2);
                }
        count = scope.count();
    }
    EXPECT_EQ(count, 0);
}
