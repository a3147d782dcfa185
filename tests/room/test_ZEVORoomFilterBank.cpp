// The multirate band bank: which bands exist at which rate, their rates and
// lengths, the decimation low-pass against scipy, and decay times measured
// in each band.

#include "RoomTestSupport.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

namespace {

// Synthetic responses are fed to ZEVORoomAnalyzer, and what it reports for a band is compared with
// figures worked out here: divisors from the tables, lengths by repeated halving, decimated
// samples from a Python script. The order of kRates matters, because a rate's position plus one is
// the selection number the engine must report, and pairOf() turns the rate into a row of the
// divisor tables. The decay suite runs over the same list. Bands count from 0 at the lowest, while
// the engine's key lists hold the full bandwidth at 0, hence the shifts by one.
const double kRates[] = {44100, 48000, 88200, 96000, 176400, 192000};

// Rate divisors of the octave bands 31.5 Hz … 16 kHz and of the third
// octaves 20 Hz … 20 kHz, by rate pair (44.1/48, 88.2/96, 176.4/192 kHz).
const int kOctaveDivisors[3][10] = {
    {64, 32, 16, 8, 4, 2, 1, 1, 1, 1}, {128, 64, 32, 16, 8, 4, 2, 2, 2, 1}, {256, 128, 64, 32, 16, 8, 4, 4, 2, 1}};

// Up to band 17 (1 kHz) three neighbouring thirds share one divisor, so band / 3 picks the column:
// band 16 of the 96 kHz pair gives column 5, divisor 4. Higher bands would run past the six
// columns and are handled by the switch. pair must be 0 to 2.
int thirdOctaveDivisor(int pair, int band)
{
    static const int low[3][6] = {{64, 32, 16, 8, 4, 2}, {128, 64, 32, 16, 8, 4}, {256, 128, 64, 32, 16, 8}};
    if (band <= 17)
        return low[pair][band / 3];
    switch (pair) {
    case 0: return 1;
    case 1: return band <= 26 ? 2 : 1;
    default: return band <= 23 ? 4 : band <= 26 ? 2 : 1;
    }
}

int pairOf(double rate) { return rate < 50000 ? 0 : rate < 100000 ? 1 : 2; }

// A linear congruential generator with a fixed seed: equal lengths give equal samples, and
// unsigned overflow wraps by definition. The upper 24 bits divided by 2^24 give a value from 0 to
// just below 1, exact in a float, and the subtraction moves it to -0.5 to just below 0.5.
std::vector<float> noise(std::size_t n)
{
    std::vector<float> x(n);
    std::uint32_t s = 12345;
    for (float& v : x) {
        s = s * 1664525u + 1013904223u;
        v = float(s >> 8) / float(1 << 24) - 0.5f;
    }
    return x;
}

} // namespace

TEST(ZEVORoomFilterBank, BandsExistOnlyAtTheSixRates)
{
    // 47999.9 lies a tenth of a hertz from a supported rate and must still be refused: the
    // selection stays -1 and the octave bands get no calculator, while the full bandwidth is
    // analysed all the same.
    for (const double rate : {50000.0, 47999.9, 22050.0}) {
        ZEVORoomAnalyzer engine;
        roomtest::analyse(engine, noise(4000), rate);
        EXPECT_EQ(engine.validSampleRateSelection(), -1) << rate;
        EXPECT_NE(engine.roomCalculationForKey("Full Bandwidth"), nullptr) << rate;
        for (std::size_t i = 1; i < engine.filterBandKeys().size(); ++i)
            EXPECT_EQ(engine.roomCalculationForKey(engine.filterBandKeys()[i]), nullptr) << rate;
        const auto t30 = engine.octaveBandDataForParameter("T30");
        EXPECT_EQ(t30, std::vector<float>(10, -1.0f));
    }
    // Nothing to analyse: no calculator at all.
    for (const double rate : {48000.0, 0.0}) {
        ZEVORoomAnalyzer engine;
        roomtest::analyse(engine, rate == 0.0 ? noise(100) : std::vector<float>(), rate);
        EXPECT_EQ(engine.roomCalculationForKey("Full Bandwidth"), nullptr) << rate;
        EXPECT_EQ(engine.roomCalculationForKey("1 k"), nullptr) << rate;
        EXPECT_EQ(engine.textReport("\t").find("nan"), std::string::npos);
    }
}

