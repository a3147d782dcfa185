// Frequency response of the A and C weighting filters at the third-octave
// frequencies, measured with steady sines through the filter, against
//  - the analogue IEC 61672-1 weighting mapped by the bilinear transform
//    (f_analogue = fs/π · tan(π·f/fs)), computed here in long double, and
//  - the IEC 61672-1 design goals with their class 1 tolerance limits.

#include "ZEVOFrequencyWeightingFilter.h"
#include "ZEVOWeightingTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

namespace {

using LComplex = std::complex<long double>;
constexpr long double pi = 3.141592653589793238462643383279502884L;

// The analogue weighting at angular frequency w (rad/s), from its poles and
// gain written out here independently of the tables.
LComplex analogue(uint32_t weighting, long double w)
{
    const long double w1 = 2 * pi * 20.598997L, w2 = 2 * pi * 107.65265L, w3 = 2 * pi * 737.86223L,
                      w4 = 2 * pi * 12194.217L;
    const LComplex s(0.0L, w);
    if (weighting == 1) {
        const long double k = w4 * w4 * std::pow(10.0L, 1.9997L / 20);
        return k * s * s * s * s / ((s + w1) * (s + w1) * (s + w2) * (s + w3) * (s + w4) * (s + w4));
    }
    const long double k = w4 * w4 * std::pow(10.0L, 0.0619L / 20);
    return k * s * s / ((s + w1) * (s + w1) * (s + w4) * (s + w4));
}

long double bilinearReferenceDB(uint32_t weighting, long double fs, long double f)
{
    const long double warped = 2 * fs * std::tan(pi * f / fs);
    return 20 * std::log10(std::abs(analogue(weighting, warped)));
}

// Third-octave frequencies 31.5 Hz … 16 kHz (exact base-ten values).
std::vector<long double> thirdOctaves()
{
    std::vector<long double> f;
    for (int n = -15; n <= 12; ++n)
        f.push_back(1000.0L * std::pow(10.0L, n / 10.0L));
    return f;
}

// The gain of the unit itself for a steady sine: the filter runs until its
// slowest pole has settled (0.3 s), then a least-squares fit of sine and
// cosine over at least ten periods gives the output amplitude.
long double measuredDB(uint32_t weighting, uint32_t rate, long double f)
{
    ZEVOFrequencyWeightingFilter filter;
    filter.setValidSampleRateSelection(rate);
    filter.setFrequencyWeightingSelection(weighting);
    const long double fs = ZEVOWeightingTables::sampleRateForSelection(rate);
    const size_t settle = static_cast<size_t>(0.3L * fs);
    const size_t total = settle + std::max<size_t>(static_cast<size_t>(10 * fs / f), 8192);
    constexpr size_t block = 4096;
    const LComplex step = std::polar(1.0L, 2 * pi * f / fs);
    LComplex phasor = 1.0L;
    std::vector<float> x(block);
    std::vector<double> y(block);
    std::vector<LComplex> ref(block);
    long double ss = 0, cc = 0, sc = 0, ys = 0, yc = 0;
    for (size_t at = 0; at < total; at += block) {
        const size_t n = std::min(block, total - at);
        for (size_t i = 0; i < n; ++i) {
            ref[i] = phasor;
            x[i] = static_cast<float>(phasor.imag());
            phasor *= step;
        }
        phasor /= std::abs(phasor);
        filter.process(x.data(), y.data(), n);
        for (size_t i = 0; i < n; ++i) {
            if (at + i < settle)
                continue;
            const long double s = ref[i].imag(), c = ref[i].real();
            ss += s * s;
            cc += c * c;
            sc += s * c;
            ys += y[i] * s;
            yc += y[i] * c;
        }
    }
    const long double det = ss * cc - sc * sc;
    const long double a = (ys * cc - yc * sc) / det, b = (yc * ss - ys * sc) / det;
    return 10 * std::log10(a * a + b * b);
}

struct Goal {
    double hz;
    double A, C;
    double plus, minus; // class 1 tolerance limits
};

// IEC 61672-1 design goals (dB) and class 1 limits, 31.5 Hz … 5 kHz.
const Goal goals[] = {
    {31.5, -39.4, -3.0, 2.0, 2.0}, {40, -34.6, -2.0, 1.5, 1.5},  {50, -30.2, -1.3, 1.5, 1.5},
    {63, -26.2, -0.8, 1.5, 1.5},   {80, -22.5, -0.5, 1.5, 1.5},  {100, -19.1, -0.3, 1.5, 1.5},
    {125, -16.1, -0.2, 1.5, 1.5},  {160, -13.4, -0.1, 1.5, 1.5}, {200, -10.9, 0.0, 1.5, 1.5},
    {250, -8.6, 0.0, 1.4, 1.4},    {315, -6.6, 0.0, 1.4, 1.4},   {400, -4.8, 0.0, 1.4, 1.4},
    {500, -3.2, 0.0, 1.4, 1.4},    {630, -1.9, 0.0, 1.4, 1.4},   {800, -0.8, 0.0, 1.4, 1.4},
    {1000, 0.0, 0.0, 1.1, 1.1},    {1250, 0.6, 0.0, 1.4, 1.4},   {1600, 1.0, -0.1, 1.6, 1.6},
    {2000, 1.2, -0.2, 1.6, 1.6},   {2500, 1.3, -0.3, 1.6, 1.6},  {3150, 1.2, -0.5, 1.6, 1.6},
    {4000, 1.0, -0.8, 1.6, 1.6},   {5000, 0.5, -1.3, 2.1, 2.1},
};

} // namespace

