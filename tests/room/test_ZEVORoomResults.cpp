// The engine's second pass and its questions: limits per band, te, one
// parameter over the bands, and the low, mid and high averages.

#include "RoomTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// An analysed ZEVORoomAnalyzer is changed in its limits, te or bandwidth and then asked for
// results by band key, by parameter over the bands, or as a range average. The engine works in two
// steps: computeFilteredIRs() builds the band calculators and computeRoomParameters() derives
// their results, so new limits need the second step and a new bandwidth needs both. Missing
// results come back as fixed values, such as -1 in a band list, 0 from an average and N/A as text.
// Limits are set in full-rate samples, while a band calculator counts its own.
constexpr double kRate = 48000.0;

// The latest te whose window still ends before the band's truncation point.
double latestTe(const ZEVORoomCalculator& c)
{
    return double(c.DecayIntegralRightIndex() - 1 - c.IRTimeZeroIndex()) * c.samplePeriod() - c.filterDelay() / 2.0;
}

} // namespace

TEST(ZEVORoomResults, EarlyTimeLimitReachesEveryBand)
{
    ZEVORoomAnalyzer engine;
    EXPECT_EQ(engine.teCutoff(), 0.03f);
    // Set before the first analysis: the new calculators take it.
    engine.setTeCutoff(0.05f);
    roomtest::analyse(engine, roomtest::exponentialDecay(0.5, kRate), kRate);
    EXPECT_EQ(engine.roomCalculationForKey("125 ")->teCutoff(), 0.05f);
    // With te at 0.05 s, Dte covers the same 50 ms as D50, so the two must agree.
    EXPECT_FLOAT_EQ(engine.roomCalculationForKey("Full Bandwidth")->Dte(),
                    engine.roomCalculationForKey("Full Bandwidth")->D50());

    // Negative and NaN limits are refused and the previous 0.05 stays. NaN needs its own
    // attention, since a check for values below zero is false for it. Zero is a valid limit.
    engine.setTeCutoff(-0.01f);
    engine.setTeCutoff(std::nanf(""));
    EXPECT_EQ(engine.teCutoff(), 0.05f);
    engine.setTeCutoff(0.0f);
    EXPECT_EQ(engine.teCutoff(), 0.0f);
    EXPECT_EQ(engine.roomCalculationForKey("4 k")->teCutoff(), 0.0f);
}

TEST(ZEVORoomResults, LimitsAreConvertedToEachBandsRate)
{
    ZEVORoomAnalyzer engine;
    roomtest::analyse(engine, roomtest::exponentialDecay(0.5, kRate), kRate);
    EXPECT_EQ(engine.DecayIntegralRightIndex(), engine.numberOfIRSamples() - 1);
    // 63 is one short of the 31.5 Hz band's divisor of 64, so its left limit falls to 0, while
    // 1000 / 64 = 15.6 is taken up to 16. At 1 kHz, divisor 2, the limits become 31 and 500. The
    // left one is rounded down, so the band's window does not start late.
    engine.setDecayIntegralLeftIndex(63);
    engine.setDecayIntegralRightIndex(1000);
    engine.computeRoomParameters();
    const ZEVORoomCalculator* low = engine.roomCalculationForKey("31.5 ");
    EXPECT_EQ(low->DecayIntegralLeftIndex(), 0);
    EXPECT_EQ(low->DecayIntegralRightIndex(), 16);
    EXPECT_EQ(engine.roomCalculationForKey("1 k")->DecayIntegralRightIndex(), 500);
    EXPECT_EQ(engine.roomCalculationForKey("1 k")->DecayIntegralLeftIndex(), 31);
    EXPECT_EQ(engine.decayCurveLengthForKey("16 k"), 1000);
    EXPECT_EQ(engine.decayCurveLengthForKey("20 "), 0);
}

