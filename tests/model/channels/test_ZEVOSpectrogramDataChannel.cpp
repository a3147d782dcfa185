// The spectrogram channel's history: its shape from the FFT length and the
// time scale, the ring's order through wrap-around, resizes and row
// changes, the colour scale and its normalisation, the value and peak
// queries, the notice to its window, and the capture copy.

#include "SpectrogramTestSupport.h"
#include "TestSignals.h"
#include "ZEVODataChannelTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <future>
#include <limits>
#include <thread>

using spectest::feedLevels;
using spectest::heldLevels;
using spectest::ramp;

namespace {

class SpectrogramChannel : public ::testing::Test {
protected:
    void SetUp() override { chantest::useMemoryDefaults(); }
};

double dB(double x) { return 20.0 * std::log10(x); }

// The normalised value of level a between floor and ceiling in dB.
float normaliseddB(double a, double floor, double ceiling) { return float((dB(a) - floor) / (ceiling - floor) - 0.5); }

} // namespace

TEST_F(SpectrogramChannel, ANewChannelHoldsTheInitialGridUntilTheFFTLengthGivesItsRows)
{
    ZEVOSpectrogramDataChannel channel;
    EXPECT_EQ(channel.numberOfRows(), 501);
    EXPECT_EQ(channel.numberOfColumns(), 97);
    EXPECT_EQ(channel.numberOfSpectra(), 0);
    EXPECT_EQ(channel.verticalScaleType(), ZEVOFFTDataChannel::ScaleDecibel);
    for (const int c : {0, 96})
        EXPECT_EQ(channel.spectrumPointerForIndex(c)[500], 0.0f);

    channel.setChannelSampleRate(48000);
    channel.setFftLength(2048);
    EXPECT_EQ(channel.numberOfRows(), 1025);
    EXPECT_EQ(channel.numberOfColumns(), 1); // no time scale yet
    channel.setTimeScale(0.5);
    // Δt = 2048 / 48000 s: round(11.72) + 1.
    EXPECT_EQ(channel.numberOfColumns(), 13);
}

TEST_F(SpectrogramChannel, TheTimeScaleGivesTheColumns)
{
    // 10.24 kHz, N = 1024: a spectrum every 0.1 s.
    const struct {
        double timeScale;
        int columns;
    } cases[] = {{1.0, 11}, {0.0, 1}, {0.04, 1}, {0.05, 2}, {0.15, 3}, {10.0, 101}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.timeScale);
        ZEVOSpectrogramDataChannel channel;
        ffttest::configure(channel, 10240.0, 1024);
        ASSERT_DOUBLE_EQ(channel.displayUpdateTime(), 0.1);
        channel.setTimeScale(c.timeScale);
        EXPECT_EQ(channel.numberOfColumns(), c.columns);
    }

    // The same scale again leaves a held history alone; a scale that is
    // not a number of seconds changes nothing.
    ZEVOSpectrogramDataChannel channel;
    spectest::configure(channel, 8);
    feedLevels(channel, ramp(1, 5));
    channel.setTimeScale(spectest::timeScaleFor(8));
    for (const double bad : {-1.0, std::nan(""), HUGE_VAL})
        channel.setTimeScale(bad);
    EXPECT_EQ(channel.numberOfColumns(), 8);
    EXPECT_EQ(heldLevels(channel), ramp(1, 5));

    // An overlap shortens the step and so lengthens the ring.
    ASSERT_TRUE(channel.setOverlapPercentage(50.0f));
    EXPECT_EQ(channel.numberOfColumns(), 15);
}

TEST_F(SpectrogramChannel, TheRingKeepsTheNewestSpectraInTimeOrder)
{
    ZEVOSpectrogramDataChannel channel;
    spectest::configure(channel, 97);
    ASSERT_EQ(channel.numberOfColumns(), 97);
    feedLevels(channel, ramp(1, 97));
    EXPECT_EQ(channel.firstSpectrumIndex(), 0);
    EXPECT_EQ(channel.lastSpectrumIndex(), 96);
    EXPECT_EQ(channel.nextSpectrumIndex(), 0);

    // The 98th spectrum overwrites column 0; offset 0 is now column 1.
    feedLevels(channel, {98});
    EXPECT_EQ(channel.numberOfSpectra(), 97);
    EXPECT_EQ(channel.firstSpectrumIndex(), 1);
    EXPECT_EQ(channel.lastSpectrumIndex(), 0);
    EXPECT_EQ(channel.columnIndexForOffset(0), 1);
    EXPECT_EQ(channel.columnIndexForOffset(96), 0);
    EXPECT_EQ(heldLevels(channel), ramp(2, 97));
    EXPECT_EQ(channel.spectrumPointerForIndex(0)[0], 98.0f);
    EXPECT_EQ(channel.zDataValueAtXIndex(96, 0), float(dB(98.0)));
}

