#pragma once
// The one door to discrete Fourier transforms: a complex plan and a real plan
// of KISS FFT (double precision), each for one length and one direction.
// No transform scales: forward then inverse returns the input times N.
// Not thread-safe; each owner serialises its own use.

#include <complex>
#include <memory>
#include <vector>

template <typename T> class kissfft;

class ZEVOKissFFT {
public:
    using Complex = std::complex<double>;

    ZEVOKissFFT();
    ~ZEVOKissFFT();
    ZEVOKissFFT(const ZEVOKissFFT&) = delete;
    ZEVOKissFFT& operator=(const ZEVOKissFFT&) = delete;

    // Replaces the plan of the chosen kind. A real plan needs an even length;
    // a complex plan any length >= 1. After false no plan of that kind exists.
    bool ZEVOKissFFTSetup(int length, bool inverse, bool real);

    // Complex transform in the set-up direction; in and out may be the same array.
    void ZEVOKissFFTcomplex(const Complex* in, Complex* out);
    // Real forward: N reals in, N/2 + 1 bins out (imaginary parts of bins 0 and N/2 are 0).
    void ZEVOKissFFTreal(const double* in, Complex* out);
    // Real inverse: bins 0 … N/2 in (imaginary parts of bins 0 and N/2 ignored), N reals out.
    void ZEVOKissIFFTreal(const Complex* in, double* out);

    bool hasComplexPlan() const { return static_cast<bool>(cplxState); }
    bool hasRealPlan() const { return static_cast<bool>(realState); }
    int complexLength() const;
    int realLength() const;

private:
    struct ComplexPlan;
    struct RealPlan;
    std::unique_ptr<ComplexPlan> cplxState;
    std::unique_ptr<RealPlan> realState;
};
