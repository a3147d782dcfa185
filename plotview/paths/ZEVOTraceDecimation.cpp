/*
 * Turns a trace's samples per pixel into a whole decimation step, with 1 as the fallback.
 */
#include "ZEVOTraceDecimation.h"

#include <cmath>
#include <limits>

namespace ZEVOTraceDecimation {

std::uint32_t factor(bool decimate, std::size_t bufferLength, double horzZoom, double width, double threshold)
{
    if (!decimate || !(threshold > 0.0) || !(width > 0.0))
        return 1;
    const double perPixel = static_cast<double>(bufferLength) * horzZoom / width;
    if (!(perPixel > threshold))
        return 1;
    const float d = std::ceil(static_cast<float>(perPixel / threshold));
    if (!std::isfinite(d) || d < 1.0f)
        return 1;
    // As a float the limit rounds up to 2^32, so >= also stops that value, which the cast could
    // not hold.
    if (d >= static_cast<float>(std::numeric_limits<std::uint32_t>::max()))
        return std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(d);
}

} // namespace ZEVOTraceDecimation
