// The sound level read-out: its texts and where it puts them.
#include "ZEVOQuartzSLMView.h"

#include "ReadabilityCheck.h"

#include <QImage>

#include <gmock/gmock.h>

TEST(SoundLevelReadOut, LevelTextIsOneDecimalAndTheDescriptionFollowsTheQuantity)
{
    ZEVOQuartzSLMView view;
    EXPECT_EQ(view.soundLevelString(), "0.0");
    EXPECT_EQ(view.descriptionString(), "Lp, Flat, Fast");
    for (const auto& [level, text] :
         {std::pair {-3.0f, "-3.0"}, std::pair {105.47f, "105.5"}, std::pair {-200.0f, "-200.0"}}) {
        view.setSoundLevelQV(level);
        EXPECT_EQ(view.soundLevelString(), text) << level;
    }
    view.setFreqWeightString("A");
    view.setQuantityString("Leq");
    EXPECT_EQ(view.descriptionString(), "Leq, A") << "Leq has no time weighting";
    view.setTimeWeightString("Slow");
    EXPECT_EQ(view.descriptionString(), "Leq, A");
    view.setQuantityString("Leq (SPL)");
    EXPECT_EQ(view.descriptionString(), "Leq (SPL), A") << "with its unit";
    view.setQuantityString("L90");
    EXPECT_EQ(view.descriptionString(), "L90, A, Slow");
}

TEST(SoundLevelReadOut, PeakAloneTakesTheMaxPlaceAndTheFiguresScaleWithTheWidth)
{
    ZEVOQuartzSLMView view;
    view.resize(368, 128);
    view.setPeakQuantityString("93.1");
    view.setDrawPeakValue(true);
    EXPECT_FALSE(view.pointOf(ZEVOQuartzSLMView::Line::Max)) << "no max text yet";
    EXPECT_EQ(*view.pointOf(ZEVOQuartzSLMView::Line::Peak), QPointF(60, 62));
    view.setMaxQuantityString("95.0");
    view.setDrawMaxValue(true);
    EXPECT_EQ(*view.pointOf(ZEVOQuartzSLMView::Line::Peak), QPointF(176, 62));
    view.setDrawMaxValue(false);
    EXPECT_EQ(*view.pointOf(ZEVOQuartzSLMView::Line::PeakLabel), QPointF(10, 62));

    const double narrow = view.levelPointSize();
    view.resize(736, 128);
    EXPECT_DOUBLE_EQ(view.levelPointSize(), 2.0 * narrow);
    // Drawn at that size where the view leaves room for it.
    view.resize(368, 480);
    EXPECT_DOUBLE_EQ(view.fittedLevelPointSize(QStringLiteral("88.8")), narrow);

    // The figures hang from the top-right corner: their right edge keeps
    // its 12-point offset, whatever their size.
    view.setTextColor(tsl::Color::deviceRGB(1, 1, 1));
    view.setBackgroundColor(tsl::Color::deviceRGB(0, 0, 0));
    view.resize(368, 200);
    view.setSoundLevelQV(88.8f);
    QImage image(view.size(), QImage::Format_RGB32);
    view.render(&image);
    int rightmost = -1;
    int lit = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) > 128) {
                rightmost = std::max(rightmost, x);
                ++lit;
            }
    EXPECT_GT(lit, 500);
    EXPECT_LE(rightmost, image.width() - 12);
    EXPECT_GE(rightmost, image.width() - 40);
}

// At any size its window allows, with every line shown, the level figures
// keep clear of the dB reference line and every text stays in the view.
TEST(SoundLevelReadOut, TheFiguresKeepClearOfTheLinesBelowAndInsideTheView)
{
    ZEVOQuartzSLMView view;
    view.setMaxQuantityString("95.0");
    view.setDrawMaxValue(true);
    view.setPeakQuantityString("93.1");
    view.setDrawPeakValue(true);
    view.setDBReferenceString("dB Re 1 V");
    view.setTimerString("00:01:05");
    for (const QSize size :
         {view.minimumSizeHint(), QSize(368, 200), QSize(736, 160), QSize(368, 400), QSize(1200, 160)})
        for (const float level : {-1.1f, 105.5f, -200.0f}) {
            const std::string where =
                std::to_string(level) + " at " + std::to_string(size.width()) + "x" + std::to_string(size.height());
            view.resize(size);
            view.setSoundLevelQV(level);
            EXPECT_THAT(tsl::test::readabilityProblemsWhenShown(&view), ::testing::IsEmpty()) << where;
            // The figures, drawn first, taller than a line of text.
            const ZEVODrawnTextReport report = view.drawnText();
            ASSERT_FALSE(report.items.empty()) << where;
            EXPECT_GT(report.items.front().box.height(), 18.0) << where;
        }
}