TEST_F(SpectrogramChannel, ShorteningAWrappedRingAndLengtheningItBringsTheSpectraBackInOrder)
{
    ZEVOSpectrogramDataChannel channel;
    spectest::configure(channel, 20);
    feedLevels(channel, ramp(1, 25)); // wrapped: oldest held is the 6th
    ASSERT_EQ(channel.firstSpectrumIndex(), 5);
    ASSERT_EQ(heldLevels(channel), ramp(6, 20));

    channel.setTimeScale(spectest::timeScaleFor(11));
    EXPECT_EQ(channel.numberOfColumns(), 11);
    EXPECT_EQ(channel.numberOfSpectra(), 11);
    EXPECT_EQ(channel.maxNumberOfSpectra(), 20);
    EXPECT_EQ(heldLevels(channel), ramp(6, 11));

    channel.setTimeScale(spectest::timeScaleFor(21));
    EXPECT_EQ(channel.numberOfColumns(), 21);
    EXPECT_EQ(channel.numberOfSpectra(), 20);
    EXPECT_EQ(heldLevels(channel), ramp(6, 20));
    // Stopped, so the display copy was rebuilt in the same order (no
    // floor or ceiling set: a range of 1 from 0 dB).
    for (int t = 0; t < 20; ++t)
        EXPECT_NEAR(channel.spectrumDisplayPointerForIndex(t)[0], float(dB(6 + t) - 0.5), 2e-5) << t;

    // The next spectrum goes after the newest, not over the oldest.
    feedLevels(channel, {26});
    EXPECT_EQ(heldLevels(channel), ramp(6, 21));
}

TEST_F(SpectrogramChannel, SpectraKeptBeyondAShortRingAreDroppedOnceTheRingMovesOn)
{
    ZEVOSpectrogramDataChannel channel;
    spectest::configure(channel, 20);
    feedLevels(channel, ramp(1, 20));
    channel.setTimeScale(spectest::timeScaleFor(11));
    feedLevels(channel, {100});
    EXPECT_EQ(heldLevels(channel), (std::vector<float> {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 100}));
    // Spectra 12 … 20 are older than 100: they must not reappear after it.
    channel.setTimeScale(spectest::timeScaleFor(21));
    EXPECT_EQ(heldLevels(channel), (std::vector<float> {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 100}));
}

TEST_F(SpectrogramChannel, ANewFFTLengthClearsTheHistoryAndEveryColumnStaysInsideTheBuffers)
{
    ZEVOSpectrogramDataChannel channel;
    spectest::configure(channel, 30);
    feedLevels(channel, ramp(1, 40)); // wrapped, last index high
    channel.setFftLength(4096); // 2049 rows, Δt 16× longer: 2 columns
    EXPECT_EQ(channel.numberOfRows(), 2049);
    EXPECT_EQ(channel.numberOfSpectra(), 0);
    EXPECT_EQ(channel.lastSpectrumIndex(), 0);
    EXPECT_EQ(channel.zDataValueAtXIndex(0, 2048), -std::numeric_limits<float>::infinity());
    std::vector<float> x(4096, 0.5f);
    for (int k = 0; k < 5; ++k)
        channel.addData(x.data(), 4096, 1);
    EXPECT_EQ(channel.numberOfSpectra(), channel.numberOfColumns());
    EXPECT_FLOAT_EQ(channel.spectrumPointerForOffset(0)[0], 0.5f);
    EXPECT_EQ(channel.spectrumPointerForOffset(0)[2048], 0.0f);

    // Shorter again: the old wide columns are not read as the new ones.
    channel.setFftLength(256);
    EXPECT_EQ(channel.numberOfSpectra(), 0);
    feedLevels(channel, {3});
    EXPECT_EQ(heldLevels(channel), (std::vector<float> {3}));
    EXPECT_EQ(channel.spectrumPointerForOffset(0)[1], 0.0f);
    // Any index asked for gives an address inside the buffers.
    const float* first = channel.spectrumPointerForIndex(0);
    const float* far = channel.spectrumPointerForIndex(1 << 30);
    EXPECT_GE(far, first);
    EXPECT_EQ(channel.spectrumPointerForIndex(-5), first);
}

