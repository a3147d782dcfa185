// FFT channel: geometry, FFT lengths and line counts, block assembly with
// overlap and long-block feeding, decimator phase across blocks, the
// averaging sequences as the window sees them, triggers, and feeding while
// the main thread changes settings.

#include "FFTChannelTestSupport.h"
#include "TestSignals.h"
#include "ZEVODataChannelTestSupport.h"
#include "ZEVOInputTrigger.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>

using ffttest::RecordingWindow;

namespace {

TEST(ZEVOFFTDataChannelGeometry, ResolutionBlockHopAndAveragingTime)
{
    // Each row follows from the decimated rate. At span 3 the 48000 Hz input is divided by 8, so
    // the resolution is 6000 / 1024 = 5.859375 Hz and a block lasts 8 * 1024 input samples. The
    // overlap length is counted in decimated samples, so 50 % gives 512 at span 3 just as at span
    // 0, while the hop in seconds grows by the factor 8.
    const struct {
        std::uint32_t span;
        float overlap;
        std::uint32_t averages;
        double resolution, block, hop;
        std::uint32_t overlapLength;
    } cases[] = {
        {0, 0.0f, 1, 46.875, 1024.0 / 48000, 1024.0 / 48000, 0},
        {0, 50.0f, 10, 46.875, 1024.0 / 48000, 512.0 / 48000, 512},
        {0, 75.0f, 4, 46.875, 1024.0 / 48000, 256.0 / 48000, 768},
        {3, 0.0f, 10, 5.859375, 8 * 1024.0 / 48000, 8 * 1024.0 / 48000, 0},
        {3, 50.0f, 2, 5.859375, 8 * 1024.0 / 48000, 8 * 512.0 / 48000, 512},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "span " << c.span << " overlap " << c.overlap);
        ZEVOFFTDataChannel channel;
        channel.setChannelSampleRate(48000);
        channel.setFftLength(1024);
        ASSERT_TRUE(channel.setFrequencySpanSelection(c.span));
        ASSERT_TRUE(channel.setOverlapPercentage(c.overlap));
        channel.setNumberOfAverages(c.averages);
        EXPECT_FLOAT_EQ(channel.frequencyResolution(), c.resolution);
        EXPECT_NEAR(channel.FFTBlockLength(), c.block, 1e-6);
        EXPECT_EQ(channel.bufferOverlapLength(), c.overlapLength);
        EXPECT_NEAR(channel.displayUpdateTime(), c.hop, 1e-12);
        // The first average needs a whole block and each further one only a hop. With 10 averages
        // at 50 % overlap that is 1024 + 9 * 512 = 5632 samples, about 0.117 s at 48000 Hz.
        EXPECT_NEAR(channel.FFTAveragingTime(), c.block + (c.averages - 1) * c.hop, 1e-6);
        EXPECT_EQ(channel.decimationFactor(), 1u << c.span);
    }
}

// Resolution, block time and hop are all quotients with the rate in them, so a rate of zero has to
// be caught and answered with 0. The analysis itself works on sample counts and must go on.
TEST(ZEVOFFTDataChannelGeometry, ARateOfZeroGivesNoResolutionAndStillAnalyses)
{
    ZEVOFFTDataChannel channel;
    channel.setChannelSampleRate(0.0);
    channel.setFftLength(256);
    channel.setFrequencySpanSelection(2);
    ASSERT_TRUE(channel.setFrequencyWeightingSelection(1));
    EXPECT_EQ(channel.frequencyResolution(), 0.0f);
    EXPECT_EQ(channel.FFTBlockLength(), 0.0f);
    EXPECT_EQ(channel.displayUpdateTime(), 0.0);
    EXPECT_TRUE(std::isfinite(channel.FFTAveragingTime()));
    EXPECT_EQ(channel.validSampleRateSelection(), 0u);
    EXPECT_TRUE(channel.frequencyWeightingUnavailable());
    // With no rate the frequency of each line is 0, whose logarithm is minus infinity. The finite
    // check on the x data below guards against that reaching the display.
    channel.setHorizontalScaleType(ZEVOFFTDataChannel::AxisLogarithmic);
    // 4096 input samples are 1024 after decimation by 4, enough for several blocks of 256.
    const auto x = tsl::test::sine(4, 256, 0.5, 4 * 256 * 4);
    channel.addData(x.data(), static_cast<int>(x.size()), 1);
    EXPECT_GT(channel.analysedBlockCount(), 0u);
    for (std::int32_t i = 0; i < channel.displayBufferLength(); ++i)
        ASSERT_TRUE(std::isfinite(channel.displayXData()[i])) << i;
    EXPECT_EQ(channel.xDataValueAtIndex(10), 0.0f);
}

