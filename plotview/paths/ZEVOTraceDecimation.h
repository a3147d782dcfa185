#pragma once
// How many samples of a line trace one drawn point stands for.

#include <cstddef>
#include <cstdint>

namespace ZEVOTraceDecimation {

// With P = bufferLength · horzZoom / width samples per pixel: 1 while
// decimation is off or P ≤ threshold, else ceil(P / threshold) (the
// quotient in single precision). A threshold of 0 or less, a width of 0
// or less, or a quotient that is no number give 1.
std::uint32_t factor(bool decimate, std::size_t bufferLength, double horzZoom, double width, double threshold);

} // namespace ZEVOTraceDecimation