TEST(ZEVORoomFilterBank, BandRatesAndLengthsFollowTheSchedule)
{
    for (std::size_t r = 0; r < std::size(kRates); ++r) {
        const double rate = kRates[r];
        ZEVORoomAnalyzer engine;
        EXPECT_EQ(engine.validSampleRateSelection(), -1);
        for (const std::int64_t bandwidth : {0, 1}) {
            engine.setFilterBandwidth(bandwidth);
            roomtest::analyse(engine, noise(1001), rate);
            EXPECT_EQ(engine.validSampleRateSelection(), std::int64_t(r) + 1);
            const auto& keys = engine.currentBandKeys();
            ASSERT_EQ(keys.size(), bandwidth ? 32u : 11u);
            for (std::size_t i = 1; i < keys.size(); ++i) {
                const int band = int(i) - 1;
                const int divisor =
                    bandwidth ? thirdOctaveDivisor(pairOf(rate), band) : kOctaveDivisors[pairOf(rate)][band];
                const ZEVORoomCalculator* c = engine.roomCalculationForKey(keys[i]);
                ASSERT_NE(c, nullptr) << keys[i];
                EXPECT_EQ(engine.dataDecimationFactorForKey(keys[i]), divisor) << rate << " Hz, " << keys[i];
                EXPECT_DOUBLE_EQ(c->samplePeriod(), divisor / rate) << keys[i];
                // ceil(n ÷ 2) at every halving.
                std::uint64_t n = 1001;
                // An odd start makes the rounding visible: 1001 goes to 501, 251, 126, 63, 32 and
                // 16 for a divisor of 64. Rounding down would give 500 at the first step.
                for (int d = divisor; d > 1; d /= 2)
                    n = (n + 1) / 2;
                EXPECT_EQ(c->numberOfIRSamples(), n) << rate << " Hz, " << keys[i];
            }
        }
    }

    ZEVORoomAnalyzer engine;
    roomtest::analyse(engine, noise(1001), 48000);
    const std::pair<const char*, std::uint64_t> lengths[] = {{"16 k", 1001}, {"2 k", 1001}, {"1 k", 501},
                                                             {"500 ", 251},  {"250 ", 126}, {"125 ", 63},
                                                             {"63 ", 32},    {"31.5 ", 16}};
    for (const auto& [key, n] : lengths)
        EXPECT_EQ(engine.roomCalculationForKey(key)->numberOfIRSamples(), n) << key;

    // Each band keeps its own filter's delay.
    roomtest::analyse(engine, noise(1001), 96000);
    // In samples of the band's own rate the first two delays are equal: 0.1015625 ms at 96 kHz and
    // 0.203125 ms at 48 kHz are both 9.75 samples. The 8 kHz band runs at half the rate, so the
    // same count lasts twice as long.
    EXPECT_DOUBLE_EQ(engine.roomCalculationForKey("16 k")->filterDelay(), 0.1015625e-3);
    EXPECT_DOUBLE_EQ(engine.roomCalculationForKey("8 k")->filterDelay(), 0.203125e-3);
    EXPECT_DOUBLE_EQ(engine.roomCalculationForKey("1 k")->filterDelay(), 3.25e-3);
    EXPECT_DOUBLE_EQ(engine.roomCalculationForKey("2 k")->filterDelay(), 0.8125e-3);
}

TEST(ZEVORoomFilterBank, DecimationMatchesScipyLfilter)
{
    tsl::test::TempDir dir {"tessaline-room"};
    const std::vector<float> x = noise(997);
    const std::string path = dir / "noise.f32";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(x.data()), std::streamsize(x.size() * 4));
    const auto run = tsl::test::runReferenceScript("tests/room/room_reference.py", "decimate " + path);
    ASSERT_EQ(run.exitCode, 0);
    std::istringstream lines(run.output);
    std::vector<double> expected;
    for (double v; lines >> v;)
        expected.push_back(v);

    ZEVORoomAnalyzer engine;
    std::vector<double> data(x.begin(), x.end());
    // In two pieces on one state row: the second continues the first.
    const std::uint32_t first = engine.decimateInputData(data.data(), 600, 0);
    // 600 is even, so the second piece starts on a sample the decimator keeps and its output joins
    // at index 300. The call above wrote its output into data, so the rest is taken from the
    // untouched x.
    std::vector<double> rest(x.begin() + 600, x.end());
    const std::uint32_t second = engine.decimateInputData(rest.data(), 397, 0);
    // 397 inputs leave 199 outputs, rounded up, and 300 + 199 matches ceil(997 / 2) = 499. These
    // checks come first because the loops index expected by those counts.
    ASSERT_EQ(first, 300u);
    ASSERT_EQ(second, 199u);
    ASSERT_EQ(expected.size(), 499u);
    for (std::uint32_t k = 0; k < first; ++k)
        ASSERT_NEAR(data[k], expected[k], 1e-12) << k;
    for (std::uint32_t k = 0; k < second; ++k)
        ASSERT_NEAR(rest[k], expected[300 + k], 1e-12) << k;
}

