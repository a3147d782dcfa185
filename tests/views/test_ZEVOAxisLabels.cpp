// Axis label sets and their placement: logarithmic values, linear texts
// with one prefix, octave layouts, and the C-locale numbers.
#include "ZEVOAxisLabels.h"

#include "ZEVONumberUnitFormatter.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <set>
#include <string>
#include <vector>

using namespace ZEVOAxisLabels;

namespace {

// Unwraps the list. A missing one is recorded as a failure and becomes an empty vector, so callers
// go on without reading an empty optional.
std::vector<float> values(float lo, float hi, float length, bool vertical)
{
    const auto v = logValues(lo, hi, length, vertical);
    EXPECT_TRUE(v.has_value());
    return v ? v->values : std::vector<float> {};
}

// The size check returns from this helper only, before the loop could read past the end; the
// calling test continues. The tolerance is relative, 0.2 at 20000 and 1e-7 at 0.01, and so needs
// positive expected values.
void expectValues(const std::vector<float>& actual, const std::vector<double>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], expected[i] * 1e-5) << "value " << i;
}

ZEVONumberUnitFormatter formatter(int precision)
{
    ZEVONumberUnitFormatter f;
    f.setPrecision(precision);
    return f;
}

// Reduces placements to their slot numbers, dropping order and position. A slot placed twice would
// show once, so this does not replace a check of the count.
std::set<int> slotsOf(const std::vector<Placement>& placements)
{
    std::set<int> slots;
    for (const Placement& p : placements)
        slots.insert(p.slot);
    return slots;
}

} // namespace

// The room per label decides. Nine values over 1000 points keep the 1-2-5 steps; over 200 points
// they have 22 each and only decades stay, from 100 because 10 is the largest power of ten below
// 20. The maximum itself gets no label: 20000 is missing from the first list.
TEST(AxisLogValues, OneTwoFiveOrDecadesByRoom)
{
    expectValues(values(20.0f, 20000.0f, 1000.0f, false), {20, 50, 100, 200, 500, 1000, 2000, 5000, 10000});
    expectValues(values(20.0f, 20000.0f, 200.0f, false), {100, 1000, 10000});
    // 15 values 40 points apart stay; 20 points apart fall back to decades
    // from one decade above the largest power of ten below the minimum.
    expectValues(values(1.0f, 100000.0f, 600.0f, false),
                 {1, 2, 5, 10, 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000, 50000});
    expectValues(values(1.0f, 100000.0f, 300.0f, false), {1, 10, 100, 1000, 10000});
    // A vertical axis allows 13 points a label.
    EXPECT_EQ(values(20.0f, 20000.0f, 117.0f, true).size(), 9u);
    // 117 / 9 is exactly 13 points a label and still enough; 116 / 9 falls just short, which
    // leaves 100, 1000 and 10000.
    EXPECT_EQ(values(20.0f, 20000.0f, 116.0f, true).size(), 3u);
    // More than 15 values: decades, whatever the room.
    expectValues(values(0.002f, 50000.0f, 100000.0f, false), {0.01, 0.1, 1, 10, 100, 1000, 10000});
    // A minimum above 1000 starts from the 1000 decade.
    expectValues(values(3000.0f, 20000.0f, 1000.0f, false), {5000, 10000});
}

TEST(AxisLogValues, ANonPositiveMinimumGivesNoList)
{
    // Zero and negative numbers have no logarithm. The result is an empty optional, not an empty
    // list, so logValues is called directly: the values() helper would record a failure.
    EXPECT_FALSE(logValues(0.0f, 100.0f, 500.0f, false).has_value());
    EXPECT_FALSE(logValues(-5.0f, 100.0f, 500.0f, true).has_value());
}

TEST(AxisLogTexts, SmallValuesWithTwoDecimalsOthersThroughTheFormatter)
{
    const std::vector<float> h {0.25f, 0.5f, 20.0f, 1000.0f, 20000.0f};
    // Precision 0 shows that the two decimals of 0.25 and 0.50 do not come from the formatter,
    // while 20 and 1k do.
    const auto horizontal = logTexts(h, false, formatter(0));
    EXPECT_EQ(horizontal, (std::vector<std::string> {"0.25", "0.50", "20", "1k", "20k"}));
    // On a vertical axis values below 0.01 take a prefix too.
    const std::vector<float> v {0.005f, 0.5f, 20.0f, 1000.0f, 20000.0f};
    const auto vertical = logTexts(v, true, formatter(1));
    EXPECT_EQ(vertical, (std::vector<std::string> {"5.0m", "0.50", "20.0", "1.0k", "20.0k"}));
}

