/*
 * Folds the largest and smallest samples of a block into running values passed by reference,
 * optionally copying the samples on the way. Contiguous data goes through one template,
 * instantiated with and without the copy, while any other stride takes a scalar loop. A count of 0
 * leaves both extremes as they were.
 */
#include "ZEVOSampleExtremes.h"

#include "ZEVOVectorClones.h"

#include <algorithm>

namespace ZEVOSampleExtremes {

namespace {

constexpr int kLanes = 8;

// With copy false, `to` is not touched.
template <bool copy>
[[gnu::always_inline]] inline void foldContiguous(float* __restrict to, const float* __restrict from,
                                                  std::int64_t count, float& maximum, float& minimum)
{
    float hi[kLanes];
    float lo[kLanes];
    // Seeding each lane with the running value needs no sentinel and stays correct when the block
    // is shorter than eight samples.
    std::fill(hi, hi + kLanes, maximum);
    std::fill(lo, lo + kLanes, minimum);
    std::int64_t i = 0;
    for (; i + kLanes <= count; i += kLanes)
        for (int j = 0; j < kLanes; ++j) {
            const float x = from[i + j];
            if constexpr (copy)
                to[i + j] = x;
            // A NaN fails the comparison, so the lane keeps its old value.
            hi[j] = x > hi[j] ? x : hi[j];
            lo[j] = x < lo[j] ? x : lo[j];
        }
    float h = maximum;
    float l = minimum;
    for (int j = 0; j < kLanes; ++j) {
        h = std::max(h, hi[j]);
        l = std::min(l, lo[j]);
    }
    // Takes the remainder: for 19 samples the lanes cover 0 to 15 and this loop 16 to 18.
    for (; i < count; ++i) {
        const float x = from[i];
        if constexpr (copy)
            to[i] = x;
        h = std::max(h, x);
        l = std::min(l, x);
    }
    maximum = h;
    minimum = l;
}

TESSALINE_AVX2_CLONES void copyFoldingContiguous(float* __restrict to, const float* __restrict from, std::int64_t count,
                                                 float& maximum, float& minimum)
{
    foldContiguous<true>(to, from, count, maximum, minimum);
}

TESSALINE_AVX2_CLONES void foldOnly(const float* from, std::int64_t count, float& maximum, float& minimum)
{
    foldContiguous<false>(nullptr, from, count, maximum, minimum);
}

} // namespace

void fold(const float* from, std::int64_t count, float& maximum, float& minimum)
{
    foldOnly(from, count, maximum, minimum);
}

void copyFolding(float* to, const float* from, std::int64_t count, int stride, float& maximum, float& minimum)
{
    if (stride == 1) {
        copyFoldingContiguous(to, from, count, maximum, minimum);
        return;
    }
    // Locals, because the references are floats like the destination and could alias it, forcing a
    // reload after each store.
    float hi = maximum;
    float lo = minimum;
    for (std::int64_t i = 0; i < count; ++i) {
        const float x = from[i * stride];
        to[i] = x;
        hi = std::max(hi, x);
        lo = std::min(lo, x);
    }
    maximum = hi;
    minimum = lo;
}

} // namespace ZEVOSampleExtremes
