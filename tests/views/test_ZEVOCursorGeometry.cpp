// Cursor index rules, click and selection mapping, harmonic cursors and the
// trackball's rotations.
#include "ZEVOCursorGeometry.h"
#include "ZEVOTrackball.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace ZEVOCursorGeometry;

TEST(TraceCursorIndex, MovesStopAtEitherEndAndAHiddenCursorAppearsAtAnEnd)
{
    struct Case {
        bool shown;
        std::int32_t index;
        std::int32_t amount;
        std::uint32_t capacity;
        std::int32_t expected;
    };
    const Case cases[] = {
        {true, 95, 10, 100, 99}, {true, 95, 3, 100, 98},   {true, 5, -10, 100, 0},    {true, 5, -5, 100, 0},
        {true, 5, -4, 100, 1},   {false, 40, -1, 100, 99}, {false, 40, -50, 100, 99}, // whatever the amount
        {false, 40, 7, 100, 0},  {false, 40, 0, 100, 0},   {true, 3, 1, 0, 0}, // no trace
    };
    for (const Case& c : cases)
        EXPECT_EQ(movedIndex(c.shown, c.index, c.amount, c.capacity), c.expected)
            << (c.shown ? "shown " : "hidden ") << c.index << " by " << c.amount;
}

TEST(TraceCursorIndex, OtherTracesFollowInProportion)
{
    EXPECT_EQ(carriedIndex(500, 999, 1000), 499); // round(499.5) = 500, held at the last sample
    EXPECT_EQ(carriedIndex(500, 500, 1000), 250);
    EXPECT_EQ(carriedIndex(300, 1, 1000), 0); // round(0.3)
    EXPECT_EQ(carriedIndex(300, 2, 1000), 1); // round(0.6)
    EXPECT_EQ(carriedIndex(1000, 999, 1000), 999);
    EXPECT_EQ(carriedIndex(500, 10, 0), 0);
}

TEST(TraceCursorIndex, RescalingKeepsProportionForLargeCapacities)
{
    EXPECT_EQ(rescaledIndex(200, 50, 100), 100);
    EXPECT_EQ(rescaledIndex(100, 99, 200), 49);
    EXPECT_EQ(rescaledIndex(100, 7, 0), 0);
    // 131072 × 60000 does not fit 32 bits.
    EXPECT_EQ(rescaledIndex(131072, 60000, 65536), 120000);
}

TEST(TraceCursorIndex, LogarithmicIndexInvertsTheChannelPositions)
{
    const std::uint32_t n = 1000;
    std::vector<float> x(n);
    for (std::uint32_t i = 0; i < n; ++i)
        x[i] = static_cast<float>(2.0 * std::log10(i + 1.0) / std::log10(n - 1.0));
    EXPECT_EQ(logCursorIndex(0.0f, x.data(), n), 0);
    EXPECT_EQ(logCursorIndex(2.0f, x.data(), n), static_cast<std::int32_t>(n - 2));
    for (std::uint32_t i : {1u, 2u, 9u, 99u, 500u, 997u})
        EXPECT_EQ(logCursorIndex(x[i], x.data(), n), static_cast<std::int32_t>(i)) << i;
    // Between two samples: the nearer one.
    EXPECT_EQ(logCursorIndex(0.5f * (x[99] + x[100]) - 1e-4f, x.data(), n), 99);
    EXPECT_EQ(logCursorIndex(1.0f, nullptr, n), 0);
}

TEST(TraceClick, ClickIndexSpansTheVisibleWindow)
{
    const double w = 500.0;
    // Whole range: the left edge is sample 0, the right edge the last.
    EXPECT_EQ(clickIndex(0.0, w, 1.0, 1.0, false, 1001), 0);
    EXPECT_EQ(clickIndex(w, w, 1.0, 1.0, false, 1001), 1000);
    EXPECT_EQ(clickIndex(w / 2, w, 1.0, 1.0, false, 1001), 500);
    EXPECT_EQ(clickIndex(w / 2, w, 1.0, 0.0, true, 1001), 500);
    // Left half shown (zoom 0.5, camera 0.5): the right edge is the middle sample.
    EXPECT_EQ(clickIndex(w, w, 0.5, 0.5, false, 1001), 500);
    EXPECT_EQ(clickIndex(w / 4, w, 0.5, 1.5, false, 1001), 625);
    // A point dragged out of the view stays on the trace.
    EXPECT_EQ(clickIndex(-40.0, w, 1.0, 1.0, false, 1001), 0);
    EXPECT_EQ(clickIndex(w + 40, w, 1.0, 1.0, false, 1001), 1000);
}

