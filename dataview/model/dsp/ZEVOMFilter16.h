#pragma once
// The decimation low-pass of the periodic generator's 16-times oversampled
// waveforms: 368 symmetric taps (linear phase, a delay of 183.5 oversampled
// samples), DC gain 1.00014282, flat within +-0.0013 dB up to 0.8 times the
// output Nyquist frequency, -6.2 dB at it, and at least 80 dB of attenuation
// from 1.2 times it up to half the oversampled rate.

#include <array>

inline constexpr int kMFilter16Length = 368;
extern const std::array<double, kMFilter16Length> MFilter16;

// Decimation by 16: y[k] = sum over l of MFilter16[l] * x[16 k + l] for
// k = 0 ... outputs - 1, so x holds 16 * outputs + 367 samples. Only the kept
// outputs are computed, as 16 polyphase branches of 23 taps with an
// accumulator each; they are summed pairwise at the end. Equal to the direct
// form to the rounding of the summation order.
void MFilter16Decimate(const double* x, int outputs, double* y);
