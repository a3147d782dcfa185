// Sample entry, analysis pieces, window reports, histogram and percentile
// levels, reset and the unsynchronised channel.

#include "SLMTestSupport.h"
#include "TestSignals.h"
#include "ZEVOLevelHistogram.h"

#include "ScriptCommand.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <thread>

using namespace slmtest;

TEST(ZEVOSLMDataChannel, NewChannel)
{
    ZEVOSLMDataChannel c;
    EXPECT_TRUE(c.isLive());
    EXPECT_EQ(c.getTimeWeighting(), ZEVOSLMDataChannel::Fast);
    EXPECT_EQ(c.frequencyWeightingSelection(), ZEVOSLMDataChannel::Flat);
    EXPECT_EQ(c.dBReference(), pascalRef);
    const auto r = c.readings();
    EXPECT_EQ(r.soundLevel, -200.0);
    EXPECT_EQ(r.soundLevelMax, -200.0);
    EXPECT_EQ(r.soundLevelPeak, -200.0);
    EXPECT_EQ(r.equivalentSoundLevel, -200.0);
    EXPECT_EQ(r.elapsedTime, 0.0);
    EXPECT_FALSE(r.dataAvailable);
    EXPECT_EQ(c.histogramSamples(), 0);
    EXPECT_EQ(c.viewController(), nullptr);

    c.setChannelUnitLabel("V");
    EXPECT_EQ(c.dBReference(), 1.0);
    c.setChannelUnitLabel("");
    EXPECT_EQ(c.channelUnitLabel(), "V");
    c.setChannelUnitLabel("Pa");
    EXPECT_EQ(c.dBReference(), pascalRef);
    c.setDBReference(0.0); // no level could be computed against 0
    EXPECT_EQ(c.dBReference(), pascalRef);
}

TEST(ZEVOSLMDataChannel, ClipFlags)
{
    struct Case {
        const char* name;
        std::vector<std::vector<float>> blocks;
        bool clipped;
    };
    const Case cases[] = {
        {"two consecutive samples", {{0.1f, 0.99999f, 0.99999f, 0.1f}}, true},
        {"negative pair", {{-0.99999f, -1.0f, 0.0f}}, true},
        {"mixed signs", {{0.99999f, -0.99999f}}, true},
        {"a single sample", {{0.1f, 0.99999f, 0.1f, 0.99999f}}, false},
        {"below the threshold", {{0.99997f, 0.99997f, 0.99997f}}, false},
        {"across two blocks", {{0.1f, 0.99999f}, {0.99999f, 0.1f}}, false},
    };
    for (const Case& k : cases) {
        ZEVOSLMDataChannel c;
        setUpPascalChannel(c);
        for (const auto& b : k.blocks)
            c.addData(b.data(), static_cast<uint32_t>(b.size()), 1);
        EXPECT_EQ(c.dataClipped(), k.clipped) << k.name;
        EXPECT_EQ(c.dataClippedSinceReset(), k.clipped) << k.name;
    }

    // dataClipped stays until the window clears it; a reset clears only the
    // since-reset flag.
    ZEVOSLMDataChannel c;
    setUpPascalChannel(c);
    const std::vector<float> clip = {1.0f, 1.0f}, clean = {0.5f, 0.5f};
    c.addData(clip.data(), 2, 1);
    c.addData(clean.data(), 2, 1);
    EXPECT_TRUE(c.dataClipped());
    c.reset();
    EXPECT_TRUE(c.dataClipped());
    EXPECT_FALSE(c.dataClippedSinceReset());
    c.setDataClipped(false);
    EXPECT_FALSE(c.dataClipped());
}

TEST(ZEVOSLMDataChannel, AnalysisPiecesOfOneSixteenthSecond)
{
    struct Case {
        double rate;
        uint32_t block;
        int blocks;
        int64_t countsPerBlock;
    };
    // 48 kHz: pieces of 3000; 44.1 kHz: 2756.
    const Case cases[] = {{48000.0, 512, 20, 1}, {48000.0, 8192, 5, 3}, {48000.0, 3000, 4, 1},
                          {48000.0, 3001, 4, 2}, {44100.0, 8192, 3, 3}, {44100.0, 2756, 3, 1}};
    for (const Case& k : cases) {
        ZEVOSLMDataChannel c;
        setUpPascalChannel(c, k.rate, k.rate == 44100.0 ? 1 : 2);
        EXPECT_EQ(c.maxBufferSizeForHistogramSampling(), static_cast<int64_t>(k.rate / 16));
        const auto x = tsl::test::sine(1000.0, fs, 0.1, k.block);
        for (int i = 0; i < k.blocks; ++i)
            c.addData(x.data(), k.block, 1);
        EXPECT_EQ(c.histogramSamples(), k.blocks * k.countsPerBlock) << k.rate << " Hz, blocks of " << k.block;
    }
}