TEST(TraceClick, WorldPointsUnderTheMouse)
{
    EXPECT_DOUBLE_EQ(worldXAtPoint(0.0, 400.0, 0.25, 1.0), 0.75);
    EXPECT_DOUBLE_EQ(worldXAtPoint(400.0, 400.0, 0.25, 1.0), 1.25);
    // Y from the top: the top edge is camera Y + zoom.
    EXPECT_DOUBLE_EQ(worldYAtPoint(0.0, 300.0, 0.5, 0.0), 0.5);
    EXPECT_DOUBLE_EQ(worldYAtPoint(300.0, 300.0, 0.5, 0.0), -0.5);
    EXPECT_DOUBLE_EQ(worldYAtPoint(150.0, 300.0, 1.0, 1.0), 1.0);
}

TEST(TraceCursorPosition, LinearIndexPositions)
{
    EXPECT_FLOAT_EQ(linearIndexX(0, 101, false), 0.0f);
    EXPECT_FLOAT_EQ(linearIndexX(100, 101, false), 2.0f);
    EXPECT_FLOAT_EQ(linearIndexX(50, 100, true), 0.0f);
    EXPECT_FLOAT_EQ(linearIndexX(0, 100, true), -1.0f);
    EXPECT_FLOAT_EQ(linearIndexX(0, 1, false), 0.0f);
}

TEST(TraceCursorPosition, HarmonicCursorsStopAtTheEndOfTheTrace)
{
    // Linear: harmonics of index 10 at 20, 30, 40.
    const auto linear = harmonicPositions(10, 3, 101, false, nullptr, false);
    ASSERT_EQ(linear.size(), 3u);
    EXPECT_FLOAT_EQ(linear[0], 2.0f * 20 / 100);
    EXPECT_FLOAT_EQ(linear[2], 2.0f * 40 / 100);
    // Index 40 of 100: 80 fits, 120 does not.
    EXPECT_EQ(harmonicPositions(40, 5, 100, false, nullptr, false).size(), 1u);

    // Logarithmic: harmonic h of sample k sits at sample h(k + 1) - 1.
    std::vector<float> x(100);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = 0.01f * static_cast<float>(i);
    const auto log = harmonicPositions(9, 4, 100, true, x.data(), false);
    ASSERT_EQ(log.size(), 4u);
    EXPECT_FLOAT_EQ(log[0], x[19]);
    EXPECT_FLOAT_EQ(log[3], x[49]);
    EXPECT_TRUE(harmonicPositions(9, 0, 100, true, x.data(), false).empty());
}

TEST(TraceSelection, RegionToIndexes)
{
    const double w = 400.0;
    // The whole width of an unzoomed view covers the whole trace.
    SelectionIndexes all = selectionIndexes(0.0, w, w, 1.0, 1.0, false, 1001);
    EXPECT_EQ(all.start, 0);
    EXPECT_EQ(all.end, 1000);
    SelectionIndexes mid = selectionIndexes(w / 4, w / 2, w, 1.0, 1.0, false, 1001);
    EXPECT_EQ(mid.start, 250);
    EXPECT_EQ(mid.end, 750);
    SelectionIndexes bipolar = selectionIndexes(w / 4, w / 2, w, 1.0, 0.0, true, 1001);
    EXPECT_EQ(bipolar.start, 250);
    EXPECT_EQ(bipolar.end, 750);
    // A drag past the edges stays on the trace.
    SelectionIndexes outside = selectionIndexes(-100.0, w + 300.0, w, 1.0, 1.0, false, 1001);
    EXPECT_EQ(outside.start, 0);
    EXPECT_EQ(outside.end, 1000);
}

TEST(TraceTrackball, RollAndComposeAreRotationsOfTheSphere)
{
    ZEVOTrackball ball;
    ball.start(100.0, 100.0, 0.0, 0.0, 200.0, 200.0);
    // From the centre to the right rim: a quarter turn about Y.
    const ZEVORotation quarter = ball.rollTo(200.0, 100.0);
    EXPECT_NEAR(quarter[0], 90.0f, 1e-3f);
    EXPECT_NEAR(quarter[1], 0.0f, 1e-6f);
    EXPECT_NEAR(quarter[2], 1.0f, 1e-6f);
    EXPECT_NEAR(quarter[3], 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ(ball.rollTo(100.0, 100.0)[0], 0.0f);

    const ZEVORotation z90 {90.0f, 0.0f, 0.0f, 1.0f};
    const ZEVORotation half = ZEVOTrackball::compose(z90, z90);
    EXPECT_NEAR(half[0], 180.0f, 1e-3f);
    EXPECT_NEAR(half[3], 1.0f, 1e-6f);
    const ZEVORotation same = ZEVOTrackball::compose(ZEVORotation {}, z90);
    EXPECT_NEAR(same[0], 90.0f, 1e-3f);
    EXPECT_NEAR(same[3], 1.0f, 1e-6f);
    // A turn and its reverse cancel.
    EXPECT_NEAR(ZEVOTrackball::compose(ZEVORotation {-90.0f, 0.0f, 0.0f, 1.0f}, z90)[0], 0.0f, 1e-3f);
}
