// The line plot's axis views: label texts by range, zoom and scale, the
// places the layout gives them, and labels drawn where those places say.
#include "ZEVOQuartzHorzAxis.h"
#include "ZEVOQuartzVertAxis.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Checks axis labels in three stages: the texts, their places and the ink they leave. A test sets
// range, zoom and scale, has the axis build its strings for a given width, and reads them back by
// slot number through labels(). The places are computed from sizes and text widths alone, so they
// can be compared with numbers worked out by hand. The last test paints an axis into an image,
// which also builds the strings.
std::vector<QString> labels(const ZEVOQuartzAxis& axis, std::initializer_list<std::size_t> which)
{
    std::vector<QString> out;
    for (std::size_t i : which)
        out.push_back(axis.axisValueString(i));
    return out;
}

// Takes the bottom of the range first, while setMaxAxisValue takes the top first.
std::vector<float> logValues(float min, float max, float width)
{
    ZEVOQuartzHorzAxis axis;
    axis.setLogScale(true);
    axis.setMaxAxisValue(max, min);
    axis.setLogFrequencyValues(width);
    return axis.logFrequencyValues();
}

} // namespace

TEST(QuartzAxes, ALinearHorizontalAxisLabelsEverySecondDivisionWithOnePrefix)
{
    struct Case {
        float min, max;
        std::vector<QString> texts;
    };
    const Case cases[] = {
        {0.0f, 2.0f, {"0.0", "0.4", "0.8", "1.2", "1.6", "2.0"}},
        {0.0f, 0.02f, {"0.0m", "4.0m", "8.0m", "12.0m", "16.0m", "20.0m"}},
    };
    for (const Case& c : cases) {
        // A new axis for each case, so the odd slots still hold their initial "0" when they are
        // checked.
        ZEVOQuartzHorzAxis axis;
        axis.setZoomLevel(1.0f, 0.0f);
        axis.setMaxAxisValue(c.max, c.min);
        axis.updateAxisValuesStrings(400.0f);
        // Slots count tenths of the range, so slot 2 of 0 … 2 is 0.4. For 0 … 0.02 the whole axis
        // goes to thousandths, which is why even zero reads "0.0m".
        EXPECT_EQ(labels(axis, {0, 2, 4, 6, 8, 10}), c.texts) << c.max;
        EXPECT_EQ(axis.axisValueString(1), QStringLiteral("0")) << "odd slots untouched";
    }
    // Zoomed to the last half: 1.0 … 2.0.
    ZEVOQuartzHorzAxis zoomed;
    zoomed.setMaxAxisValue(2.0f, 0.0f);
    // A level of 0.5 makes the window 1.0 wide, and the offset of 1.0 puts it at the upper end of
    // the range.
    zoomed.setZoomLevel(0.5f, 1.0f);
    zoomed.updateAxisValuesStrings(400.0f);
    EXPECT_EQ(labels(zoomed, {0, 10}), (std::vector<QString> {"1.0", "2.0"}));
}

TEST(QuartzAxes, ALogarithmicHorizontalAxisTakesOneTwoFiveValuesOrDecades)
{
    EXPECT_EQ(logValues(20, 20000, 1000), (std::vector<float> {20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000}));
    // Ten values on 200 points would leave 20 points each. The list falls back to powers of ten,
    // and 20 and 20000 drop out because they are not among them.
    EXPECT_EQ(logValues(20, 20000, 200), (std::vector<float> {100, 1000, 10000})) << "20 points a label crowd";
    // Twenty decades: decades, never more than the fifteen slots.
    const std::vector<float> wide = logValues(1e-6f, 1e14f, 2000);
    // The list starts one decade above the bottom, at 1e-5, and its fifteenth entry is 1e-5 ×
    // 10^14 = 1e9. The decades above that find no slot.
    ASSERT_EQ(wide.size(), 15u);
    EXPECT_FLOAT_EQ(wide.front(), 1e-5f);
    // Compared as a ratio because the rounding error of a float grows with its size.
    EXPECT_NEAR(wide.back() / 1e9f, 1.0f, 1e-4f);
    EXPECT_TRUE(logValues(0, 1000, 500).empty()) << "a bottom of 0 leaves the list";
    EXPECT_TRUE(logValues(-10, 1000, 500).empty()) << "a negative bottom too, without hanging";

    ZEVOQuartzHorzAxis axis;
    axis.setLogScale(true);
    axis.setMaxAxisValue(20000.0f, 20.0f);
    axis.updateAxisValuesStrings(1000.0f);
    // Slot i shows entry i of the list 20, 50, 100, 200, 500, 1000 and so on, so slot 5 is the
    // first with the k prefix.
    EXPECT_EQ(labels(axis, {0, 1, 2, 5, 6, 9}), (std::vector<QString> {"20", "50", "100", "1k", "2k", "20k"}));
    ZEVOQuartzHorzAxis small;
    small.setLogScale(true);
    small.setMaxAxisValue(1.0f, 0.01f);
    small.updateAxisValuesStrings(1000.0f);
    // Logarithmic labels below 1 are written out as decimals: 0.01 does not become "10m".
    EXPECT_EQ(labels(small, {0, 1, 2, 3, 6}), (std::vector<QString> {"0.01", "0.02", "0.05", "0.1", "1"}));
}

