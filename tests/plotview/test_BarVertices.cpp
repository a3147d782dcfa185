// Bar and stepped traces: slots, the colour of a value, the screen strips,
// the vector gradient records and strokes. Every buffer ends in guards.
#include "AllocationCounting.h"
#include "GuardBuffer.h"
#include "ZEVOBarVertices.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Checks the functions that turn bar values and a colour map into vertices, gradient records and
// strokes. Bars lays out the slots and fills the input, strip() runs one bar through the screen
// form, and the same input then goes to the vector form, so both can be held against the same
// numbers. All positions lie in 0 … 1, which makes this guard value easy to tell from real output.
// Callers provide the buffers, so the tests also check the counts, the limits and that nothing is
// allocated.
constexpr float kGuard = -777.0f;

const ZEVOPlotRGBA kBlue {0, 0, 1, 1}, kCyan {0, 1, 1, 1}, kGreen {0, 1, 0, 1}, kYellow {1, 1, 0, 1}, kRed {1, 0, 0, 1};

// Owns the colours and division values. view() lends out pointers into its vectors, so a Map must
// outlive each view taken from it and must not be resized meanwhile.
struct Map {
    std::vector<ZEVOPlotRGBA> colors;
    std::vector<float> points;
    bool solid = false;
    ZEVOColorMapView view() const { return {colors.data(), points.data(), colors.size(), solid}; }
};

Map fiveColours() { return {{kBlue, kCyan, kGreen, kYellow, kRed}, {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}}; }
// The top segment runs from 0.975 to 1.0, a thin cap in which solid and blended colouring differ.
Map defaultScheme(bool solid) { return {{kBlue, kGreen, kYellow, kRed}, {0.0f, 0.5f, 0.975f, 1.0f}, solid}; }

// The input points into this object's own vectors and into the Map, so the Map has to live as
// long. A copy of a Bars would still point at the vectors of the first one. The order of the
// members matters: values is initialised first, and left and right take their size from it.
struct Bars {
    std::vector<float> values;
    std::vector<float> left, right;
    ZEVOBarInput in;
    Bars(std::vector<float> v, const Map& map, bool inset, bool vertical = true)
        : values(std::move(v)),
          left(values.size()),
          right(values.size())
    {
        // Bars take 0.9 of their slot when inset; without inset the slots touch, as stepped traces
        // need.
        ZEVOBarSlots(values.size(), 0.9f, inset, left.data(), right.data());
        in.count = values.size();
        in.values = values.data();
        in.left = left.data();
        in.right = right.data();
        in.vertical = vertical;
        in.base = 0.0;
        in.map = map.view();
    }
};

struct Vertex {
    float x, y;
    ZEVOPlotRGBA c;
};

// Runs one bar into buffers of exactly the given capacity, two floats a vertex for places and four
// for colours, and checks the guards behind both. Just the vertices reported as written are
// returned, so the size of the result is the function's own count.
std::vector<Vertex> strip(const ZEVOBarInput& in, std::size_t bar, std::size_t capacity = 64)
{
    tsl::test::GuardBuffer<float> xy(2 * capacity, 0.0f, kGuard, 16);
    tsl::test::GuardBuffer<float> rgba(4 * capacity, 0.0f, kGuard, 16);
    const std::size_t n = ZEVOBarStripVertices(in, bar, xy.data.data(), rgba.data.data(), capacity);
    EXPECT_TRUE(xy.guardIntact());
    EXPECT_TRUE(rgba.guardIntact());
    std::vector<Vertex> out;
    for (std::size_t i = 0; i < n; ++i)
        out.push_back({xy.data[2 * i],
                       xy.data[2 * i + 1],
                       {rgba.data[4 * i], rgba.data[4 * i + 1], rgba.data[4 * i + 2], rgba.data[4 * i + 3]}});
    return out;
}

void expectColor(const ZEVOPlotRGBA& got, const ZEVOPlotRGBA& want, const char* what)
{
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_NEAR(got[i], want[i], 1e-6) << what << " component " << i;
}

} // namespace

