/*
 * Checks linear interpolation in its float and byte forms. A table of points inside, at and past
 * the two given ones goes through the float form, while the byte form is tried at its ends, beyond
 * them and with NaN. Both are also called with two equal x values, where the first y must come
 * back.
 */
#include "ZEVOInterpolator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

TEST(ZEVOInterpolator, FollowsTheLineThroughBothPoints)
{
    struct Case {
        float x, x1, x2, y1, y2, expected;
    };
    const Case cases[] = {
        {3.0f, 2.0f, 6.0f, 10.0f, 30.0f, 15.0f}, // inside
        {2.0f, 2.0f, 6.0f, 10.0f, 30.0f, 10.0f}, // at either end
        {6.0f, 2.0f, 6.0f, 10.0f, 30.0f, 30.0f}, {8.0f, 2.0f, 6.0f, 10.0f, 30.0f, 40.0f}, // past the second point
        {0.0f, 2.0f, 6.0f, 30.0f, 10.0f, 40.0f}, // falling, before the first
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(ZEVOInterpolator::linInterp(c.x, c.x1, c.x2, c.y1, c.y2), c.expected) << c.x;
}

TEST(ZEVOInterpolator, BytesTruncateTowardZeroAndKeepTheLowEightBits)
{
    // Halfway from 0 to 255 is 127.5; dropping the fraction gives 127, where rounding would give
    // 128.
    EXPECT_EQ(ZEVOInterpolator::linInterpUByte(0.5f, 0.0f, 1.0f, 0, 255), 127);
    EXPECT_EQ(ZEVOInterpolator::linInterpUByte(0.0f, 0.0f, 1.0f, 200, 10), 200);
    EXPECT_EQ(ZEVOInterpolator::linInterpUByte(1.0f, 0.0f, 1.0f, 200, 10), 10);
    // 300 past the end wraps to 300 - 256.
    EXPECT_EQ(ZEVOInterpolator::linInterpUByte(2.0f, 0.0f, 1.0f, 0, 150), 44);
    EXPECT_EQ(ZEVOInterpolator::linInterpUByte(std::numeric_limits<float>::quiet_NaN(), 0.0f, 1.0f, 0, 150), 0);
}

TEST(ZEVOInterpolator, CoincidingPointsAnswerTheFirstValue)
{
    EXPECT_EQ(ZEVOInterpolator::linInterp(5.0f, 1.0f, 1.0f, 7.0f, 9.0f), 7.0f);
    EXPECT_EQ(ZEVOInterpolator::linInterpUByte(5.0f, 1.0f, 1.0f, 70, 90), 70);
}
