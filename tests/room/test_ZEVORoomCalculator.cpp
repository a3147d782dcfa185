// One band's calculator on small hand-made responses: the onset rules, the
// truncation point's special cases, and results that cannot be formed.

#include "RoomTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double kRate = 48000.0;

// A calculator over the samples, first pass run.
std::unique_ptr<ZEVORoomCalculator> calculate(const std::vector<float>& x, bool detect = false)
{
    auto c = std::make_unique<ZEVORoomCalculator>();
    c->setNumberOfIRSamples(x.size());
    c->setSamplePeriod(1.0 / kRate);
    std::copy(x.begin(), x.end(), c->IRData().begin());
    c->computeDecayCurve();
    c->computeRoomParameters();
    if (detect) {
        c->setDetectDecayIntegralRightIndex(true);
        c->computeDecayCurve();
        c->computeRoomParameters();
    }
    return c;
}

void expectNothingValid(const ZEVORoomCalculator& c)
{
    for (const std::string& key : ZEVORoomCalculator::availableParameters()) {
        EXPECT_FALSE(c.parameterIsValid(key)) << key;
        EXPECT_EQ(c.formattedValueForParameter(key, true), "N/A") << key;
    }
    EXPECT_FALSE(c.dcCurvatureIsValid());
}

} // namespace

TEST(ZEVORoomCalculator, ParameterKeysNamesAndUnits)
{
    const auto keys = ZEVORoomCalculator::availableParameters();
    ASSERT_EQ(keys.size(), 15u);
    EXPECT_EQ(keys[1], "T20 \xCE\xBE");
    EXPECT_EQ(keys[14], "Dte");
    EXPECT_EQ(ZEVORoomCalculator::availableParameterNames()[8], "Center Time (Ts)");
    EXPECT_EQ(ZEVORoomCalculator::unitsForParameter("T30 \xCE\xBE"), "\xE2\x80\xB0");
    EXPECT_EQ(ZEVORoomCalculator::unitsForParameter("C80"), "dB");
    EXPECT_EQ(ZEVORoomCalculator::unitsForParameter("D50"), "");
    EXPECT_EQ(ZEVORoomCalculator::unitsForParameter("T20 "), "");
    const ZEVORoomCalculator c;
    EXPECT_EQ(c.valueForParameter("t20"), 0.0f);
    EXPECT_FALSE(c.parameterIsValid("T20 "));
    EXPECT_EQ(c.T20Nonlinearity(), -1.0);
    EXPECT_EQ(c.teCutoff(), 0.03f);
}

TEST(ZEVORoomCalculator, LeastSquaresFitOfAnExactDecay)
{
    // 10·log10(y) falls 60 dB per second from 3 dB: slope −60, intercept 3,
    // no nonlinearity; fewer than two points have no slope.
    std::vector<double> y(50);
    for (std::size_t i = 0; i < y.size(); ++i)
        y[i] = std::pow(10.0, (3.0 - 60.0 * double(i) * 0.01) / 10.0);
    double intercept = 0.0, xi = 0.0;
    EXPECT_NEAR(ZEVORoomCalculator::slopeForLinearLSFitDouble(y.data(), 50, 0.01, &intercept, &xi), -60.0, 1e-9);
    EXPECT_NEAR(intercept, 3.0, 1e-9);
    EXPECT_NEAR(xi, 0.0, 1e-9);
    EXPECT_TRUE(std::isnan(ZEVORoomCalculator::slopeForLinearLSFitDouble(y.data(), 1, 0.01, &intercept, &xi)));
}