// Slots 0...10 run from left to right, and slot k stands for the minimum plus k divisions. Odd
// slots stay without a text.
TEST(AxisLinearTexts, HorizontalEvenSlotsShareThePrefixOfTheRightHandValue)
{
    LinearAxis axis;
    axis.minValue = 0.0f;
    axis.maxValue = 10.0f;
    axis.unitsPerDiv = 1.0f;
    const auto plain = horizontalLinearTexts(axis, formatter(1));
    const char* expected[6] = {"0.0", "2.0", "4.0", "6.0", "8.0", "10.0"};
    for (int k = 0; k <= 10; ++k) {
        if (k % 2) {
            EXPECT_FALSE(plain[k].has_value()) << "odd slot " << k;
        } else {
            // Fatal, because the next line reads the optional.
            ASSERT_TRUE(plain[k].has_value());
            EXPECT_EQ(*plain[k], expected[k / 2]);
        }
    }
    axis.maxValue = 20000.0f;
    axis.unitsPerDiv = 2000.0f;
    const auto kilo = horizontalLinearTexts(axis, formatter(1));
    // The right-hand 20000 sets the prefix for the whole axis, so even zero carries the k. Slot 4
    // is 4 * 2000 = 8000.
    EXPECT_EQ(*kilo[0], "0.0k");
    EXPECT_EQ(*kilo[4], "8.0k");
    EXPECT_EQ(*kilo[10], "20.0k");
}

TEST(AxisLinearTexts, HorizontalZoomShowsTheVisibleFraction)
{
    LinearAxis axis;
    axis.maxValue = 10.0f;
    axis.unitsPerDiv = 1.0f;
    // Half of the range is visible. Offset 0 shows its lower half, 0...5; offset 1 moves the start
    // by the hidden half, 10 * (1 - 0.5) = 5.
    axis.zoomLevel = 0.5f;
    axis.zoomOffset = 0.0f;
    auto start = horizontalLinearTexts(axis, formatter(1));
    EXPECT_EQ(*start[0], "0.0");
    EXPECT_EQ(*start[10], "5.0");
    axis.zoomOffset = 1.0f;
    auto end = horizontalLinearTexts(axis, formatter(1));
    EXPECT_EQ(*end[0], "5.0");
    EXPECT_EQ(*end[10], "10.0");
}

// Slot 0 is the top here, so values fall with the index: slot 3 is 1.0 - 3 * 0.2 = 0.4.
TEST(AxisLinearTexts, VerticalSymmetricRangeSharesOnePrefix)
{
    LinearAxis axis;
    axis.minValue = -1.0f;
    axis.maxValue = 1.0f;
    axis.unitsPerDiv = 0.2f;
    const auto texts = verticalLinearTexts(axis, formatter(1));
    // The middle text must be exactly 0.0; a small negative rounding rest must not appear as a
    // minus sign.
    const char* expected[11] = {"1.0", "0.8", "0.6", "0.4", "0.2", "0.0", "-0.2", "-0.4", "-0.6", "-0.8", "-1.0"};
    for (int i = 0; i <= 10; ++i)
        EXPECT_EQ(texts[i], expected[i]) << i;

    // 2 mV full scale: every label carries "m" from the top value.
    axis.minValue = -0.002f;
    axis.maxValue = 0.002f;
    axis.unitsPerDiv = 0.0004f;
    const auto milli = verticalLinearTexts(axis, formatter(1));
    EXPECT_EQ(milli[0], "2.0m");
    EXPECT_EQ(milli[5], "0.0m");
    EXPECT_EQ(milli[10], "-2.0m");
}

