#pragma once
// The per-sample and per-bin loops of a spectrum analysis, written so that
// the compiler vectorises them (independent lanes, no member loads in the
// loop, no errno from sqrt: the file is built with -fno-math-errno). Each
// gives the same bits as the plain loop it replaces: products and square
// roots are exact per element, and the sums keep their fixed lanes and
// order of adding them; so does the AVX2 version each has where the CPU
// runs it.

#include <complex>
#include <cstdint>

namespace ZEVOSpectrumKernels {

// x[i] = block[i] * w[i], rounded to a float, for i < n.
void windowToDouble(const float* block, const float* w, double* x, std::uint32_t n);
// x[i] = block[i] for i < n.
void toDouble(const float* block, double* x, std::uint32_t n);

// R[i] = |X[i]| * scale, rounded to a float, for begin <= i < end.
void magnitudes(const std::complex<double>* X, double scale, float* R, std::uint32_t begin, std::uint32_t end);

// Y[i] = (ln(max(R[i] * gain, floor)) * scale + offset) * unit for i < n,
// floor > 0 and normal: the display coordinates of levels on a dB or
// logarithmic axis. The logarithm is a polynomial the compiler vectorises,
// not the library's call per bin; it is within 2 ulp of the exact value
// (the one kernel here that does not give the plain loop's bits). A NaN
// stays NaN and +inf stays +inf.
void logCoordinates(const float* R, float gain, float floor, float scale, float offset, float unit, float* Y,
                    std::uint32_t n);

// Sums over block[0 ... n) in double precision, in sixteen lanes (i mod 16)
// added pairwise (lane k + 8, then k + 4, k + 2, k + 1): of x², of
// x - shift and of (x - shift)².
struct BlockSums {
    double square = 0.0;
    double sum = 0.0;
    double centredSquare = 0.0;
};
BlockSums blockSums(const float* block, std::uint32_t n, double shift);

// The first index in [1, count) of the largest value above 0 and of the
// smallest below 1e7; 1 where none is. NaNs are passed over.
struct Extremes {
    std::uint32_t maximumIndex = 1;
    std::uint32_t minimumIndex = 1;
};
Extremes extremeIndexes(const float* values, std::uint32_t count);

} // namespace ZEVOSpectrumKernels