class ZEVORoomBandDecay : public ::testing::TestWithParam<double> {};

TEST_P(ZEVORoomBandDecay, DecayTimeInEachBand)
{
    const double rate = GetParam();
    {
        for (const std::int64_t bandwidth : {0, 1}) {
            const auto& keys = bandwidth ? ZEVORoomAnalyzer().filterBandKeysN3() : ZEVORoomAnalyzer().filterBandKeys();
            // 63 Hz … 8 kHz octaves (bands 1 … 8), 100 Hz … 10 kHz thirds (7 … 27).
            const int firstBand = bandwidth ? 7 : 1;
            const int lastBand = bandwidth ? 27 : 8;
            for (int band = firstBand; band <= lastBand; ++band) {
                // Centres are exact powers of two around 1 kHz, not the rounded names: third 7
                // lies at 99.2 Hz and octave 1 at 62.5 Hz.
                const double centre =
                    bandwidth ? 1000.0 * std::pow(2.0, (band - 17) / 3.0) : 1000.0 * std::pow(2.0, band - 5);
                ZEVORoomAnalyzer engine;
                engine.setFilterBandwidth(bandwidth);
                roomtest::analyse(engine, roomtest::decayingCosine(centre, 1.0, rate, 1.3), rate);
                const ZEVORoomCalculator* c = engine.roomCalculationForKey(keys[std::size_t(band) + 1]);
                ASSERT_NE(c, nullptr);
                ASSERT_TRUE(c->T30IsValid()) << rate << " Hz, band " << keys[std::size_t(band) + 1];
                EXPECT_NEAR(c->T30(), 1.0, 0.02) << rate << " Hz, band " << keys[std::size_t(band) + 1];
            }
        }
    }
}

// The name generator turns the rate into text such as 48000Hz, since GoogleTest accepts just
// letters, digits and underscores in these names; a plain double would bring a decimal point.
INSTANTIATE_TEST_SUITE_P(, ZEVORoomBandDecay, ::testing::ValuesIn(kRates),
                         [](const auto& info) { return std::to_string(int(info.param)) + "Hz"; });

TEST(ZEVORoomFilterBank, NoBandInheritsThePreviousBandsFilterState)
{
    // A steady 2 kHz tone that stops only with the response: the 2 kHz band
    // ends ringing at full strength, and the 1 kHz band below it uses the
    // same designed filter at half the rate. Started from that state it
    // would ring at full strength too; from a cleared state it hears only
    // what leaks through from 2 kHz.
    for (const double rate : {48000.0, 96000.0}) {
        std::vector<float> x(std::size_t(rate * 0.5));
        for (std::size_t i = 0; i < x.size(); ++i)
            x[i] = float(std::sin(2.0 * M_PI * 2000.0 * double(i) / rate));
        ZEVORoomAnalyzer engine;
        roomtest::analyse(engine, x, rate);
        const ZEVORoomCalculator* upper = engine.roomCalculationForKey("2 k");
        const ZEVORoomCalculator* lower = engine.roomCalculationForKey("1 k");
        ASSERT_TRUE(upper && lower);
        const auto magnitude = [](const ZEVORoomCalculator* c) {
            return std::max(std::fabs(c->IRMaxValue()), std::fabs(c->IRMinValue()));
        };
        // With the upper band at 1.0 the lower one must stay under 0.2 overall and under 0.05 in
        // its first eight samples, a third of a millisecond at its 24 kHz rate.
        EXPECT_LT(magnitude(lower), 0.2f * magnitude(upper)) << rate;
        // Its first samples above all: the carried state would show there.
        for (int i = 0; i < 8; ++i)
            EXPECT_LT(std::fabs(lower->IRData()[std::size_t(i)]), 0.05f * magnitude(upper)) << rate << " sample " << i;
    }
}