TEST_F(SpectrogramChannel, ColumnsAreNormalisedBetweenFloorAndCeiling)
{
    const struct {
        const char* name;
        std::uint32_t scale;
        std::uint32_t levelType;
        double floor, ceiling;
        float level;
        float expected;
    } cases[] = {
        {"dB at the floor", ZEVOFFTDataChannel::ScaleDecibel, 0, -40, 0, 0.01f, -0.5f},
        {"dB at the ceiling", ZEVOFFTDataChannel::ScaleDecibel, 0, -40, 0, 1.0f, 0.5f},
        {"dB between", ZEVOFFTDataChannel::ScaleDecibel, 0, -40, 0, 0.1f, 0.0f},
        {"dB above, not clamped", ZEVOFFTDataChannel::ScaleDecibel, 0, -40, 0, 10.0f, 1.0f},
        {"dB of 0 drawn as 1e-10", ZEVOFFTDataChannel::ScaleDecibel, 0, -200, 0, 0.0f, -0.5f},
        {"dB peak-to-peak", ZEVOFFTDataChannel::ScaleDecibel, 1, -40, 0, 0.5f, 0.5f},
        {"linear at the floor", ZEVOFFTDataChannel::ScaleLinear, 0, 1, 3, 1.0f, -0.5f},
        {"linear at the ceiling", ZEVOFFTDataChannel::ScaleLinear, 0, 1, 3, 3.0f, 0.5f},
        {"linear RMS", ZEVOFFTDataChannel::ScaleLinear, 2, 0, 1, 1.0f, 0.70710677f - 0.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool running : {true, false}) {
            SCOPED_TRACE(running ? "each block" : "rebuilt");
            spectest::DrainingWindow window;
            ZEVOSpectrogramDataChannel channel(&window, 0);
            spectest::configure(channel, 5);
            channel.setVerticalScaleType(c.scale);
            channel.setLevelType(c.levelType);
            channel.setCeilingValue(c.ceiling);
            channel.setFloorValue(c.floor);
            channel.setSpectrogramRunning(running);
            feedLevels(channel, {c.level});
            if (running) {
                ASSERT_EQ(window.drawn.size(), 1u);
                EXPECT_NEAR(window.drawn[0], c.expected, 2e-6);
            } else {
                channel.updateSpectrogramDisplayBuffer();
            }
            EXPECT_NEAR(channel.spectrumDisplayPointerForIndex(0)[0], c.expected, 2e-6);
        }
    }
}

TEST_F(SpectrogramChannel, LevelQueriesFollowTheScalesAndGiveMinusInfinityForSilence)
{
    ZEVOSpectrogramDataChannel channel;
    spectest::configure(channel, 4);
    channel.setDBReference(2e-5f);
    feedLevels(channel, {0.0f, 2.0f});
    EXPECT_EQ(channel.zDataValueAtXIndex(0, 0), -std::numeric_limits<float>::infinity());
    EXPECT_NEAR(channel.zDataValueAtXIndex(1, 0), dB(2.0 / 2e-5), 1e-4);
    channel.setLevelType(ZEVOFFTDataChannel::LevelRMS);
    channel.setVerticalScaleType(ZEVOFFTDataChannel::ScaleLinear);
    EXPECT_FLOAT_EQ(channel.zDataValueAtXIndex(1, 0), 2.0f * 0.70710677f);
    for (const auto& [x, y] : {std::pair {-1, 0}, {4, 0}, {0, -1}, {0, 129}})
        EXPECT_EQ(channel.zDataValueAtXIndex(x, y), 0.0f) << x << "," << y;

    // On a logarithmic axis row y is line y + 1, and the last row has none.
    channel.setHorizontalScaleType(ZEVOFFTDataChannel::AxisLogarithmic);
    EXPECT_EQ(channel.zDataValueAtXIndex(1, 0), 0.0f);
    EXPECT_EQ(channel.zDataValueAtXIndex(1, 128), 0.0f);
    EXPECT_FLOAT_EQ(channel.yDataValueAtIndex(0), 100.0f);
    channel.setHorizontalScaleType(ZEVOFFTDataChannel::AxisLinear);
    EXPECT_FLOAT_EQ(channel.yDataValueAtIndex(3), 300.0f);
    EXPECT_EQ(channel.yDataValueAtIndex(129), 0.0f);
    EXPECT_FLOAT_EQ(channel.xDataValueAtIndex(3), float(3 * spectest::hop));
}

