// The straight line and the two-colour gradient the plot's renderers use.
#include "ZEVOInterpolator.h"
#include "ZEVOPlotGradient.h"

#include <gtest/gtest.h>

// Pins the results of linear interpolation, as float and as byte, and of a gradient whose two RGBA
// colours lie one after the other in eight doubles.
TEST(PlotBaseArithmetic, StraightLines)
{
    EXPECT_FLOAT_EQ(ZEVOInterpolator::linInterp(0.5f, 0.0f, 1.0f, 10.0f, 20.0f), 15.0f);
    // Halfway is 127.5, which is cut to 127 and not rounded up.
    EXPECT_EQ(ZEVOInterpolator::linInterpUByte(0.5f, 0.0f, 1.0f, 0, 255), 127);
    // Coinciding x have no line through them: the first value.
    EXPECT_FLOAT_EQ(ZEVOInterpolator::linInterp(3.0f, 2.0f, 2.0f, 7.0f, 9.0f), 7.0f);
}

TEST(PlotBaseArithmetic, GradientBlendsRGBAndIsAlwaysOpaque)
{
    for (double alpha : {1.0, 0.2, 0.0}) {
        // Blended at 0.25, these alphas would give 0.75, 0.35 and 0.25, so an output of 1 shows
        // that they are ignored.
        const double colors[8] = {1, 0, 0, alpha, 0, 0, 1, 1.0 - alpha};
        double out[4];
        ZEVOCalculateGradientValues(colors, 0.25, out);
        EXPECT_DOUBLE_EQ(out[0], 0.75);
        EXPECT_DOUBLE_EQ(out[1], 0.0);
        EXPECT_DOUBLE_EQ(out[2], 0.25);
        EXPECT_DOUBLE_EQ(out[3], 1.0) << "whatever the alphas";
    }
    // Both alphas are 0.3 here, yet the stops must equal fully opaque colours.
    const double colors[8] = {0, 1, 0, 0.3, 1, 1, 0, 0.3};
    const QLinearGradient g = ZEVOGradient(QPointF(0, 2), QPointF(0, 5), colors);
    ASSERT_EQ(g.stops().size(), 2);
    EXPECT_EQ(g.start(), QPointF(0, 2));
    EXPECT_EQ(g.finalStop(), QPointF(0, 5));
    EXPECT_EQ(g.stops().front().second, QColor::fromRgbF(0, 1, 0, 1));
    EXPECT_EQ(g.stops().back().second, QColor::fromRgbF(1, 1, 0, 1));
}
