#pragma once
// The input paths keep each block's extremes as they store its samples. The
// fold runs in independent lanes, so that the compiler vectorises it; the
// extremes are those of the plain loop (std::max and std::min against the
// running value, which passes NaN samples over).

#include <cstdint>

namespace ZEVOSampleExtremes {

// to[i] = from[i * stride] for i < count, with maximum and minimum folded
// over the copied samples. The two blocks do not overlap.
void copyFolding(float* to, const float* from, std::int64_t count, int stride, float& maximum, float& minimum);

// The fold alone, over count contiguous samples.
void fold(const float* from, std::int64_t count, float& maximum, float& minimum);

} // namespace ZEVOSampleExtremes
