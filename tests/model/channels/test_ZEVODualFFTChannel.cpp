// Dual-channel FFT channel: reference delay, block pairs, averaging, source
// correction, the impulse-response window, per-function display settings,
// archive, capture and the export layouts.

#include "DualFFTTestSupport.h"
#include "TestSignals.h"

#include "KeyedArchiver.h"
#include "KeyedUnarchiver.h"
#include "NotificationCenter.h"
#include "ScriptCommand.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <sstream>

using namespace dualtest;

namespace {

// Counts the delay-change notifications that come from one sender. Both the registration and the
// lambda hold this object's address, so it has to stay where it was constructed; the destructor
// removes the registration, after which a later post can no longer reach a dead counter.
struct DelayNotices {
    explicit DelayNotices(const void* sender)
    {
        tsl::NotificationCenter::defaultCenter().addObserver(this,
                                                             ZEVODualFFTDataChannel::referenceDelayChangedNotification,
                                                             sender, [this](const tsl::Notification&) { ++count; });
    }
    ~DelayNotices() { tsl::NotificationCenter::defaultCenter().removeObserver(this); }
    int count = 0;
};

// A bin-centred cosine of amplitude a at bin 8: with the uniform window its
// scaled bin is a/2, so Gxx[8] = a²/4.
std::vector<float> cosine(double a, std::uint32_t N, std::size_t count)
{
    // The phase starts at zero on every call and bin 8 completes 8 whole periods in N samples, so
    // a block of N samples has no leakage and successive calls differ only in amplitude.
    std::vector<float> x(count);
    for (std::size_t i = 0; i < count; ++i)
        x[i] = static_cast<float>(a * std::cos(2.0 * pi * 8.0 * double(i) / N));
    return x;
}

// Archives in memory and decodes under the same key, "root", giving the caller an independent
// channel to own. Callers check it for null before using it.
std::unique_ptr<ZEVODualFFTDataChannel> roundTrip(const ZEVODualFFTDataChannel& ch)
{
    tsl::KeyedArchiver a;
    a.encodeObject("root", &ch);
    tsl::KeyedUnarchiver u(a.encodedData());
    return u.decodeOwnedObject<ZEVODualFFTDataChannel>("root");
}

} // namespace

// The setter takes any number and forces it into range: 1.5 samples truncate to 1, a negative time
// and NaN become 0, and ten blocks are held to one block of N samples.
TEST(ZEVODualFFTChannel, ReferenceDelayIsWholeSamplesWithinTheRecordAndAnnounced)
{
    struct Case {
        double seconds;
        std::uint32_t samples;
    };
    const std::uint32_t N = 1024;
    const Case cases[] = {{1.5 / rate, 1}, {-1.0, 0}, {std::nan(""), 0}, {100.0 / rate, 100}, {10.0 * N / rate, N}};
    ZEVODualFFTDataChannel ch;
    configure(ch, N, 0, 1);
    DelayNotices notices(&ch);
    int expected = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        ch.setReferenceTimeDelay(c.seconds);
        EXPECT_EQ(ch.referenceDelayInSamples(), c.samples);
        EXPECT_EQ(ch.referenceDelaySamplesRemaining(), c.samples);
        EXPECT_DOUBLE_EQ(ch.referenceTimeDelay(), c.samples / rate);
        // One notification per call, even when the value stays the same: the second and third
        // cases both end at 0 samples and each still raises the count.
        EXPECT_EQ(notices.count, ++expected);
    }
    // A new rate keeps the delay in seconds.
    ch.setReferenceTimeDelay(10.0 / rate);
    // The seconds are what is stored: 10 samples at the old rate last as long as 20 at twice the
    // rate, so the sample count has to be worked out again.
    ch.setChannelSampleRate(2.0 * rate);
    EXPECT_EQ(ch.referenceDelayInSamples(), 20u);
}

TEST(ZEVODualFFTChannel, ScriptsSetTheReferenceDelayByTheChannelsRules)
{
    // Whole samples (a time of samples / rate is that many samples), from 0
    // to one block; anything else is refused and leaves the delay.
    struct Case {
        double seconds;
        bool taken;
        std::uint32_t samples;
    };
    const std::uint32_t N = 1024;
    // The order matters. The fourth case sets the delay to N, and each refused case after it
    // expects N because a refusal must leave that value alone. The plain setter would instead
    // clamp N + 1 samples and turn a negative time into 0.
    const Case cases[] = {
        {549.0 / rate, true, 549},  {12.7 / rate, true, 12}, {0.0, true, 0},           {N / rate, true, N},
        {(N + 1) / rate, false, N}, {-1.0 / rate, false, N}, {std::nan(""), false, N}, {HUGE_VAL, false, N},
    };
    ZEVODualFFTDataChannel ch;
    configure(ch, N, 0, 1);
    const tsl::ScriptPropertyDefinition* delay = ch.scriptProperties().property("referenceTimeDelay");
    ASSERT_NE(delay, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        tsl::ScriptCommand command("set");
        {
            // The refusal is reported through the command that is executing, so the property has
            // to be set while this object lives; the error number is then read from the same
            // command.
            tsl::ScriptCommand::Execution execution(command);
            delay->set(tsl::ScriptParameter(tsl::Value(c.seconds)));
        }
        EXPECT_EQ(command.errorNumber(), c.taken ? 0 : tsl::kScriptErrorInvalidValue);
        EXPECT_EQ(ch.referenceDelayInSamples(), c.samples);
        // Reading the property back gives the whole-sample delay in seconds, so 12.7 / rate
        // returns as 12 / rate.
        EXPECT_DOUBLE_EQ(delay->get().value().toDouble(), c.samples / rate);
    }
}

