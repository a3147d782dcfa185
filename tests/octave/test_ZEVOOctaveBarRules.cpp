// The octave analyzer's bar rules: band layouts, the bar of a frequency,
// cursor limits and the autoscale choice.

#include "ZEVOOctaveBarRules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace rules = ZEVOOctaveBarRules;

namespace {

// Bandwidth 0 has 10 bars and bandwidth 1 has 31. The extended sets add bars at the low end only,
// 5 and 14 of them, so the top centre stays the same while the index of a given band shifts up.
TEST(OctaveBarRules, LayoutsOfTheFourBandSets)
{
    struct Case {
        uint32_t bandwidth;
        bool extended;
        uint32_t last;
        double firstCentre, lastCentre;
    };
    const Case cases[] = {
        {0, false, 9, 31.3, 16000.0},
        {0, true, 14, 0.98, 16000.0},
        {1, false, 30, 20.0, 20000.0},
        {1, true, 44, 0.78, 20000.0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rules::lastBar(c.bandwidth, c.extended), c.last);
        // Compared in float precision, so centres such as 0.98 need not match as doubles.
        EXPECT_FLOAT_EQ(rules::frequencyOfBar(c.bandwidth, c.extended, 0), c.firstCentre);
        EXPECT_FLOAT_EQ(rules::frequencyOfBar(c.bandwidth, c.extended, c.last), c.lastCentre);
    }
}

// The same frequency has a different index in the extended set: 1000 Hz moves from bar 5 to 10,
// and 5000 Hz from 24 to 38, the shifts of 5 and 14 that the layouts imply.
TEST(OctaveBarRules, BarOfAFrequencyAndCursorLimits)
{
    struct Case {
        uint32_t bandwidth;
        bool extended;
        double frequency;
        uint32_t bar;
    };
    const Case cases[] = {
        {0, false, 1000.0, 5},
        {0, true, 1000.0, 10},
        // 0.98 Hz lies below the first shown band: bar 0.
        {0, false, 1.0, 0},
        {0, true, 1.0, 0},
        // 4000 × 1.1 is below 5000, so the 5000 Hz band it is.
        {1, false, 5000.0, 24},
        {1, true, 5000.0, 38},
        // Below every band: the lowest; beyond every band: the top one.
        {0, true, 0.5, 0},
        {1, true, 0.5, 0},
        {1, true, 0.0, 0},
        {1, true, 90000.0, 44},
        {0, false, 30.0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rules::barOfFrequency(c.bandwidth, c.extended, c.frequency), c.bar)
            << c.bandwidth << " " << c.extended << " " << c.frequency;
    EXPECT_DOUBLE_EQ(rules::frequencyOfBar(0, false, rules::barOfFrequency(0, false, 1000.0)), 1000.0);
    // The bar comes first and may be negative or too large; it is pulled to 0 or to the last bar
    // of the chosen layout, here 44 and 9.
    EXPECT_EQ(rules::clampedBar(50, 1, true), 44u);
    EXPECT_EQ(rules::clampedBar(-3, 1, true), 0u);
    EXPECT_EQ(rules::clampedBar(12, 0, false), 9u);
}

TEST(OctaveBarRules, AutoscaleChoosesDivisionAndTop)
{
    struct Case {
        float highest, lowest;
        uint32_t selection;
        float top;
    };
    // A wider span never gets a lower selection in these cases: 0.05 gives 0, 35 gives 6, 75 gives
    // 8, and both 180 and 250 give 13. The top is not below the highest level: 75 stays 75, but
    // 75.2 moves up to 80.
    const Case cases[] = {
        {75.0f, 40.0f, 6, 75.0f},
        {75.2f, 40.0f, 6, 80.0f},
        // 30 is not below 10 × 3.
        {60.0f, 30.0f, 6, 60.0f},
        {200.0f, 20.0f, 13, 200.0f},
        {100.0f, -150.0f, 13, 100.0f},
        {-3.3f, -3.35f, 0, -3.3f},
        {95.0f, 20.0f, 8, 99.0f},
    };
    for (const Case& c : cases) {
        const auto s = rules::autoscale(c.highest, c.lowest);
        // Must be fatal, since the next checks dereference the result.
        ASSERT_TRUE(s) << c.highest << " " << c.lowest;
        EXPECT_EQ(s->selection, c.selection) << c.highest << " " << c.lowest;
        EXPECT_FLOAT_EQ(s->top, c.top) << c.highest << " " << c.lowest;
    }
    // One level that is not finite is enough to get no scale, even when the other is usable, as
    // with 80 and infinity.
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_FALSE(rules::autoscale(-inf, -inf));
    EXPECT_FALSE(rules::autoscale(std::nanf(""), 3.0f));
    EXPECT_FALSE(rules::autoscale(80.0f, inf));
}

} // namespace
