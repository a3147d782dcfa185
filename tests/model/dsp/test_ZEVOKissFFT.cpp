/*
 * Checks the FFT's real and complex transforms in both directions against a DFT summed directly in
 * long double, and pins the rules for setting up plans. A test first sets up a plan from a length,
 * a direction and a kind (real or complex), then calls the transform of that kind. The real
 * forward spectrum is fed to the inverse for a round trip. Neither direction scales, so the round
 * trip returns N times the input and the reference has no 1/N either.
 */
#include "TestSignals.h"
#include "ZEVOKissFFT.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

using Complex = ZEVOKissFFT::Complex;

namespace {

// Direct DFT in long double as the independent reference.
std::vector<Complex> directDFT(const std::vector<Complex>& x, bool inverse)
{
    const size_t n = x.size();
    std::vector<Complex> out(n);
    const long double sign = inverse ? 1.0L : -1.0L;
    for (size_t k = 0; k < n; ++k) {
        long double re = 0, im = 0;
        for (size_t t = 0; t < n; ++t) {
            // k * t is reduced modulo n so that the angle stays within one turn and keeps its
            // precision. For n = 8 and k = t = 7, 49 % 8 = 1 gives the same angle as 49 steps.
            const long double a = sign * 2.0L * M_PIl * static_cast<long double>((k * t) % n) / n;
            re += x[t].real() * cosl(a) - x[t].imag() * sinl(a);
            im += x[t].real() * sinl(a) + x[t].imag() * cosl(a);
        }
        out[k] = Complex(static_cast<double>(re), static_cast<double>(im));
    }
    return out;
}

// RMS error relative to the reference over the first count bins, so a guard element behind them is
// left out. want must not be all zero there, since its energy is the divisor.
double relativeError(const std::vector<Complex>& got, const std::vector<Complex>& want, size_t count)
{
    double num = 0, den = 0;
    for (size_t i = 0; i < count; ++i) {
        num += std::norm(got[i] - want[i]);
        den += std::norm(want[i]);
    }
    return std::sqrt(num / den);
}

} // namespace

// Lengths from 2 up; the direct DFT is O(N^2), so the largest sizes are
// checked on the real forward path against a long-double DFT of a few bins.
class KissFFTLengths : public ::testing::TestWithParam<int> {};

TEST_P(KissFFTLengths, RealForwardAndInverseMatchDirectDFT)
{
    const int n = GetParam();
    const auto x = tsl::test::uniformNoise<double>(n, 1.0, 17u + n);
    std::vector<Complex> xc(x.begin(), x.end());

    ZEVOKissFFT fwd;
    // Asserted rather than expected, because a transform without a plan writes nothing and the
    // later checks would only compare filler.
    ASSERT_TRUE(fwd.ZEVOKissFFTSetup(n, false, true));
    // A guard value past the end catches overruns.
    std::vector<Complex> spec(n / 2 + 2, Complex(1234.5, -1234.5));
    fwd.ZEVOKissFFTreal(x.data(), spec.data());
    EXPECT_EQ(spec[n / 2 + 1], Complex(1234.5, -1234.5));
    // The DC and Nyquist bins of a real signal have no imaginary part; it must be exactly 0 here,
    // not merely small.
    EXPECT_EQ(spec[0].imag(), 0.0);
    EXPECT_EQ(spec[n / 2].imag(), 0.0);

    if (n <= 4096) {
        const auto want = directDFT(xc, false);
        EXPECT_LT(relativeError(spec, want, n / 2 + 1), 1e-12);
    } else {
        // Spot bins: DC, Nyquist and a few in between.
        for (int k : {0, 1, 7, n / 3, n / 2 - 1, n / 2}) {
            long double re = 0, im = 0;
            for (int t = 0; t < n; ++t) {
                // At n = 65536 the product reaches 32768 * 65535 = 2147450880, just under the
                // limit of a 32-bit int, so it is formed in long long to leave room for longer
                // lengths.
                const long double a = -2.0L * M_PIl * static_cast<long double>((static_cast<long long>(k) * t) % n) / n;
                re += x[t] * cosl(a);
                im += x[t] * sinl(a);
            }
            // The added sqrt(n), the order of a typical noise bin, keeps the tolerance from
            // vanishing when a bin happens to be near zero.
            const double mag = std::sqrt(static_cast<double>(re * re + im * im)) + std::sqrt(static_cast<double>(n));
            EXPECT_NEAR(spec[k].real(), static_cast<double>(re), 1e-12 * mag * std::sqrt(n)) << "bin " << k;
            EXPECT_NEAR(spec[k].imag(), static_cast<double>(im), 1e-12 * mag * std::sqrt(n)) << "bin " << k;
        }
    }

    // Inverse returns the input times N.
    ZEVOKissFFT inv;
    ASSERT_TRUE(inv.ZEVOKissFFTSetup(n, true, true));
    std::vector<double> back(n + 1, 99.0);
    inv.ZEVOKissIFFTreal(spec.data(), back.data());
    EXPECT_EQ(back[n], 99.0);
    double err = 0, ref = 0;
    for (int i = 0; i < n; ++i) {
        err += (back[i] / n - x[i]) * (back[i] / n - x[i]);
        ref += x[i] * x[i];
    }
    EXPECT_LT(std::sqrt(err / ref), 1e-12);
}