// With a delay of 5 and deliveries of 2 samples, the first two deliveries are dropped whole (5, 3,
// 1 remaining). The third loses only its first sample, so its second, 2.0, becomes the first one
// stored. The count therefore has to carry over between deliveries and can end in the middle of
// one.
TEST(ZEVODualFFTChannel, DelayDropsTheFirstMeasurementSamplesAcrossBlocksAndRearmsOnReset)
{
    ZEVODualFFTDataChannel ch;
    configure(ch, 256, 0, 1);
    ch.setReferenceTimeDelay(5.0 / rate);
    const float block[2] = {1.0f, 2.0f};
    for (int i = 0; i < 3; ++i)
        ch.addData(block, 2, 1);
    EXPECT_EQ(ch.referenceDelaySamplesRemaining(), 0u);
    EXPECT_EQ(ch.numberOfSamplesInCurrentBuffer(), 1);
    EXPECT_EQ(ch.pingDataBuffer()[0], 2.0f);
    // A reset empties the buffer and also restores the full count of 5; without that, the
    // measurement would restart undelayed against the reference.
    ch.resetCurrentBuffer();
    EXPECT_EQ(ch.referenceDelaySamplesRemaining(), 5u);
    EXPECT_EQ(ch.numberOfSamplesInCurrentBuffer(), 0);
}

TEST(ZEVODualFFTChannel, EveryBlockPairIsAnalysedOnceWhateverTheBlockLengths)
{
    const std::uint32_t N = 512;
    for (const float overlap : {0.0f, 50.0f}) {
        SCOPED_TRACE(overlap);
        ZEVODualFFTDataChannel ch;
        configure(ch, N, 0, 1);
        ch.setOverlapPercentage(overlap);
        std::mt19937 generator(7);
        // No delivery is longer than N / 2, which is one hop at 50 % overlap, so a single delivery
        // completes at most one block. The expectations don't depend on the particular lengths
        // drawn, which matters because the standard leaves the distribution's algorithm to the
        // library.
        std::uniform_int_distribution<int> length(1, int(N) / 2);
        const std::vector<float> x = tsl::test::gaussianNoise(40 * N, 1.0, 1);
        std::vector<int> lengths(2000);
        for (int& n : lengths)
            n = length(generator);
        feed(ch, x, x, lengths);
        const std::uint32_t hop = N - ch.bufferOverlapLength();
        // The first block needs N samples and each further one a hop. For 40·512 = 20480 samples
        // that is 40 pairs without overlap (hop 512) and 79 with a hop of 256.
        EXPECT_EQ(ch.completedPairCount(), (x.size() - N) / hop + 1);
        EXPECT_EQ(ch.analysedPairCount(), ch.completedPairCount());
        EXPECT_EQ(ch.droppedPairCount(), 0u);
        EXPECT_NEAR(meanOver(function(ch, 4), 1, N / 2), 1.0, 1e-4);
    }
}

TEST(ZEVODualFFTChannel, LongDeliveriesPairOnlyBlocksOfTheSameTime)
{
    // Deliveries of 3·N complete three blocks of one input before the other
    // input gets any. The last two blocks of each input are kept, so the
    // second and third blocks of both meet; no block meets one of another
    // time (coherence 1 on noise).
    const std::uint32_t N = 256;
    ZEVODualFFTDataChannel ch;
    // The average is set longer than the number of pairs the test makes, so all of them stay in
    // one average. That gives the coherence its force: for a single block it is 1 whatever the
    // inputs, and only averaging several pairs lets a mismatch in time lower it.
    configure(ch, N, 1, 100);
    const std::vector<float> x = tsl::test::gaussianNoise(12 * N, 1.0, 4);
    for (std::size_t at = 0; at < x.size(); at += 3 * N) {
        ch.addData(x.data() + at, 3 * N, 1);
        ch.addReferenceData(x.data() + at, 3 * N, 1);
        ch.waitForAnalyses();
    }
    EXPECT_EQ(ch.numberOfSamplesInCurrentBuffer(), 0);
    EXPECT_EQ(ch.numberOfSamplesInCurrentRefBuffer(), 0);
    // Four rounds of three blocks, with two kept per input in each round, make 4 · 2 = 8 pairs;
    // the first block of each round finds no partner.
    EXPECT_EQ(ch.analysedPairCount(), 8u);
    EXPECT_EQ(ch.completedPairCount(), 8u);
    EXPECT_EQ(ch.realignmentCount(), 0u) << "an input behind only until its delivery comes has lost nothing";
    EXPECT_NEAR(meanOver(function(ch, 4), 1, N / 2), 1.0, 1e-4);
    EXPECT_NEAR(meanOver(function(ch, 0), 1, N / 2), 1.0, 1e-4);
}

TEST(ZEVODualFFTChannel, AnInputThatLostSamplesIsRealignedAndPairsResume)
{
    // One input loses three blocks' worth of samples (a dropped input block
    // on its way from the device); it is delivered after the other, as the
    // device's input comes after its output. Its blocks can never meet the
    // other's by number again: both restart, and every later pair is of
    // one time (coherence 1 over the averages).
    const std::uint32_t N = 256;
    const int piece = 64;
    const std::vector<float> x = tsl::test::gaussianNoise(40 * N, 1.0, 9);
    for (const bool measurementLoses : {true, false}) {
        SCOPED_TRACE(measurementLoses ? "measurement loses" : "reference loses");
        ZEVODualFFTDataChannel ch;
        configure(ch, N, 1, 100);
        for (std::size_t at = 0; at < x.size(); at += piece) {
            // The gap covers samples 2048 to 2815, twelve pieces or exactly three blocks. The
            // losing input's later blocks therefore still start on true block boundaries but carry
            // numbers three too low, so the slip shows in the numbering and not in the fill level.
            const bool lost = at >= 8 * N && at < 11 * N;
            const float* d = x.data() + at;
            if (measurementLoses) {
                ch.addReferenceData(d, piece, 1);
                if (!lost)
                    ch.addData(d, piece, 1);
            } else {
                ch.addData(d, piece, 1);
                if (!lost)
                    ch.addReferenceData(d, piece, 1);
            }
            ch.waitForAnalyses();
        }
        // 8 pairs before the loss; after it, every whole block but the one
        // or two in which the slip is found.
        EXPECT_EQ(ch.realignmentCount(), 1u);
        // After the gap 40 − 11 = 29 whole blocks remain; allowing two for finding the slip, at
        // least 8 + 29 − 2 = 35 pairs must complete.
        EXPECT_GE(ch.completedPairCount(), 8u + (x.size() - 11 * N) / N - 2);
        // Each completed pair ends up either analysed or dropped. This holds only once the
        // analysis is idle, which the wait at the end of each round ensures.
        EXPECT_EQ(ch.analysedPairCount() + ch.droppedPairCount(), ch.completedPairCount());
        EXPECT_NEAR(meanOver(function(ch, 4), 1, N / 2), 1.0, 1e-4);
    }
}