TEST(BarVertices, FourBarsTakeNinetyPercentOfTheirSlots)
{
    std::vector<float> l(4), r(4);
    // A slot is 0.25 wide and 90 % of it is 0.225, which leaves 0.0125 on each side: the first bar
    // runs from 0.0125 to 0.2375.
    ZEVOBarSlots(4, 0.9f, true, l.data(), r.data());
    const float left[] = {0.0125f, 0.2625f, 0.5125f, 0.7625f};
    const float right[] = {0.2375f, 0.4875f, 0.7375f, 0.9875f};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(l[i], left[i]);
        EXPECT_FLOAT_EQ(r[i], right[i]);
    }
    // Steps are not inset; one sample fills 0 … 1.
    ZEVOBarSlots(4, 0.9f, false, l.data(), r.data());
    EXPECT_FLOAT_EQ(l[1], 0.25f);
    EXPECT_FLOAT_EQ(r[1], 0.5f);
    // A single sample is not inset even when asked for.
    ZEVOBarSlots(1, 0.9f, true, l.data(), r.data());
    EXPECT_FLOAT_EQ(l[0], 0.0f);
    EXPECT_FLOAT_EQ(r[0], 1.0f);
}

TEST(BarVertices, ABarBlendsFullSegmentsAndEndsInTheColourOfItsValue)
{
    const Map map = fiveColours();
    const Bars bars({0.6f}, map, true);
    const std::vector<Vertex> v = strip(bars.in, 0);
    // Base in blue, then 0.25 cyan, 0.5 green, and the top at 0.6 40 % of
    // the way from green to yellow.
    ASSERT_EQ(v.size(), 8u);
    const float heights[] = {0.0f, 0.25f, 0.5f, 0.6f};
    const ZEVOPlotRGBA colours[] = {kBlue, kCyan, kGreen, {0.4f, 1.0f, 0.0f, 1.0f}};
    // Vertices come in pairs, left edge then right, at each height from the base up. Four heights
    // make the eight vertices.
    for (std::size_t k = 0; k < 4; ++k) {
        EXPECT_FLOAT_EQ(v[2 * k].y, heights[k]);
        EXPECT_FLOAT_EQ(v[2 * k + 1].y, heights[k]);
        EXPECT_FLOAT_EQ(v[2 * k].x, 0.0f);
        EXPECT_FLOAT_EQ(v[2 * k + 1].x, 1.0f);
        expectColor(v[2 * k].c, colours[k], "bar 0.6");
    }
    // The colour at the top of the strip and the colour looked up for the value must agree.
    expectColor(ZEVOColorOfValue(map.view(), 0.6f), {0.4f, 1.0f, 0.0f, 1.0f}, "colour of 0.6");

    // The vector form: one record per segment, the last up to the value.
    std::vector<ZEVOBarGradientRecord> records(ZEVOBarGradientRecordCount(5, 1));
    // The count is an upper bound, one record for each pair of neighbouring colours. The bar at
    // 0.6 ends in the third segment, so three of the four are filled.
    ASSERT_EQ(records.size(), 4u);
    ASSERT_EQ(ZEVOBarGradientRecords(bars.in, records.data(), records.size()), 3u);
    EXPECT_DOUBLE_EQ(records[0].from, 0.0);
    EXPECT_DOUBLE_EQ(records[0].to, 0.25);
    EXPECT_DOUBLE_EQ(records[2].from, 0.5);
    // The value is a float widened to double, which is about 2e-8 away from 0.6, so an exact
    // comparison would fail.
    EXPECT_NEAR(records[2].to, 0.6, 1e-7);
    // The gradient still starts at the segment's lower end. The first four colour numbers belong
    // to the start and the last four to the end, which is already the colour at 0.6 and not the
    // full yellow of 0.75.
    EXPECT_DOUBLE_EQ(records[2].gradientStart, 0.5);
    EXPECT_NEAR(records[2].colors[4], 0.4, 1e-6);
    EXPECT_DOUBLE_EQ(records[2].colors[5], 1.0);
    EXPECT_DOUBLE_EQ(records[2].colors[7], 1.0) << "opaque";
}

