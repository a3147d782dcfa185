#include "ZEVOKissFFT.h"

#include <cmath>
#include <cstdio>
#include <new>
#include <utility>

// The library is a header template, compiled here twice on x86-64: once for
// the baseline and once for AVX2, chosen when a plan is made. Each copy sits
// in its own unnamed namespace, so neither clashes with the other nor with
// any other translation unit. The AVX2 copy adds no FMA and no reordering,
// so both give the same bits; it only runs the butterflies in wider
// registers, about a fifth faster.
namespace {
namespace baseline {
#include <kissfft/kissfft.hh>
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
} // namespace avx2
} // namespace
#pragma GCC pop_options
#endif

namespace {

using Complex = ZEVOKissFFT::Complex;

// One length and direction of the library, whichever copy runs here.
class KissEngine {
public:
    virtual ~KissEngine() = default;
    // Out-of-place complex transform of the plan's length.
    virtual void transform(const Complex* in, Complex* out) const = 0;
    // The library's real forward transform of twice the plan's length, with
    // bin N/2 packed into the imaginary part of bin 0.
    virtual void transformReal(const double* in, Complex* out) const = 0;
};

template <typename Library> class KissEngineOf final : public KissEngine {
public:
    KissEngineOf(int n, bool inverse) : fft(static_cast<std::size_t>(n), inverse) {}
    void transform(const Complex* in, Complex* out) const override { fft.transform(in, out); }
    void transformReal(const double* in, Complex* out) const override { fft.transform_real(in, out); }

private:
    Library fft;
};

std::unique_ptr<KissEngine> makeEngine(int n, bool inverse)
{
#ifdef TESSALINE_KISS_AVX2
    static const bool hasAVX2 = __builtin_cpu_supports("avx2");
    if (hasAVX2)
        return std::make_unique<KissEngineOf<avx2::kissfft<double>>>(n, inverse);
#endif
    return std::make_unique<KissEngineOf<baseline::kissfft<double>>>(n, inverse);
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
    RealPlan(int n, bool inv) : length(n), inverse(inv), half(makeEngine(n / 2, inv)), scratch(n / 2), merge(n / 4 + 1)
    {
        const int m = n / 2;
        // Merge twiddles j·e^{+jπk/M} of the inverse step.
        for (int k = 0; k < static_cast<int>(merge.size()); ++k)
            merge[k] = Complex(0.0, 1.0) * std::polar(1.0, M_PI * k / m);
    }
    int length;
    bool inverse;
    std::unique_ptr<KissEngine> half;
    std::vector<Complex> scratch;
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
    const int m = realState->length / 2;
    // The library packs bin N/2 into the imaginary part of bin 0.
    realState->half->transformReal(in, out);
    const double dc = out[0].real();
    const double nyquist = out[0].imag();
    out[0] = Complex(dc, 0.0);
    out[m] = Complex(nyquist, 0.0);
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
