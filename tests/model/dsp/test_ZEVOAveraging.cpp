// Spectrum averaging: the four modes' sequences, counters and completion
// notices, and the rules that restart or keep a running average.

#include "ZEVOSpectrumAverager.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <random>
#include <vector>

namespace {

// Feeds one spectrum per block the way the FFT channel does: keep the
// average so far, write the new block's amplitudes, fold them in.
struct Feed {
    std::vector<std::vector<float>> outputs;
    std::vector<size_t> notices; // 1-based block numbers that completed an average
};

// The averager comes in by reference, so a caller can read its count afterwards. A block must not
// be longer than avg.length(): the copy below does not check and would overwrite the guard.
Feed feed(ZEVOSpectrumAverager& avg, const std::vector<std::vector<float>>& blocks)
{
    Feed f;
    std::vector<float> result(avg.length() + 1, 0.0f);
    // The buffer is one float longer than the spectrum. This last element is a guard, and -4321 is
    // exact in float, so it can be compared for equality.
    result.back() = -4321.0f;
    for (size_t b = 0; b < blocks.size(); ++b) {
        // Has to come before the copy, because result still holds the last average and the copy
        // overwrites it.
        avg.keepPreviousResult(result.data());
        std::copy(blocks[b].begin(), blocks[b].end(), result.begin());
        if (avg.performAveraging(result.data()))
            f.notices.push_back(b + 1);
        EXPECT_EQ(result.back(), -4321.0f) << "wrote past the spectrum";
        f.outputs.emplace_back(result.begin(), result.end() - 1);
    }
    return f;
}

std::vector<std::vector<float>> singleBin(std::initializer_list<float> values)
{
    std::vector<std::vector<float>> blocks;
    for (float v : values)
        blocks.push_back({v});
    return blocks;
}

// A new length, mode or number of averages can restart the count, so a test that needs a
// particular count sets it after this call.
ZEVOSpectrumAverager make(uint32_t mode, uint32_t K, uint32_t bins)
{
    ZEVOSpectrumAverager avg;
    avg.configure(bins);
    avg.setAveragingSelection(mode);
    avg.setNumberOfAverages(K);
    return avg;
}

} // namespace

TEST(ZEVOSpectrumAverager, ModeSequencesAndNotices)
{
    // In the first case the running means are 3, (3 + 6) / 2 = 4.5 and (3 + 6 + 9) / 3 = 6. Its
    // last input, 2, opens a third average that stays unfinished, so only blocks 3 and 6 give
    // notices.
    const struct {
        const char* label;
        uint32_t mode, K;
        std::vector<std::vector<float>> in;
        std::vector<float> out;
        std::vector<size_t> notices;
    } cases[] = {
        // Linear: the fourth block starts a new average and is taken unchanged.
        {"linear K=3",
         ZEVOSpectrumAverager::Linear,
         3,
         singleBin({3, 6, 9, 12, 15, 18, 2}),
         {3, 4.5f, 6, 12, 13.5f, 15, 2},
         {3, 6}},
        // Peak hold: the held maximum restarts after every second block.
        {"peak hold K=2",
         ZEVOSpectrumAverager::PeakHold,
         2,
         singleBin({1, 5, 2, 3, 7, 1}),
         {1, 5, 2, 3, 7, 7},
         {2, 4, 6}},
        {"peak hold K=3", ZEVOSpectrumAverager::PeakHold, 3, singleBin({4, 1, 2, 1, 3, 2}), {4, 4, 4, 1, 3, 3}, {3, 6}},
        {"none", ZEVOSpectrumAverager::None, 3, singleBin({1, 5, 2, 8}), {1, 5, 2, 8}, {}},
        // One block per average: every block is its own complete average.
        {"linear K=1", ZEVOSpectrumAverager::Linear, 1, singleBin({2, 4, 8}), {2, 4, 8}, {1, 2, 3}},
    };
    for (const auto& c : cases) {
        auto avg = make(c.mode, c.K, 1);
        const auto got = feed(avg, c.in);
        for (size_t i = 0; i < c.out.size(); ++i)
            EXPECT_FLOAT_EQ(got.outputs[i][0], c.out[i]) << c.label << " block " << i + 1;
        EXPECT_EQ(got.notices, c.notices) << c.label;
    }
}