TEST(ZEVORoomResults, BandsOfTheOtherBandwidthHaveNoResults)
{
    ZEVORoomAnalyzer engine;
    // The standard schedule's divisors before any analysis.
    EXPECT_EQ(engine.dataDecimationFactorForKey("31.5 "), 64);
    EXPECT_EQ(engine.dataDecimationFactorForKey("2 k"), 1);
    EXPECT_EQ(engine.dataDecimationFactorForKey("Full Bandwidth"), 1);
    EXPECT_EQ(engine.dataDecimationFactorForKey("nonsense"), 1);

    roomtest::analyse(engine, roomtest::exponentialDecay(0.5, kRate), kRate);
    engine.setFilterBandwidth(1);
    // The analysis filled octave calculators, and switching to thirds does not compute new ones,
    // so the 31 bands read -1. With no valid band the extremes come back as -1e26 and 1e26, with
    // index 0; a caller has to recognise these before showing them.
    EXPECT_EQ(engine.octaveBandDataForParameter("T30"), std::vector<float>(31, -1.0f));
    EXPECT_EQ(engine.peakValueIndexForParameter("T30"), 0);
    EXPECT_EQ(engine.peakValueForParameter("T30"), -1e26f);
    EXPECT_EQ(engine.minimumValueForParameter("T30"), 1e26f);
    EXPECT_EQ(engine.dataDecimationFactorForKey("20 "), 64);
    EXPECT_EQ(engine.dataDecimationFactorForKey("1.25 k"), 1);
    EXPECT_EQ(engine.IRDataForKey("20 "), nullptr);
    EXPECT_TRUE(engine.normalizedIRDataForKey("20 ").empty());
    EXPECT_EQ(engine.formattedRangeValue(ZEVORoomAnalyzer::Range::Mid, "T30", true), "N/A");
    // "1 k" names an octave and a third octave: the octave table does not
    // answer for the third.
    EXPECT_EQ(engine.roomCalculationForKey("1 k"), nullptr);
    EXPECT_NE(engine.roomCalculationForKey("Full Bandwidth"), nullptr);
    engine.setFilterBandwidth(0);
    EXPECT_NE(engine.roomCalculationForKey("1 k"), nullptr);
}

TEST(ZEVORoomResults, OneParameterOverTheBands)
{
    ZEVORoomAnalyzer engine;
    roomtest::analyse(engine, roomtest::noisyDecay(0.8, kRate, 1.5, 70, 3), kRate);
    const std::vector<float> t30 = engine.octaveBandDataForParameter("T30");
    ASSERT_EQ(t30.size(), 10u);
    const auto peak = std::max_element(t30.begin(), t30.end());
    EXPECT_EQ(engine.peakValueForParameter("T30"), *peak);
    EXPECT_EQ(engine.peakValueIndexForParameter("T30"), peak - t30.begin());
    std::vector<float> valid;
    // -1 marks a band without a valid T30. It has to be left out here, or it would win as the
    // minimum; the maximum is not disturbed by it once one band is valid.
    std::copy_if(t30.begin(), t30.end(), std::back_inserter(valid), [](float v) { return v != -1.0f; });
    ASSERT_FALSE(valid.empty());
    EXPECT_EQ(engine.minimumValueForParameter("T30"), *std::min_element(valid.begin(), valid.end()));

    // Normalised forms: the largest magnitude 1, the decay curve 1 at the
    // onset.
    const auto ir = engine.normalizedIRDataForKey("1 k");
    float largest = 0.0f;
    for (const float v : ir)
        largest = std::max(largest, std::fabs(v));
    EXPECT_FLOAT_EQ(largest, 1.0f);
    const ZEVORoomCalculator* band = engine.roomCalculationForKey("1 k");
    EXPECT_NEAR(engine.normalizedDecayCurveDataForKey("1 k")[std::size_t(band->IRTimeZeroIndex())], 1.0f, 1e-5f);
    const auto squared = engine.normalizedSquaredIRDataForKey("1 k");
    EXPECT_FLOAT_EQ(squared[10], ir[10] * ir[10]);
    // The single-sample reads the read-out uses give the vectors' values,
    // clamped into them at both ends.
    for (const bool normalized : {false, true}) {
        const auto sq = normalized ? squared : engine.squaredIRDataForKey("1 k");
        const auto decay = normalized ? engine.normalizedDecayCurveDataForKey("1 k") : band->DecayData();
        const std::int64_t n = std::int64_t(sq.size());
        for (const std::int64_t i : {std::int64_t(-5), std::int64_t(0), std::int64_t(10), n - 1, n + 7}) {
            const std::size_t at = std::size_t(std::clamp<std::int64_t>(i, 0, n - 1));
            // The decay curve is clamped by its own size, since it can be shorter than the squared
            // response.
            const std::size_t decayAt = std::size_t(std::clamp<std::int64_t>(i, 0, std::int64_t(decay.size()) - 1));
            EXPECT_EQ(engine.squaredIRValueForKey("1 k", i, normalized), sq[at]) << i << normalized;
            EXPECT_EQ(engine.decayCurveValueForKey("1 k", i, normalized), decay[decayAt]) << i << normalized;
        }
    }
    EXPECT_EQ(engine.squaredIRValueForKey("no band", 3, true), 0.0f);
    // 1.5 s at 48 kHz is 72000 samples, so an index far past the end reads the last one, 71999.
    EXPECT_EQ(engine.responseValueAtIndex(1 << 30), engine.roomResponse().responseData().samples()[71999]);
    EXPECT_FLOAT_EQ(engine.lastTimeValue(), float(71999 / kRate));
}