// Slot 0 is the maximum and each slot goes down by a tenth of the range. From 1 to −1 a step is
// 0.2, so slot 1 reads 0.8 and slot 9 reads −0.8.
TEST(QuartzAxes, AVerticalAxisLabelsEveryDivisionFromTheTop)
{
    ZEVOQuartzVertAxis symmetric;
    symmetric.setZoomLevel(1.0f, 0.0f);
    symmetric.setMaxAxisValue(1.0f, -1.0f);
    symmetric.updateAxisValuesStrings(62.0f);
    EXPECT_EQ(labels(symmetric, {0, 1, 5, 9, 10}), (std::vector<QString> {"1.0", "0.8", "0.0", "-0.8", "-1.0"}));

    ZEVOQuartzVertAxis decibels;
    decibels.setZoomLevel(1.0f, 0.0f);
    decibels.setMaxAxisValue(0.0f, -100.0f);
    decibels.updateAxisValuesStrings(62.0f);
    // The texts keep four digits, so −10 gets two decimals and −100 gets one, while zero stays a
    // bare "0".
    EXPECT_EQ(labels(decibels, {0, 1, 2, 10}), (std::vector<QString> {"0", "-10.00", "-20.00", "-100.0"}));

    ZEVOQuartzVertAxis log;
    log.setLogScale(true);
    log.setZoomLevel(1.0f, 0.0f);
    log.setMaxAxisValue(1000.0f, 0.001f);
    EXPECT_NEAR(log.unitsPerDiv(), 0.6f, 1e-6f) << "a tenth of six decades";
    // The steps are taken in the exponent: slot 5 is 3 − 5 × 0.6 = 0, hence 1.0, and slot 10 is
    // −3, hence 1.0m.
    log.updateAxisValuesStrings(62.0f);
    EXPECT_EQ(log.axisValueString(0), QStringLiteral("1.0k"));
    EXPECT_EQ(log.axisValueString(5), QStringLiteral("1.0"));
    EXPECT_EQ(log.axisValueString(10), QStringLiteral("1.0m"));
}

