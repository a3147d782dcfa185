#include "ZEVOKissFFT.h"

#include <cmath>
#include <cstdio>
#include <new>
#include <utility>

namespace {

using Complex = ZEVOKissFFT::Complex;

// One length and direction of complex transform, out-of-place.
class KissEngine {
public:
    virtual ~KissEngine() = default;
    virtual void transform(const Complex* in, Complex* out) = 0;
};

constexpr bool isTwiceAPowerOfFour(int n)
{
    if (n < 8 || (n & (n - 1)) != 0)
        return false;
    int exponent = 0;
    while ((1 << exponent) != n)
        ++exponent;
    return exponent % 2 == 1;
}

} // namespace

// The library is a header template, compiled here twice on x86-64 with the
// loops around it: once for the baseline and once for AVX2, chosen when a
// plan is made. Each copy sits in its own unnamed namespace, so neither
// clashes with the other nor with any other translation unit. The AVX2 copy
// adds no FMA and no reordering, so both give the same bits; it only runs
// the butterflies in wider registers, about a fifth faster.
namespace {
namespace baseline {
#include <kissfft/kissfft.hh>

#include "ZEVOKissFFTEngines.h"
} // namespace baseline
} // namespace

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define TESSALINE_KISS_AVX2 1
#undef KISSFFT_CLASS_HH
#pragma GCC push_options
#pragma GCC target("avx2")
namespace {
namespace avx2 {
#include <kissfft/kissfft.hh>

#include "ZEVOKissFFTEngines.h"
} // namespace avx2
} // namespace
#pragma GCC pop_options
#endif

namespace {

#ifdef TESSALINE_KISS_AVX2
bool runsAVX2()
{
    static const bool hasAVX2 = __builtin_cpu_supports("avx2");
    return hasAVX2;
}
#endif

std::unique_ptr<KissEngine> makeEngine(int n, bool inverse)
{
#ifdef TESSALINE_KISS_AVX2
    if (runsAVX2())
        return avx2::makeEngine(n, inverse);
#endif
    return baseline::makeEngine(n, inverse);
}

void splitRealBins(Complex* z, const Complex* twiddles, int m)
{
#ifdef TESSALINE_KISS_AVX2
    if (runsAVX2())
        return avx2::splitRealBins(z, twiddles, m);
#endif
    baseline::splitRealBins(z, twiddles, m);
}

} // namespace

struct ZEVOKissFFT::ComplexPlan {
    ComplexPlan(int n, bool inverse) : length(n), fft(makeEngine(n, inverse)), scratch(n) {}
    int length;
    std::unique_ptr<KissEngine> fft;
    std::vector<Complex> scratch; // for in-place calls; the library's transform is out-of-place
};

// A real transform of length N runs as a complex transform of N/2 points plus
// a split (forward) or a merge (inverse) step.
struct ZEVOKissFFT::RealPlan {
    RealPlan(int n, bool inv)
        : length(n),
          inverse(inv),
          half(makeEngine(n / 2, inv)),
          scratch(n / 2),
          split(n / 4 + 1),
          merge(n / 4 + 1)
    {
        const int m = n / 2;
        // Split twiddles e^{∓jπk/M} of the forward step, merge twiddles
        // j·e^{+jπk/M} of the inverse step.
        for (int k = 0; k < static_cast<int>(merge.size()); ++k) {
            split[k] = std::polar(1.0, (inverse ? M_PI : -M_PI) * k / m);
            merge[k] = Complex(0.0, 1.0) * std::polar(1.0, M_PI * k / m);
        }
    }
    int length;
    bool inverse;
    std::unique_ptr<KissEngine> half;
    std::vector<Complex> scratch;
    std::vector<Complex> split;
    std::vector<Complex> merge;
};

ZEVOKissFFT::ZEVOKissFFT() = default;
ZEVOKissFFT::~ZEVOKissFFT() = default;

bool ZEVOKissFFT::ZEVOKissFFTSetup(int length, bool inverse, bool real)
{
    if (real) {
        realState.reset();
        if (length <= 0 || (length & 1)) {
            std::fprintf(stderr, "ZEVOKissFFT: real FFT length %d must be even and positive\n", length);
            return false;
        }
        try {
            realState = std::make_unique<RealPlan>(length, inverse);
        } catch (const std::bad_alloc&) {
            return false;
        }
        return true;
    }
    cplxState.reset();
    if (length <= 0)
        return false;
    try {
        cplxState = std::make_unique<ComplexPlan>(length, inverse);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

int ZEVOKissFFT::complexLength() const { return cplxState ? cplxState->length : 0; }
int ZEVOKissFFT::realLength() const { return realState ? realState->length : 0; }

void ZEVOKissFFT::ZEVOKissFFTcomplex(const Complex* in, Complex* out)
{
    if (!cplxState)
        return;
    if (in == out) {
        auto& s = cplxState->scratch;
        std::copy(in, in + cplxState->length, s.begin());
        cplxState->fft->transform(s.data(), out);
    } else {
        cplxState->fft->transform(in, out);
    }
}

void ZEVOKissFFT::ZEVOKissFFTreal(const double* in, Complex* out)
{
    if (!realState)
        return;
    RealPlan& p = *realState;
    const int m = p.length / 2;
    // Samples taken as pairs: even ones the real parts, odd ones the imaginary.
    p.half->transform(reinterpret_cast<const Complex*>(in), out);
    const Complex z0 = out[0];
    splitRealBins(out, p.split.data(), m);
    out[0] = Complex(z0.real() + z0.imag(), 0.0);
    out[m] = Complex(z0.real() - z0.imag(), 0.0);
}

void ZEVOKissFFT::ZEVOKissIFFTreal(const Complex* in, double* out)
{
    if (!realState)
        return;
    RealPlan& p = *realState;
    const int m = p.length / 2;
    auto& z = p.scratch;
    z[0] = Complex(in[0].real() + in[m].real(), in[0].real() - in[m].real());
    for (int k = 1; 2 * k <= m; ++k) {
        const Complex fk = in[k];
        const Complex fnkc = std::conj(in[m - k]);
        const Complex even = fk + fnkc;
        const Complex odd = (fk - fnkc) * p.merge[k];
        z[k] = even + odd;
        z[m - k] = std::conj(even - odd);
    }
    // Even samples come out as real parts, odd samples as imaginary parts.
    p.half->transform(z.data(), reinterpret_cast<Complex*>(out));
}