TEST(AxisLinearTexts, VerticalFromTheMinimumAndAsymmetricRanges)
{
    LinearAxis axis;
    axis.minValue = 0.0f;
    axis.maxValue = 10.0f;
    axis.unitsPerDiv = 1.0f;
    // Stays set for all the ranges below, since the same axis is reused.
    axis.axisValuesType = 1;
    const auto values = verticalLinearValues(axis);
    for (int i = 0; i <= 10; ++i)
        EXPECT_FLOAT_EQ(values[i], 10.0f - i);

    // -100 ... 1900: each label gets its own prefix.
    axis.minValue = -100.0f;
    axis.maxValue = 1900.0f;
    axis.unitsPerDiv = 200.0f;
    const auto texts = verticalLinearTexts(axis, formatter(1));
    EXPECT_EQ(texts[0], "1.9k");
    // 1900 - 5 * 200 = 900 stays below a thousand and takes no prefix, though the top label has
    // its k.
    EXPECT_EQ(texts[5], "900.0");
    EXPECT_EQ(texts[10], "-100.0");

    // Zoomed to the top half with offset 0.
    axis.minValue = 0.0f;
    axis.maxValue = 10.0f;
    axis.unitsPerDiv = 1.0f;
    axis.zoomLevel = 0.5f;
    axis.zoomOffset = 0.0f;
    const auto top = verticalLinearValues(axis);
    // On a vertical axis offset 0 shows the upper half, 10 down to 5, whereas on the horizontal
    // one it shows the lower values.
    EXPECT_FLOAT_EQ(top[0], 10.0f);
    EXPECT_FLOAT_EQ(top[10], 5.0f);
}