TEST(ZEVORoomCalculator, OnsetRules)
{
    // The peak within the first window (20 samples at least) is the onset,
    // with neither the 1 % rule nor the earliest onset applied.
    std::vector<float> early(4000, 0.0f);
    for (std::size_t i = 0; i < early.size(); ++i)
        early[i] = 0.5f * std::exp(-float(i) / 500.0f);
    early[15] = 1.0f;
    auto c = calculate(early);
    EXPECT_EQ(c->IRTimeZeroIndex(), 15);

    // Silence before the peak: the sound starts at the peak, and the onset
    // is the last sample below 1 % of its energy, just before it.
    std::vector<float> late(6000, 0.0f);
    for (std::size_t i = 3000; i < late.size(); ++i)
        late[i] = std::exp(-float(i - 3000) / 500.0f);
    c = calculate(late);
    EXPECT_EQ(c->IRTimeZeroIndex(), 2999);
    EXPECT_TRUE(c->T20IsValid());

    // Sound from silence: the window after which the energy grows most
    // ends on the first sound sample, and the onset follows it (still below
    // 1 % of the peak energy).
    std::vector<float> ramp(6000, 0.0f);
    for (std::size_t i = 0; i < 6000; ++i)
        ramp[i] = i < 2000 ? 0.0f : i < 2100 ? float(i - 2000) / 100.0f : std::exp(-float(i - 2100) / 500.0f);
    c = calculate(ramp);
    EXPECT_EQ(c->IRAbsMaxValueIndex(), 2100u);
    EXPECT_EQ(c->IRTimeZeroIndex(), 2002);

    // A step out of a faint floor: the largest growth puts the onset on a
    // loud sample, and it steps back to the last one below 1 % of the peak
    // energy.
    std::vector<float> step(6000, 0.001f);
    for (std::size_t i = 2000; i < step.size(); ++i)
        step[i] = i < 2050 ? 0.5f : std::exp(-float(i - 2050) / 500.0f);
    c = calculate(step);
    EXPECT_EQ(c->IRTimeZeroIndex(), 1999);

    // Never before the earliest onset allowed.
    auto limited = std::make_unique<ZEVORoomCalculator>();
    limited->setNumberOfIRSamples(late.size());
    limited->setSamplePeriod(1.0 / kRate);
    limited->setIRTimeZeroMinValue(3099.5 / kRate);
    EXPECT_EQ(limited->IRTimeZeroMinIndex(), 3100);
    std::copy(late.begin(), late.end(), limited->IRData().begin());
    limited->computeDecayCurve();
    EXPECT_EQ(limited->IRTimeZeroIndex(), 3100);
}

TEST(ZEVORoomCalculator, TruncationSpecialCases)
{
    // Two 50 ms blocks at most: never cut.
    auto c = calculate(roomtest::noisyDecay(0.3, kRate, 0.09, 40, 7), true);
    EXPECT_EQ(c->DecayIntegralRightIndex(), std::int64_t(c->numberOfIRSamples()) - 1);

    // Loudest at the very end: no noise to be seen, nothing cut, no floor.
    std::vector<float> rising(48000);
    for (std::size_t i = 0; i < rising.size(); ++i)
        rising[i] = float(i) / 48000.0f * ((i * 7919) % 2 ? 1.0f : -1.0f);
    c = calculate(rising, true);
    EXPECT_EQ(c->DecayIntegralRightIndex(), 47999);
    EXPECT_EQ(c->noiseFloor(), 0.0);

    // Noise that barely fades: whichever way the search ends, the noise
    // floor is one sample period's energy of the quietest tenth (the last).
    std::vector<float> fading(48000);
    std::mt19937 generator(11);
    std::normal_distribution<double> gauss(0.0, 0.1);
    for (std::size_t i = 0; i < fading.size(); ++i)
        fading[i] = float((1.0 - 0.05 * double(i) / 48000.0) * gauss(generator));
    double meanSquare = 0.0;
    for (std::size_t i = 43200; i < fading.size(); ++i)
        meanSquare += double(fading[i]) * double(fading[i]);
    meanSquare /= 4800.0;
    c = calculate(fading, true);
    EXPECT_NEAR(c->noiseFloor(), meanSquare / kRate, 0.01 * meanSquare / kRate);
}