TEST(ZEVODualFFTChannel, InputLostBeforeTheFirstPairIsToldAndPairsStillMeet)
{
    // The device reports what an input lost on its way in. Unequal losses,
    // of no whole number of blocks and before any pair, put the inputs back
    // in step; a loss both inputs share leaves them as they are. Every pair
    // is then of one time: coherence 1 and |H1| 1 on noise.
    const std::uint32_t N = 256;
    const int piece = 64;
    const std::vector<float> x = tsl::test::gaussianNoise(40 * N, 1.0, 11);
    struct Case {
        const char* what;
        int measurementLost, referenceLost; // pieces, from the third on
        std::uint64_t realignments;
    };
    // Losses start at the third piece, sample 128, halfway through the first block. 11 pieces are
    // 704 samples (2.75 blocks) and 5 are 320 (1.25 blocks). In the last case the reference's loss
    // is told at piece 7 and the measurement's at piece 13, with data in between, hence two
    // realignments.
    for (const Case c : {Case {"measurement loses 704", 11, 0, 1}, Case {"reference loses 320", 0, 5, 1},
                         Case {"both lose 448", 7, 7, 0}, Case {"reference 320, later measurement 704", 11, 5, 2}}) {
        SCOPED_TRACE(c.what);
        ZEVODualFFTDataChannel ch;
        configure(ch, N, 1, 100);
        for (int k = 0; k * piece < int(x.size()); ++k) {
            const float* d = x.data() + std::ptrdiff_t(k) * piece;
            const bool referenceLoses = k >= 2 && k < 2 + c.referenceLost;
            const bool measurementLoses = k >= 2 && k < 2 + c.measurementLost;
            // A loss is told after the gap and before the first piece that follows it, so the
            // channel knows of the shift before it stores samples from beyond the gap. When both
            // inputs lose the same amount, both calls fall in the same round ahead of any data and
            // cancel out.
            if (c.referenceLost > 0 && k == 2 + c.referenceLost)
                ch.inputLost(false, std::uint64_t(c.referenceLost) * piece);
            if (c.measurementLost > 0 && k == 2 + c.measurementLost)
                ch.inputLost(true, std::uint64_t(c.measurementLost) * piece);
            if (!referenceLoses)
                ch.addReferenceData(d, piece, 1);
            if (!measurementLoses)
                ch.addData(d, piece, 1);
            ch.waitForAnalyses();
        }
        EXPECT_EQ(ch.realignmentCount(), c.realignments);
        // The longest gap ends at sample 832, leaving 9408 samples or 36 whole blocks; the bound
        // of 40 − 6 = 34 leaves room for the blocks given up while realigning.
        EXPECT_GE(ch.analysedPairCount(), x.size() / N - 6);
        EXPECT_NEAR(meanOver(function(ch, 4), 1, N / 2), 1.0, 1e-4);
        EXPECT_NEAR(meanOver(function(ch, 0), 1, N / 2), 1.0, 1e-3);
    }
}

TEST(ZEVODualFFTChannel, AnInputCatchingUpInSmallDeliveriesIsNotRealigned)
{
    // The reference runs twelve blocks ahead, then the measurement follows
    // in short deliveries: it gains on every one, so nothing is restarted
    // and its last two blocks meet the reference's last two.
    const std::uint32_t N = 256;
    const std::vector<float> x = tsl::test::gaussianNoise(12 * N, 1.0, 5);
    ZEVODualFFTDataChannel ch;
    configure(ch, N, 1, 100);
    for (std::size_t at = 0; at < x.size(); at += 64)
        ch.addReferenceData(x.data() + at, 64, 1);
    // Deliveries of 16 samples take 16 calls to fill one block, so the measurement is many calls
    // behind for a long time. Being behind must not by itself count as a loss; compare the test
    // above, where the lagging input never gains.
    for (std::size_t at = 0; at < x.size(); at += 16)
        ch.addData(x.data() + at, 16, 1);
    ch.waitForAnalyses();
    EXPECT_EQ(ch.realignmentCount(), 0u);
    // The reference keeps only its last two blocks, so measurement blocks 1 to 10 find no partner
    // and blocks 11 and 12 make the two pairs.
    EXPECT_EQ(ch.completedPairCount(), 2u);
    EXPECT_NEAR(meanOver(function(ch, 4), 1, N / 2), 1.0, 1e-4);
}

