// The meter range arithmetic of the level tools against the worked values.
#include "ZEVOLevelDisplayRules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace ZEVOLevelDisplayRules;

// The table ends at index 13, so a title asked for beyond it is the last one, and a selection is
// clamped to 0 to 13 from either side.
TEST(LevelDisplayRules, ScaleTableTitlesClampAndOlderIndexes)
{
    EXPECT_EQ(scaleTitle(0), "0.1");
    EXPECT_EQ(scaleTitle(13), "20.0");
    EXPECT_EQ(scaleTitle(40), "20.0");
    struct Case {
        std::int64_t in;
        std::uint32_t out;
    };
    for (const Case& c : {Case {-1, 0}, Case {0, 0}, Case {13, 13}, Case {14, 13}, Case {99, 13}})
        EXPECT_EQ(clampedScaleSelection(c.in), c.out) << c.in;
    // Indexes of the older table are translated, not clamped: 4 stays 4, but 5, 6 and 7 move to 6,
    // 9 and 13.
    for (const Case& c : {Case {4, 4}, Case {5, 6}, Case {6, 9}, Case {7, 13}})
        EXPECT_EQ(scaleSelectionFromOlderTable(std::uint32_t(c.in)), c.out) << c.in;
    // A scale matches within 0.1 %.
    EXPECT_EQ(scaleSelectionForValue(10.005), 9u);
    // 10.02 lies 0.2 % from 10, outside the tolerance, while 10.005 is only 0.05 % away.
    EXPECT_FALSE(scaleSelectionForValue(10.02));
    EXPECT_EQ(scaleSelectionForValue(0.1), 0u);
    EXPECT_FALSE(scaleSelectionForValue(7.0));
}

TEST(LevelDisplayRules, TenDivisionsBelowTheTopAndLevelsNormalised)
{
    // Ten divisions of 10 below 100 put the bottom at 0. A level below it gives a negative
    // fraction, not zero.
    const Range r = rangeFor(100.0f, 10.0f);
    EXPECT_FLOAT_EQ(r.minValue, 0.0f);
    EXPECT_FLOAT_EQ(r.dBSpan, 100.0f);
    EXPECT_FLOAT_EQ(normalised(75.0, r), 0.75f);
    EXPECT_FLOAT_EQ(normalised(-10.0, r), -0.1f);
    EXPECT_FLOAT_EQ(normalised(75.0, rangeFor(3.0f, 0.0f)), 0.0f) << "an empty span";
}

TEST(LevelDisplayRules, TheCircularSliderWrapsOneDivisionATurn)
{
    struct Case {
        float from, to, step;
    };
    // A step longer than half a turn is taken the other way round: 0.1 - 0.9 = -0.8 becomes 0.2.
    for (const Case& c : {Case {0.9f, 0.1f, 0.2f}, Case {0.1f, 0.9f, -0.2f}, Case {0.3f, 0.5f, 0.2f},
                          Case {0.5f, 0.3f, -0.2f}, Case {0.0f, 0.0f, 0.0f}})
        EXPECT_NEAR(sliderStep(c.from, c.to), c.step, 1e-6) << c.from << " → " << c.to;
}

TEST(LevelDisplayRules, AutoscaleTakesTheNextDivisionAboveThePeak)
{
    EXPECT_FLOAT_EQ(*autoscaleTop(93.4, 10.0f), 100.0f);
    EXPECT_FLOAT_EQ(*autoscaleTop(90.0, 10.0f), 90.0f);
    // Rounding goes up, not away from zero: -12.5 / 5 = -2.5 becomes -2, hence -10.
    EXPECT_FLOAT_EQ(*autoscaleTop(-12.5, 5.0f), -10.0f);
    EXPECT_FALSE(autoscaleTop(-std::numeric_limits<double>::infinity(), 10.0f));
    EXPECT_FALSE(autoscaleTop(std::nan(""), 10.0f));
}