TEST_F(SpectrogramChannel, FloorAndCeilingKeepAColourRange)
{
    ZEVOSpectrogramDataChannel channel;
    spectest::configure(channel, 4);
    channel.setCeilingValue(0.0);
    channel.setFloorValue(-80.0);
    EXPECT_DOUBLE_EQ(channel.verticalScaleFactor(), 1.0 / 80.0);
    // A ceiling at the floor, or not a number, keeps the old one.
    channel.setCeilingValue(-80.0);
    channel.setCeilingValue(std::nan(""));
    EXPECT_EQ(channel.ceilingValue(), 0.0);
    channel.setFloorValue(0.0);
    EXPECT_EQ(channel.floorValue(), -80.0);
    EXPECT_DOUBLE_EQ(channel.verticalScaleFactor(), 1.0 / 80.0);

    // dB to linear and back.
    channel.setFloorValue(-40.0);
    channel.setVerticalScaleType(ZEVOFFTDataChannel::ScaleLinear);
    EXPECT_NEAR(channel.floorValue(), 0.01, 1e-12);
    EXPECT_NEAR(channel.ceilingValue(), 1.0, 1e-12);
    EXPECT_DOUBLE_EQ(channel.verticalScaleFactor(), 1.0 / (channel.ceilingValue() - channel.floorValue()));
    // A negative linear end is 0; from linear 0 the dB ends are −100 and 0.
    channel.setFloorValue(-3.0);
    EXPECT_EQ(channel.floorValue(), 0.0);
    channel.setCeilingValue(0.5);
    channel.setVerticalScaleType(ZEVOFFTDataChannel::ScaleDecibel);
    EXPECT_EQ(channel.floorValue(), -100.0);
    EXPECT_NEAR(channel.ceilingValue(), dB(0.5), 1e-12);
    // The logarithmic scale of the FFT trace is none of the spectrogram's.
    channel.setVerticalScaleType(ZEVOFFTDataChannel::ScaleLogarithmic);
    EXPECT_EQ(channel.verticalScaleType(), ZEVOFFTDataChannel::ScaleDecibel);

    // A linear ceiling of 0 is 0 dB.
    channel.setVerticalScaleType(ZEVOFFTDataChannel::ScaleLinear);
    channel.setFloorValue(2.0);
    channel.setCeilingValue(0.0);
    channel.setVerticalScaleType(ZEVOFFTDataChannel::ScaleDecibel);
    EXPECT_NEAR(channel.floorValue(), dB(2.0), 1e-12);
    EXPECT_EQ(channel.ceilingValue(), 0.0);
}