// Each block is a cosine of known amplitude with y = 2x, so at bin 8 Gxx is a²/4, Gxy twice that
// and Gyy four times that. Every expected value follows from the amplitudes by the rule of the
// averaging mode.
TEST(ZEVODualFFTChannel, AveragingModesFoldAllFiveSpectraWithOneCount)
{
    const std::uint32_t N = 256;
    const double a[] = {1.0, 2.0, 3.0, 4.0, 5.0};
    // The channel keeps a pointer to the window, so the window has to outlive it. Each block below
    // therefore declares the window before the channel, which makes it the later of the two to be
    // destroyed.
    auto run = [&](std::uint32_t mode, std::size_t blocks, RecordingWindow& window) {
        auto ch = std::make_unique<ZEVODualFFTDataChannel>(&window, 0);
        configure(*ch, N, mode, 4);
        for (std::size_t b = 0; b < blocks; ++b) {
            const std::vector<float> x = cosine(a[b], N, N);
            std::vector<float> y(x);
            for (float& v : y)
                v *= 2.0f;
            feed(*ch, x, y, {int(N)});
        }
        return ch;
    };
    {
        SCOPED_TRACE("linear");
        RecordingWindow window;
        auto ch = run(1, 4, window);
        // The mean of the four powers is (1 + 4 + 9 + 16) / 4 = 7.5, and the cosine's factor of
        // 1/4 makes Gxx 1.875; Gxy is then 3.75 and Gyy 7.5.
        EXPECT_NEAR(ch->Gxx()[8], (1 + 4 + 9 + 16) / 4.0 / 4.0, 1e-5);
        EXPECT_NEAR(ch->GxyReal()[8], 2.0 * (1 + 4 + 9 + 16) / 4.0 / 4.0, 1e-5);
        EXPECT_NEAR(ch->Gyy()[8], 4.0 * (1 + 4 + 9 + 16) / 4.0 / 4.0, 1e-4);
        EXPECT_EQ(std::count(window.events.begin(), window.events.end(), 'A'), 1);
        EXPECT_NE(window.events.find("UA"), std::string::npos);
        // A fifth block after a finished linear average of four starts a new one: the count
        // returns to 1 and Gxx holds this block alone, 25 / 4 = 6.25, with nothing left of the
        // earlier four.
        const std::vector<float> x = cosine(5.0, N, N);
        std::vector<float> y(x);
        feed(*ch, x, y, {int(N)});
        EXPECT_EQ(ch->currentAverageCount(), 1u);
        EXPECT_NEAR(ch->Gxx()[8], 25.0 / 4.0, 1e-5);
    }
    {
        SCOPED_TRACE("exponential");
        RecordingWindow window;
        auto ch = run(2, 2, window);
        // The first block is taken whole and the next enters with weight 1/4, one over the average
        // count: 0.25 · 1 + 0.75 · 0.25 = 0.4375.
        EXPECT_NEAR(ch->Gxx()[8], 0.25 * 4.0 / 4.0 + 0.75 * 1.0 / 4.0, 1e-5);
        ch = run(2, 5, window);
        // After five blocks the count rests at 4, and the window gets no 'A', since an exponential
        // average has no end to announce.
        EXPECT_EQ(ch->currentAverageCount(), 4u);
        EXPECT_EQ(window.events.find('A'), std::string::npos);
    }
    {
        SCOPED_TRACE("peak hold and none");
        RecordingWindow window;
        auto ch = run(3, 3, window);
        // The amplitudes rise from 1 to 3, so the peak and the latest block are the same, 9 / 4.
        // Peak hold and no averaging thus share one expected value and are told apart here by the
        // average count, which stays 0 without averaging.
        EXPECT_NEAR(ch->Gxx()[8], 9.0 / 4.0, 1e-5);
        ch = run(0, 3, window);
        EXPECT_EQ(ch->currentAverageCount(), 0u);
        EXPECT_NEAR(ch->Gxx()[8], 9.0 / 4.0, 1e-5);
    }
}

TEST(ZEVODualFFTChannel, ZeroReferenceKeepsDCFinite)
{
    const std::uint32_t N = 256;
    ZEVODualFFTDataChannel ch;
    configure(ch, N, 0, 1);
    feed(ch, std::vector<float>(N, 0.0f), tsl::test::gaussianNoise(N, 1.0, 3), {int(N)});
    // Only the DC bin is raised to a tiny floor, so that H1 there is a quotient with a nonzero
    // divisor. The other bins of a silent reference have to stay exactly zero.
    EXPECT_EQ(ch.Gxx()[0], 1e-30f);
    for (std::uint32_t k = 1; k <= N / 2; ++k)
        ASSERT_EQ(ch.Gxx()[k], 0.0f);
    EXPECT_TRUE(std::isfinite(function(ch, 0)[0]));
}

// Two channels measure the same filter, and the capture of the first corrects the second. Inside
// the range the measured response is divided by itself and gives 1; outside it the measurement
// spectrum is zeroed.
TEST(ZEVODualFFTChannel, SourceCorrectionDividesByTheCapturedH1InItsRange)
{
    const std::uint32_t N = 512;
    const std::vector<double> h = {0.6, -0.3, 0.1};
    const std::vector<float> x = periodicNoise(N, 2, 8);
    const std::vector<float> y = circularFIR(x, N, h);
    RecordingWindow window;
    ZEVODualFFTDataChannel source(&window, 0);
    configure(source, N, 1, 2);
    source.setName("Speaker");
    feed(source, x, y, {int(N)});
    // The correction channel is used through a plain pointer, so the captured copy that owns it is
    // declared before the corrected channel and outlives it.
    const std::unique_ptr<ZEVODataChannel> captured = source.copy();
    const auto* correction = dynamic_cast<const ZEVODualFFTDataChannel*>(captured.get());
    ASSERT_NE(correction, nullptr);

    // The menu is filled after the capture because a capture gets a name of its own, not plain
    // "Speaker". The selection expected below is the position of that name in the menu, 2, and not
    // its tag, 7.
    window.menu = {{"None", 0}, {"Other", 4}, {correction->name(), 7}};
    ZEVODualFFTDataChannel ch(&window, 0);
    configure(ch, N, 1, 2);
    ch.setSourceCorrectionChannel(correction);
    EXPECT_EQ(ch.sourceCorrectionSelection(), 2u);
    EXPECT_EQ(ch.sourceCorrectionFreqIndexMax(), N);
    ch.setSourceCorrectionFreqIndexMin(10);
    ch.setSourceCorrectionFreqIndexMax(100);
    feed(ch, x, y, {int(N)});
    const auto mag = function(ch, 0);
    for (std::uint32_t k = 0; k <= N / 2; ++k) {
        SCOPED_TRACE(k);
        // The lower index is inside the range and the upper one is not: bin 10 is corrected, bin
        // 100 is already zeroed.
        if (k >= 10 && k < 100) {
            EXPECT_NEAR(mag[k], 1.0, 1e-3);
        } else {
            EXPECT_EQ(ch.Gyy()[k], 0.0f);
        }
    }
}