TEST(ZEVOSLMDataChannel, WindowIsToldEveryTenthOfASecond)
{
    RecordingWindow window;
    ZEVOSLMDataChannel c(&window);
    setUpPascalChannel(c);
    const auto x = tsl::test::sine(1000.0, fs, 0.5, 512);
    // 4800 samples at 48 kHz: the tenth block of 512 (5120 > 4800) reports.
    for (int i = 1; i <= 9; ++i)
        c.addData(x.data(), 512, 1);
    EXPECT_EQ(window.updates, 0);
    c.addData(x.data(), 512, 1);
    EXPECT_EQ(window.updates, 1);
    EXPECT_EQ(window.lastUpdated, &c);
    EXPECT_TRUE(window.lastReadings.dataAvailable);
    EXPECT_EQ(window.lastReadings.soundLevel, c.soundLevel());
    for (int i = 0; i < 10; ++i)
        c.addData(x.data(), 512, 1);
    EXPECT_EQ(window.updates, 2);

    // A block of exactly 4800 samples does not exceed 0.1 s; the next does.
    RecordingWindow second;
    ZEVOSLMDataChannel d(&second);
    setUpPascalChannel(d);
    const auto y = tsl::test::sine(1000.0, fs, 0.5, 4800);
    d.addData(y.data(), 4800, 1);
    EXPECT_EQ(second.updates, 0);
    d.addData(y.data(), 1, 1);
    EXPECT_EQ(second.updates, 1);
}

TEST(ZEVOSLMDataChannel, StrideSelectsOneChannelOfInterleavedFrames)
{
    // Left: a 1 kHz tone; right: full-scale garbage that would clip.
    const auto left = tsl::test::sine(1000.0, fs, 0.5, 4800);
    std::vector<float> frames(2 * left.size());
    for (size_t i = 0; i < left.size(); ++i) {
        frames[2 * i] = left[i];
        frames[2 * i + 1] = 1.0f;
    }
    ZEVOSLMDataChannel mono, interleaved;
    setUpPascalChannel(mono);
    setUpPascalChannel(interleaved);
    interleaved.setDataBufferLength(256); // grows to the block
    mono.addData(left.data(), 4800, 1);
    interleaved.addData(frames.data(), 4800, 2);
    EXPECT_EQ(interleaved.soundLevel(), mono.soundLevel());
    EXPECT_EQ(interleaved.soundLevelPeak(), mono.soundLevelPeak());
    EXPECT_FALSE(interleaved.dataClipped());
    EXPECT_EQ(interleaved.inDataBufferLength(), 4800u);
}

TEST(ZEVOSLMDataChannel, EmptyBlocksAndRepeatedAnalysis)
{
    ZEVOSLMDataChannel c;
    setUpPascalChannel(c);
    // Nothing before the first block, and a count of 0 does nothing.
    c.performSelectedFunction();
    c.addData(nullptr, 0, 1);
    EXPECT_FALSE(c.dataAvailable());
    EXPECT_EQ(c.soundLevelPeak(), -200.0);

    std::vector<float> x(480, 0.001f);
    c.addData(x.data(), 480, 1);
    const double peak = c.soundLevelPeak();
    EXPECT_NEAR(peak, dB(1e-6), 1e-5);
    // Analysing the same block again finds no new peak (its extremes were
    // used), rather than the cleared extremes' 100000.
    c.performSelectedFunction();
    EXPECT_EQ(c.soundLevelPeak(), peak);
}