TEST(ZEVORoomResults, AveragesNeedEveryBandOfTheirRange)
{
    ZEVORoomAnalyzer engine;
    roomtest::analyse(engine, roomtest::noisyDecay(0.3, kRate, 0.2, 70, 5), kRate);
    const ZEVORoomCalculator* b125 = engine.roomCalculationForKey("125 ");
    const ZEVORoomCalculator* b250 = engine.roomCalculationForKey("250 ");
    const ZEVORoomCalculator* b500 = engine.roomCalculationForKey("500 ");
    const ZEVORoomCalculator* b1k = engine.roomCalculationForKey("1 k");
    // A te whose window fits in one low band and not in the other (their
    // filter delays and rates differ), and in both mid bands.
    const double lo = std::min(latestTe(*b125), latestTe(*b250));
    const double hi = std::max(latestTe(*b125), latestTe(*b250));
    // A gap of more than two samples of the 125 Hz band (16 / 48000 s each) leaves the midpoint
    // over one sample from both bounds, so rounding to float or to a sample does not change which
    // band is valid.
    ASSERT_GT(hi - lo, 2 * b125->samplePeriod());
    const float te = float((lo + hi) / 2.0);
    ASSERT_LT(te, std::min(latestTe(*b500), latestTe(*b1k)));
    engine.setTeCutoff(te);
    engine.computeRoomParameters();
    ASSERT_NE(b125->parameterIsValid("Cte"), b250->parameterIsValid("Cte"));

    // One band of the 125 and 250 Hz pair fails, and that is enough to void the low average: it
    // reads 0 rather than the remaining band's value.
    EXPECT_FALSE(engine.lowFreqValueForParameterIsValid("Cte"));
    EXPECT_EQ(engine.lowFreqValueForParameter("Cte"), 0.0f);
    EXPECT_EQ(engine.formattedRangeValue(ZEVORoomAnalyzer::Range::Low, "Cte", true), "N/A");
    ASSERT_TRUE(engine.midFreqValueForParameterIsValid("Cte"));
    EXPECT_FLOAT_EQ(engine.midFreqValueForParameter("Cte"), (b500->Cte() + b1k->Cte()) * 0.5f);

    // The averages have no nonlinearity, valid bands or not.
    ASSERT_TRUE(engine.midFreqValueForParameterIsValid("T20"));
    EXPECT_EQ(engine.formattedRangeValue(ZEVORoomAnalyzer::Range::Mid, "T20 \xCE\xBE", true), "N/A");
    EXPECT_NE(engine.formattedRangeValue(ZEVORoomAnalyzer::Range::Mid, "T20", true), "N/A");

    // Six bands a range in thirds, summed in band order.
    engine.setFilterBandwidth(1);
    // The third-octave bands have no calculators until they are filtered, so this comes before the
    // parameters are computed.
    engine.computeFilteredIRs();
    engine.computeRoomParameters();
    ASSERT_TRUE(engine.highFreqValueForParameterIsValid("D50"));
    float sum = 0.0f;
    // The high range is the thirds around 2 and 4 kHz; float addition depends on order, so the sum
    // follows the bands upwards.
    for (const char* key : {"1.6 k", "2 k", "2.5 k", "3.15 k", "4 k", "5 k"})
        sum += engine.roomCalculationForKey(key)->D50();
    EXPECT_FLOAT_EQ(engine.highFreqValueForParameter("D50"), sum / 6.0f);
}