// The FFT length is chosen by its own setter. A time base selection is stored but does not resize
// the block, and neither does a bound device's I/O buffer, though both could be expected to
// through the shared channel interface.
TEST(ZEVOFFTDataChannelGeometry, ATimeBaseOrADeviceBufferLeavesTheFFTLengthAlone)
{
    chantest::useMemoryDefaults();
    chantest::FixedDevice device;
    device.rate = 44100;
    device.bufferSize = 4096;
    ZEVODeviceChannel source(&device, device.deviceID(), 1, true);
    ZEVOFFTDataChannel channel;
    channel.setChannelSampleRate(48000);
    channel.setFftLength(1024);
    channel.setHorizontalScaleSelection(9);
    EXPECT_EQ(channel.fftLength(), 1024u);
    EXPECT_EQ(channel.horizontalScaleSelection(), 9u);
    // Binding to a device whose rate differs reallocates at the same length;
    // its long I/O buffer is fed in pieces.
    channel.setSourceChannel(&source);
    // Synchronizing takes over the device's 44100 Hz in place of the 48000 set above. The raw
    // buffer grows to the device's 4096 samples while the minimum block length stays 256, so the
    // resolution becomes 44100 / 1024.
    channel.synchronizeWithSourceChannel();
    EXPECT_EQ(channel.fftLength(), 1024u);
    EXPECT_EQ(channel.minDataBufferLength(), 256u);
    EXPECT_EQ(channel.rawDataBufferLength(), 4096u);
    EXPECT_EQ(channel.validSampleRateSelection(), 1u);
    EXPECT_FLOAT_EQ(channel.frequencyResolution(), 44100.0f / 1024);
    // A request for 100 is lifted to the minimum of 256 checked above, and the FFT length follows
    // the data buffer length.
    channel.setDataBufferLength(100);
    EXPECT_EQ(channel.fftLength(), 256u);
}

