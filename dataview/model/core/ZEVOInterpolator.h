#pragma once

#include <cmath>
#include <cstdint>

// Straight-line interpolation as the plots and colour maps use it: float
// arithmetic in the order slope first, then x·s + (y2 − x2·s), so results
// match the drawing code bit for bit.
class ZEVOInterpolator {
public:
    // The value at x on the line through (x1, y1) and (x2, y2). Where the two
    // x coincide there is no line: the answer is y1.
    static float linInterp(float x, float x1, float x2, float y1, float y2)
    {
        if (x1 == x2)
            return y1;
        const float s = (y2 - y1) / (x2 - x1);
        return x * s + (y2 - x2 * s);
    }

    // The same between two 8-bit values: the slope from their integer
    // difference, the result truncated toward zero and its low 8 bits kept.
    // Coinciding x answer y1; a result that is not a number or outside the
    // 64-bit range answers 0.
    static std::uint8_t linInterpUByte(float x, float x1, float x2, std::uint8_t y1, std::uint8_t y2)
    {
        if (x1 == x2)
            return y1;
        const float s = static_cast<float>(static_cast<int>(y2) - static_cast<int>(y1)) / (x2 - x1);
        const float value = x * s + (static_cast<float>(y2) - x2 * s);
        if (!(std::fabs(value) < 9.0e18f))
            return 0;
        return static_cast<std::uint8_t>(static_cast<std::int64_t>(value) & 0xFF);
    }
};
