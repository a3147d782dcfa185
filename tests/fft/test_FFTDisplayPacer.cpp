#include "ZEVOFFTDisplayPacer.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

using Cycle = ZEVOFFTDisplayPacer::Cycle;

namespace {

// One notice per spectrum of a single plotting channel; D drawn, s skipped.
std::string pattern(ZEVOFFTDisplayPacer& pacer, int notices, double updateTime, bool running = true)
{
    std::string out;
    for (int i = 0; i < notices; ++i)
        out += pacer.dataIsReady(1, true, running, updateTime) == Cycle::Draw ? 'D' : 's';
    return out;
}

} // namespace

TEST(FFTDisplayPacer, SkipCountFromTheSpectrumRate)
{
    // 48 kHz, 1024 samples, no overlap: 46.9 spectra a second.
    ZEVOFFTDisplayPacer plain;
    EXPECT_EQ(plain.dataIsReady(1, true, true, 1024.0 / 48000.0), Cycle::Draw);
    EXPECT_FLOAT_EQ(plain.drawRate(), 1.5625f);
    EXPECT_EQ(plain.dataIsReady(1, true, true, 1024.0 / 48000.0), Cycle::Skipped);
    EXPECT_FLOAT_EQ(plain.drawRate(), 0.5625f);
    EXPECT_EQ(pattern(plain, 6, 1024.0 / 48000.0), "DsDsDs");

    // 75 % overlap: 187.5 a second, six skipped after each draw.
    ZEVOFFTDisplayPacer overlapped;
    EXPECT_EQ(pattern(overlapped, 15, 256.0 / 48000.0), "DssssssDssssssD");
    EXPECT_FLOAT_EQ(overlapped.drawRate(), 6.25f);
}

TEST(FFTDisplayPacer, DrawsPerSecondStayNearTheTarget)
{
    // Spectra a second → drawn cycles over one second.
    struct Case {
        double spectraPerSecond;
        int minDraws, maxDraws;
    };
    const Case cases[] = {{10, 10, 10},    {29, 29, 29},   {46.875, 23, 24},
                          {187.5, 26, 27}, {1000, 29, 31}, {48000.0 / 64.0, 28, 31}};
    for (const Case& c : cases) {
        ZEVOFFTDisplayPacer pacer;
        const int notices = static_cast<int>(c.spectraPerSecond);
        const std::string p = pattern(pacer, notices, 1.0 / c.spectraPerSecond);
        const auto draws = static_cast<int>(std::count(p.begin(), p.end(), 'D'));
        EXPECT_GE(draws, c.minDraws) << c.spectraPerSecond;
        EXPECT_LE(draws, c.maxDraws) << c.spectraPerSecond;
    }
}

TEST(FFTDisplayPacer, AChosenTargetRateSetsTheSkipCount)
{
    // Ten redraws a second: 0.05 s between spectra reload the count with 2
    // (every third drawn), 0.5 s with 0.2 (every one).
    ZEVOFFTDisplayPacer ten;
    ten.setTargetRate(10.0);
    EXPECT_EQ(pattern(ten, 7, 0.05), "DssDssD");
    EXPECT_FLOAT_EQ(ten.drawRate(), 2.0f);
    EXPECT_EQ(pattern(ten, 4, 0.5), "ssDD") << "the count left from before runs out first";
    EXPECT_FLOAT_EQ(ten.drawRate(), 0.2f);
    // A rate of none keeps the one before.
    ten.setTargetRate(0.0);
    ten.setTargetRate(-5.0);
    EXPECT_EQ(ten.targetRate(), 10.0);
}