TEST(ZEVORoomCalculator, ResultsThatCannotBeFormedAreNotValid)
{
    // No samples at all.
    ZEVORoomCalculator empty;
    empty.computeDecayCurve();
    empty.computeRoomParameters();
    expectNothingValid(empty);

    // The truncation point before the onset: no energy at the onset.
    auto c = calculate(roomtest::exponentialDecay(1.0, kRate, 2000));
    ASSERT_TRUE(c->TsIsValid());
    c->setDecayIntegralRightIndex(1000);
    c->computeDecayCurve();
    c->computeRoomParameters();
    expectNothingValid(*c);

    // A clarity window that reaches the truncation point says nothing:
    // cut 60 ms after the onset, the 30 and 50 ms windows fit, 80 ms not.
    c = calculate(roomtest::exponentialDecay(1.0, kRate));
    c->setDecayIntegralRightIndex(std::int64_t(0.06 * kRate));
    c->computeDecayCurve();
    c->computeRoomParameters();
    EXPECT_TRUE(c->D50IsValid() && c->C50IsValid() && c->DteIsValid());
    EXPECT_FALSE(c->D80IsValid() || c->C80IsValid());
    EXPECT_EQ(c->formattedValueForParameter("C80", true), "N/A");
    EXPECT_LT(c->D50(), 1.0f);

    // A decay that falls at once: no two samples between the crossings.
    std::vector<float> click(5000, 0.0f);
    click[0] = 1.0f;
    c = calculate(click);
    EXPECT_FALSE(c->T20IsValid() || c->T30IsValid() || c->T60IsValid() || c->EDTIsValid());
    EXPECT_EQ(c->T20(), -1.0f);
    EXPECT_EQ(c->formattedValueForParameter("EDT \xCE\xBE", false), "N/A");
}

TEST(ZEVORoomCalculator, FormattedValuesAndRegressionLines)
{
    auto c = calculate(roomtest::exponentialDecay(1.0, kRate));
    EXPECT_EQ(c->formattedValueForParameter("T30", true), "1.0 s");
    EXPECT_EQ(c->formattedValueForParameter("T30", false), "1.000");
    EXPECT_EQ(c->formattedValueForParameter("Ts", true), "72.4 ms");
    EXPECT_EQ(c->formattedValueForParameter("C80", true), "3.1 dB");
    EXPECT_EQ(c->formattedValueForParameter("C80", false), "3.1");
    EXPECT_EQ(c->formattedValueForParameter("D50", true), "0.50");
    EXPECT_EQ(c->formattedValueForParameter("D50", false), "0.50");
    EXPECT_EQ(c->formattedValueForParameter("T20 \xCE\xBE", true), "0.0\xE2\x80\xB0");

    const auto start = c->regressionLineStartForParameter("EDT", true);
    EXPECT_DOUBLE_EQ(start.first, 0.0);
    EXPECT_NEAR(start.second, 1.0, 1e-6);
    // The T30 line runs from the 5 dB point to 35 dB down on the curve.
    const auto from = c->regressionLineStartForParameter("T30", true);
    const auto to = c->regressionLineEndForParameter("T30", true);
    EXPECT_NEAR(from.first, 5.0 / 60.0, 1e-3);
    EXPECT_NEAR(10.0 * std::log10(from.second), -5.0, 0.01);
    EXPECT_NEAR(to.first, 35.0 / 60.0, 1e-3);
    EXPECT_NEAR(10.0 * std::log10(to.second), -35.0, 0.05);
    EXPECT_FLOAT_EQ(c->lastTimeValue(), float(double(c->numberOfIRSamples() - 1) / kRate));
    EXPECT_EQ(c->responseValueAtIndex(-5), c->IRData()[0]);
}

TEST(ZEVORoomCalculator, AnEarlyTimeLimitSetAfterTheDecayCurveCounts)
{
    // The early-time limit changed after the decay curve: the 50 ms limit
    // gives the 50 ms window's values, not those summed for 30 ms.
    auto c = calculate(roomtest::exponentialDecay(1.0, kRate));
    const float d50 = c->D50();
    ASSERT_NE(c->Dte(), d50);
    c->computeDecayCurve();
    c->setTeCutoff(0.05f);
    c->computeRoomParameters();
    EXPECT_EQ(c->Dte(), d50);
    EXPECT_NEAR(double(d50), 1.0 - std::exp(-0.6908), 1e-3);
}