TEST(ZEVODualFFTChannel, ImpulseResponseWindowEdgesAndLengths)
{
    const std::uint32_t N = 4096;
    ZEVODualFFTDataChannel ch;
    configure(ch, N, 0, 1);
    EXPECT_TRUE(ch.useFullIR());
    EXPECT_EQ(ch.windowRightEdgeIndex(), int(N) - 1);
    // Both edges belong to the window, so 100 to 1099 is 1099 − 100 + 1 = 1000 samples. Moving
    // either edge inwards is enough to end the full-response state.
    ch.setWindowRightEdgeIndex(1099);
    ch.setWindowLeftEdgeIndex(100);
    EXPECT_FALSE(ch.useFullIR());
    EXPECT_EQ(ch.windowedIRLength(), 1000);
    EXPECT_EQ(ch.IRFFTLength(), 1000);
    // An odd window length is rounded up to an even transform length: 1001 samples are transformed
    // with 1002 points.
    ch.setWindowRightEdgeIndex(1100);
    EXPECT_EQ(ch.windowedIRLength(), 1001);
    EXPECT_EQ(ch.IRFFTLength(), 1002);
    ch.setWindowLeftEdgeIndex(0);
    EXPECT_FALSE(ch.useFullIR()); // the right edge is still inside
    // A negative right edge means the last sample, not sample 0, and with the left edge at 0 this
    // restores the full response.
    ch.setWindowRightEdgeIndex(-5);
    EXPECT_EQ(ch.windowRightEdgeIndex(), int(N) - 1);
    EXPECT_TRUE(ch.useFullIR());
    // A left edge past the record stops at its last sample, N − 1 = 4095.
    ch.setWindowLeftEdgeIndex(5000);
    EXPECT_EQ(ch.windowLeftEdgeIndex(), int(N) - 1);
}

// The window is the falling half of a window of twice the length, so the response keeps its full
// weight at the left edge. Dividing by the sum and multiplying by M makes the mean 1: for M = 4
// the Hann values add up to 2.5 and are scaled by 1.6, giving 1.6, 1.366, 0.8 and 0.234.
TEST(ZEVODualFFTChannel, HalfWindowsFallFromTheLeftEdgeWithMeanOne)
{
    ZEVODualFFTDataChannel ch;
    configure(ch, 256, 0, 1);
    ch.setWindowRightEdgeIndex(3); // M = 4
    ch.setIRWindowingSelection(5);
    const double hann[4] = {1.0, 0.8535534, 0.5, 0.1464466}; // 0.5 − 0.5·cos(2πn/8), n = 4 … 7
    const double sum = 2.5;
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(ch.IRWindowCoefficients()[i], hann[i] * 4.0 / sum, 1e-6);
    EXPECT_STREQ(ch.IRWindowName(), "Hann (Half)");

    struct Name {
        const char* name;
        std::uint32_t selection;
    };
    // Names match whatever their case and without the "(Half)" that the channel's own name for the
    // window carries.
    for (const Name& n : {Name {"rectangular", 0}, Name {"BARTLETT", 1}, Name {"Blackman", 2}, Name {"flat top", 3},
                          Name {"hamming", 4}, Name {"Rife-Vincent", 6}}) {
        SCOPED_TRACE(n.name);
        EXPECT_TRUE(ch.setIRWindowName(n.name));
        EXPECT_EQ(ch.IRWindowingSelection(), n.selection);
    }
    // A name has to match in full: a beginning such as "Han" or an extension of a known name is
    // refused, and the selection stays at 6.
    EXPECT_FALSE(ch.setIRWindowName("Han"));
    EXPECT_FALSE(ch.setIRWindowName("Blackman-Harris"));
    EXPECT_EQ(ch.IRWindowingSelection(), 6u);

    tsl::ScriptCommand command("set");
    // Keeps the command executing to the end of the test, so that the error raised by setIRWindow
    // lands in it. The valid code leaves the error at 0; the unknown one sets it and keeps
    // selection 5.
    tsl::ScriptCommand::Execution running(command);
    ch.setIRWindow(tsl::fourCharCode("HnWn"));
    EXPECT_EQ(ch.IRWindowingSelection(), 5u);
    EXPECT_EQ(ch.IRWindow(), tsl::fourCharCode("HnWn"));
    EXPECT_EQ(command.errorNumber(), 0);
    ch.setIRWindow(tsl::fourCharCode("XxWn"));
    EXPECT_EQ(command.errorNumber(), -1708);
    EXPECT_EQ(command.errorString(), "Invalid value for IR window type.");
    EXPECT_EQ(ch.IRWindowingSelection(), 5u);
}