TEST(ZEVOWeightingResponse, MatchesBilinearMappedAnalogueWeighting)
{
    const auto freqs = thirdOctaves();
    for (uint32_t weighting : {1u, 2u}) {
        for (uint32_t rate = 1; rate <= 6; ++rate) {
            const long double fs = ZEVOWeightingTables::sampleRateForSelection(rate);
            // At the highest rates the poles sit close to z = 1, and the double
            // coefficients of one order-6 section hold the low end to a few
            // 1e-4 dB; everywhere else the match is far closer.
            for (size_t i = 0; i < freqs.size(); ++i) {
                EXPECT_NEAR(static_cast<double>(measuredDB(weighting, rate, freqs[i])),
                            static_cast<double>(bilinearReferenceDB(weighting, fs, freqs[i])), 1e-3)
                    << (weighting == 1 ? "A" : "C") << " at " << static_cast<double>(fs)
                    << " Hz, f = " << static_cast<double>(freqs[i]);
            }
        }
    }
}

TEST(ZEVOWeightingResponse, WithinClassOneLimitsUpToFiveKilohertz)
{
    std::vector<long double> freqs;
    for (int n = -15; n <= 7; ++n)
        freqs.push_back(1000.0L * std::pow(10.0L, n / 10.0L));
    ASSERT_EQ(freqs.size(), std::size(goals));
    for (uint32_t weighting : {1u, 2u}) {
        for (uint32_t rate = 1; rate <= 6; ++rate) {
            for (size_t i = 0; i < freqs.size(); ++i) {
                const Goal& g = goals[i];
                const double goal = weighting == 1 ? g.A : g.C;
                const double dev = static_cast<double>(measuredDB(weighting, rate, freqs[i])) - goal;
                EXPECT_LE(dev, g.plus) << (weighting == 1 ? "A" : "C") << " rate " << rate << " at " << g.hz;
                EXPECT_GE(dev, -g.minus) << (weighting == 1 ? "A" : "C") << " rate " << rate << " at " << g.hz;
            }
            // The reference frequency sits at 0 dB at every rate.
            EXPECT_NEAR(static_cast<double>(measuredDB(weighting, rate, 1000.0L)), 0.0, 0.01) << "rate " << rate;
        }
    }
    EXPECT_NEAR(static_cast<double>(measuredDB(1, 2, 100.0L)), -19.1, 0.06);
}
