#include "ZEVOKissFFT.h"

#include <kissfft/kissfft.hh>

#include <cmath>
#include <cstdio>
#include <new>

using Plan = kissfft<double>;

struct ZEVOKissFFT::ComplexPlan {
    ComplexPlan(int n, bool inverse) : length(n), fft(n, inverse), scratch(n) {}
    int length;
    Plan fft;
    std::vector<Complex> scratch; // for in-place calls; the library's transform is out-of-place
};

// A real transform of length N runs as a complex transform of N/2 points plus
// a split (forward) or a merge (inverse) step.
struct ZEVOKissFFT::RealPlan {
    RealPlan(int n, bool inv) : length(n), inverse(inv), half(n / 2, inv), scratch(n / 2), merge(n / 4 + 1)
    {
        const int m = n / 2;
        // Merge twiddles j·e^{+jπk/M} of the inverse step.
        for (int k = 0; k < static_cast<int>(merge.size()); ++k)
            merge[k] = Complex(0.0, 1.0) * std::polar(1.0, M_PI * k / m);
    }
    int length;
    bool inverse;
    Plan half;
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
        cplxState->fft.transform(s.data(), out);
    } else {
        cplxState->fft.transform(in, out);
    }
}

void ZEVOKissFFT::ZEVOKissFFTreal(const double* in, Complex* out)
{
    if (!realState)
        return;
    const int m = realState->length / 2;
    // The library packs bin N/2 into the imaginary part of bin 0.
    realState->half.transform_real(in, out);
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
    p.half.transform(z.data(), reinterpret_cast<Complex*>(out));
}