TEST(ZEVOSLMDataChannel, ResetStartsANewMeasurement)
{
    RecordingWindow window;
    ZEVOSLMDataChannel c(&window);
    setUpPascalChannel(c);
    const auto x = tsl::test::sine(1000.0, fs, 0.5, 4000);
    c.addData(x.data(), 4000, 1);
    ASSERT_TRUE(c.dataAvailable());
    c.reset();
    const auto r = c.readings();
    EXPECT_EQ(r.soundLevel, -200.0);
    EXPECT_EQ(r.soundLevelMax, -200.0);
    EXPECT_EQ(r.soundLevelPeak, -200.0);
    EXPECT_EQ(r.equivalentSoundLevel, -200.0);
    EXPECT_EQ(r.elapsedTime, 0.0);
    EXPECT_FALSE(r.dataAvailable);
    EXPECT_EQ(c.histogramSamples(), 0);
    // The averagers start from zero: the first block after the reset reads
    // what it would read on a new channel, and the unreported count too.
    ZEVOSLMDataChannel fresh;
    setUpPascalChannel(fresh);
    c.addData(x.data(), 4000, 1);
    fresh.addData(x.data(), 4000, 1);
    EXPECT_EQ(c.soundLevel(), fresh.soundLevel());
    EXPECT_EQ(c.equivalentSoundLevel(), fresh.equivalentSoundLevel());
    EXPECT_EQ(window.updates, 0);

    tsl::ScriptCommand command("reset");
    c.resetCmd(command);
    EXPECT_EQ(c.soundLevel(), -200.0);
}

TEST(ZEVOSLMDataChannel, ElapsedTime)
{
    ZEVOSLMDataChannel c;
    setUpPascalChannel(c, 10.0, 0); // 10 samples a second
    std::vector<float> x(1000, 0.1f);
    // 3725.5 s: 1 h, 2 min, 5.5 s.
    for (int i = 0; i < 37; ++i)
        c.addData(x.data(), 1000, 1);
    c.addData(x.data(), 255, 1);
    EXPECT_NEAR(c.elapsedTime(), 3725.5, 1e-9);
    EXPECT_EQ(c.elapsedTimeString(), " 1h  2m 5.50s");
    c.reset();
    EXPECT_EQ(c.elapsedTimeString(), " 0h  0m 0.00s");
}

TEST(ZEVOSLMDataChannel, ChannelWithoutARateReadsNoNumbersFromDivisions)
{
    // Before it is synchronised a channel has rate and period 0: samples
    // must give no NaN and no division by zero.
    RecordingWindow window;
    ZEVOSLMDataChannel c(&window);
    for (double bad : {0.0, -48000.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                       // A sixteenth of a second of it does not fit in 64 bits.
                       1e308}) {
        c.setChannelSampleRate(bad);
        EXPECT_EQ(c.channelSampleRate(), 0.0);
        EXPECT_EQ(c.channelPeriod(), 0.0);
        EXPECT_EQ(c.maxBufferSizeForHistogramSampling(), 0);
    }
    const auto x = tsl::test::sine(1000.0, fs, 0.5, 512);
    c.addData(x.data(), 512, 1);
    EXPECT_FALSE(std::isnan(c.soundLevel()));
    EXPECT_FALSE(std::isnan(c.equivalentSoundLevel()));
    EXPECT_EQ(c.elapsedTime(), 0.0);
    // The analysis falls back on pieces of 100 samples.
    EXPECT_EQ(c.maxBufferSizeForHistogramSampling(), 100);
    EXPECT_EQ(c.histogramSamples(), 6);
}

TEST(ZEVOSLMDataChannel, TimeWeightingChoices)
{
    ZEVOSLMDataChannel c;
    EXPECT_TRUE(c.setTimeWeighting(ZEVOSLMDataChannel::Impulse));
    EXPECT_EQ(c.getTimeWeighting(), ZEVOSLMDataChannel::Impulse);
    // A value outside the table would leave the averager without its
    // second time constant: refused.
    EXPECT_FALSE(c.setTimeWeighting(3));
    EXPECT_EQ(c.getTimeWeighting(), ZEVOSLMDataChannel::Impulse);
    EXPECT_FALSE(c.setFrequencyWeightingSelection(3));
    EXPECT_EQ(c.frequencyWeightingSelection(), ZEVOSLMDataChannel::Flat);
}

// ---- histogram and percentile levels

