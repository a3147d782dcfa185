#pragma once
// The recursive filter routine shared by the frequency weightings and the
// decimators' anti-alias filters: transposed direct form II with a
// double-precision state that the caller keeps between blocks, so a stream of
// blocks is filtered as one signal.
//
// For each input sample x (as double):
//   y = b0·x + z[0];  z[k−1] = b[k]·x − a[k]·y + z[k] (k = 1 … M−1);
//   z[M−1] = b[M]·x − a[M]·y.
// a0 is taken as 1 and never read. Order 0 is a plain gain b0 (no state).
//
// Denormals: a constant offset of 1e-200 is added to every input sample.
// Against real signals it vanishes below rounding, but during digital silence
// it keeps the state at a normal-range steady value instead of letting it
// decay into subnormal numbers (which slow the recursion many times over);
// the offset itself is far below anything a float output can show.
//
// Real-time safe: no allocation, locking or logging. Input and output must not
// overlap, except in the double-precision routine, which reads each sample
// before it writes its place and so may filter in place.

#include <cstdint>

class ZEVOIIRFilter {
public:
    static constexpr double antiDenormalOffset = 1e-200;

    // history holds order doubles; b and a hold order + 1 coefficients.
    static void IIRFilter(const float* input, uint32_t length, float* output, const double* tapsB, const double* tapsA,
                          uint32_t order, double* history);
    // The same routine keeping the output in double precision (level meters
    // square and integrate the weighted samples).
    static void IIRFilter(const float* input, uint32_t length, double* output, const double* tapsB, const double* tapsA,
                          uint32_t order, double* history);
    // Double precision throughout (the octave bank's decimation stages).
    static void IIRFilter(const double* input, uint32_t length, double* output, const double* tapsB,
                          const double* tapsA, uint32_t order, double* history);
};