TEST(ZEVOFFTDataChannelGeometry, TheChannelsOwnRateChoosesTheWeightingTables)
{
    // The tables are picked by matching the rate, with 0 for a rate that has none. 50000 Hz is not
    // rounded to its neighbour 48000, so weighting is reported as unavailable there.
    const struct {
        double rate;
        std::uint32_t selection;
    } cases[] = {{44100, 1}, {48000, 2}, {88200, 3}, {96000, 4}, {176400, 5}, {192000, 6}, {50000, 0}, {8000, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        ZEVOFFTDataChannel channel;
        // The weighting is chosen before the rate is set, so the table selection has to be worked
        // out again when the rate changes.
        channel.setFrequencyWeightingSelection(2);
        channel.setChannelSampleRate(c.rate);
        EXPECT_EQ(channel.validSampleRateSelection(), c.selection);
        EXPECT_EQ(channel.frequencyWeightingUnavailable(), c.selection == 0);
    }
}

TEST(ZEVOFFTDataChannelLengths, TheFortyEightSelectableLengths)
{
    const auto& lengths = ZEVOFFTDataChannel::availableFFTLengths();
    ASSERT_EQ(lengths.size(), 48u);
    EXPECT_EQ(lengths.front(), 256u);
    EXPECT_EQ(lengths[3], 882u);
    EXPECT_EQ(lengths[30], 88200u);
    EXPECT_EQ(lengths.back(), 1536000u);
    EXPECT_EQ(ZEVOFFTDataChannel::spectralLines[48], 100u);
    EXPECT_EQ(ZEVOFFTDataChannel::spectralLines[95], 614400u);
    // Each one is an FFT length the channel takes as it is.
    for (std::uint32_t N : lengths) {
        // The longest lengths are left out of the loop, which sizes a channel's buffers for each
        // one it tries. For those the test rests on the table entries checked above.
        if (N > 20000)
            continue;
        ZEVOFFTDataChannel channel;
        channel.setFftLength(N);
        ASSERT_EQ(channel.fftLength(), N);
        ASSERT_EQ(channel.numberOfSpectralLines(), N / 2);
    }
}

TEST(ZEVOFFTDataChannelLengths, LineCountsAndGuardBanding)
{
    ZEVOFFTDataChannel channel;
    channel.setChannelSampleRate(48000);
    channel.setFftLength(1024);
    EXPECT_EQ(channel.numberOfSpectralLines(), 512u);
    EXPECT_EQ(channel.numberOfVisibleSpectralLines(), 512u);
    // Guard banding hides the upper lines without changing the FFT: 1024 / 2.56 = 400 stay visible
    // out of 512.
    channel.setGuardbanding(true);
    EXPECT_EQ(channel.numberOfVisibleSpectralLines(), 400u);

    ZEVOFFTDataChannel guarded;
    // Guard banding goes first because it decides what a visible line count means: 400 lines stand
    // for a length of 1024 with it and 800 without.
    guarded.setGuardbanding(true);
    guarded.setNumberOfVisibleSpectralLines(400);
    EXPECT_EQ(guarded.numberOfSpectralLines(), 512u);
    EXPECT_EQ(guarded.fftLength(), 1024u);
    EXPECT_EQ(guarded.numberOfVisibleSpectralLines(), 400u);

    EXPECT_EQ(ZEVOFFTDataChannel::FFTLengthForSpectralLines(400, true), 1024u);
    EXPECT_EQ(ZEVOFFTDataChannel::FFTLengthForSpectralLines(400, false), 800u);
    EXPECT_EQ(ZEVOFFTDataChannel::FFTLengthForSpectralLines(441, false), 882u);
    EXPECT_EQ(ZEVOFFTDataChannel::SpectralLinesForFFTLength(1024, true), 400u);
    EXPECT_EQ(ZEVOFFTDataChannel::SpectralLinesForFFTLength(1024, false), 512u);
    // An odd length is halved with the fraction dropped, 1001 / 2 = 500.
    EXPECT_EQ(ZEVOFFTDataChannel::SpectralLinesForFFTLength(1001, false), 500u);
    // A result of 0 means there is no such length. It is returned for no lines at all and for a
    // count such as 2^40, whose length would not fit the 32 bits a length is held in.
    EXPECT_EQ(ZEVOFFTDataChannel::FFTLengthForSpectralLines(0, false), 0u);
    EXPECT_EQ(ZEVOFFTDataChannel::FFTLengthForSpectralLines(std::uint64_t(1) << 40, true), 0u);
}

TEST(ZEVOFFTDataChannelLengths, SetFftLengthMakesAnyNumberAnAcceptedLength)
{
    // An odd number goes up to the next even one, 1001 to 1002. Anything below 2, negative numbers
    // included, becomes 2, and the largest 64-bit value is cut to the maximum instead of wrapping
    // when it is narrowed.
    const struct {
        std::int64_t asked;
        std::uint32_t taken;
    } cases[] = {
        {1001, 1002}, {1024, 1024}, {3, 4},
        {0, 2},       {-7, 2},      {std::numeric_limits<std::int64_t>::max(), ZEVOFFTDataChannel::maximumFFTLength},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        ZEVOFFTDataChannel channel;
        channel.setChannelSampleRate(48000);
        channel.setFftLength(c.asked);
        EXPECT_EQ(channel.fftLength(), c.taken);
        // The display holds the lines from 0 up to and including N / 2, hence the extra one: 502
        // points for a length of 1002.
        EXPECT_EQ(channel.displayBufferLength(), std::int32_t(c.taken / 2 + 1));
    }
}

TEST(ZEVOFFTDataChannelLengths, TheMinimumLengthRaisesShortLengthsToAnEvenOne)
{
    ZEVOFFTDataChannel channel;
    // The minimum applies before the rounding to even: 100 is raised to 257 and then to 258. In
    // the other order the odd minimum would come out as the length.
    channel.setMinDataBufferLength(257);
    channel.setDataBufferLength(100);
    EXPECT_EQ(channel.dataBufferLength(), 258u);
}

// ---- block assembly ----------------------------------------------------------

TEST(ZEVOFFTDataChannelFeeding, ALongBlockIsFedInPiecesAndOnlyTheLastUpdatesTheDisplay)
{
    RecordingWindow window;
    ZEVOFFTDataChannel channel(&window, 0);
    ffttest::configure(channel, 48000, 1024);
    const auto x = tsl::test::sine(8, 1024, 0.5, 4096);
    channel.addData(x.data(), 4096, 1);
    // 2047, 1024, 1024 and the last sample: four complete blocks, each
    // analysed at once, one display update.
    EXPECT_EQ(channel.analysedBlockCount(), 4u);
    EXPECT_EQ(window.displays, 1);
    // The first piece completes one block and leaves 1023 samples waiting. Each piece of 1024 then
    // completes another and again leaves 1023, so the single last sample fills the fourth block
    // exactly.
    EXPECT_EQ(channel.numberOfSamplesInCurrentBuffer(), 0);
    // The index and the last buffer length describe the caller's block, not the pieces it was cut
    // into: one call, 4096 samples.
    EXPECT_EQ(channel.inputBufferIndex(), 1u);
    EXPECT_EQ(channel.lastBufferLength(), 4096u);

    // A block that fits goes straight in.
    channel.addData(x.data(), 1000, 1);
    EXPECT_EQ(channel.analysedBlockCount(), 4u);
    EXPECT_EQ(channel.numberOfSamplesInCurrentBuffer(), 1000);
    EXPECT_EQ(channel.inputBufferIndex(), 2u);
}

TEST(ZEVOFFTDataChannelFeeding, OverlapGivesTheClosedFormNumberOfBlocks)
{
    constexpr std::uint32_t N = 1024;
    constexpr std::size_t S = 40000;
    const auto x = tsl::test::gaussianNoise(S, 0.1, 5);
    // The last values bring the hop down to its limit. 99.9 % of 1024 is 1022.976, so the overlap
    // is 1022 and the hop 2; 99.99 % gives 1023 and a hop of 1.
    for (float overlap : {0.0f, 50.0f, 75.0f, 90.0f, 99.9f, 99.99f}) {
        SCOPED_TRACE(overlap);
        ZEVOFFTDataChannel channel;
        ffttest::configure(channel, 48000, N);
        ASSERT_TRUE(channel.setOverlapPercentage(overlap));
        const std::uint32_t O = channel.bufferOverlapLength();
        // The product is formed in double from the float percentage, as the 0.01 makes it. The
        // result is floored, so the overlap never reaches N and the hop stays at least 1.
        EXPECT_EQ(O, static_cast<std::uint32_t>(std::floor(N * (overlap * 0.01))));
        ffttest::feed(channel, x, tsl::test::randomLengths(5000, 700, 11));
        const std::uint64_t hop = N - O;
        // The first block needs N samples and each later one a hop. At 50 % that is (40000 - 1024)
        // / 512 = 76 whole hops plus the first block, 77 in all, however the input is cut up.
        EXPECT_EQ(channel.analysedBlockCount(), (S - N) / hop + 1);
    }
}

TEST(ZEVOFFTDataChannelFeeding, OverlapsOfAHundredPercentOrMoreAreRefused)
{
    ZEVOFFTDataChannel channel;
    channel.setFftLength(1024);
    ASSERT_TRUE(channel.setOverlapPercentage(50.0f));
    // A refused value must leave the earlier 50 % in force. NaN is in the list because comparisons
    // with it are false, so a check that only looks for values too small or too large would let it
    // pass.
    for (float bad :
         {100.0f, 150.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        EXPECT_FALSE(channel.setOverlapPercentage(bad)) << bad;
        EXPECT_EQ(channel.overlapPercentage(), 50.0f);
        EXPECT_EQ(channel.bufferOverlapLength(), 512u);
    }
    // Just below 100 % every block still takes a new sample.
    ASSERT_TRUE(channel.setOverlapPercentage(99.99999f));
    EXPECT_EQ(channel.bufferOverlapLength(), 1023u);
    const auto x = tsl::test::gaussianNoise(1024 + 50, 0.1, 3);
    channel.addData(x.data(), static_cast<int>(x.size()), 1);
    // With a hop of one sample, the first 1024 samples give one block and the other 50 give one
    // each.
    EXPECT_EQ(channel.analysedBlockCount(), 51u);
}

TEST(ZEVOFFTDataChannelFeeding, OneBlockAndRandomBlockLengthsGiveTheSameSpectrum)
{
    const auto x = tsl::test::gaussianNoise(60000, 0.2, 17);
    // Runs the same samples through a fresh channel with decimation, overlap, weighting and
    // averaging all active, so state lost at a block boundary in any of these stages would show up
    // in the returned spectrum.
    auto run = [&](const std::vector<int>& lengths, int stride) {
        ZEVOFFTDataChannel channel;
        channel.setChannelSampleRate(48000);
        channel.setFftLength(2048);
        channel.setWindowingSelection(5);
        channel.setOverlapPercentage(50);
        channel.setFrequencySpanSelection(2);
        channel.setFrequencyWeightingSelection(1);
        channel.setAveragingSelection(1);
        // The 60000 samples become 15000 after decimation by 4, which is 13 blocks at a hop of
        // 1024. With 1000 averages the linear average does not complete and restart, so the result
        // still depends on all the blocks.
        channel.setNumberOfAverages(1000);
        if (stride == 1) {
            ffttest::feed(channel, x, lengths);
        } else {
            // Interleaved with another channel's samples and a guard after
            // the last frame: neither may reach the spectrum.
            std::vector<float> frames(x.size() * stride + 1, std::numeric_limits<float>::quiet_NaN());
            for (std::size_t i = 0; i < x.size(); ++i)
                frames[i * stride] = x[i];
            std::size_t at = 0;
            for (std::size_t k = 0; at < x.size(); ++k) {
                const int n = static_cast<int>(std::min<std::size_t>(lengths[k % lengths.size()], x.size() - at));
                // The length counts frames, not floats, while the pointer moves by frames times
                // the stride. A read of the wrong slot picks up a NaN, which would spread through
                // the transform.
                channel.addData(frames.data() + at * stride, n, stride);
                at += n;
            }
        }
        EXPECT_GT(channel.analysedBlockCount(), 10u);
        return ffttest::spectrum(channel);
    };
    // The comparisons below are exact, not within a tolerance: cutting the input differently must
    // lead to the same arithmetic in the same order.
    const auto whole = run({static_cast<int>(x.size())}, 1);
    for (float v : whole)
        ASSERT_TRUE(std::isfinite(v));
    EXPECT_EQ(run(tsl::test::randomLengths(3000, 900, 4), 1), whole);
    EXPECT_EQ(run(tsl::test::randomLengths(3000, 9000, 5), 1), whole);
    // One sample per call puts a call boundary at every decimator phase and every position in the
    // block.
    EXPECT_EQ(run({1}, 1), whole);
    EXPECT_EQ(run(tsl::test::randomLengths(3000, 600, 6), 2), whole);
}

TEST(ZEVOFFTDataChannelFeeding, TheDecimatorPhaseCarriesAcrossBlocks)
{
    // Without the anti-alias filter the block holds exactly every second
    // input sample: 0, 2, 4 of the first five, then 1, 3 of the next five
    // (input samples 6 and 8), and so on.
    ZEVOFFTDataChannel channel;
    channel.setChannelSampleRate(48000);
    channel.setFftLength(256);
    channel.setAntialiasing(false);
    channel.setFrequencySpanSelection(1);
    std::vector<float> ramp(100);
    for (std::size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = float(i);
    ffttest::feed(channel, ramp, {5});
    // A decimator that started anew with each call would keep three of every five samples, 60
    // instead of 50. The FFT length of 256 is longer than either, so the samples stay in the ping
    // buffer to be read.
    ASSERT_EQ(channel.numberOfSamplesInCurrentBuffer(), 50);
    for (int k = 0; k < 50; ++k)
        ASSERT_EQ(channel.pingDataBuffer()[k], 2.0f * k) << k;
}

TEST(ZEVOFFTDataChannelFeeding, AFrozenChannelCountsBlocksAndIgnoresTheirSamples)
{
    ZEVOFFTDataChannel channel;
    ffttest::configure(channel, 48000, 256);
    const auto x = tsl::test::sine(4, 256, 0.5, 300);
    channel.setFreezeDisplay(true);
    for (int k = 0; k < 12; ++k)
        channel.addData(x.data(), 300, 1);
    // Twelve calls leave the index at 2, so it is not a plain running total.
    EXPECT_EQ(channel.inputBufferIndex(), 2u);
    EXPECT_EQ(channel.numberOfSamplesInCurrentBuffer(), 0);
    EXPECT_EQ(channel.analysedBlockCount(), 0u);
    EXPECT_EQ(channel.lastBufferLength(), 0u);
}

TEST(ZEVOFFTDataChannelFeeding, AChannelWithoutBuffersDropsItsInput)
{
    ZEVOFFTDataChannel channel;
    // No FFT length has been set, so there is nothing to fill. The 5000 samples test the
    // long-block path and the 10 the direct one; both calls are still counted.
    const auto x = tsl::test::sine(4, 256, 0.5, 5000);
    channel.addData(x.data(), 5000, 1);
    channel.addData(x.data(), 10, 1);
    EXPECT_EQ(channel.analysedBlockCount(), 0u);
    EXPECT_EQ(channel.inputBufferIndex(), 2u);
}

// ---- averaging as the window sees it -----------------------------------------

// Blocks of N = 256 whose spectra are the given amplitudes at bin 8.
std::vector<float> blocksWithAmplitudes(const std::vector<double>& amplitudes)
{
    std::vector<float> x;
    for (double a : amplitudes) {
        const auto block = tsl::test::sine(8, 256, a, 256);
        x.insert(x.end(), block.begin(), block.end());
    }
    return x;
}

// Holds one reading and one count per block. The window lives here because the channel exists only
// inside runAveraging, while the recorded events are examined after it has returned.
struct AveragingRun {
    std::vector<float> bin8;
    std::vector<std::uint32_t> counts;
    RecordingWindow window;
};

// Fills a caller's object instead of returning one, since the fatal assertions need a function
// that returns void.
void runAveraging(AveragingRun& run, std::uint32_t mode, std::uint32_t K, const std::vector<double>& amplitudes)
{
    run.window.watchBin = 8;
    ZEVOFFTDataChannel channel(&run.window, 0);
    ffttest::configure(channel, 48000, 256);
    ASSERT_TRUE(channel.setAveragingSelection(mode));
    channel.setNumberOfAverages(K);
    const auto x = blocksWithAmplitudes(amplitudes);
    for (std::size_t b = 0; b < amplitudes.size(); ++b) {
        // Each call brings exactly one block, and the analysis is finished when addData returns,
        // so the result can be read straight away.
        channel.addData(x.data() + b * 256, 256, 1);
        run.bin8.push_back(channel.functionResultBuffer()[8]);
        run.counts.push_back(channel.currentAverageCount());
    }
}

void expectValues(const std::vector<float>& got, const std::vector<double>& expected)
{
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], expected[i], 1e-5 * expected[i]) << "block " << i;
}

TEST(ZEVOFFTDataChannelAveraging, LinearAveragesCompleteAfterKBlocksAndRestart)
{
    AveragingRun run;
    runAveraging(run, 1, 3, {3, 6, 9, 12, 3});
    // With K = 3 the running means are 3, (3 + 6) / 2 = 4.5 and 18 / 3 = 6. The fourth block
    // starts afresh at 12, and the fifth gives (12 + 3) / 2 = 7.5.
    expectValues(run.bin8, {3, 4.5, 6, 12, 7.5});
    EXPECT_EQ(run.counts, (std::vector<std::uint32_t> {1, 2, 3, 1, 2}));
    // Told after the third block: the new scale first, then the count.
    EXPECT_EQ(run.window.events, "DDUADDD");
    ASSERT_EQ(run.window.valuesAtComplete.size(), 1u);
    EXPECT_NEAR(run.window.valuesAtComplete[0], 6.0, 1e-5);
    // The window is told while the finished average and its count of 3 still stand. The restart
    // comes only with the next block.
    EXPECT_EQ(run.window.countsAtComplete[0], 3u);
}

TEST(ZEVOFFTDataChannelAveraging, PeakHoldRestartsAfterEveryKBlocks)
{
    AveragingRun run;
    runAveraging(run, 3, 2, {1, 5, 2, 3});
    // With K = 2 the third block starts a new hold and reads 2; without the restart it would still
    // show the 5 from the block before.
    expectValues(run.bin8, {1, 5, 2, 3});
    EXPECT_EQ(run.window.events, "DUADDUAD");
}

TEST(ZEVOFFTDataChannelAveraging, ExponentialTakesTheFirstBlockAndThenATenth)
{
    AveragingRun run;
    runAveraging(run, 2, 10, {1, 2, 2});
    // Each block after the first moves the value a tenth of the way to the new reading: 1 + 0.1 *
    // (2 - 1) = 1.1, then 1.1 + 0.1 * 0.9 = 1.19. The count goes on, but no completion is
    // reported.
    expectValues(run.bin8, {1, 1.1, 1.19});
    EXPECT_EQ(run.counts, (std::vector<std::uint32_t> {1, 2, 3}));
    EXPECT_EQ(run.window.averagingCompletes, 0);
}

TEST(ZEVOFFTDataChannelAveraging, NoneShowsEachBlockAndOneAverageIsTheLeast)
{
    AveragingRun none;
    runAveraging(none, 0, 10, {3, 6});
    expectValues(none.bin8, {3, 6});
    EXPECT_EQ(none.counts, (std::vector<std::uint32_t> {0, 0}));

    // K = 0 counts as one block per average: every block completes one.
    AveragingRun single;
    runAveraging(single, 1, 0, {3, 6, 9});
    expectValues(single.bin8, {3, 6, 9});
    EXPECT_EQ(single.window.averagingCompletes, 3);
}

TEST(ZEVOFFTDataChannelAveraging, ANewLengthOrModeRestartsTheCountAToolStartSparesARunningExponential)
{
    ZEVOFFTDataChannel channel;
    ffttest::configure(channel, 48000, 256);
    channel.setAveragingSelection(2);
    channel.setNumberOfAverages(10);
    const auto x = blocksWithAmplitudes({1, 1, 1});
    channel.addData(x.data(), 768, 1);
    EXPECT_EQ(channel.currentAverageCount(), 3u);
    // An exponential average has no end to start over from, so the reset leaves its count alone,
    // and so does a new number of averages. A new FFT length cannot keep it, because the old lines
    // no longer match.
    channel.resetCurrentBuffer();
    EXPECT_EQ(channel.currentAverageCount(), 3u);
    channel.setNumberOfAverages(20);
    EXPECT_EQ(channel.currentAverageCount(), 3u);
    channel.setFftLength(512);
    EXPECT_EQ(channel.currentAverageCount(), 0u);
    channel.setAveragingSelection(1);
    channel.addData(x.data(), 512, 1);
    EXPECT_EQ(channel.currentAverageCount(), 1u);
    // The same reset does clear a linear average, which has to begin again from its first block.
    channel.resetCurrentBuffer();
    EXPECT_EQ(channel.currentAverageCount(), 0u);
}

// ---- triggers ------------------------------------------------------------------

struct TriggeredChannel {
    // The window is declared before the channel that is given its address, so it is built first
    // and destroyed last.
    RecordingWindow window;
    ZEVOInputTrigger trigger;
    ZEVOFFTDataChannel channel {&window, 0};

    explicit TriggeredChannel(std::uint64_t mode)
    {
        ffttest::configure(channel, 48000, 256);
        trigger.setTriggerModeIdx(mode);
        trigger.setTriggerAllChannels(true);
        // The link is made in both directions: the trigger has the channel as a destination, and
        // the channel knows the trigger it is to follow.
        trigger.addTriggerDestination(&channel);
        channel.setTrigger(&trigger);
    }
    // A block as the window delivers it: the trigger first, then the channel.
    void deliver(const std::vector<float>& x)
    {
        trigger.findTriggerPointInData(x.data(), static_cast<int>(x.size()), 1);
        channel.addData(x.data(), static_cast<int>(x.size()), 1);
    }
};

std::vector<float> stepAt(std::size_t at, std::size_t n)
{
    // The signal is flat below zero, jumps up at the given sample and then climbs by 0.001 per
    // sample, so a value read back from a buffer tells how far behind the step it was.
    std::vector<float> x(n, -0.5f);
    for (std::size_t i = at; i < n; ++i)
        x[i] = 0.5f + 0.001f * float(i - at);
    return x;
}

TEST(ZEVOFFTDataChannelTrigger, ABlockStartsAtTheTriggerSample)
{
    TriggeredChannel t(ZEVOInputTrigger::FreeRun);
    t.deliver(stepAt(100, 200));
    // Of the 200 samples the 100 before the step are dropped. The last one kept is 99 behind it,
    // 0.5 + 0.099 = 0.599.
    ASSERT_EQ(t.channel.numberOfSamplesInCurrentBuffer(), 100);
    EXPECT_FLOAT_EQ(t.channel.pingDataBuffer()[0], 0.5f);
    EXPECT_FLOAT_EQ(t.channel.pingDataBuffer()[99], 0.599f);
}

TEST(ZEVOFFTDataChannelTrigger, ATriggerPointBeyondADecimatedPieceSkipsNoMoreThanTheBlock)
{
    // A block of 2101 samples goes in pieces of 511; the trigger point lies
    // in the third piece. The decimated block must start at it.
    TriggeredChannel t(ZEVOInputTrigger::FreeRun);
    t.channel.setAntialiasing(false);
    t.channel.setFrequencySpanSelection(2);
    std::vector<float> x(2101, -0.5f);
    // From the trigger point on, each sample carries its own input index, so the buffer shows
    // directly which samples were kept.
    for (std::size_t i = 1301; i < x.size(); ++i)
        x[i] = float(i);
    t.deliver(x);
    // Kept input samples are 0, 4, 8 …; the first at or after 1301 is 1304.
    EXPECT_EQ(t.channel.analysedBlockCount(), 0u);
    ASSERT_TRUE(t.channel.currentBufferIsPing());
    EXPECT_EQ(t.channel.pingDataBuffer()[0], 1304.0f);
    EXPECT_EQ(t.channel.pingDataBuffer()[199], 2100.0f);
    // From 1304 to 2100 in steps of 4 there are 796 / 4 + 1 = 200 samples, too few for a block of
    // 256, so they are still waiting in the ping buffer.
    EXPECT_EQ(t.channel.numberOfSamplesInCurrentBuffer(), 200);
}

TEST(ZEVOFFTDataChannelTrigger, NormalModeWaitsAndSingleShotStopsAfterOneSpectrum)
{
    TriggeredChannel normal(ZEVOInputTrigger::Normal);
    const std::vector<float> flat(300, -0.5f);
    normal.deliver(flat);
    normal.deliver(flat);
    EXPECT_EQ(normal.channel.analysedBlockCount(), 0u);
    // The step at sample 10 leaves 290 samples, enough for one block of 256. The flat blocks
    // before it had no trigger point and contributed nothing.
    normal.deliver(stepAt(10, 300));
    EXPECT_EQ(normal.channel.analysedBlockCount(), 1u);
    EXPECT_FLOAT_EQ(normal.channel.pingDataBuffer()[0], 0.5f);

    TriggeredChannel single(ZEVOInputTrigger::SingleShot);
    single.deliver(stepAt(10, 300));
    EXPECT_EQ(single.channel.analysedBlockCount(), 1u);
    // The channel stops itself after its one spectrum and the window is told once; a second block
    // with a valid step is then ignored.
    EXPECT_FALSE(single.channel.channelIsRunning());
    EXPECT_EQ(single.window.instrumentUpdates, 1);
    single.deliver(stepAt(10, 300));
    EXPECT_EQ(single.channel.analysedBlockCount(), 1u);
}

// ---- threads ---------------------------------------------------------------------

TEST(ZEVOFFTDataChannelThreads, FeedingWhileTheMainThreadChangesSettings)
{
    RecordingWindow window;
    ZEVOFFTDataChannel channel(&window, 0);
    channel.setChannelSampleRate(48000);
    channel.setFftLength(1024);
    channel.setAutoScale(ZEVODataChannel::AutoScaleFollow);
    const auto x = tsl::test::gaussianNoise(48000, 0.3, 9);
    std::atomic<bool> stop {false};
    std::thread worker([&] {
        std::size_t at = 0;
        while (!stop.load()) {
            channel.addData(x.data() + at, 512, 1);
            // The offset stays below the size minus 512, so the next 512 samples lie inside the
            // noise buffer.
            at = (at + 512) % (x.size() - 512);
            // A device delivers between pauses, not back to back.
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
    });
    const std::int64_t lengths[] = {256, 4096, 1002, 2048, 512};
    // The settings cycle with different periods, so the combinations keep changing from round to
    // round while the worker is feeding.
    for (int round = 0; round < 60; ++round) {
        channel.setFftLength(lengths[round % 5]);
        channel.setOverlapPercentage(float(round % 4) * 25.0f);
        channel.setFrequencySpanSelection(round % 4);
        channel.setFrequencyWeightingSelection(round % 3);
        channel.setWindowingSelection(round % 7);
        channel.setAveragingSelection(round % 4);
        channel.setVerticalScaleType(round % 3);
        channel.setHorizontalScaleType(round % 2);
        channel.setGuardbanding(round % 2 == 0);
        channel.setLevelType(round % 3);
        channel.setAntialiasing(round % 5 != 0);
        channel.setNumberOfAverages(1 + round % 9);
        channel.setVerticalOffset(0.1 * (round % 10));
        channel.resetCurrentBuffer();
        (void)channel.yDataValueAtIndex(round);
        (void)channel.THD(3, 5);
        const auto copy = channel.copy();
        // Only this thread changes the length, so the copy and the channel must agree on it even
        // though samples arrive while the copy is made.
        ASSERT_EQ(copy->dataBufferLength(), channel.dataBufferLength());
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    stop = true;
    // The worker has to be finished before the spectrum is read, otherwise it could still be
    // writing to it.
    worker.join();
    EXPECT_GT(channel.analysedBlockCount(), 0u);
    for (float v : ffttest::spectrum(channel))
        ASSERT_TRUE(std::isfinite(v));
}

} // namespace

// Before a sample arrives, a channel's display may be computed (a scale
// change, a window showing it): the peaks then read as no value, not as the
// extremes' reset values times the sensitivity.
TEST(ZEVOFFTDataChannelStatistics, PeaksAreNoValueUntilASampleArrives)
{
    chantest::useMemoryDefaults();
    ZEVODataChannel scope;
    ZEVOFFTDataChannel spectrum;
    // Both kinds of channel go through the base class pointer, so the same calls and expectations
    // hold for each.
    for (ZEVODataChannel* channel : std::initializer_list<ZEVODataChannel*> {&scope, &spectrum}) {
        SCOPED_TRACE(channel == &scope ? "time domain" : "spectrum");
        channel->setChannelSampleRate(48000);
        channel->setChannelSensitivity(2.5);
        channel->updateDisplayYBuffer();
        const ZEVOChannelStatistics fresh = channel->statistics();
        EXPECT_FALSE(fresh.hasPeaks);
        EXPECT_EQ(fresh.positivePeak, 0.0f);
        EXPECT_EQ(fresh.negativePeak, 0.0f);
        EXPECT_FALSE(channel->copy()->statistics().hasPeaks) << "nor does a capture of it";
    }
    // The time-domain channel's first block gives them.
    {
        ZEVODataChannel* channel = &scope;
        const std::vector<float> block =
            tsl::test::sine(1000, 48000, 0.4, std::max<std::size_t>(channel->dataBufferLength(), 48000) * 2);
        channel->addData(block.data(), static_cast<int>(block.size()), 1);
        channel->updateDisplayYBuffer();
        const ZEVOChannelStatistics measured = channel->statistics();
        EXPECT_TRUE(measured.hasPeaks);
        // The peaks are in sensitivity units: an amplitude of 0.4 times the 2.5 set above gives
        // 1.0.
        EXPECT_NEAR(measured.positivePeak, 1.0, 0.01);
        EXPECT_NEAR(measured.negativePeak, -1.0, 0.01);
    }
}