TEST(ZEVOSLMDataChannelHistogram, CountersOfLevels)
{
    struct Case {
        double level;
        int64_t index;
    };
    const Case cases[] = {
        {0.0, 2000},    {60.0, 2600},     {-0.04, 2000},  {0.25, 2003},  {-0.25, 1997},
        {1.25, 2013},   {-1.25, 1987},    {199.96, 4000}, {250.0, 4000}, {-250.0, 0},
        {-INFINITY, 0}, {INFINITY, 4000}, {NAN, 0},       {-200.0, 0},   {200.0, 4000},
    };
    for (const Case& k : cases) {
        ZEVOSLMDataChannel c;
        c.incrementHistogramBinFordBLevel(k.level);
        EXPECT_EQ(c.getIndexOfFirstNonzeroHistogramValue(), k.index) << k.level;
        EXPECT_EQ(c.getIndexOfLastNonzeroHistogramValue(), k.index) << k.level;
    }
    EXPECT_EQ(ZEVOSLMDataChannel::dBLevelFromHistogramIndex(2600), 60.0);
    EXPECT_EQ(ZEVOSLMDataChannel::dBLevelFromHistogramIndex(1999), -0.1);
    EXPECT_EQ(ZEVOSLMDataChannel::dBLevelFromHistogramIndex(0), -200.0);
    EXPECT_EQ(ZEVOSLMDataChannel::dBLevelFromHistogramIndex(4000), 200.0);
}

TEST(ZEVOSLMDataChannelHistogram, PercentileLevelsOfAConstructedHistory)
{
    // 900 counts at 60.0 dB and 100 at 80.0 dB.
    ZEVOSLMDataChannel c;
    for (int i = 0; i < 900; ++i)
        c.incrementHistogramBinFordBLevel(60.0);
    for (int i = 0; i < 100; ++i)
        c.incrementHistogramBinFordBLevel(80.0);
    struct Case {
        int64_t percentile;
        double level;
    };
    const Case cases[] = {{10, 60.0}, {5, 80.0},  {100, 59.9}, {0, 80.0},   {50, 60.0},
                          {90, 60.0}, {11, 60.0}, {9, 80.0},   {150, 59.9}, {-5, 80.0}};
    for (const Case& k : cases)
        EXPECT_DOUBLE_EQ(c.computeLxForPercentile(k.percentile), k.level) << "L" << k.percentile;

    // A spread history: counts 1 … 10 at 41 … 50 dB (55 in all). L90 is the
    // level below which 10 % lie: the shares climb 1/55, 3/55, 6/55 (≥ 0.1).
    ZEVOSLMDataChannel spread;
    for (int level = 41; level <= 50; ++level)
        for (int n = 0; n < level - 40; ++n)
            spread.incrementHistogramBinFordBLevel(level);
    EXPECT_DOUBLE_EQ(spread.computeLxForPercentile(90), 43.0);
    // L50: 21/55 at 46 dB, 28/55 at 47 dB.
    EXPECT_DOUBLE_EQ(spread.computeLxForPercentile(50), 47.0);
    EXPECT_DOUBLE_EQ(spread.computeLxForPercentile(100), 40.9);
}

TEST(ZEVOSLMDataChannelHistogram, EmptyHistory)
{
    ZEVOSLMDataChannel c;
    EXPECT_EQ(c.getIndexOfFirstNonzeroHistogramValue(), -1);
    EXPECT_EQ(c.getIndexOfLastNonzeroHistogramValue(), -1);
    for (int64_t x : {0, 10, 50, 100})
        EXPECT_EQ(c.computeLxForPercentile(x), -200.0);
    // The lowest counter: 100 % of the time is exceeded by nothing below.
    c.incrementHistogramBinFordBLevel(-300.0);
    EXPECT_EQ(c.computeLxForPercentile(100), -200.0);
}

TEST(ZEVOSLMDataChannelHistogram, PercentileSetting)
{
    ZEVOSLMDataChannel c;
    for (int i = 0; i < 900; ++i)
        c.incrementHistogramBinFordBLevel(60.0);
    for (int i = 0; i < 100; ++i)
        c.incrementHistogramBinFordBLevel(80.0);
    c.setPercentileValue(150);
    EXPECT_EQ(c.percentileValue(), 100);
    EXPECT_DOUBLE_EQ(c.percentileExceededSoundLevel(), 59.9);
    c.setPercentileValue(-5);
    EXPECT_EQ(c.percentileValue(), 0);
    EXPECT_DOUBLE_EQ(c.percentileExceededSoundLevel(), 80.0);
    c.setPercentileValue(10);
    EXPECT_DOUBLE_EQ(c.percentileExceededSoundLevel(), 60.0);
}