TEST(FFTDisplayPacer, ACycleNeedsOneNoticePerPlottingChannel)
{
    ZEVOFFTDisplayPacer pacer;
    const double t = 1024.0 / 48000.0;
    EXPECT_EQ(pacer.dataIsReady(2, true, true, t), Cycle::Incomplete);
    EXPECT_EQ(pacer.dataIsReady(2, true, true, t), Cycle::Draw);
    // The skip counts cycles: both notices of the next cycle, then a skip.
    EXPECT_EQ(pacer.dataIsReady(2, true, true, t), Cycle::Incomplete);
    EXPECT_EQ(pacer.dataIsReady(2, true, true, t), Cycle::Skipped);
    EXPECT_EQ(pacer.dataIsReady(2, true, true, t), Cycle::Incomplete);
    EXPECT_EQ(pacer.dataIsReady(2, true, true, t), Cycle::Draw);

    // Every channel frozen: each notice is a cycle.
    ZEVOFFTDisplayPacer frozen;
    EXPECT_EQ(frozen.dataIsReady(0, true, false, t), Cycle::Draw);
    EXPECT_EQ(frozen.dataIsReady(0, true, false, t), Cycle::Draw);

    // A window without channels draws nothing.
    ZEVOFFTDisplayPacer empty;
    EXPECT_EQ(empty.dataIsReady(0, false, true, t), Cycle::Incomplete);
}

TEST(FFTDisplayPacer, StoppedToolAndResetDrawAtOnce)
{
    ZEVOFFTDisplayPacer pacer;
    const double fast = 1.0 / 1000.0;
    EXPECT_EQ(pattern(pacer, 3, fast, true), "Dss");
    // Stopped: every cycle, whatever the counter holds.
    EXPECT_EQ(pattern(pacer, 3, fast, false), "DDD");
    // Running again: the counter of the last draw decides.
    EXPECT_EQ(pattern(pacer, 2, fast, true), "ss");
    pacer.resetDrawRate();
    EXPECT_EQ(pattern(pacer, 1, fast, true), "D");

    // No hop (rate unknown): nothing is skipped rather than everything.
    ZEVOFFTDisplayPacer noRate;
    EXPECT_EQ(pattern(noRate, 3, 0.0), "DDD");
    EXPECT_EQ(pattern(noRate, 2, -1.0), "DD");
}

TEST(FFTDisplayPacer, AveragingCompleteInEveryPlottingChannelStopsOnce)
{
    ZEVOFFTDisplayPacer pacer;
    pacer.dataIsReady(2, true, true, 0.01);
    EXPECT_EQ(pacer.channelsReady(), 1u);
    EXPECT_FALSE(pacer.averagingCompleted(2));
    EXPECT_FALSE(pacer.autoStop());
    pacer.dataIsReady(2, true, true, 0.01);
    EXPECT_TRUE(pacer.averagingCompleted(2));
    EXPECT_EQ(pacer.averagingComplete(), 0u);
    EXPECT_TRUE(pacer.takeAutoStop());
    EXPECT_FALSE(pacer.takeAutoStop());
    // The next completion starts counting again.
    EXPECT_FALSE(pacer.averagingCompleted(2));

    pacer.resetCounts();
    EXPECT_EQ(pacer.averagingComplete(), 0u);
    EXPECT_EQ(pacer.channelsReady(), 0u);
}

TEST(FFTDisplayPacer, SkipPatternsOfUpdateIntervals)
{
    // Seconds between spectra → the pattern of 12 cycles; a cycle of several
    // plotting channels counts once.
    struct Case {
        double updateTime;
        std::uint32_t channels;
        const char* expected;
    };
    const Case cases[] = {
        {1.0 / 300.0, 1, "DssssssssssD"}, // 300 a second: ten skipped after each draw
        {1.0 / 300.0, 3, "DssssssssssD"},
        {1.0 / 60.0, 1, "DssDssDssDss"}, // the counter runs down to below 1
        {1.0 / 30.0, 1, "DsDsDsDsDsDs"},
        {1.0 / 20.0, 1, "DDDDDDDDDDDD"},
        {0.0, 1, "DDDDDDDDDDDD"}, // no interval yet: every cycle
        {std::numeric_limits<double>::infinity(), 1, "DDDDDDDDDDDD"},
    };
    for (const Case& c : cases) {
        ZEVOFFTDisplayPacer pacer;
        std::string p;
        for (int cycle = 0; cycle < 12; ++cycle) {
            for (std::uint32_t n = 1; n < c.channels; ++n)
                ASSERT_EQ(pacer.dataIsReady(c.channels, true, true, c.updateTime), Cycle::Incomplete);
            p += pacer.dataIsReady(c.channels, true, true, c.updateTime) == Cycle::Draw ? 'D' : 's';
        }
        EXPECT_EQ(p, c.expected) << c.updateTime << " s, " << c.channels << " channels";
    }
}
