#include "ZEVOSpectrumKernels.h"

#include "ZEVOVectorClones.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace ZEVOSpectrumKernels {

namespace {

// ln v for a positive normal or infinite v, or NaN: v = m 2^e with m in
// [sqrt(1/2), sqrt(2)), ln v = e ln 2 + ln m, ln m by a minimax polynomial
// in m - 1 (the single-precision one of the Cephes library), ln 2 split in
// two parts so that e ln 2 adds no rounding error of its own. Without
// branches, so that a loop of it vectorises.
inline float logarithm(float v)
{
    const auto bits = std::bit_cast<std::uint32_t>(v);
    const bool upper = (bits & 0x007FFFFFu) > 0x003504F3u; // mantissa above sqrt(2)
    const std::uint32_t mantissa = (bits & 0x007FFFFFu) | (upper ? 0x3F000000u : 0x3F800000u);
    const float e = static_cast<float>(static_cast<std::int32_t>(bits >> 23) - (upper ? 126 : 127));
    const float x = std::bit_cast<float>(mantissa) - 1.0f;
    const float z = x * x;
    float p = 7.0376836292e-2f;
    p = p * x - 1.1514610310e-1f;
    p = p * x + 1.1676998740e-1f;
    p = p * x - 1.2420140846e-1f;
    p = p * x + 1.4249322787e-1f;
    p = p * x - 1.6668057665e-1f;
    p = p * x + 2.0000714765e-1f;
    p = p * x - 2.4999993993e-1f;
    p = p * x + 3.3333331174e-1f;
    float y = p * x * z;
    y += e * -2.12194440e-4f;
    y -= 0.5f * z;
    const float result = x + y + e * 0.693359375f;
    // NaN and +inf are their own logarithms.
    return v <= std::numeric_limits<float>::max() ? result : v;
}

} // namespace

TESSALINE_AVX2_CLONES void windowToDouble(const float* block, const float* w, double* x, std::uint32_t n)
{
    for (std::uint32_t i = 0; i < n; ++i)
        x[i] = static_cast<float>(block[i] * w[i]);
}

TESSALINE_AVX2_CLONES void toDouble(const float* block, double* x, std::uint32_t n)
{
    for (std::uint32_t i = 0; i < n; ++i)
        x[i] = block[i];
}

TESSALINE_AVX2_CLONES void magnitudes(const std::complex<double>* X, double scale, float* R, std::uint32_t begin,
                                      std::uint32_t end)
{
    // Real and imaginary parts by their interleaved layout, which
    // std::complex guarantees.
    const double* parts = reinterpret_cast<const double*>(X);
    for (std::uint32_t i = begin; i < end; ++i) {
        const double re = parts[2 * std::size_t(i)];
        const double im = parts[2 * std::size_t(i) + 1];
        R[i] = static_cast<float>(std::sqrt(re * re + im * im) * scale);
    }
}

TESSALINE_AVX2_CLONES void logCoordinates(const float* R, float gain, float floor, float scale, float offset,
                                          float unit, float* Y, std::uint32_t n)
{
    for (std::uint32_t i = 0; i < n; ++i) {
        const float v = R[i] * gain;
        // As std::max: a NaN level stays NaN.
        Y[i] = (logarithm(v < floor ? floor : v) * scale + offset) * unit;
    }
}

TESSALINE_AVX2_CLONES BlockSums blockSums(const float* block, std::uint32_t n, double shift)
{
    // Sixteen partial sums of each kind, so that four vectors of additions
    // are in flight at once rather than one chain waiting on itself.
    constexpr int kLanes = 16;
    double squares[kLanes] = {}, sums[kLanes] = {}, centred[kLanes] = {};
    std::uint32_t i = 0;
    for (; i + kLanes <= n; i += kLanes) {
        for (int k = 0; k < kLanes; ++k) {
            const double x = block[i + k];
            const double d = x - shift;
            squares[k] += x * x;
            sums[k] += d;
            centred[k] += d * d;
        }
    }
    for (int k = 0; i < n; ++i, ++k) {
        const double x = block[i];
        const double d = x - shift;
        squares[k] += x * x;
        sums[k] += d;
        centred[k] += d * d;
    }
    // Pairwise across the lanes.
    for (int width = kLanes / 2; width > 0; width /= 2)
        for (int k = 0; k < width; ++k) {
            squares[k] += squares[k + width];
            sums[k] += sums[k + width];
            centred[k] += centred[k + width];
        }
    return {squares[0], sums[0], centred[0]};
}

TESSALINE_AVX2_CLONES Extremes extremeIndexes(const float* values, std::uint32_t count)
{
    // In eight lanes, each keeping its extremes and the first index that
    // holds them (a strict comparison keeps the first and passes NaNs
    // over); then across the lanes the extreme with the smallest index.
    // One pass, with no search for the index afterwards.
    constexpr int kLanes = 8;
    constexpr float kMinimumStart = 10000000.0f;
    float hi[kLanes], lo[kLanes];
    std::uint32_t hiAt[kLanes], loAt[kLanes];
    for (int k = 0; k < kLanes; ++k) {
        hi[k] = 0.0f;
        lo[k] = kMinimumStart;
        hiAt[k] = 1;
        loAt[k] = 1;
    }
    std::uint32_t i = 1;
    for (; i + kLanes <= count; i += kLanes) {
        for (int k = 0; k < kLanes; ++k) {
            const float v = values[i + k];
            const bool higher = v > hi[k];
            const bool lower = v < lo[k];
            hi[k] = higher ? v : hi[k];
            hiAt[k] = higher ? i + std::uint32_t(k) : hiAt[k];
            lo[k] = lower ? v : lo[k];
            loAt[k] = lower ? i + std::uint32_t(k) : loAt[k];
        }
    }
    // The tail's indices follow every lane's, so lane 0 may take them.
    for (; i < count; ++i) {
        const float v = values[i];
        if (v > hi[0]) {
            hi[0] = v;
            hiAt[0] = i;
        }
        if (v < lo[0]) {
            lo[0] = v;
            loAt[0] = i;
        }
    }
    float maximum = hi[0], minimum = lo[0];
    for (int k = 1; k < kLanes; ++k) {
        maximum = hi[k] > maximum ? hi[k] : maximum;
        minimum = lo[k] < minimum ? lo[k] : minimum;
    }
    Extremes e;
    std::uint32_t maximumAt = UINT32_MAX, minimumAt = UINT32_MAX;
    for (int k = 0; k < kLanes; ++k) {
        if (maximum > 0.0f && hi[k] == maximum && hiAt[k] < maximumAt)
            maximumAt = hiAt[k];
        if (minimum < kMinimumStart && lo[k] == minimum && loAt[k] < minimumAt)
            minimumAt = loAt[k];
    }
    if (maximumAt != UINT32_MAX)
        e.maximumIndex = maximumAt;
    if (minimumAt != UINT32_MAX)
        e.minimumIndex = minimumAt;
    return e;
}

} // namespace ZEVOSpectrumKernels
