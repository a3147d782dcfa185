// The decimation filter of the oversampled periodic waveforms, checked
// against the numbers it is known by: its telling taps, symmetry, DC gain,
// pass-band flatness, the level at the output Nyquist frequency, stop-band
// attenuation and the delay of a linear-phase filter. The response is the
// filter's own DTFT, summed here in long double.

#include "ZEVOMFilter16.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace {

constexpr long double pi = 3.141592653589793238462643383279502884L;

// Frequencies in cycles per oversampled sample: the output Nyquist
// frequency is 1/32 of the oversampled rate.
constexpr long double kNyquist = 1.0L / 32;

// The filter is symmetric (checked below), so its response is a real
// amplitude times a pure delay of 183.5 samples.
double magnitudeDB(long double f)
{
    double amplitude = 0;
    for (int l = 0; l < kMFilter16Length / 2; ++l)
        amplitude += 2 * MFilter16[l] * std::cos(double(2 * pi * f * (l - 183.5L)));
    return 20 * std::log10(std::fabs(amplitude));
}

TEST(ZEVOMFilter16, TellingTapsAndSymmetry)
{
    ASSERT_EQ(kMFilter16Length, 368);
    EXPECT_NEAR(MFilter16[0], -5.596e-05, 0.0005e-05);
    EXPECT_NEAR(MFilter16[1], -1.226e-05, 0.0005e-05);
    EXPECT_NEAR(MFilter16[183], 0.06225681, 0.000000005);
    EXPECT_EQ(MFilter16[183], MFilter16[184]);
    for (int l = 0; l < kMFilter16Length; ++l)
        ASSERT_EQ(MFilter16[l], MFilter16[kMFilter16Length - 1 - l]) << l;
    const long double sum = std::accumulate(MFilter16.begin(), MFilter16.end(), 0.0L);
    EXPECT_NEAR(double(sum), 1.00014282, 0.000000005);
}

TEST(ZEVOMFilter16, PassBandIsFlatWithinRipple)
{
    double worst = 0;
    for (int i = 0; i <= 4000; ++i)
        worst = std::max(worst, std::fabs(magnitudeDB(0.8L * kNyquist * i / 4000)));
    EXPECT_LE(worst, 0.0013);
}

TEST(ZEVOMFilter16, HalfAmplitudeAtOutputNyquist) { EXPECT_NEAR(magnitudeDB(kNyquist), -6.2, 0.05); }

TEST(ZEVOMFilter16, StopBandAttenuatesAtLeast80dB)
{
    // From 1.2 times the output Nyquist frequency to half the oversampled
    // rate, on a grid of about 50 points per side lobe.
    const long double from = 1.2L * kNyquist, to = 0.5L;
    const int points = 70000;
    double worst = -1000;
    for (int i = 0; i <= points; ++i)
        worst = std::max(worst, magnitudeDB(from + (to - from) * i / points));
    EXPECT_LE(worst, -80.0);
}

TEST(ZEVOMFilter16, LinearPhaseDelayOf183AndAHalfSamples)
{
    // Removing the delay leaves a real response in the pass band.
    for (long double f : {0.001L, 0.01L, 0.02L, 0.025L}) {
        long double re = 0, im = 0;
        for (int l = 0; l < kMFilter16Length; ++l) {
            const long double x = 2 * pi * f * (l - 183.5L);
            re += MFilter16[l] * std::cos(x);
            im -= MFilter16[l] * std::sin(x);
        }
        EXPECT_NEAR(double(im), 0.0, 1e-15) << double(f);
        EXPECT_GT(double(re), 0.99) << double(f);
    }
}

TEST(ZEVOMFilter16, DecimationEqualsTheDirectFormSummedInLongDouble)
{
    // Counts that end on a whole block of outputs and on a lone last one;
    // the outputs past the count stay untouched.
    for (int outputs : {0, 1, 2, 3, 64, 65}) {
        std::vector<double> x(std::size_t(16 * outputs + kMFilter16Length - 1));
        for (std::size_t i = 0; i < x.size(); ++i)
            x[i] = std::sin(0.0137 * double(i * i % 9973)) - 0.4 * std::cos(0.9 * double(i));
        std::vector<double> y(std::size_t(outputs) + 1, 7.0);
        MFilter16Decimate(x.data(), outputs, y.data());
        for (int k = 0; k < outputs; ++k) {
            long double direct = 0;
            for (int l = 0; l < kMFilter16Length; ++l)
                direct += (long double)MFilter16[l] * x[std::size_t(16 * k + l)];
            ASSERT_NEAR(y[std::size_t(k)], double(direct), 1e-14) << outputs << " outputs, output " << k;
        }
        EXPECT_EQ(y[std::size_t(outputs)], 7.0) << outputs << " outputs";
    }
}

} // namespace