TEST(ZEVODualFFTChannel, WindowedTransferFunctionOfADelayCutToItsWindow)
{
    const std::uint32_t N = 4096, d = 3;
    const std::vector<float> x = periodicNoise(N, 2, 9);
    std::vector<double> h(d + 1, 0.0);
    h[d] = 0.5;
    ZEVODualFFTDataChannel ch;
    configure(ch, N, 1, 2);
    feed(ch, x, circularFIR(x, N, h), {1000});
    // Samples 0 to 999 are kept, so the transfer function comes from a 1000-point transform with
    // 501 bins spaced rate / 1000. The impulse at sample 3 lies inside, so magnitude 0.5 and a
    // delay of 3 samples survive the cut.
    ch.setWindowRightEdgeIndex(999);
    ch.setFunctionIndex(0);
    EXPECT_FLOAT_EQ(ch.frequencyResolutionShown(), static_cast<float>(rate / 1000.0));
    EXPECT_FLOAT_EQ(ch.rawFrequencyResolution(), static_cast<float>(rate / N));
    const auto mag = function(ch, 0);
    const auto delay = function(ch, 5);
    for (int k = 0; k <= 500; ++k) {
        ASSERT_NEAR(mag[k], 0.5, 1e-3) << k;
        ASSERT_NEAR(delay[k], d / rate, 1e-3 / rate) << k;
    }
    EXPECT_EQ(ch.displayBufferLength(), 501);
    // Coherence is not derived from the impulse response, so it keeps the 4096 / 2 + 1 = 2049 bins
    // of the full block although the window is still set.
    ch.setFunctionIndex(4);
    EXPECT_EQ(ch.displayBufferLength(), 2049);
    EXPECT_NEAR(ch.functionResult(0, 10), 0.5, 1e-3); // always full resolution
}

TEST(ZEVODualFFTChannel, DisplayFunctionsKeepTheirOwnScalesAndReferences)
{
    ZEVODualFFTDataChannel ch;
    configure(ch, 4096, 0, 1);
    ch.setDBReference(0.00002f);
    ch.setFunctionIndex(11);
    // The reference is entered as an amplitude; function 11 uses its square, 0.00002² = 4e-10,
    // while function 0 reads it back unchanged.
    EXPECT_FLOAT_EQ(ch.dBReference(), 4e-10f);
    ch.setFunctionIndex(0);
    EXPECT_FLOAT_EQ(ch.dBReference(), 0.00002f);

    ch.setFunctionIndex(4);
    EXPECT_EQ(ch.displayBufferLength(), 2049);
    ch.setHorizontalScaleType(ZEVOFFTDataChannel::AxisLogarithmic);
    // A logarithmic axis has no place for 0 Hz, so the DC bin drops out and 2049 points become
    // 2048.
    EXPECT_EQ(ch.displayBufferLength(), 2048);
    ch.setHorizontalScaleType(ZEVOFFTDataChannel::AxisLinear);

    ch.setFunctionIndex(5);
    ch.setVerticalScaleSelection(20);
    ch.setFunctionIndex(8);
    ch.setVerticalScaleSelection(20);
    // Each function has its own number of scales: 20 is valid for function 5 but is held to 15 for
    // function 8. Going back to function 5 shows that the limit did not touch its own selection.
    EXPECT_EQ(ch.verticalScaleSelection(), 15u);
    EXPECT_DOUBLE_EQ(ch.verticalScaleFactor(), 0.2 / 100000.0);
    ch.setFunctionIndex(5);
    EXPECT_EQ(ch.verticalScaleSelection(), 20u);

    ch.setFunctionIndex(14);
    ch.setVerticalOffsetFromText(3.0);
    ch.setVerticalOffsetFromTextForAllFunctions(-20.0);
    // The call for all functions passes function 14 by: its own offset of 3 stays, while function
    // 13 takes −20.
    EXPECT_DOUBLE_EQ(ch.verticalOffsetForText(), 3.0);
    ch.setFunctionIndex(13);
    EXPECT_DOUBLE_EQ(ch.verticalOffsetForText(), -20.0);

    ZEVODualFFTDataChannel small;
    configure(small, 8, 0, 1);
    small.setFunctionIndex(14);
    EXPECT_EQ(small.displayBufferLength(), 8);
    for (int i = 0; i < 8; ++i) {
        // The lag axis has zero in the middle: with N = 8, index 4 is lag 0 and index 0 is −4
        // samples. On the display that runs from −1 to 0.75 in steps of 2 / N.
        EXPECT_FLOAT_EQ(small.displayXData()[i], -1.0f + 0.25f * i);
        EXPECT_FLOAT_EQ(small.xDataValueAtIndex(i), static_cast<float>((i - 4) / rate));
    }
}

TEST(ZEVODualFFTChannel, DecibelDisplayPutsTheOffsetAtTheTop)
{
    const std::uint32_t N = 256;
    ZEVODualFFTDataChannel ch;
    configure(ch, N, 0, 1);
    const std::vector<float> x = cosine(1.0, N, N);
    std::vector<float> y(x);
    for (float& v : y)
        v *= 10.0f;
    feed(ch, x, y, {int(N)});
    ch.setFunctionIndex(0); // |H1| = 10 at bin 8; dB scale, 10·log10 by default
    ch.setCurrentVerticalScaleSelection(8); // 10 dB per division
    ch.setVerticalOffsetFromText(10.0);
    ch.updateFunctionResultBuffer();
    // The value of 10 dB equals the offset, so it sits at the top of the display, at 2.0. Only bin
    // 8 is checked, because the cosine puts no power worth dividing by into the others.
    EXPECT_NEAR(ch.displayYData()[8], 2.0f, 1e-5);
    // The display's height of 2.0 covers ten divisions of 10 dB, so an offset 100 dB above the
    // value puts it at the bottom, 0. No update call follows: changing the offset has to redraw
    // the display data by itself.
    ch.setVerticalOffsetFromText(110.0);
    EXPECT_NEAR(ch.displayYData()[8], 0.0f, 1e-5);
}