TEST(AxisLabelTexts, NumbersIgnoreTheProcessLocale)
{
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // Copied, because a later setlocale call may overwrite the string the pointer refers to.
    const std::string saved = previous ? previous : "C";
    // German writes a decimal comma, which would turn 2.5 into 2,5. A failed call leaves the
    // locale as it was, so skipping needs no restore.
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
        GTEST_SKIP() << "no German locale here";
    EXPECT_EQ(fixed(2.5, 1), "2.5");
    LinearAxis axis;
    axis.maxValue = 10.0f;
    axis.unitsPerDiv = 1.0f;
    EXPECT_EQ(*horizontalLinearTexts(axis, formatter(1))[2], "2.0");
    // The locale belongs to the whole process and would otherwise carry over into later tests. The
    // checks above are non-fatal, so this line is reached even when they fail.
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(AxisPlacement, HorizontalLinearAndEndValuesOnly)
{
    std::array<TextSize, kSlotCount> sizes {};
    for (auto& s : sizes)
        s = {20.0, 12.0};
    HorizontalLayout layout;
    // The usable width W' is the width less 24, so each of the ten divisions is 50 points.
    layout.width = 524.0; // W' = 500
    layout.height = 40.0;
    // The last argument is the size of the middle "0.0" label, which is placed only on a narrow
    // axis.
    auto p = horizontalPlacements(layout, sizes, {18.0, 12.0});
    ASSERT_EQ(p.size(), 6u);
    EXPECT_EQ(p[0].slot, 0);
    EXPECT_DOUBLE_EQ(p[0].x, 10.0);
    EXPECT_DOUBLE_EQ(p[0].y, 22.0); // floor(40 - 1.5 * 12)
    EXPECT_EQ(p[2].slot, 4);
    // The label is centred on its division and moved 8 to the right: 200 - 10 + 8 = 198.
    EXPECT_DOUBLE_EQ(p[2].x, 4 * 50.0 - 10.0 + 8.0);
    EXPECT_EQ(p[5].slot, 10);
    EXPECT_DOUBLE_EQ(p[5].x, 500.0 - 10.0 - 2.0);

    layout.showEndValuesOnly = true;
    // On a wide axis the flag changes nothing: all the even slots still fit.
    EXPECT_EQ(slotsOf(horizontalPlacements(layout, sizes, {18.0, 12.0})), (std::set<int> {0, 2, 4, 6, 8, 10}));
    layout.width = 300.0; // W' = 276: only the ends and "0.0" in the middle
    const auto narrow = horizontalPlacements(layout, sizes, {18.0, 12.0});
    EXPECT_EQ(slotsOf(narrow), (std::set<int> {-1, 0, 10}));
    for (const Placement& q : narrow) {
        // Slot -1 marks the middle label, which has no entry in sizes. Its x is 138 - 9 + 8 = 137,
        // 9 being half its width.
        if (q.slot == -1) {
            EXPECT_DOUBLE_EQ(q.x, std::floor(276.0 / 2 - 9.0 + 8.0));
        }
    }
}

TEST(AxisPlacement, HorizontalLogLabelsOnlyWhereTheyFit)
{
    std::array<TextSize, kSlotCount> sizes {};
    for (auto& s : sizes)
        s = {24.0, 12.0};
    HorizontalLayout layout;
    layout.width = 624.0;
    layout.height = 40.0;
    layout.logScale = true;
    layout.minValue = 10.0f;
    // Three decades over W' = 600 make 200 points a decade.
    layout.maxValue = 10000.0f;
    layout.logValues = {10.0f, 100.0f, 1000.0f};
    // 10 sits at the very start (x <= 10): not drawn; 100 and 1000 at a
    // third and two thirds of W', shifted by floor(w/4 - 4).
    const auto p = horizontalPlacements(layout, sizes, {});
    ASSERT_EQ(p.size(), 2u);
    // On a logarithmic axis the slot is the index into logValues, so 100 has slot 1.
    EXPECT_EQ(p[0].slot, 1);
    EXPECT_NEAR(p[0].x, 200.0 - 2.0, 1e-9);
    EXPECT_NEAR(p[1].x, 400.0 - 2.0, 1e-9);
    // Zoomed to the second half: the labels move left by half of W' / zoom.
    layout.zoomLevel = 0.5f;
    layout.zoomOffset = 1.0f;
    const auto zoomed = horizontalPlacements(layout, sizes, {});
    // The zoomed axis is 1200 long and starts at 600. 1000 lies at 800 and stays in view; 100 lies
    // at 400, left of the start, and is dropped.
    ASSERT_EQ(zoomed.size(), 1u);
    EXPECT_EQ(zoomed[0].slot, 2);
    EXPECT_NEAR(zoomed[0].x, 800.0 - 600.0 - 2.0, 1e-9);
    layout.minValue = 0.0f;
    // A minimum of 0 cannot be placed on a logarithmic axis, so there are no labels at all.
    EXPECT_TRUE(horizontalPlacements(layout, sizes, {}).empty());
}

TEST(AxisPlacement, OctaveLayoutsThinOutOnNarrowAxes)
{
    std::array<TextSize, kSlotCount> sizes {};
    for (auto& s : sizes)
        s = {16.0, 12.0};
    HorizontalLayout layout;
    layout.height = 40.0;
    layout.octaveScale = 1;
    layout.width = 424.0;
    EXPECT_EQ(slotsOf(horizontalPlacements(layout, sizes, {})), (std::set<int> {5, 6, 7, 8, 9, 10, 11, 12, 13, 14}));
    layout.width = 300.0;
    // With less room every second band keeps its label, starting from the first one, slot 5.
    EXPECT_EQ(slotsOf(horizontalPlacements(layout, sizes, {})), (std::set<int> {5, 7, 9, 11, 13}));
    layout.octaveScale = 3;
    layout.width = 524.0;
    EXPECT_EQ(horizontalPlacements(layout, sizes, {}).size(), 15u);
    layout.width = 424.0;
    EXPECT_EQ(slotsOf(horizontalPlacements(layout, sizes, {})), (std::set<int> {0, 2, 4, 6, 8, 10, 12, 14}));
    // The first band never starts left of 10 points.
    for (const Placement& p : horizontalPlacements(layout, sizes, {})) {
        // Only slot 0 is held to the limit; the set checked above shows that it is present.
        if (p.slot == 0) {
            EXPECT_GE(p.x, 10.0);
        }
    }
}

TEST(AxisPlacement, VerticalLabelsRightAligned)
{
    std::array<TextSize, kSlotCount> sizes {};
    // Widths differ from slot to slot, so that only true right alignment gives all labels the same
    // right edge, 60 - 8 = 52.
    for (int i = 0; i < kSlotCount; ++i)
        sizes[i] = {10.0 + i, 12.0};
    VerticalLayout layout;
    layout.width = 60.0;
    layout.height = 324.0;
    const auto p = verticalPlacements(layout, sizes);
    ASSERT_EQ(p.size(), 11u);
    // Y grows upwards: slot 0, the top value, is at 298 and slot 10 at -2, 30 points a slot.
    EXPECT_DOUBLE_EQ(p[0].y, 298.0);
    EXPECT_DOUBLE_EQ(p[10].y, -2.0);
    for (const Placement& q : p)
        EXPECT_DOUBLE_EQ(q.x + sizes[q.slot].width, 52.0);

    layout.logScale = true;
    layout.minValue = 1.0f;
    layout.maxValue = 1000.0f;
    layout.logValues = {1.0f, 10.0f, 100.0f};
    const auto log = verticalPlacements(layout, sizes);
    // 1 at the bottom (y <= 10) is left out; 10 and 100 at thirds of H - 27.
    ASSERT_EQ(log.size(), 2u);
    // Three decades over 324 - 27 = 297 put 10 at 99 and 100 at 198. Unlike the linear axis, which
    // keeps its label at -2, this one drops the lowest.
    EXPECT_NEAR(log[0].y, 297.0 / 3.0, 1e-9);
    EXPECT_NEAR(log[1].y, 2 * 297.0 / 3.0, 1e-9);
}
