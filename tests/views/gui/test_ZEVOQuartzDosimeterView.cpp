// The dosimeter's read-out: its texts, the dose figures hanging from the
// top-right corner at a quarter of the width, and the lines below them at
// their fixed places whatever the width.
#include "ZEVOQuartzDosimeterView.h"

#include <QImage>

#include <gtest/gtest.h>

#include <limits>

namespace {

// The lit rows and the rightmost lit column of a band of rows.
struct Ink {
    int rightmost = -1;
    int rows = 0;
};

Ink inkOf(const QImage& image, int fromRow, int toRow)
{
    Ink ink;
    for (int y = fromRow; y < toRow; ++y) {
        bool lit = false;
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) > 128) {
                ink.rightmost = std::max(ink.rightmost, x);
                lit = true;
            }
        ink.rows += lit;
    }
    return ink;
}

QImage pictureOf(ZEVOQuartzDosimeterView& view)
{
    QImage image(view.size(), QImage::Format_RGB32);
    view.render(&image);
    return image;
}

} // namespace

TEST(DosimeterReadOut, DoseAndAverageTexts)
{
    ZEVOQuartzDosimeterView view;
    EXPECT_EQ(view.noiseDoseString(), "0.00 %");
    EXPECT_EQ(view.timeWeightedAverageString(), "0.0 dB");
    for (const auto& [dose, text] :
         {std::pair {0.0f, "0.00 %"}, std::pair {123.456f, "123.46 %"}, std::pair {5.25f, "5.25 %"}}) {
        view.setNoiseDose(dose);
        EXPECT_EQ(view.noiseDoseString(), text) << dose;
    }
    for (const auto& [level, text] : {std::pair {-std::numeric_limits<float>::infinity(), "-inf dB"},
                                      std::pair {85.94f, "85.9 dB"}, std::pair {90.0f, "90.0 dB"}}) {
        view.setTimeWeightedAverage(level);
        EXPECT_EQ(view.timeWeightedAverageString(), text) << level;
    }
    EXPECT_EQ(view.freqWeightString(), "A");
    EXPECT_EQ(view.timeWeightString(), "Slow");
}

TEST(DosimeterReadOut, OnlyTheDoseGrowsWithTheWidth)
{
    ZEVOQuartzDosimeterView view;
    view.setTextColor(tsl::Color::deviceRGB(1, 1, 1));
    view.setBackgroundColor(tsl::Color::deviceRGB(0, 0, 0));
    view.setNoiseDose(88.8f);
    view.setTimeWeightedAverage(89.5f);
    view.setTimerString(" 1h  2m 3.00s");

    view.resize(368, 200);
    const QImage narrow = pictureOf(view);
    view.resize(552, 200);
    const QImage wide = pictureOf(view);
    EXPECT_DOUBLE_EQ(view.dosePointSize(), 552 * 0.25);

    // The dose: right edge 12 points in, taller in the wider view.
    const Ink narrowDose = inkOf(narrow, 0, 100);
    const Ink wideDose = inkOf(wide, 0, 140);
    EXPECT_LE(narrowDose.rightmost, narrow.width() - 12);
    EXPECT_GE(narrowDose.rightmost, narrow.width() - 40);
    EXPECT_LE(wideDose.rightmost, wide.width() - 12);
    EXPECT_GT(wideDose.rows, narrowDose.rows);

    // The TWA and timer lines (baselines 64 and 36 points up) are the same
    // picture in both.
    for (int y = 200 - 90; y < 200 - 20; ++y)
        for (int x = 0; x < 250; ++x)
            ASSERT_EQ(narrow.pixel(x, y), wide.pixel(x, y)) << x << ", " << y;
}

TEST(DosimeterReadOut, LossesLineShowsOnlyOnceSomethingWasLost)
{
    ZEVOQuartzDosimeterView view;
    view.setTextColor(tsl::Color::deviceRGB(1, 1, 1));
    view.setBackgroundColor(tsl::Color::deviceRGB(0, 0, 0));
    view.resize(368, 200);
    EXPECT_EQ(inkOf(pictureOf(view), 200 - 28, 200).rows, 0);
    view.setLossesString("2048 frames in 2 overruns");
    EXPECT_GT(inkOf(pictureOf(view), 200 - 28, 200).rows, 5);

    // A new text colour draws the lines in it.
    view.setTextColor(tsl::Color::deviceRGB(1, 0, 0));
    const QImage red = pictureOf(view);
    int redPixels = 0;
    for (int y = 200 - 90; y < 200; ++y)
        for (int x = 0; x < 250; ++x)
            redPixels += qRed(red.pixel(x, y)) > 128 && qGreen(red.pixel(x, y)) < 64;
    EXPECT_GT(redPixels, 50);
}