TEST(ZEVODualFFTChannel, ArchiveKeepsSpectraSettingsAndWindowEdges)
{
    const std::uint32_t N = 512;
    ZEVODualFFTDataChannel ch;
    configure(ch, N, 1, 3);
    ch.setName("Room");
    ch.setRefChannelLabel("Ref");
    ch.setRefChannelUnitLabel("V");
    ch.setRefChannelSensitivity(0.5);
    ch.setReferenceTimeDelay(12.0 / rate);
    const std::vector<float> x = periodicNoise(N, 3, 6);
    feed(ch, x, circularFIR(x, N, {0.2, 0.7}), {int(N)});
    ch.setFunctionIndex(7);
    ch.setVerticalOffsetFromText(-33.0);
    // The edges 10 and 299 give 290 samples, an even number, so the restored transform length
    // below is the window length itself.
    ch.setWindowRightEdgeIndex(299);
    ch.setWindowLeftEdgeIndex(10);
    ch.setIRWindowingSelection(4);

    const auto back = roundTrip(ch);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->name(), "Room");
    EXPECT_EQ(back->refChannelLabel(), "Ref");
    EXPECT_EQ(back->refChannelUnitLabel(), "V");
    EXPECT_DOUBLE_EQ(back->refChannelSensitivity(), 0.5);
    EXPECT_EQ(back->referenceDelayInSamples(), 12u);
    EXPECT_EQ(back->windowLeftEdgeIndex(), 10);
    EXPECT_EQ(back->windowRightEdgeIndex(), 299);
    EXPECT_FALSE(back->useFullIR());
    EXPECT_EQ(back->IRFFTLength(), 290);
    EXPECT_EQ(back->IRWindowingSelection(), 4u);
    // Compared for exact equality: the archive has to hold the floats themselves, with no rounding
    // through text.
    for (std::uint32_t k = 0; k <= N / 2; ++k) {
        ASSERT_EQ(back->Gxx()[k], ch.Gxx()[k]);
        ASSERT_EQ(back->GxyImag()[k], ch.GxyImag()[k]);
        ASSERT_EQ(back->transferFunctionMag()[k], ch.transferFunctionMag()[k]);
    }
    back->setFunctionIndex(7);
    EXPECT_DOUBLE_EQ(back->verticalOffsetForText(), -33.0);
}

TEST(ZEVODualFFTChannel, CaptureCopiesSpectraAndReferenceButNotTheWindow)
{
    const std::uint32_t N = 512;
    RecordingWindow window;
    ZEVODualFFTDataChannel ch(&window, 2);
    configure(ch, N, 1, 2);
    ch.setName("Live");
    ch.setLabel("Out 1");
    ch.setRefChannelLabel("Mic");
    const std::vector<float> x = periodicNoise(N, 2, 12);
    feed(ch, x, circularFIR(x, N, {1.0, 0.5}), {int(N)});
    // The edges, and the scale chosen for function 14, belong to the live channel only: the
    // capture goes back to the full impulse response and reads scale 16 instead of 3.
    ch.setWindowRightEdgeIndex(200);
    ch.setFunctionIndex(14);
    ch.setVerticalScaleSelection(3);
    ch.setFunctionIndex(0);

    const std::unique_ptr<ZEVODataChannel> copy = ch.copy();
    auto* c = dynamic_cast<ZEVODualFFTDataChannel*>(copy.get());
    ASSERT_NE(c, nullptr);
    EXPECT_FALSE(c->isLive());
    // The captured name has to begin with "Live " and continue with something more, which sets it
    // apart from the live channel's.
    EXPECT_EQ(c->name().rfind("Live ", 0), 0u);
    EXPECT_GT(c->name().size(), 5u);
    EXPECT_EQ(c->label(), "Out 1");
    EXPECT_EQ(c->refChannelLabel(), "Mic");
    EXPECT_TRUE(c->useFullIR());
    for (std::uint32_t k = 0; k <= N / 2; ++k)
        ASSERT_EQ(c->transferFunctionMag()[k], ch.transferFunctionMag()[k]);
    c->setFunctionIndex(14);
    EXPECT_EQ(c->verticalScaleSelection(), 16u);
}

// The measurement block not being filled, as a channel written to a project
// or captured holds it.
std::vector<float> completedBlock(const ZEVODataChannel& c)
{
    // The two buffers take turns, so the one not being filled holds the latest completed block.
    // The samples are copied out, and the result stays valid when the channel goes on.
    const float* b = c.currentBufferIsPing() ? c.pongDataBuffer() : c.pingDataBuffer();
    return {b, b + c.dataBufferLength()};
}

TEST(ZEVODualFFTChannel, AProjectAndACaptureHoldTheLatestCompletedMeasurementBlock)
{
    // Completed blocks leave the buffers they were filled in: paired, for
    // the analysis (waiting for it while it is held up); or waiting for the
    // other input's block of the same time. Either way the archive and a
    // capture hold the latest of them.
    const std::uint32_t N = 256;
    struct Case {
        const char* name;
        std::size_t referenceBlocks;
        std::size_t measurementBlocks;
        bool analysisHeldUp;
        float overlapPercent = 0.0f;
        // Without overlap each pair needs a block from both inputs, so the smaller count decides.
        // The half-overlapping case states its own: (768 − 256) / 128 + 1 = 5.
        std::uint64_t pairs = std::min(referenceBlocks, measurementBlocks);
    };
    for (const Case& c : {Case {"every block paired and analysed", 3, 3, false},
                          Case {"the last paired waits for the analysis", 3, 3, true},
                          Case {"the last waits for its pair", 2, 3, false}, Case {"two wait for theirs", 1, 3, false},
                          // Each block starts with the last half of the one before.
                          Case {"half-overlapping blocks", 3, 3, false, 50.0f, 5}}) {
        SCOPED_TRACE(c.name);
        ZEVODualFFTDataChannel ch;
        configure(ch, N, 1, 10);
        ch.setOverlapPercentage(c.overlapPercent);
        std::vector<float> y(3 * N);
        for (std::size_t i = 0; i < y.size(); ++i)
            y[i] = float(i) + 0.5f; // every sample tells where it came from
        const std::vector<float> x = periodicNoise(N, 3, 21);
        for (std::size_t b = 0; b < 3; ++b) {
            // Holds up the analysis from the second round on, so the third block's pair is still
            // waiting when the archive and the capture are taken. Those rounds skip the wait,
            // which would otherwise let the analysis finish first.
            if (c.analysisHeldUp && b == 1)
                ch.stallNextAnalysis(std::chrono::milliseconds(300));
            if (b < c.referenceBlocks)
                ch.addReferenceData(x.data() + b * N, int(N), 1);
            if (b < c.measurementBlocks)
                ch.addData(y.data() + b * N, int(N), 1);
            if (!c.analysisHeldUp)
                ch.waitForAnalyses();
        }
        // The last N samples are the latest block with overlap too, since 3·N is a whole number of
        // hops. The values are halves below 768, exact in a float, so the blocks can be compared
        // for equality.
        const std::vector<float> latest(y.end() - N, y.end());
        const auto back = roundTrip(ch);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(completedBlock(*back), latest);
        const std::unique_ptr<ZEVODataChannel> copy = ch.copy();
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(completedBlock(*copy), latest);
        ch.waitForAnalyses();
        EXPECT_EQ(ch.completedPairCount(), c.pairs);
    }
}