// Complex lengths include odd ones and primes (the generic butterfly), and
// lengths of 2·4^k (8 … 2048), which run as two transforms of half the length.
class KissFFTComplexLengths : public ::testing::TestWithParam<int> {};

TEST_P(KissFFTComplexLengths, BothDirectionsMatchDirectDFT)
{
    const int n = GetParam();
    const auto re = tsl::test::uniformNoise<double>(n, 1.0, 3u + n);
    const auto im = tsl::test::uniformNoise<double>(n, 1.0, 5u + n);
    std::vector<Complex> x(n);
    for (int i = 0; i < n; ++i)
        x[i] = Complex(re[i], im[i]);
    for (bool inverse : {false, true}) {
        ZEVOKissFFT fft;
        ASSERT_TRUE(fft.ZEVOKissFFTSetup(n, inverse, false));
        std::vector<Complex> out(n);
        fft.ZEVOKissFFTcomplex(x.data(), out.data());
        const auto want = directDFT(x, inverse);
        EXPECT_LT(relativeError(out, want, n), 1e-12) << (inverse ? "inverse" : "forward");
        // In place gives the same answer.
        std::vector<Complex> inPlace = x;
        // Runs on a copy because x is needed again for the other direction.
        fft.ZEVOKissFFTcomplex(inPlace.data(), inPlace.data());
        EXPECT_LT(relativeError(inPlace, want, n), 1e-12);
    }
}

// Real plans need even lengths. Those above 4096 take the spot-bin branch of the test.
INSTANTIATE_TEST_SUITE_P(EvenLengths, KissFFTLengths,
                         ::testing::Values(2, 4, 6, 8, 10, 12, 14, 16, 18, 22, 26, 34, 62, 100, 242, 256, 1000, 1002,
                                           1024, 2310, 4096, 6000, 8192, 44100, 48000, 65536));
INSTANTIATE_TEST_SUITE_P(AnyLengths, KissFFTComplexLengths,
                         ::testing::Values(1, 2, 3, 5, 7, 8, 11, 13, 32, 64, 97, 100, 512, 1000, 1024, 2048, 2310,
                                           4096));

TEST(KissFFT, OddRealLengthIsRefusedAndCallersStepToEven)
{
    ZEVOKissFFT fft;
    EXPECT_FALSE(fft.ZEVOKissFFTSetup(1001, false, true));
    EXPECT_FALSE(fft.hasRealPlan());
    EXPECT_TRUE(fft.ZEVOKissFFTSetup(1002, false, true));
    // The callers' rule: raise odd to even, then add 2 while refused.
    int n = 1001;
    if (n & 1)
        ++n;
    // 1002 is accepted at the first try, so the body does not run and n stays 1002.
    while (!fft.ZEVOKissFFTSetup(n, false, true))
        n += 2;
    EXPECT_EQ(n, 1002);
    EXPECT_FALSE(fft.ZEVOKissFFTSetup(0, false, true));
    EXPECT_FALSE(fft.ZEVOKissFFTSetup(-4, false, false));
    EXPECT_TRUE(fft.ZEVOKissFFTSetup(1, false, false));
}

TEST(KissFFT, OnesAndUnitBinAreUnscaled)
{
    const int n = 16;
    ZEVOKissFFT fwd, inv;
    ASSERT_TRUE(fwd.ZEVOKissFFTSetup(n, false, true));
    ASSERT_TRUE(inv.ZEVOKissFFTSetup(n, true, true));
    std::vector<double> ones(n, 1.0);
    std::vector<Complex> spec(n / 2 + 1, Complex(7, 7));
    fwd.ZEVOKissFFTreal(ones.data(), spec.data());
    // Bin 0 is the plain sum of sixteen ones, which is exact in double; a 1/N scale would give 1.
    EXPECT_EQ(spec[0], Complex(n, 0));
    for (int k = 1; k <= n / 2; ++k)
        EXPECT_NEAR(std::abs(spec[k]), 0.0, 1e-14);

    std::vector<Complex> unit(n / 2 + 1, Complex(0, 0));
    unit[0] = Complex(1, 5); // imaginary parts of bins 0 and N/2 are ignored
    unit[n / 2] = Complex(0, -3);
    std::vector<double> out(n, -1);
    inv.ZEVOKissIFFTreal(unit.data(), out.data());
    for (double v : out)
        EXPECT_NEAR(v, 1.0, 1e-15);
}

TEST(KissFFT, PlansOfTheTwoKindsAreIndependent)
{
    ZEVOKissFFT fft;
    ASSERT_TRUE(fft.ZEVOKissFFTSetup(8, false, true));
    ASSERT_TRUE(fft.ZEVOKissFFTSetup(5, true, false));
    EXPECT_EQ(fft.realLength(), 8);
    EXPECT_EQ(fft.complexLength(), 5);
    // A refused setup drops the earlier real plan of length 8 instead of keeping it, while the
    // complex plan stays. The untouched output below depends on this.
    EXPECT_FALSE(fft.ZEVOKissFFTSetup(7, false, true));
    EXPECT_EQ(fft.complexLength(), 5);
    EXPECT_FALSE(fft.hasRealPlan());

    // A transform without a plan leaves its output untouched.
    std::vector<double> in(8, 1.0);
    std::vector<Complex> out(5, Complex(3, 3));
    fft.ZEVOKissFFTreal(in.data(), out.data());
    EXPECT_EQ(out[0], Complex(3, 3));
}
