// The octave bank's decimation stage and band plan: the low-pass against
// scipy.signal.butter(5, 5/12), the kept samples of a stream cut anywhere,
// and the plan against the rows and factors the bank is specified by.

#include "ShellCommand.h"
#include "TestSignals.h"
#include "ZEVOOctaveBandPlan.h"
#include "ZEVOOctaveDecimator.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <vector>

namespace {

using Plan = ZEVOOctaveBandPlan::Band;
namespace plan = ZEVOOctaveBandPlan;

TEST(OctaveDecimator, CoefficientsAreTheScipyButterworthLowPass)
{
    const tsl::test::CommandResult run =
        tsl::test::runReferenceScript("tests/model/channels/octave_channel_reference.py", "decimator");
    ASSERT_EQ(run.exitCode, 0);
    std::istringstream in(run.output);
    // The script's numbers are read as one stream, numerator taps first and then denominator taps,
    // so this order must match its output. A missing number stops the test instead of comparing an
    // unset value.
    for (const auto* taps : {&ZEVOOctaveDecimator::tapsB, &ZEVOOctaveDecimator::tapsA})
        for (double expected : *taps) {
            double reference;
            ASSERT_TRUE(in >> reference);
            EXPECT_NEAR(expected, reference, 1e-12);
        }
}

// Filtered in one piece, then every second sample from the first.
std::vector<double> decimatedWhole(const std::vector<double>& x)
{
    std::vector<double> data = x, scratch(x.size());
    ZEVOOctaveDecimator::State state {};
    uint32_t phase = 0;
    // The kept samples are written to the front of data and their count is returned; the resize
    // drops what remains behind them.
    data.resize(
        ZEVOOctaveDecimator::decimate(data.data(), static_cast<uint32_t>(data.size()), scratch.data(), state, phase));
    return data;
}

std::vector<double> decimatedInPieces(const std::vector<double>& x, const std::vector<size_t>& pieces)
{
    // State and phase live outside the loop, because they carry the filter memory and the position
    // in the keep-and-skip pattern from one block to the next. Resetting either per block would
    // give different samples after a cut.
    ZEVOOctaveDecimator::State state {};
    uint32_t phase = 0;
    std::vector<double> out;
    size_t at = 0;
    for (size_t n : pieces) {
        std::vector<double> block(x.begin() + static_cast<long>(at), x.begin() + static_cast<long>(at + n));
        std::vector<double> scratch(n);
        const uint32_t kept =
            ZEVOOctaveDecimator::decimate(block.data(), static_cast<uint32_t>(n), scratch.data(), state, phase);
        out.insert(out.end(), block.begin(), block.begin() + kept);
        at += n;
    }
    return out;
}

TEST(OctaveDecimator, KeepsEverySecondSampleOfTheStreamWhereverItIsCut)
{
    const auto f = tsl::test::gaussianNoise<float>(8194, 0.3f, 7);
    const std::vector<double> x(f.begin(), f.end());
    const std::vector<double> whole = decimatedWhole(x);
    // The stream has 8194 samples, so 4097 are kept. That half is odd, which makes the cut into
    // two equal pieces fall in the middle of a keep-and-skip pair.
    ASSERT_EQ(whole.size(), 4097u);

    std::mt19937 random(11);
    std::vector<size_t> randomPieces;
    for (size_t left = x.size(); left > 0;) {
        const size_t n = std::min(left, std::uniform_int_distribution<size_t>(1, 700)(random));
        randomPieces.push_back(n);
        left -= n;
    }
    // With pieces of 1 and 8193, the first block keeps its one sample and the second must begin by
    // skipping: it keeps 4096, again 4097 in total. Restarting the pattern in the second block
    // would keep one too many.
    for (const auto& pieces : {std::vector<size_t> {4097, 4097}, std::vector<size_t> {1, 8193}, randomPieces}) {
        const std::vector<double> split = decimatedInPieces(x, pieces);
        ASSERT_EQ(split.size(), whole.size());
        for (size_t i = 0; i < whole.size(); ++i)
            ASSERT_NEAR(split[i], whole[i], 1e-12) << "sample " << i;
    }
}

TEST(OctaveDecimator, FiltersInPlace)
{
    const auto f = tsl::test::gaussianNoise<float>(1000, 0.3f, 3);
    std::vector<double> x(f.begin(), f.end()), y(x.size()), copy = x;
    ZEVOOctaveDecimator::State a {}, b {};
    uint32_t pa = 1, pb = 1;
    const uint32_t ka = ZEVOOctaveDecimator::decimate(x.data(), 1000, y.data(), a, pa);
    // Passing the same array as data and scratch must give exactly the values obtained with a
    // separate scratch array. The even length of 1000 leaves the phase at 1, as checked at the
    // end.
    const uint32_t kb = ZEVOOctaveDecimator::decimate(copy.data(), 1000, copy.data(), b, pb);
    ASSERT_EQ(ka, kb);
    for (uint32_t i = 0; i < ka; ++i)
        EXPECT_EQ(x[i], copy[i]);
    EXPECT_EQ(pa, 1u);
}

TEST(OctaveBandPlan, BandCountsAndCentres)
{
    EXPECT_EQ(plan::bandCount(0, false), 10u);
    EXPECT_EQ(plan::bandCount(0, true), 15u);
    EXPECT_EQ(plan::bandCount(1, false), 31u);
    EXPECT_EQ(plan::bandCount(1, true), 45u);
    EXPECT_EQ(plan::bandCount(2, true), 0u);
    // These are nominal labels, not the exact design centres: 31.3 for 31.25 and 20 for 19.686.
    EXPECT_FLOAT_EQ(plan::centreFrequencies(0, false).front(), 31.3f);
    EXPECT_FLOAT_EQ(plan::centreFrequencies(0, true).front(), 0.98f);
    EXPECT_FLOAT_EQ(plan::centreFrequencies(1, false).front(), 20.0f);
    EXPECT_FLOAT_EQ(plan::centreFrequencies(1, true).front(), 0.78f);
    // The extended third-octave set has 14 more bands below the normal one, 45 against 31, so the
    // 1 kHz band moves from index 17 to 31.
    EXPECT_FLOAT_EQ(plan::centreFrequencies(1, true)[31], 1000.0f);
    EXPECT_FLOAT_EQ(plan::centreFrequencies(1, false).back(), 20000.0f);
    EXPECT_TRUE(plan::centreFrequencies(7, false).empty());
    EXPECT_EQ(plan::family(0), plan::FamilyA);
    EXPECT_EQ(plan::family(2), plan::FamilyA);
    EXPECT_EQ(plan::family(3), plan::FamilyB);
    EXPECT_EQ(plan::family(6), plan::FamilyC);
}

struct PlanRow {
    uint32_t bandwidth;
    bool extended;
    uint32_t band;
    Plan a, b, c;
};

TEST(OctaveBandPlan, RowsAndFactorsOfEveryFamily)
{
    // Each pair is a coefficient row and a decimation factor. Extended octave band 0 in the first
    // family uses row 4, centred on 500 Hz, and 500 / 512 gives 0.98 Hz. From one family to the
    // next the factor doubles while it can; at the top it stays 1 and the row drops by an octave
    // instead, 9, 8, 7 in octaves or 30, 27, 24 in third octaves.
    const PlanRow rows[] = {
        {0, true, 0, {4, 512}, {4, 1024}, {4, 2048}},
        {0, true, 1, {5, 512}, {5, 1024}, {5, 2048}},
        {0, true, 5, {5, 32}, {5, 64}, {5, 128}},
        {0, true, 10, {5, 1}, {5, 2}, {5, 4}},
        {0, true, 11, {6, 1}, {6, 2}, {6, 4}},
        {0, true, 12, {7, 1}, {7, 2}, {7, 4}},
        {0, true, 13, {8, 1}, {8, 2}, {7, 2}},
        {0, true, 14, {9, 1}, {8, 1}, {7, 1}},
        // The normal octave set is the extended one from its band 5.
        {0, false, 0, {5, 32}, {5, 64}, {5, 128}},
        {0, false, 9, {9, 1}, {8, 1}, {7, 1}},
        {1, false, 0, {18, 64}, {18, 128}, {18, 256}},
        {1, false, 20, {20, 1}, {20, 2}, {20, 4}},
        {1, false, 21, {21, 1}, {21, 2}, {21, 4}},
        {1, false, 24, {24, 1}, {24, 2}, {21, 2}},
        {1, false, 26, {26, 1}, {26, 2}, {23, 2}},
        {1, false, 27, {27, 1}, {24, 1}, {21, 1}},
        {1, false, 29, {29, 1}, {26, 1}, {23, 1}},
        {1, false, 30, {30, 1}, {27, 1}, {24, 1}},
        {1, true, 0, {16, 1024}, {16, 2048}, {16, 4096}},
        {1, true, 5, {21, 1024}, {21, 2048}, {21, 4096}},
        {1, true, 6, {19, 512}, {19, 1024}, {19, 2048}},
        {1, true, 35, {21, 1}, {21, 2}, {21, 4}},
        {1, true, 36, {22, 1}, {22, 2}, {22, 4}},
        {1, true, 39, {25, 1}, {25, 2}, {22, 2}},
        {1, true, 42, {28, 1}, {25, 1}, {22, 1}},
        {1, true, 44, {30, 1}, {27, 1}, {24, 1}},
    };
    for (const PlanRow& r : rows) {
        const Plan expected[] = {r.a, r.b, r.c};
        // The index is cast to the family, so the enumerators must keep the order of the a, b and
        // c columns.
        for (uint32_t f = 0; f < 3; ++f) {
            const Plan got = plan::band(r.bandwidth, r.extended, static_cast<plan::Family>(f), r.band);
            EXPECT_EQ(got.filterIndex, expected[f].filterIndex)
                << "bandwidth " << r.bandwidth << " extended " << r.extended << " band " << r.band << " family " << f;
            EXPECT_EQ(got.decimation, expected[f].decimation)
                << "bandwidth " << r.bandwidth << " extended " << r.extended << " band " << r.band << " family " << f;
        }
    }
    // Band 10 is one past the ten normal octaves. The factor returned for it must still be 1, not
    // 0.
    EXPECT_EQ(plan::band(0, false, plan::FamilyA, 10).decimation, 1u);
}

} // namespace