TEST(ZEVODualFFTChannel, ExportLayoutsHoldEveryStructureWithItsRows)
{
    const std::uint32_t N = 1024;
    ZEVODualFFTDataChannel ch;
    configure(ch, N, 1, 2);
    const std::vector<float> x = periodicNoise(N, 2, 13);
    feed(ch, x, circularFIR(x, N, {0.9, 0.1}), {int(N)});
    const ZEVOExportContext context {"Created by test\n", "Project"};

    // Collects the structure names in their stored order, so the comparison below checks the order
    // as well as the names.
    auto names = [](const ZEVODualFFTDataChannel::MatLayout& m) {
        std::vector<std::string> out;
        for (const auto& [name, fields] : m.subStructures)
            out.push_back(name);
        return out;
    };
    auto m = ch.matFileStructure(context);
    EXPECT_EQ(names(m),
              (std::vector<std::string> {"TransferFunctionData", "CrossSpectralData", "ImpulseResponseData",
                                         "CrossCorrelationData"}));
    for (const auto& field : m.subStructures[0].second)
        EXPECT_EQ(field.numbers.size(), N / 2 + 1) << field.name;
    EXPECT_EQ(m.subStructures[2].second[0].numbers.size(), N);
    // The lag column starts half a block before zero, at −512 / rate.
    EXPECT_DOUBLE_EQ(m.subStructures[3].second[0].numbers[0], -double(N / 2) / rate);
    for (const auto& p : m.parameters)
        EXPECT_NE(p.name, "IRWindowLeftEdge");

    // Samples 100 to 599 are a 500-point window and give 500 / 2 + 1 = 251 rows. The windowed data
    // appear as a fifth structure, placed before the impulse response.
    ch.setWindowRightEdgeIndex(599);
    ch.setWindowLeftEdgeIndex(100);
    m = ch.matFileStructure(context);
    ASSERT_EQ(m.subStructures.size(), 5u);
    EXPECT_EQ(m.subStructures[2].first, "TimeWindowedData");
    for (const auto& field : m.subStructures[2].second)
        EXPECT_EQ(field.numbers.size(), 251u) << field.name;

    ch.setGuardbanding(true);
    ch.setSpectralLinesSelection(5); // 512 lines, guard-banded 400
    m = ch.matFileStructure(context);
    // The 400 guard-banded lines and the DC bin make 401 rows; the text export below has to show
    // the same number.
    EXPECT_EQ(m.subStructures[0].second[0].numbers.size(), 401u);

    const std::string text = ch.textFileContents(context);
    std::istringstream lines(text);
    std::string line;
    // Skips to the table's header by its beginning. If the header is missing, the loop runs to the
    // end of the text, no rows are counted and the check below fails.
    while (std::getline(lines, line) && line.rfind("Frequency\t'TF1 Mag (dB)'\t'TF1 Phase (deg)'\t'TF2", 0) != 0) {}
    int rows = 0;
    while (std::getline(lines, line) && !line.empty()) {
        // Nine tabs separate ten columns; the table ends at the first empty line.
        EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 9);
        ++rows;
    }
    EXPECT_EQ(rows, 401);
    EXPECT_NE(text.find("IR Window Left Edge:\t"), std::string::npos);
}

TEST(ZEVODualFFTChannel, PairsReplacedWhileTheAnalysisIsBusyAreCountedAsLosses)
{
    // Four pairs complete while the analysis is held up by the first:
    // each newer pair replaces the one still waiting, so one is analysed
    // and three are lost.
    const std::uint32_t N = 256;
    ZEVODualFFTDataChannel ch;
    configure(ch, N, 0, 1);
    ch.setOverlapPercentage(0.0f);
    const std::vector<float> x = tsl::test::gaussianNoise(4 * N, 1.0, 3);
    // The hold-up comes before a pair is taken, so the first pair is itself still waiting when the
    // second completes. Three replacements leave the fourth pair as the one analysed. The half
    // second has to outlast the loop below.
    ch.stallNextAnalysis(std::chrono::milliseconds(500));
    for (std::size_t at = 0; at < x.size(); at += N) {
        ch.addData(x.data() + at, N, 1);
        ch.addReferenceData(x.data() + at, N, 1);
    }
    ch.waitForAnalyses();
    EXPECT_EQ(ch.completedPairCount(), 4u);
    EXPECT_EQ(ch.replacedPairCount(), 3u);
    EXPECT_EQ(ch.analysedPairCount(), 1u);
    EXPECT_EQ(ch.inputLosses().replacedPairs, 3u);
    // A replaced pair counts as an overrun but not as lost frames, which keeps a slow analysis
    // apart from input that never arrived.
    EXPECT_EQ(ch.inputLosses().overruns(), 3u);
    EXPECT_EQ(ch.inputLosses().lostFrames(), 0u) << "the frames arrived; their analysis was lost";

    // A reset discards a pending pair on purpose: dropped, not replaced.
    ch.resetCurrentBuffer();
    // The count of replaced pairs is cumulative: a reset neither clears it nor adds to it.
    EXPECT_EQ(ch.replacedPairCount(), 3u);
}