TEST_F(SpectrogramChannel, AutoscaleSpansTheHeldExtremes)
{
    const struct {
        const char* name;
        std::uint32_t scale;
        std::vector<float> levels;
        double floor, ceiling;
    } cases[] = {
        {"silence in dB", ZEVOFFTDataChannel::ScaleDecibel, {0, 0}, -200, 0},
        {"nothing held", ZEVOFFTDataChannel::ScaleDecibel, {}, -200, 0},
        // Line 0 is the only one with a level; the others give the minimum 0.
        {"a level in dB", ZEVOFFTDataChannel::ScaleDecibel, {0.5, 4}, -200, dB(4)},
        {"a level, linear", ZEVOFFTDataChannel::ScaleLinear, {0.5, 4}, 0, 4},
        {"silence, linear, widened", ZEVOFFTDataChannel::ScaleLinear, {0}, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ZEVOSpectrogramDataChannel channel;
        spectest::configure(channel, 4);
        channel.setVerticalScaleType(c.scale);
        feedLevels(channel, c.levels);
        channel.autoSetVerticalScale();
        EXPECT_NEAR(channel.floorValue(), c.floor, 1e-5);
        EXPECT_NEAR(channel.ceilingValue(), c.ceiling, 1e-5);
        EXPECT_TRUE(std::isfinite(channel.verticalScaleFactor()));
    }

    // A history that is the same everywhere still gets a range. At N = 2
    // the peak scan covers line 0 alone, which a constant block sets.
    for (const auto scale : {ZEVOFFTDataChannel::ScaleLinear, ZEVOFFTDataChannel::ScaleDecibel}) {
        SCOPED_TRACE(scale);
        ZEVOSpectrogramDataChannel constant;
        ffttest::configure(constant, spectest::rate, 2);
        constant.setTimeScale(0.0);
        constant.setVerticalScaleType(scale);
        const std::vector<float> x = {0.25f, 0.25f};
        constant.addData(x.data(), 2, 1);
        constant.addData(x.data(), 2, 1);
        ASSERT_EQ(constant.spectrumMaxValue(), 0.25f);
        ASSERT_EQ(constant.spectrumMinValue(), 0.25f);
        constant.autoSetVerticalScale();
        EXPECT_LT(constant.floorValue(), constant.ceilingValue());
        const double level = scale == ZEVOFFTDataChannel::ScaleDecibel ? dB(0.25) : 0.25;
        EXPECT_GE(level, constant.floorValue());
        EXPECT_LE(level, constant.ceilingValue());
    }
}

TEST_F(SpectrogramChannel, PeaksAreTrackedPerColumnAndOverall)
{
    ZEVOSpectrogramDataChannel channel;
    spectest::configure(channel, 4);
    ASSERT_EQ(channel.numberOfVisibleSpectralLines(), 128u);
    // Sines at bins 5 (0.2), 9 (0.6), 9 (0.6), 3 (0.1): the first of the
    // equal maxima is the overall one.
    for (const auto& [bin, amplitude] : {std::pair {5, 0.2}, {9, 0.6}, {9, 0.6}, {3, 0.1}})
        ffttest::feed(channel, tsl::test::sine(bin * 100.0, spectest::rate, amplitude, spectest::N), {spectest::N});
    EXPECT_NEAR(channel.spectrumMaxValue(), 0.6f, 1e-5);
    EXPECT_EQ(channel.spectrumMaxValueIndex(), 9u);
    EXPECT_EQ(channel.spectrumMaxValueTimeIndex(), 1u);
    EXPECT_EQ(channel.spectrumMaxValueIndexForIndex(0), 5u);
    EXPECT_EQ(channel.spectrumMaxValueIndexForIndex(3), 3u);
    EXPECT_EQ(channel.spectrumMaxValueTimeIndexForIndex(9), 1u);
    EXPECT_EQ(channel.spectrumMaxValueTimeIndexForIndex(3), 3u);
    EXPECT_EQ(channel.spectrumMaxValueTimeIndexForIndex(200), 0u);
    channel.setHorizontalScaleType(ZEVOFFTDataChannel::AxisLogarithmic);
    EXPECT_EQ(channel.spectrumMaxValueIndexForIndex(0), 4u);

    // The oldest column goes: the overall maximum moves with its offset.
    ffttest::feed(channel, tsl::test::sine(700.0, spectest::rate, 0.05, spectest::N), {spectest::N});
    EXPECT_EQ(channel.spectrumMaxValueTimeIndex(), 0u);
    EXPECT_EQ(channel.spectrumMaxValueIndex(), 9u);

    // The last visible line (here Nyquist) is not scanned.
    ZEVOSpectrogramDataChannel edges;
    spectest::configure(edges, 2);
    std::vector<float> nyquist(spectest::N);
    for (int n = 0; n < spectest::N; ++n)
        nyquist[n] = n % 2 ? -0.5f : 0.5f;
    edges.addData(nyquist.data(), spectest::N, 1);
    ASSERT_FLOAT_EQ(edges.spectrumPointerForOffset(0)[128], 0.5f);
    EXPECT_EQ(edges.spectrumMaxValue(), 0.0f);
    EXPECT_EQ(edges.spectrumMaxValueIndex(), 0u);
}

TEST_F(SpectrogramChannel, ABusyDisplayLockDefersTheNoticeAndTheColumnsWaitNormalised)
{
    spectest::DrainingWindow window;
    ZEVOSpectrogramDataChannel channel(&window, 0);
    spectest::configure(channel, 10);
    channel.setCeilingValue(0.0);
    channel.setFloorValue(-60.0);
    channel.setSpectrogramRunning(true);

    std::promise<void> held, release;
    std::thread holder([&] {
        auto lock = channel.lockDisplayBuffer();
        held.set_value();
        release.get_future().wait();
    });
    held.get_future().wait();
    feedLevels(channel, {0.01f, 0.1f});
    EXPECT_EQ(window.displays, 0);
    EXPECT_EQ(channel.numberOfSpectraToPlot(), 2);
    release.set_value();
    holder.join();

    feedLevels(channel, {1.0f});
    EXPECT_EQ(window.displays, 1);
    ASSERT_EQ(window.drawn.size(), 3u);
    EXPECT_NEAR(window.drawn[0], normaliseddB(0.01, -60, 0), 2e-6);
    EXPECT_NEAR(window.drawn[1], normaliseddB(0.1, -60, 0), 2e-6);
    EXPECT_NEAR(window.drawn[2], normaliseddB(1.0, -60, 0), 2e-6);
    EXPECT_EQ(channel.numberOfSpectraToPlot(), 0);
}

TEST_F(SpectrogramChannel, AStartRestartsTheCountsAndAStopRebuildsInTimeOrder)
{
    spectest::DrainingWindow window;
    ZEVOSpectrogramDataChannel channel(&window, 0);
    spectest::configure(channel, 3);
    channel.setCeilingValue(0.0);
    channel.setFloorValue(-20.0);
    channel.setSpectrogramRunning(true);
    feedLevels(channel, {0.1f, 0.2f, 0.3f, 0.4f}); // ring: 0.4 0.2 0.3
    EXPECT_EQ(channel.spectrumDisplayPointerForIndex(0)[0], window.drawn[3]);

    channel.updateSpectrogramDisplayBuffer();
    channel.setSpectrogramRunning(false);
    for (int j = 0; j < 3; ++j)
        EXPECT_NEAR(channel.spectrumDisplayPointerForIndex(j)[0], normaliseddB(0.2 + 0.1 * j, -20, 0), 2e-6);

    channel.resetCurrentBuffer();
    EXPECT_EQ(channel.numberOfSpectra(), 0);
    EXPECT_EQ(channel.maxNumberOfSpectra(), 0);
    EXPECT_EQ(channel.nextSpectrumIndex(), 0);
    EXPECT_FALSE(channel.isReadyForDisplay());
}

TEST_F(SpectrogramChannel, ACaptureHoldsTheHistoryAndIsNeverRunning)
{
    spectest::DrainingWindow window;
    ZEVOSpectrogramDataChannel channel(&window, 0);
    spectest::configure(channel, 6);
    channel.setCeilingValue(3.0);
    channel.setFloorValue(-30.0);
    channel.setSpectrogramRunning(true);
    feedLevels(channel, ramp(1, 8));
    const auto copy = channel.copy();
    auto* captured = dynamic_cast<ZEVOSpectrogramDataChannel*>(copy.get());
    ASSERT_NE(captured, nullptr);
    EXPECT_FALSE(captured->spectrogramRunning());
    EXPECT_EQ(heldLevels(*captured), ramp(3, 6));
    EXPECT_EQ(captured->firstSpectrumIndex(), channel.firstSpectrumIndex());
    EXPECT_EQ(captured->floorValue(), -30.0);
    EXPECT_EQ(captured->ceilingValue(), 3.0);
    EXPECT_EQ(captured->timeScale(), channel.timeScale());
    EXPECT_EQ(captured->spectrumMaxValueTimeIndex(), 5u);
    for (int j = 0; j < 6; ++j)
        EXPECT_EQ(captured->spectrumDisplayPointerForIndex(j)[0], channel.spectrumDisplayPointerForIndex(j)[0]);
    // The live channel goes on alone.
    feedLevels(channel, {50});
    EXPECT_EQ(heldLevels(*captured), ramp(3, 6));
}
