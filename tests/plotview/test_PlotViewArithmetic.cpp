// The plot view's arithmetic: decibels, the vertical axis's range under
// each scale, band centres and scroller steps, against closed forms.
#include "ZEVOPlotViewArithmetic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace ZEVOPlotViewArithmetic;

// Checks the arithmetic between samples and what the plot view shows, with results worked out by
// hand. convertSamples takes linear samples to decibels, and verticalAxisRange takes a decibel
// range back to linear values for the axis labels. The scale decides which of these applies:
// DecibelScale converts the samples but leaves the axis in decibels. Band centres and scroller
// values both lie within 0 … 1.
TEST(PlotViewArithmetic, SamplesBecomeDecibelsAndExactZeroIsSilence)
{
    const std::vector<float> in = {1.0f, 0.1f, 0.0f, 2.0f};
    // Filled with 99 so that an element left unwritten would show.
    std::vector<float> out(in.size(), 99.0f);
    convertSamples(DecibelScale, 10.0f, 1.0f, in.data(), out.data(), in.size());
    EXPECT_FLOAT_EQ(out[0], 0.0f);
    EXPECT_FLOAT_EQ(out[1], -10.0f);
    // The logarithm of 0 is minus infinity, which could not be drawn; −400 takes its place.
    EXPECT_FLOAT_EQ(out[2], -400.0f);
    EXPECT_NEAR(out[3], 10.0 * std::log10(2.0), 1e-5);

    convertSamples(PowerDecibels, 10.0f, 0.5f, in.data(), out.data(), in.size());
    // 10 * log10(1² / 0.5²) is about 6.02.
    EXPECT_NEAR(out[0], 10.0 * std::log10(4.0), 1e-5) << "the square over the reference twice";
    EXPECT_FLOAT_EQ(out[2], -400.0f);

    convertSamples(Linear, 20.0f, 1.0f, in.data(), out.data(), in.size());
    EXPECT_EQ(out, in);

    std::vector<float> untouched(in.size(), 7.0f);
    convertSamples(5, 20.0f, 1.0f, in.data(), untouched.data(), in.size());
    EXPECT_EQ(untouched, std::vector<float>(in.size(), 7.0f)) << "an unknown scale writes nothing";
    // Lets a caller find out beforehand that the output would stay unwritten.
    EXPECT_FALSE(convertsSamples(5));
}

TEST(PlotViewArithmetic, TheVerticalAxisShowsTheLinearValuesOfDecibelRanges)
{
    const AxisRange power = verticalAxisRange(PowerDecibels, 20.0f, 1.0f, -40.0f, 0.0f);
    // 1 * 10^(−40 / 20) = 0.01: the factor 20 divides the decibels.
    EXPECT_FLOAT_EQ(power.min, 0.01f);
    EXPECT_FLOAT_EQ(power.max, 1.0f);
    const AxisRange amplitude = verticalAxisRange(Decibels, 20.0f, 2.0f, -20.0f, 20.0f);
    // The reference scales the result: 2 * 10^(−20 / 20) = 0.2, and the upper end is 2 * 10 = 20.
    EXPECT_FLOAT_EQ(amplitude.min, 0.2f);
    EXPECT_FLOAT_EQ(amplitude.max, 20.0f);
    const AxisRange scaleOnly = verticalAxisRange(DecibelScale, 20.0f, 1.0f, -40.0f, 0.0f);
    EXPECT_FLOAT_EQ(scaleOnly.min, -40.0f);
    EXPECT_FLOAT_EQ(scaleOnly.max, 0.0f);
}

TEST(PlotViewArithmetic, BandCentresAndScrollerSteps)
{
    // Ten bands are each 0.1 wide, so the first centre is 0.05.
    const std::vector<float> x = bandCentres(10);
    ASSERT_EQ(x.size(), 10u);
    for (std::size_t i = 0; i < x.size(); ++i)
        EXPECT_NEAR(x[i], 0.05 + 0.1 * double(i), 1e-6) << i;
    EXPECT_TRUE(bandCentres(0).empty());

    struct Case {
        ScrollerPart part;
        double before, after;
    };
    // A line step is 0.01 and a page step 0.1, held within 0 … 1: 0.995 + 0.01 stops at 1. The
    // knob leaves the value as it is.
    const Case cases[] = {
        {ScrollerPart::IncrementLine, 0.995, 1.0}, {ScrollerPart::IncrementLine, 0.5, 0.51},
        {ScrollerPart::DecrementLine, 0.005, 0.0}, {ScrollerPart::DecrementLine, 0.5, 0.49},
        {ScrollerPart::IncrementPage, 0.95, 1.0},  {ScrollerPart::IncrementPage, 0.5, 0.6},
        {ScrollerPart::DecrementPage, 0.05, 0.0},  {ScrollerPart::DecrementPage, 0.5, 0.4},
        {ScrollerPart::Knob, 0.37, 0.37},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(scrollerValueAfter(c.part, c.before), c.after, 1e-12) << c.before;
}