TEST(BarVertices, BarsAreClampedToTheFirstAndLastDivisionValues)
{
    const Map map = fiveColours();
    const Bars bars({1.7f, -0.3f, 0.0f}, map, true);
    const std::vector<Vertex> high = strip(bars.in, 0);
    EXPECT_FLOAT_EQ(high.back().y, 1.0f) << "stops at the last division value";
    expectColor(high.back().c, kRed, "top");
    for (std::size_t bar : {1u, 2u}) {
        const std::vector<Vertex> low = strip(bars.in, bar);
        // A bar without height still gives its base pair and its top pair, both at 0, so callers
        // need no special case for it.
        ASSERT_EQ(low.size(), 4u);
        EXPECT_FLOAT_EQ(low.back().y, 0.0f);
        expectColor(low.back().c, kBlue, "at or below the first value");
    }
}

TEST(BarVertices, SolidTopColourFillsTheTopSegmentInTheLastColour)
{
    for (bool solid : {true, false}) {
        const Map map = defaultScheme(solid);
        const Bars bars({1.0f}, map, true);
        const std::vector<Vertex> v = strip(bars.in, 0);
        // The last two vertices stand at 1.0 in red; the two below them at
        // 0.975 are red when solid, yellow when not.
        ASSERT_GE(v.size(), 4u);
        EXPECT_FLOAT_EQ(v[v.size() - 1].y, 1.0f);
        // Counted from the end, the pairs are −4, −3 at 0.975 and −2, −1 at 1.0.
        EXPECT_FLOAT_EQ(v[v.size() - 3].y, 0.975f);
        expectColor(v[v.size() - 3].c, solid ? kRed : kYellow, solid ? "solid" : "blended");

        std::vector<ZEVOBarGradientRecord> records(ZEVOBarGradientRecordCount(4, 1));
        const std::size_t n = ZEVOBarGradientRecords(bars.in, records.data(), records.size());
        ASSERT_EQ(n, 3u);
        const ZEVOBarGradientRecord& top = records[2];
        // The division value is stored as a float, and 0.975f widened to double is not the double
        // 0.975, so it is compared as a float.
        EXPECT_FLOAT_EQ(static_cast<float>(top.from), 0.975f);
        EXPECT_DOUBLE_EQ(top.colors[0], 1.0);
        // Red is 1 in both yellow and red, so the green part decides: 0 for solid red, 1 for
        // yellow.
        EXPECT_DOUBLE_EQ(top.colors[1], solid ? 0.0 : 1.0) << "start of the top segment";
    }
}

// Each step gives two vertices at its own height, one at each edge of the slot. Since the slots
// touch, the end of one step and the start of the next share their x.
TEST(BarVertices, SteppedTraceHasFlatStepsWithRisers)
{
    const Map map = fiveColours();
    const Bars steps({0.2f, 0.8f}, map, false);
    tsl::test::GuardBuffer<float> xy(8, 0.0f, kGuard, 8), rgba(16, 0.0f, kGuard, 8);
    // Room for exactly four vertices, 8 and 16 floats, so one vertex too many would hit the
    // guards.
    ASSERT_EQ(ZEVOSteppedVertices(steps.in, xy.data.data(), rgba.data.data(), 4), 4u);
    EXPECT_TRUE(xy.guardIntact());
    EXPECT_TRUE(rgba.guardIntact());
    const std::vector<float> strip(xy.data.begin(), xy.data.begin() + 8);
    // A line strip through these draws the riser at 0.5.
    EXPECT_EQ(strip, (std::vector<float> {0.0f, 0.2f, 0.5f, 0.2f, 0.5f, 0.8f, 1.0f, 0.8f}));
    // Capacity 3 takes three vertices and no more.
    tsl::test::GuardBuffer<float> small(6, 0.0f, kGuard, 8), smallRgba(12, 0.0f, kGuard, 8);
    // An odd capacity ends in the middle of a step, so the limit has to hold for single vertices
    // and not just for pairs.
    EXPECT_EQ(ZEVOSteppedVertices(steps.in, small.data.data(), smallRgba.data.data(), 3), 3u);
    EXPECT_TRUE(small.guardIntact());
    EXPECT_TRUE(smallRgba.guardIntact());

    std::vector<ZEVOSteppedStroke> strokes(2);
    ASSERT_EQ(ZEVOSteppedStrokes(steps.in, strokes.data(), strokes.size()), 2u);
    // The points are (0, 0.2), (0.5, 0.2) and (0.5, 0.8), so xy[5] is the y of the third.
    EXPECT_EQ(strokes[0].points, 3u);
    EXPECT_FLOAT_EQ(strokes[0].xy[5], 0.8f) << "the riser to the next value";
    EXPECT_EQ(strokes[1].points, 2u) << "the last step has none";
    expectColor(strokes[0].color, ZEVOColorOfValue(map.view(), 0.2f), "stroke colour");

    // Along X: one segment at the value, right edge to left, no riser.
    const Bars across({0.2f, 0.8f}, map, false, false);
    ASSERT_EQ(ZEVOSteppedStrokes(across.in, strokes.data(), strokes.size()), 2u);
    EXPECT_EQ(strokes[0].points, 2u);
    // The axes change places: the value 0.2 is now x, and the slot 0 … 0.5 is y, walked from its
    // upper end down.
    EXPECT_EQ((std::vector<float>(strokes[0].xy, strokes[0].xy + 4)), (std::vector<float> {0.2f, 0.5f, 0.2f, 0.0f}));
}