// Each completed linear average is the arithmetic mean of its K blocks.
TEST(ZEVOSpectrumAverager, LinearAverageIsTheMeanOfEachCycle)
{
    constexpr uint32_t K = 7, L = 65;
    std::mt19937 gen(1);
    std::uniform_real_distribution<float> d(0.0f, 10.0f);
    std::vector<std::vector<float>> blocks(3 * K, std::vector<float>(L));
    for (auto& b : blocks)
        for (auto& v : b)
            v = d(gen);
    auto avg = make(ZEVOSpectrumAverager::Linear, K, L);
    const auto got = feed(avg, blocks);
    EXPECT_EQ(got.notices, (std::vector<size_t> {7, 14, 21}));
    for (uint32_t cycle = 0; cycle < 3; ++cycle) {
        for (uint32_t i = 0; i < L; ++i) {
            double mean = 0;
            for (uint32_t k = 0; k < K; ++k)
                mean += blocks[cycle * K + k][i];
            mean /= K;
            // An average is complete in the last block of its cycle: cycle 1 is read at index 1 *
            // 7 + 6 = 13, which is block 14.
            EXPECT_NEAR(got.outputs[cycle * K + K - 1][i], mean, 2e-6 * mean) << "cycle " << cycle << " bin " << i;
        }
    }
}

// The first block after a reset is taken unchanged; every later block
// contributes (1 − past weight); the count stops at K; no notices.
TEST(ZEVOSpectrumAverager, ExponentialAverage)
{
    auto avg = make(ZEVOSpectrumAverager::Exponential, 10, 3);
    EXPECT_FLOAT_EQ(avg.pastAvgWeight(), 0.9f);
    EXPECT_FLOAT_EQ(avg.currentAvgWeight(), 0.1f);
    // The two weights have to be exact complements in float. With a past weight of 0.9f the
    // difference lies three float steps above 0.1f, which the four-step tolerance of
    // EXPECT_FLOAT_EQ still accepts.
    EXPECT_EQ(avg.currentAvgWeight(), 1.0f - avg.pastAvgWeight());
    std::mt19937 gen(2);
    std::uniform_real_distribution<float> d(0.5f, 2.0f);
    std::vector<std::vector<float>> blocks(30, std::vector<float>(3));
    for (auto& b : blocks)
        for (auto& v : b)
            v = d(gen);
    const auto got = feed(avg, blocks);
    EXPECT_TRUE(got.notices.empty());
    EXPECT_EQ(avg.currentAverageCount(), 10u);
    for (int bin = 0; bin < 3; ++bin) {
        // The reference repeats the recurrence in double. The weights are already 0.1 and 0.9 at
        // block 2, while the count is far below K: blocks of 1.0 and 2.0 would give 0.1 * 2 + 0.9
        // * 1 = 1.1.
        double y = blocks[0][bin];
        EXPECT_EQ(got.outputs[0][bin], blocks[0][bin]);
        for (size_t b = 1; b < blocks.size(); ++b) {
            y = 0.1 * blocks[b][bin] + 0.9 * y;
            EXPECT_NEAR(got.outputs[b][bin], y, 1e-6 * y) << "block " << b + 1 << " bin " << bin;
        }
    }
}

// A block of ones followed by silence shrinks by 0.9 per block and drops below the smallest normal
// float, about 1.2e-38, after some 830 blocks. With ordinary rounding it would then stall at a few
// of the smallest subnormal steps, where 0.9 times the value rounds back to itself, and never
// reach zero.
TEST(ZEVOSpectrumAverager, ExponentialDecayOfSilenceEndsAtZeroNotSubnormals)
{
    auto avg = make(ZEVOSpectrumAverager::Exponential, 10, 4);
    std::vector<std::vector<float>> blocks(1200, std::vector<float>(4, 0.0f));
    blocks[0].assign(4, 1.0f);
    const auto got = feed(avg, blocks);
    for (const auto& out : got.outputs)
        for (float v : out)
            ASSERT_NE(std::fpclassify(v), FP_SUBNORMAL);
    EXPECT_EQ(got.outputs.back()[0], 0.0f);
}