TEST(QuartzAxes, LabelPlacesFollowTheLayoutFormulas)
{
    // Vertical: top, the nine divisions only above 120 points, bottom.
    const std::vector<ZEVOQuartzVertAxis::LabelPlace> tall = ZEVOQuartzVertAxis::labelPlaces(300.0, 14.0);
    ASSERT_EQ(tall.size(), 11u);
    // Places count upward from the lower edge: the top label is at 282, slot 3 at 300 −
    // floor(81.9) − 18 = 201 and the bottom one at 9.
    EXPECT_DOUBLE_EQ(tall[0].y, 300.0 - 18.0);
    EXPECT_DOUBLE_EQ(tall[3].y, 300.0 - std::floor(3 * 273 * 0.1) - 18.0);
    EXPECT_DOUBLE_EQ(tall[10].y, 300.0 - 273.0 - 18.0 + 2.0);
    // Exactly 120 points still counts as short, so just the two end labels remain.
    EXPECT_EQ(ZEVOQuartzVertAxis::labelPlaces(120.0, 14.0).size(), 2u);

    // Horizontal linear: W = 524 gives L = 500.
    ZEVOQuartzHorzAxis axis;
    // One width for each of the fifteen slots. Half of it, 10, is what the formulas below subtract
    // to centre a text.
    const std::vector<double> widths(15, 20.0);
    const auto linear = axis.labelPlaces(524.0, widths);
    ASSERT_EQ(linear.size(), 6u);
    EXPECT_DOUBLE_EQ(linear[0].x, 8.0);
    // Works out to floor(99.2 − 10 + 16) = 105, and the next label to floor(198.4 − 10 + 14) =
    // 202.
    EXPECT_DOUBLE_EQ(linear[1].x, std::floor(2 * 496 * 0.1 - 10 + 16));
    EXPECT_DOUBLE_EQ(linear[2].x, std::floor(4 * 496 * 0.1 - 10 + 14));
    EXPECT_DOUBLE_EQ(linear[5].x, 500 + 6 - 10);
    axis.setShowEndValuesOnly(true);
    EXPECT_EQ(axis.labelPlaces(300.0, widths).size(), 2u) << "a narrow axis shows its ends";

    axis.setShowEndValuesOnly(false);
    axis.setOctaveScale(ZEVOQuartzHorzAxis::OctaveBands);
    EXPECT_EQ(axis.labelPlaces(524.0, widths).size(), 10u);
    // At 324 points, L = 300, every second octave label is dropped and the odd slots 1 to 9 stay.
    const auto narrowOctaves = axis.labelPlaces(324.0, widths);
    ASSERT_EQ(narrowOctaves.size(), 5u);
    EXPECT_EQ(narrowOctaves[0].slot, 1u);
    EXPECT_EQ(narrowOctaves[4].slot, 9u);
    axis.setOctaveScale(ZEVOQuartzHorzAxis::ThirdOctaveBands);
    const auto narrowThirds = axis.labelPlaces(324.0, widths);
    ASSERT_EQ(narrowThirds.size(), 5u);
    EXPECT_EQ(narrowThirds[1].slot, 2u);
    // Thirds divide L = 300 into 31 bands: 58.06 + 24.19 − 10 + 15 = 87.26, rounded down to 87.
    EXPECT_DOUBLE_EQ(narrowThirds[1].x, std::floor(2 * 3 * 300.0 / 31 + 2.5 * 300 / 31 - 10 + 15));

    // Logarithmic, L = 1000 − 24: 100 of 20 … 20000 at a third of the way.
    ZEVOQuartzHorzAxis log;
    log.setLogScale(true);
    log.setZoomLevel(1.0f, 0.0f);
    log.setMaxAxisValue(20000.0f, 20.0f);
    log.setLogFrequencyValues(1000.0f);
    const auto logPlaces = log.labelPlaces(1000.0, widths);
    ASSERT_FALSE(logPlaces.empty());
    EXPECT_NE(logPlaces.front().slot, 0u) << "20 lies at the edge and is left out";
    // log10(100 / 20) is 0.699, and at 324 points a decade that is 226.47. The label shift is
    // −floor(5 − 9) = 4, so the text starts at 230.47.
    const double p100 = (2.0 - std::log10(20.0)) * (972.0 / 3.0);
    bool found = false;
    // Places are searched by slot because values left out at the edge make a place's index differ
    // from its slot.
    for (const auto& place : logPlaces)
        if (place.slot == 2) {
            found = true;
            EXPECT_NEAR(place.x, p100 - std::floor(20.0 / 4 - 9), 1e-3);
        }
    EXPECT_TRUE(found);
}

TEST(QuartzAxes, TheyDrawTheirLabelsAndTitleWhereTheLayoutSays)
{
    ZEVOQuartzVertAxis axis;
    axis.resize(62, 300);
    axis.setTextColor(Qt::black);
    axis.setShouldDrawAxisValues(true);
    axis.setZoomLevel(1.0f, 0.0f);
    axis.setMaxAxisValue(1.0f, -1.0f);
    axis.setAxisTitleString(QStringLiteral("Amplitude"));
    QImage image(62, 300, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The painter must be gone before the pixels are read, so it lives in a scope of its own.
        QPainter painter(&image);
        axis.drawPageForm(painter, QRectF(0, 0, 62, 300));
    }
    // Counts pixels darker than mid grey in a rectangle whose upper bounds are not included, so
    // neighbouring areas share no pixel.
    const auto inkIn = [&](int x0, int x1, int y0, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += qGray(image.pixel(x, y)) < 128;
        return n;
    };
    EXPECT_GT(inkIn(30, 62, 0, 30), 0) << "the top label near the top, at the right";
    EXPECT_GT(inkIn(30, 62, 270, 300), 0) << "the bottom label";
    EXPECT_GT(inkIn(0, 20, 100, 200), 0) << "the turned title along the left edge";
    EXPECT_EQ(inkIn(0, 20, 0, 60), 0) << "the title is centred";
    EXPECT_EQ(axis.axisValueString(0), QStringLiteral("1.0")) << "drawing built the labels";
}