// One colour gives no segment to blend, and its division value of 0.3 does not cut the bar: the
// strip still goes from the base to 0.8.
TEST(BarVertices, OneColourMapAndNoMap)
{
    const Map one {{kGreen}, {0.3f}};
    const Bars bars({0.8f, 0.1f, 0.5f}, one, true);
    const std::vector<Vertex> v = strip(bars.in, 0);
    ASSERT_EQ(v.size(), 4u);
    EXPECT_FLOAT_EQ(v[3].y, 0.8f);
    expectColor(v[3].c, kGreen, "one colour");
    // One record a bar even though the map has no pair of colours.
    std::vector<ZEVOBarGradientRecord> records(ZEVOBarGradientRecordCount(1, 3));
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(ZEVOBarGradientRecords(bars.in, records.data(), records.size()), 3u);

    ZEVOBarInput none = bars.in;
    // An empty map has no colour to give, so both forms report nothing written.
    none.map = {};
    EXPECT_TRUE(strip(none, 0).empty());
    EXPECT_EQ(ZEVOBarGradientRecords(none, records.data(), records.size()), 0u);
}

TEST(BarVertices, FiveHundredBarsWithinTheirRecordsAndNoAllocation)
{
    const Map map = defaultScheme(true);
    std::vector<float> values(500);
    // Values repeat 0, 0.01 … 1.0, which covers the empty bar, each segment and the full height.
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = static_cast<float>(i % 101) / 100.0f;
    const Bars bars(values, map, true);
    std::vector<ZEVOBarGradientRecord> records(ZEVOBarGradientRecordCount(4, 500));
    // Buffers are set up before the counting starts, so their own allocations are not counted.
    tsl::test::GuardBuffer<float> xy(2 * 32, 0.0f, kGuard, 8), rgba(4 * 32, 0.0f, kGuard, 8);
    long allocations = 0;
    std::size_t recordCount = 0;
    {
        tsl::test::AllocationScope scope;
        for (std::size_t bar = 0; bar < 500; ++bar)
            ZEVOBarStripVertices(bars.in, bar, xy.data.data(), rgba.data.data(), 32);
        recordCount = ZEVOBarGradientRecords(bars.in, records.data(), records.size());
        // Read inside the scope, ahead of the checks, so whatever those allocate stays out of the
        // count.
        allocations = scope.count();
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_TRUE(xy.guardIntact());
    EXPECT_TRUE(rgba.guardIntact());
    // More than one record a bar on average shows that bars reaching higher segments were split,
    // and the next check keeps the total within the announced count.
    EXPECT_GT(recordCount, 500u);
    EXPECT_LE(recordCount, records.size());
    // The last slot is 1 / 500 wide and loses 5 % of that on the right, 0.0001, so the bar ends at
    // 0.9999.
    EXPECT_FLOAT_EQ(bars.right[499], 1.0f - 0.05f / 500.0f);
}