// Which count survives a new number of averages, a tool start and a new mode.
TEST(ZEVOSpectrumAverager, CountRestartRules)
{
    using A = ZEVOSpectrumAverager;
    // An exponential count survives a longer K, and the same K while the average is incomplete.
    // The same K on a complete average restarts it, and so does a shorter K even when the count
    // would still fit, as 4 does in 5. Linear and peak hold restart on a longer K too.
    const struct {
        const char* label;
        uint32_t mode, K, count, newK;
        uint32_t expected;
    } numberCases[] = {
        {"exponential lengthened", A::Exponential, 10, 4, 20, 4},
        {"exponential same K below K", A::Exponential, 10, 4, 10, 4},
        {"exponential same K complete", A::Exponential, 10, 10, 10, 0},
        {"exponential lengthened when complete", A::Exponential, 10, 10, 20, 10},
        {"exponential shortened above count", A::Exponential, 10, 4, 5, 0},
        {"exponential shortened below count", A::Exponential, 10, 4, 3, 0},
        {"linear lengthened", A::Linear, 3, 2, 10, 0},
        {"peak hold lengthened", A::PeakHold, 2, 1, 4, 0},
    };
    for (const auto& c : numberCases) {
        auto avg = make(c.mode, c.K, 2);
        avg.setCurrentAverageCount(c.count);
        avg.setNumberOfAverages(c.newK);
        EXPECT_EQ(avg.currentAverageCount(), c.expected) << c.label;
        EXPECT_EQ(avg.numberOfAverages(), c.newK) << c.label;
    }
    // An exponential average goes on while it is incomplete and restarts once it has reached K,
    // whereas unfinished linear and peak hold averages restart.
    const struct {
        const char* label;
        uint32_t mode, K, count, expected;
    } resetCases[] = {
        {"exponential below K", A::Exponential, 10, 4, 4},
        {"exponential at K", A::Exponential, 10, 10, 0},
        {"linear", A::Linear, 3, 2, 0},
        {"peak hold", A::PeakHold, 2, 1, 0},
    };
    for (const auto& c : resetCases) {
        auto avg = make(c.mode, c.K, 2);
        avg.setCurrentAverageCount(c.count);
        avg.resetCurrentBuffer();
        EXPECT_EQ(avg.currentAverageCount(), c.expected) << c.label;
    }

    // The checks from here on share one averager and depend on their order. The count is raised to
    // 5 first because a 0 would otherwise prove nothing.
    auto avg = make(A::Exponential, 10, 2);
    avg.setCurrentAverageCount(5);
    EXPECT_TRUE(avg.setAveragingSelection(A::Exponential));
    EXPECT_EQ(avg.currentAverageCount(), 0u) << "a new mode restarts even the same mode";
    avg.setCurrentAverageCount(5);
    // 4 is one past the number of Peak Hold. A refused mode must leave both the selection and the
    // count as they were.
    EXPECT_FALSE(avg.setAveragingSelection(4));
    EXPECT_EQ(avg.averagingSelection(), A::Exponential);
    EXPECT_EQ(avg.currentAverageCount(), 5u);
    avg.configure(8);
    EXPECT_EQ(avg.currentAverageCount(), 0u) << "a new length restarts";
    EXPECT_EQ(avg.length(), 8u);
}

// K = 0 must not divide by zero: it behaves as one block per average.
TEST(ZEVOSpectrumAverager, ZeroAveragesActsAsOne)
{
    for (uint32_t mode :
         {ZEVOSpectrumAverager::Linear, ZEVOSpectrumAverager::Exponential, ZEVOSpectrumAverager::PeakHold}) {
        auto avg = make(mode, 0, 1);
        EXPECT_EQ(avg.numberOfAverages(), 1u);
        // 1 - 1/K with K = 1 is exactly 0, so a block replaces the past entirely.
        EXPECT_EQ(avg.pastAvgWeight(), 0.0f);
        EXPECT_EQ(avg.currentAvgWeight(), 1.0f);
        const auto got = feed(avg, singleBin({3, 1, 4, 1, 5}));
        const float expected[] = {3, 1, 4, 1, 5};
        for (size_t i = 0; i < 5; ++i)
            EXPECT_EQ(got.outputs[i][0], expected[i]) << ZEVOSpectrumAverager::averagingName(mode);
        const std::vector<size_t> every = {1, 2, 3, 4, 5};
        EXPECT_EQ(got.notices, mode == ZEVOSpectrumAverager::Exponential ? std::vector<size_t> {} : every);
    }
}