TEST(ZEVOSLMDataChannelHistogram, CopiedCountersReplaceTheHistory)
{
    ZEVOSLMDataChannel c;
    c.incrementHistogramBinFordBLevel(10.0);
    std::vector<uint64_t> bins(ZEVOLevelHistogram::numberOfBins, 0);
    bins[2500] = 3; // 50 dB
    bins[2700] = 1; // 70 dB
    c.copyHistogramData(bins.data());
    EXPECT_EQ(c.histogramSamples(), 4);
    EXPECT_EQ(c.getIndexOfFirstNonzeroHistogramValue(), 2500);
    EXPECT_EQ(c.getIndexOfLastNonzeroHistogramValue(), 2700);
    EXPECT_DOUBLE_EQ(c.computeLxForPercentile(10), 70.0);
    EXPECT_DOUBLE_EQ(c.computeLxForPercentile(50), 50.0);
    c.resetHistogram();
    EXPECT_EQ(c.histogramSamples(), 0);
}

TEST(ZEVOSLMDataChannelHistogram, LxKeepsTheLastAnalysisValueUntilTheNext)
{
    // Lx is the value of the last analysis: a reset or new counters after
    // it leave it; the next analysis reads the counters it finds.
    const auto x = tsl::test::gaussianNoise<float>(48000, 0.1f, 3);
    const auto measured = [&] {
        auto c = std::make_unique<ZEVOSLMDataChannel>();
        setUpPascalChannel(*c);
        c->setPercentileValue(50);
        feed(*c, x, 512);
        return c;
    };
    const double lx = measured()->percentileExceededSoundLevel();
    ASSERT_GT(lx, 60.0);
    auto reset = measured();
    reset->reset();
    EXPECT_EQ(reset->readings().percentileExceededSoundLevel, lx);
    auto replaced = measured();
    std::vector<uint64_t> bins(ZEVOLevelHistogram::numberOfBins, 0);
    bins[2500] = 3; // 50 dB
    replaced->copyHistogramData(bins.data());
    EXPECT_EQ(replaced->percentileExceededSoundLevel(), lx);
    replaced->addData(x.data(), 512, 1);
    EXPECT_EQ(replaced->percentileExceededSoundLevel(), 50.0);
}

TEST(ZEVOSLMDataChannelHistogram, AnalysisCountsTheTimeWeightedLevels)
{
    // A steady tone, once Fast has settled, falls into one class:
    // 10·log10(0.02 / (20 µPa)²) = 76.99 dB, class 77.0.
    ZEVOSLMDataChannel c;
    setUpPascalChannel(c);
    c.setPercentileValue(10);
    const auto tone = tsl::test::sine(1000.0, fs, 0.2, static_cast<size_t>(4 * fs));
    feed(c, std::vector<float>(tone.begin(), tone.begin() + 48000), 480);
    c.resetHistogram();
    feed(c, std::vector<float>(tone.begin() + 48000, tone.end()), 480);
    EXPECT_NEAR(c.soundLevel(), 76.9897, 0.01);
    EXPECT_EQ(c.histogramSamples(), 300);
    EXPECT_DOUBLE_EQ(c.percentileExceededSoundLevel(), 77.0);
    EXPECT_DOUBLE_EQ(c.computeLxForPercentile(90), 77.0);
}

TEST(ZEVOSLMDataChannel, SettersAndCapturesWhileTheWorkerFeedsSamples)
{
    // The worker feeds blocks while the main thread resizes the buffers,
    // changes weightings, reads and captures: every operation takes the
    // channel's lock, so a resize never meets a running entry.
    RecordingWindow window;
    ZEVOSLMDataChannel c(&window);
    setUpPascalChannel(c);
    c.setFrequencyWeightingSelection(ZEVOSLMDataChannel::AWeighting);
    const auto x = tsl::test::sine(1000.0, fs, 0.5, 4096);
    std::atomic<bool> done {false};
    std::thread worker([&] {
        for (int i = 0; i < 3000; ++i)
            c.addData(x.data(), static_cast<uint32_t>(256 + (i * 37) % 3840), 1);
        done = true;
    });
    int rounds = 0;
    while (!done) {
        c.setDataBufferLength(rounds % 2 ? 256 : 4096);
        c.setTimeWeighting(static_cast<uint32_t>(rounds % 3));
        c.setFrequencyWeightingSelection(static_cast<uint32_t>(rounds % 3));
        const auto capture = c.copy();
        EXPECT_FALSE(std::isnan(capture->soundLevel()));
        EXPECT_FALSE(std::isnan(c.readings().equivalentSoundLevel));
        ++rounds;
    }
    worker.join();
    EXPECT_GT(window.updates, 0);
}