// Several spectra of one block averaged with one count give each spectrum
// exactly the average it would get on its own.
TEST(ZEVOSpectrumAverager, StagedFormAveragesSeveralSpectraWithOneCount)
{
    for (uint32_t mode :
         {ZEVOSpectrumAverager::Linear, ZEVOSpectrumAverager::Exponential, ZEVOSpectrumAverager::PeakHold}) {
        // With K = 4, eleven blocks cover two complete linear or peak hold averages and three
        // blocks of another, so the restart is crossed twice.
        constexpr uint32_t L = 5, blocks = 11;
        auto staged = make(mode, 4, L);
        auto alone1 = make(mode, 4, L);
        auto alone2 = make(mode, 4, L);
        std::mt19937 gen(3);
        std::uniform_real_distribution<float> d(0.0f, 1.0f);
        std::vector<float> c1(L), c2(L), p1(L), p2(L), r1(L), r2(L);
        for (uint32_t b = 0; b < blocks; ++b) {
            // In the staged form the caller keeps the past spectra, and must do so before c1 and
            // c2 are refilled. At count 0 the next block is taken unchanged, so no past is needed.
            if (staged.currentAverageCount() != 0) {
                p1 = c1;
                p2 = c2;
            }
            alone1.keepPreviousResult(r1.data());
            alone2.keepPreviousResult(r2.data());
            for (uint32_t i = 0; i < L; ++i) {
                c1[i] = r1[i] = d(gen);
                c2[i] = r2[i] = d(gen);
            }
            // One begin and one end enclose both spectra, so the count moves once per block. If it
            // moved per spectrum, the second would be averaged with the weights of a later block.
            staged.beginAveraging();
            staged.averageSpectrum(c1.data(), p1.data());
            staged.averageSpectrum(c2.data(), p2.data());
            const bool done = staged.endAveraging();
            // This check also does the averaging for alone1, which the comparison with r1 below
            // relies on.
            EXPECT_EQ(done, alone1.performAveraging(r1.data()));
            alone2.performAveraging(r2.data());
            EXPECT_EQ(c1, r1) << ZEVOSpectrumAverager::averagingName(mode) << " block " << b;
            EXPECT_EQ(c2, r2) << ZEVOSpectrumAverager::averagingName(mode) << " block " << b;
        }
    }
}

TEST(ZEVOSpectrumAverager, NamesAndAveragingTime)
{
    EXPECT_STREQ(ZEVOSpectrumAverager::averagingName(0), "None");
    EXPECT_STREQ(ZEVOSpectrumAverager::averagingName(1), "Linear (Stable)");
    EXPECT_STREQ(ZEVOSpectrumAverager::averagingName(2), "Exponential");
    EXPECT_STREQ(ZEVOSpectrumAverager::averagingName(3), "Peak Hold");
    EXPECT_STREQ(ZEVOSpectrumAverager::averagingName(9), "None");

    // 48 kHz, N = 1024, 50 % overlap: block 1024/48000 s, hop 512/48000 s.
    const double block = 1024.0 / 48000.0, hop = 512.0 / 48000.0;
    auto avg = make(ZEVOSpectrumAverager::Linear, 10, 1);
    // Successive blocks start one hop apart, so K of them span one block and K - 1 hops: (1024 + 9
    // * 512) / 48000, about 0.117 s.
    EXPECT_FLOAT_EQ(avg.averagingTime(hop, block), static_cast<float>(block + 9 * hop));
    avg.setNumberOfAverages(1);
    EXPECT_FLOAT_EQ(avg.averagingTime(hop, block), static_cast<float>(block));
}
