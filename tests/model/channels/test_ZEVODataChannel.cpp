// Time-domain data channel: screen geometry, block assembly over ping/pong
// buffers, display coordinates, block statistics against closed forms,
// autoscale and the growing plot of slow time bases.

#include "TestSignals.h"
#include "ZEVODataChannelTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

using chantest::RecordingWindow;

namespace {

// Feeds generated samples to a channel and compares what it hands to a RecordingWindow, or answers
// through its getters, with values worked out separately here. The usual path starts with
// configure(), whose rate and horizontal step fix the screen length L and the block length N.
// addData() then fills one of two buffers, and a completed buffer is measured, converted to
// display coordinates and shown while the other one fills. At 48 kHz and step 5, L is 2401 and N
// is 4800, and the literal numbers in many tests follow from these two. Tests build their own
// channels and windows, so no samples pass from one test to another.
class ZEVODataChannelTest : public ::testing::Test {
protected:
    // GoogleTest calls this before the test body, so it has run by the time a test constructs its
    // first channel.
    void SetUp() override { chantest::useMemoryDefaults(); }
};

// Kept in double so that the reference figures carry far less rounding than the single-precision
// results they are compared with.
struct BlockFigures {
    double positivePeak, negativePeak, rms, mean, variance;
};

// The statistics of calibrated samples x · sensitivity, in double precision.
BlockFigures figures(const float* x, std::size_t n, double sensitivity)
{
    // The peaks start at opposite extremes, so the first sample replaces both. A block of negative
    // values therefore gets a negative positive peak instead of 0.
    BlockFigures f {-1e300, 1e300, 0, 0, 0};
    double sum = 0, squares = 0;
    for (std::size_t i = 0; i < n; ++i) {
        // The float is widened before the product, so neither the sum nor the squares below lose
        // digits to single precision.
        const double v = x[i] * sensitivity;
        f.positivePeak = std::max(f.positivePeak, v);
        f.negativePeak = std::min(f.negativePeak, v);
        sum += v;
        squares += v * v;
    }
    f.mean = sum / n;
    f.rms = std::sqrt(squares / n);
    double deviations = 0;
    // A second pass is needed because the deviations are taken from the finished mean. This avoids
    // subtracting two large, nearly equal sums, which would cost precision.
    for (std::size_t i = 0; i < n; ++i)
        deviations += (x[i] * sensitivity - f.mean) * (x[i] * sensitivity - f.mean);
    // Divides by n - 1, the sample variance, so n must be at least 2. The callers pass blocks of
    // 4800 or 32000 samples.
    f.variance = deviations / (n - 1);
    return f;
}

// Checks the picture and the statistics of one shown block against the raw samples x. The two
// scales differ: statistics use the sensitivity alone, the picture uses gain and offset. With
// sensitivity 2, gain 0.4 and offset -0.75, a sample of 0.5 is drawn at -0.55 but counts as 1.0 in
// the peaks. A failing ASSERT leaves this function only, so the caller still goes on to its next
// block.
void expectBlockShown(const chantest::DisplayCall& call, const float* x, std::size_t N, double sensitivity, double gain,
                      double offset, const std::string& what)
{
    SCOPED_TRACE(what);
    // Must stop here on a mismatch, because the loop below indexes call.y up to N - 1.
    ASSERT_EQ(call.y.size(), N);
    for (std::size_t i = 0; i < N; ++i)
        ASSERT_NEAR(call.y[i], x[i] * gain + offset, 1e-6) << "at " << i;
    const BlockFigures f = figures(x, N, sensitivity);
    // A peak is one scaled sample with no summing, so it has to agree to within float rounding.
    // RMS, mean and variance are accumulated over the block and get wider bounds.
    EXPECT_FLOAT_EQ(call.positivePeak, static_cast<float>(f.positivePeak));
    EXPECT_FLOAT_EQ(call.negativePeak, static_cast<float>(f.negativePeak));
    EXPECT_NEAR(call.rms, f.rms, 1e-4 * f.rms);
    // An absolute bound, because the mean of a signal around zero may be tiny, and a bound
    // relative to it would shrink to almost nothing.
    EXPECT_NEAR(call.mean, f.mean, 1e-5);
    EXPECT_NEAR(call.variance, f.variance, 1e-4 * f.variance);
}

} // namespace

// Checks the lengths derived from rate, time step and device buffer. At 48 kHz, step 5 is a screen
// of 0.05 s, or 2400 intervals, so L is 2401 points and N is 4800, two screens. At 44.1 kHz, step
// 0 spans 1 ms or 44.1 samples, which gives L = 45 and N = 88 unless the device buffer is longer.
TEST_F(ZEVODataChannelTest, ScreenAndBlockLengthsFollowRateStepAndDeviceBuffer)
{
    const struct {
        double rate;
        std::uint32_t horizontalSelection;
        std::uint32_t deviceBuffer;
        std::int32_t L;
        std::uint32_t N;
        double displayUpdateTime;
    } cases[] = {
        {48000, 5, 512, 2401, 4800, 0.05},
        // One screen is shorter than a device buffer: the block and the
        // update time are raised to it.
        {48000, 0, 512, 49, 512, 512.0 / 48000},
        {44100, 0, 512, 45, 512, 512.0 / 44100},
        {44100, 0, 16, 45, 88, 0.001},
        {96000, 9, 256, 96001, 192000, 1.0},
        {8000, 13, 64, 160001, 320000, 20.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, step " << c.horizontalSelection);
        chantest::FixedDevice device;
        device.rate = c.rate;
        device.bufferSize = c.deviceBuffer;
        ZEVODeviceChannel source(&device, device.deviceID(), 1, true);
        ZEVODataChannel channel;
        channel.setSourceChannel(&source);
        channel.synchronizeWithSourceChannel();
        // The step is set after synchronising, when the channel already has the rate and device
        // buffer length that the expected lengths depend on.
        channel.setHorizontalScaleSelection(c.horizontalSelection);

        EXPECT_EQ(channel.displayBufferLength(), c.L);
        EXPECT_EQ(channel.dataBufferLength(), c.N);
        EXPECT_NEAR(channel.displayUpdateTime(), c.displayUpdateTime, 1e-12);
        // X runs 0 … 2 across one screen; the read-out answers seconds.
        const float* x = channel.displayXData();
        EXPECT_FLOAT_EQ(x[0], 0.0f);
        // The last point falls short of 2 when a screen is not a whole number of samples: at 44.1
        // kHz and step 0 it lies at 44 * 2 / 44.1, about 1.9955.
        EXPECT_NEAR(x[c.L - 1],
                    (c.L - 1) * 2.0 / (c.rate * 10 * ZEVODataChannel::horizontalScaleFactors[c.horizontalSelection]),
                    1e-6);
        if (c.rate == 48000) {
            EXPECT_FLOAT_EQ(x[c.L - 1], 2.0f); // whole samples per screen
        }
        // Index 7 lies inside the shortest screen of the table, which has 45 points, so one index
        // serves every case.
        EXPECT_NEAR(channel.xDataValueAtIndex(7), 7 / c.rate, 1e-9);
        // N is the first index past the block. Like a negative index, it is answered with 0
        // instead of a time.
        EXPECT_EQ(channel.xDataValueAtIndex(static_cast<std::int32_t>(c.N)), 0.0f);
        EXPECT_EQ(channel.xDataValueAtIndex(-1), 0.0f);
        // By default the screen starts half a screen into the block; integer division makes that
        // 1200 for L = 2401 and 24 for L = 49.
        EXPECT_EQ(channel.displayBufferOffset(), static_cast<std::uint32_t>(c.L / 2));
    }
}

// A block shorter than the screen: the view, which reads
// displayBufferLength() values of X and Y from displayYData(), stays inside
// the block and draws the block's own samples.
TEST_F(ZEVODataChannelTest, AShorterBlockCutsTheScreenToIt)
{
    // Covers a block shorter than the screen, the single sample, and the empty block.
    for (const std::uint32_t N : {1000u, 1u, 0u}) {
        SCOPED_TRACE(N);
        RecordingWindow window;
        ZEVODataChannel channel(&window, 0);
        chantest::configure(channel, 48000, 5);
        ASSERT_EQ(channel.displayBufferLength(), 2401);
        channel.setDataBufferLength(N);
        ASSERT_EQ(channel.dataBufferLength(), N);
        const auto L = static_cast<std::uint32_t>(channel.displayBufferLength());
        EXPECT_EQ(L, N);
        // As L equals N here, this can hold only with an offset of 0: the default half-screen
        // offset has to be given up as well.
        EXPECT_LE(channel.displayBufferOffset() + L, N);
        // The lengths of the empty block are checked above; there is nothing to feed or to draw.
        if (N == 0)
            continue;

        const std::vector<float> block = tsl::test::uniformNoise(N, 0.5f, 3);
        channel.addData(block.data(), static_cast<int>(N), 1);
        // Exactly N samples were fed, so the block is complete and shown by this one call.
        ASSERT_EQ(window.displays.size(), 1u);
        const std::vector<float>& y = window.displays[0].y;
        ASSERT_EQ(y.size(), N);
        const std::uint32_t offset = channel.displayBufferOffset();
        for (std::uint32_t i = 0; i < L; ++i) {
            // displayYData() already points at the display offset, while the recorded y starts at
            // the block's first value, hence the offset on one side only.
            ASSERT_EQ(channel.displayYData()[i], y[offset + i]) << "at " << i;
            // The cut screen keeps the spacing of the full one, 2 / 2400 per sample, and is not
            // stretched. With N = 1000 the last X is 999 * 2 / 2400 = 0.8325.
            ASSERT_FLOAT_EQ(channel.displayXData()[i], static_cast<float>(i * 2.0 / 2400)) << "at " << i;
        }
    }
}

// The channel's sensitivity is the device's divided by the transducer's: 2 V per full scale over
// 0.05 V/Pa gives 40 Pa per full scale.
TEST_F(ZEVODataChannelTest, SynchronisingCopiesTheSourceCalibrationAndIdentity)
{
    chantest::FixedDevice device;
    device.inputSensitivity = 2.0; // V per full scale
    ZEVODeviceChannel source(&device, device.deviceID(), 1, true);
    source.setChannelUnitLabel("Pa");
    source.setSensitivity(0.05); // V/Pa

    ZEVODataChannel channel;
    channel.synchronizeWithSourceChannel(); // no source: nothing changes
    // The rate is still 0 after the call without a source; it becomes 48000 below only once a
    // source is set.
    EXPECT_EQ(channel.channelSampleRate(), 0.0);

    channel.setSourceChannel(&source);
    channel.synchronizeWithSourceChannel();
    EXPECT_EQ(channel.minDataBufferLength(), 512u);
    EXPECT_DOUBLE_EQ(channel.channelSensitivity(), 40.0);
    EXPECT_DOUBLE_EQ(channel.transducerSensitivity(), 0.05);
    EXPECT_EQ(channel.channelSampleRate(), 48000.0);
    EXPECT_DOUBLE_EQ(channel.channelPeriod(), 1.0 / 48000);
    EXPECT_EQ(channel.channelUnitLabel(), "Pa");
    EXPECT_EQ(channel.deviceUnitLabel(), "V");
    EXPECT_EQ(channel.deviceName(), "Fixed Device");
    EXPECT_EQ(channel.deviceUID(), "FixedDeviceUID");
}

TEST_F(ZEVODataChannelTest, AnUnusableRateLeavesAnEmptyScreenThatDropsInput)
{
    // NaN is listed beside zero and a negative rate because every ordered comparison with it is
    // false, so a test such as rate <= 0 would let it pass.
    for (double rate : {0.0, -48000.0, std::nan("")}) {
        SCOPED_TRACE(rate);
        RecordingWindow window;
        ZEVODataChannel channel(&window, 0);
        chantest::configure(channel, rate, 5);
        EXPECT_EQ(channel.displayBufferLength(), 0);
        EXPECT_EQ(channel.dataBufferLength(), 0u);
        const std::vector<float> block(512, 0.5f);
        channel.addData(block.data(), 512, 1);
        EXPECT_TRUE(window.displays.empty());
        // The samples are dropped, but the call itself is still counted.
        EXPECT_EQ(channel.inputBufferIndex(), 1u);
    }
}

// The same signal gives the same blocks, pictures and statistics whether it
// arrives in blocks of N, in random lengths (spilling into the next buffer)
// or interleaved with other channels.
TEST_F(ZEVODataChannelTest, BlocksAreTheSameHoweverTheInputIsCut)
{
    const std::size_t N = 4800;
    // 21600 samples make four whole blocks and half of a fifth, which stays incomplete and must
    // not be counted as a block.
    std::vector<float> signal = tsl::test::uniformNoise(N * 9 / 2, 0.5f, 7);
    // Extremes at the start of blocks, where a spilled block begins.
    signal[N + 3] = 0.9f;
    // A trough is planted as well, so the carry-over of a spilled block is tested for the negative
    // peak too.
    signal[2 * N + 1] = -0.95f;
    signal[3 * N] = 0.97f;
    const double sensitivity = 2.0;

    // Each list is a sequence of call lengths. The first two are shorter in total than the signal
    // and have to be repeated to reach four blocks. In "spilling blocks" a call of 4700 is
    // followed by 200: 100 samples complete the first buffer and the other 100 open the next.
    const std::vector<std::pair<std::string, std::vector<int>>> feeds = {
        {"blocks of N", {int(N)}},
        {"spilling blocks", {int(N) - 100, 200, int(N) - 1, 2}},
        {"random up to 700", tsl::test::randomLengths(200, 700, 11)},
        {"random up to N + 1", tsl::test::randomLengths(200, int(N) + 1, 12)},
    };
    for (const auto& [name, lengths] : feeds) {
        RecordingWindow window;
        ZEVODataChannel channel(&window, 0);
        // With autoscale on, the planted extremes could change the vertical step between blocks,
        // and the single gain expected below would no longer fit all of them.
        channel.setAutoScale(ZEVODataChannel::AutoScaleOff);
        channel.setChannelSensitivity(sensitivity);
        chantest::configure(channel, 48000, 5);
        channel.setVerticalScaleSelection(18); // 1 unit per division
        // A control value of 0.25 is stored as 0.25 - 1 = -0.75, which is the offset expected in
        // the picture.
        channel.setVerticalOffset(0.25);
        ASSERT_EQ(channel.dataBufferLength(), N);
        chantest::feed(channel, signal, lengths);

        const auto blocks = window.completeBlocks(N);
        ASSERT_EQ(blocks.size(), 4u) << name;
        // Block b must equal samples b * N to b * N + N - 1 of the signal, so a sample lost or
        // doubled at a cut shifts everything after it. The gain is 0.2 display units per channel
        // unit times the sensitivity of 2, so 0.4.
        for (std::size_t b = 0; b < blocks.size(); ++b)
            expectBlockShown(blocks[b], signal.data() + b * N, N, sensitivity, 0.2 * sensitivity, -0.75,
                             name + ", block " + std::to_string(b));
    }

    // Stride 3, this channel second; the other channels and a guard past the
    // last frame hold values that would show in the peaks if read.
    RecordingWindow window;
    ZEVODataChannel channel(&window, 0);
    channel.setAutoScale(ZEVODataChannel::AutoScaleOff);
    channel.setChannelSensitivity(sensitivity);
    chantest::configure(channel, 48000, 5);
    channel.setVerticalScaleSelection(18);
    channel.setVerticalOffset(0.25);
    std::size_t at = 0;
    for (int n : tsl::test::randomLengths(200, 900, 13)) {
        if (at >= signal.size())
            break;
        // Trims the last call to what is left of the signal; the break above guarantees that at
        // least one sample remains.
        n = static_cast<int>(std::min<std::size_t>(n, signal.size() - at));
        // Room for n frames of three channels plus one guard frame. Only the elements 3 * i + 1
        // are overwritten, so a wrong stride or one frame too many reads 1e30.
        std::vector<float> frames(3 * n + 3, 1e30f);
        for (int i = 0; i < n; ++i)
            frames[3 * i + 1] = signal[at + i];
        // The pointer is moved to this channel's first sample and the stride of 3 does the rest.
        // The last element to be read is 3 * n - 2 of frames.
        channel.addData(frames.data() + 1, n, 3);
        at += n;
    }
    const auto blocks = window.completeBlocks(N);
    // The same count and the same expectations as for the contiguous feeds above, so interleaving
    // must make no difference.
    ASSERT_EQ(blocks.size(), 4u);
    for (std::size_t b = 0; b < blocks.size(); ++b)
        expectBlockShown(blocks[b], signal.data() + b * N, N, sensitivity, 0.2 * sensitivity, -0.75,
                         "interleaved, block " + std::to_string(b));
}

// Follows the boundary case 1000 + 3800 = 4800. The switch to the other buffer and the display
// belong to the call that completes the block, not to the next one.
TEST_F(ZEVODataChannelTest, ABlockThatFillsTheBufferExactlyStartsTheOtherOneNext)
{
    RecordingWindow window;
    ZEVODataChannel channel(&window, 0);
    chantest::configure(channel, 48000, 5);
    const std::vector<float> signal = tsl::test::uniformNoise(4810, 0.5f, 3);

    channel.addData(signal.data(), 1000, 1);
    EXPECT_EQ(channel.numberOfSamplesInCurrentBuffer(), 1000);
    EXPECT_TRUE(window.displays.empty());
    channel.addData(signal.data() + 1000, 3800, 1);
    // The count already refers to the new, empty buffer, while fullBuffer() still reports that a
    // block was just completed.
    EXPECT_EQ(channel.numberOfSamplesInCurrentBuffer(), 0);
    EXPECT_FALSE(channel.currentBufferIsPing());
    EXPECT_TRUE(channel.fullBuffer());
    ASSERT_EQ(window.displays.size(), 1u);
    EXPECT_EQ(window.displays[0].shownCount, 4800);

    channel.addData(signal.data() + 4800, 10, 1);
    EXPECT_EQ(channel.numberOfSamplesInCurrentBuffer(), 10);
    // The ten samples go to the start of pong, and ping keeps the block just shown. Writing them
    // to ping would damage the picture on screen.
    EXPECT_TRUE(std::equal(signal.begin() + 4800, signal.end(), channel.pongDataBuffer()));
    EXPECT_TRUE(std::equal(signal.begin(), signal.begin() + 4800, channel.pingDataBuffer()));
    // Ten samples into the new block, nothing further has been shown.
    EXPECT_EQ(window.displays.size(), 1u);
}

TEST_F(ZEVODataChannelTest, TheExcessOfABlockLongerThanTwoBuffersIsDropped)
{
    RecordingWindow window;
    ZEVODataChannel channel(&window, 0);
    chantest::configure(channel, 48000, 5);
    const std::int64_t N = 4800;
    std::vector<float> signal(3 * N);
    // Each sample's value is its own index, so the values in the buffers tell which samples were
    // kept. Indices up to 14399 are exact in float.
    std::iota(signal.begin(), signal.end(), 0.0f);

    // With 1000 samples waiting, there is room for 3800 in this buffer and 4800 in the other, 8600
    // in all. The next call offers 8650.
    channel.addData(signal.data(), 1000, 1);
    // 2N − c samples are taken, the last 50 dropped.
    channel.addData(signal.data() + 1000, int(2 * N - 1000 + 50), 1);
    EXPECT_EQ(channel.lastBufferLength(), std::uint32_t(2 * N - 1000));
    ASSERT_EQ(window.completeBlocks(N).size(), 1u);
    // The factor is read back from the channel because autoscale is left on here and these large
    // values may have moved the step.
    EXPECT_FLOAT_EQ(window.displays.back().y[N - 1], (N - 1) * float(channel.verticalScaleFactor()));
    // The second buffer is full; it is shown with the next block.
    channel.addData(signal.data() + 2 * N + 50, 10, 1);
    ASSERT_EQ(window.completeBlocks(N).size(), 2u);
    EXPECT_EQ(channel.numberOfSamplesInCurrentBuffer(), 10);
    const float* pong = channel.pongDataBuffer();
    // Pong holds indices 4800 to 9599 without a gap, although it was filled by the same call that
    // completed ping.
    EXPECT_EQ(pong[0], float(N));
    EXPECT_EQ(pong[N - 1], float(2 * N - 1));
    // Ping continues with index 9650: the dropped samples 9600 to 9649 leave a gap in time but no
    // hole in the buffer.
    EXPECT_EQ(channel.pingDataBuffer()[0], float(2 * N + 50));
}

// Compares the level getters with formulas for three signals. Amplitudes are scaled by the
// sensitivity of 2, so the sine of 0.8 has a peak of 1.6. The 4800 samples hold 100 whole periods
// of the sine and of the square, so both means are 0, and the factor N / (N - 1) turns the mean
// square into the sample variance.
TEST_F(ZEVODataChannelTest, StatisticsOfKnownSignalsMatchTheirClosedForms)
{
    const std::size_t N = 4800;
    const double sensitivity = 2.0;
    const double reference = 0.5;
    const double pi = std::acos(-1.0);
    // The last five fields are expected results in channel units, after the sensitivity has been
    // applied.
    struct Case {
        const char* name;
        std::function<float(std::size_t)> sample;
        double peak, trough, rms, mean, variance;
    };
    const Case cases[] = {
        {"DC", [](std::size_t) { return 0.25f; }, 0.5, 0.5, 0.5, 0.5, 0.0},
        // 1 kHz at 48 kHz: 48 samples a period, crests on samples.
        {"sine", [pi](std::size_t i) { return static_cast<float>(0.8 * std::sin(2 * pi * 1000.0 * i / 48000.0)); }, 1.6,
         -1.6, 1.6 / std::sqrt(2.0), 0.0, 1.6 * 1.6 / 2 * N / (N - 1)},
        {"square", [](std::size_t i) { return (i / 24) % 2 ? -0.3f : 0.3f; }, 0.6, -0.6, 0.6, 0.0, 0.36 * N / (N - 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new channel for each signal, so no statistics carry over from the one before.
        ZEVODataChannel channel;
        channel.setAutoScale(ZEVODataChannel::AutoScaleOff);
        channel.setChannelSensitivity(sensitivity);
        channel.setDBReference(static_cast<float>(reference));
        chantest::configure(channel, 48000, 5);
        std::vector<float> block(N);
        for (std::size_t i = 0; i < N; ++i)
            block[i] = c.sample(i);
        channel.addData(block.data(), int(N), 1);

        EXPECT_NEAR(channel.positivePeakLevel(), c.peak, 1e-6);
        EXPECT_NEAR(channel.negativePeakLevel(), c.trough, 1e-6);
        // The peak level is the larger magnitude of the two peaks, so a deep trough counts as much
        // as a high crest.
        EXPECT_NEAR(channel.peakLevel(), std::max(c.peak, -c.trough), 1e-6);
        EXPECT_NEAR(channel.peakToPeakLevel(), c.peak - c.trough, 1e-6);
        // Single-precision sums over 4800 samples.
        EXPECT_NEAR(channel.rmsLevel(), c.rms, 1e-4 * c.rms);
        EXPECT_NEAR(channel.mean(), c.mean, 1e-5);
        // For DC the expected variance is 0 and a purely relative bound would demand an exact
        // result; the lower limit of 1.0 keeps it at 1e-4.
        EXPECT_NEAR(channel.variance(), c.variance, 1e-4 * std::max(c.variance, 1.0));
        // The square root enlarges small errors near zero: for DC, a deviation within 1e-4
        // requires a variance below 1e-8.
        EXPECT_NEAR(channel.standardDeviation(), std::sqrt(c.variance), 1e-4);
        EXPECT_NEAR(channel.crestFactor(), std::max(c.peak, -c.trough) / c.rms, 1e-4);
        // Levels in dB are 20 * log10(value / reference). With the reference at 0.5, DC gives 0 dB
        // and the square wave 20 * log10(1.2), about 1.58 dB.
        EXPECT_NEAR(channel.rmsLeveldB(), 20 * std::log10(c.rms / reference), 1e-3);
        EXPECT_NEAR(channel.positivePeakLeveldB(), 20 * std::log10(c.peak / reference), 1e-4);
        // The crest factor is already a ratio, so the dB reference does not enter: for the sine it
        // is the square root of 2, about 3.01 dB.
        EXPECT_NEAR(channel.crestFactordB(), 20 * std::log10(std::max(c.peak, -c.trough) / c.rms), 1e-3);
    }
}

TEST_F(ZEVODataChannelTest, TheFirstBlockAfterAResetHasItsOwnStatistics)
{
    RecordingWindow window;
    ZEVODataChannel channel(&window, 0);
    chantest::configure(channel, 48000, 5);
    const std::vector<float> loud(4800, 0.8f);
    const std::vector<float> quiet(4800, 0.1f);
    channel.addData(loud.data(), 4800, 1);
    // The loud block ended exactly on a buffer boundary, so the sample count is already 0 here.
    // The reset still has to keep the loud block's figures out of the next result.
    channel.resetCurrentBuffer(); // a tool start
    channel.addData(quiet.data(), 4800, 1);
    // Any share of the 0.8 block left in the result would lift it above 0.1.
    EXPECT_NEAR(channel.rmsLevel(), 0.1, 1e-4);
    EXPECT_NEAR(channel.mean(), 0.1, 1e-4);
}

// Follows one block through its offsets. Samples repeat every 100, so display index 57 is
// block[1257] = 0.285: it reads out as 0.57 V and is drawn at 0.114.
TEST_F(ZEVODataChannelTest, DisplayCoordinatesAndReadOutsOfTheShownBlock)
{
    RecordingWindow window;
    ZEVODataChannel channel(&window, 0);
    channel.setAutoScale(ZEVODataChannel::AutoScaleOff);
    channel.setChannelSensitivity(2.0);
    chantest::configure(channel, 48000, 5);
    channel.setVerticalScaleSelection(18); // 1 V per division: 0.2 display units
    std::vector<float> block(4800);
    for (std::size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<float>(i % 100) / 200.0f; // 0 … 0.495
    channel.addData(block.data(), 4800, 1);

    // Half a screen into the block: the default display window.
    ASSERT_EQ(channel.displayBufferOffset(), 1200u);
    EXPECT_EQ(channel.availableBufferLength(), 2401);
    for (std::int32_t i : {0, 1, 57, 2400}) {
        // 0.5 full scale × 2 = 1 V = 0.2 display units.
        EXPECT_NEAR(channel.displayYData()[i], block[1200 + i] * 0.4, 1e-6) << i;
        EXPECT_NEAR(channel.yDataValueAtIndex(i), block[1200 + i] * 2.0, 1e-5) << i;
    }
    // Index 3600 is below N, but counted from the display offset it would be sample 4800, one past
    // the block.
    EXPECT_EQ(channel.yDataValueAtIndex(3600), 0.0f); // beyond the shown values
    EXPECT_EQ(channel.yDataValueAtIndex(-1), 0.0f);
    // The values read at once are the ones read one by one.
    const std::vector<float> all = channel.yDataValues();
    ASSERT_EQ(all.size(), 2401u);
    for (std::int32_t i = 0; i < 2401; ++i)
        ASSERT_EQ(all[static_cast<std::size_t>(i)], channel.yDataValueAtIndex(i)) << i;

    // An offset in channel units moves the trace, not the read-out.
    channel.setVerticalOffsetFromText(0.5);
    // Half a unit at 0.2 display units per unit is stored as 0.1. The drawn values below change at
    // once, without new input.
    EXPECT_DOUBLE_EQ(channel.storedVerticalOffset(), 0.1);
    EXPECT_DOUBLE_EQ(channel.verticalOffsetForText(), 0.5);
    // The trace at index 57 moves from 0.114 to 0.214, while its read-out stays at 0.57 V because
    // the offset is taken out again.
    EXPECT_NEAR(channel.displayYData()[57], block[1257] * 0.4 + 0.1, 1e-6);
    EXPECT_NEAR(channel.yDataValueAtIndex(57), block[1257] * 2.0, 1e-5);

    // A screen further on shows later samples of the same block.
    channel.setHorizontalOffsetFromText(0.001);
    // One millisecond at 48 kHz is 48 samples, added to the default start of 1200.
    EXPECT_EQ(channel.displayBufferOffset(), 1248u);
    EXPECT_NEAR(channel.horizontalOffsetForText(), 0.001, 1e-12);
    EXPECT_NEAR(channel.yDataValueAtIndex(0), block[1248] * 2.0, 1e-5);
}

// The control wraps: values from 0 up are stored as control - 1, negative ones as control + 1. The
// display offset is 1200 * (1 + stored), cut to a whole number: 0.3 becomes -0.7 and 360, while
// 0.999 becomes -0.001 and 1198.8, so 1198.
TEST_F(ZEVODataChannelTest, OffsetControlsMapOntoTheStoredOffsets)
{
    ZEVODataChannel channel;
    chantest::configure(channel, 48000, 5);
    const struct {
        double control, stored;
        std::uint32_t displayOffset;
    } cases[] = {
        {0.3, -0.7, 360}, {-0.4, 0.6, 1920}, {0.0, -1.0, 0}, {0.999, -0.001, 1198}, {-0.999, 0.001, 1201},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control);
        channel.setVerticalOffset(c.control);
        EXPECT_NEAR(channel.storedVerticalOffset(), c.stored, 1e-12);
        // The getter must undo the wrap, so the control shows the value it was set to and not the
        // stored one.
        EXPECT_NEAR(channel.verticalOffset(), c.control, 1e-12);
        channel.setHorizontalOffset(c.control);
        EXPECT_NEAR(channel.storedHorizontalOffset(), c.stored, 1e-12);
        EXPECT_NEAR(channel.horizontalOffset(), c.control, 1e-12);
        EXPECT_EQ(channel.displayBufferOffset(), c.displayOffset);
    }
}

// The view draws L values from the display offset on: the offset never lets
// them run past the block, even at the far end of the control's range.
TEST_F(ZEVODataChannelTest, TheScreenNeverReachesPastTheBlock)
{
    // Includes rates whose screen is not a whole number of samples, such as 22050 * 0.05 = 1102.5,
    // where rounding could push the end past the block.
    const struct {
        double rate;
        std::uint32_t step;
    } cases[] = {{48000, 5}, {22050, 5}, {44100, 0}, {8000, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, step " << c.step);
        ZEVODataChannel channel;
        chantest::configure(channel, c.rate, c.step);
        const std::uint32_t N = channel.dataBufferLength();
        const auto L = static_cast<std::uint32_t>(channel.displayBufferLength());
        // Ten seconds is far beyond the screen in either direction, so the offset has to be
        // limited. At 48 kHz and step 5 the largest that fits is 4800 - 2401 = 2399, one less than
        // a whole screen of 2400.
        for (double seconds : {-10.0, 0.0, 10.0}) {
            channel.setHorizontalOffsetFromText(seconds);
            EXPECT_LE(channel.displayBufferOffset() + L, N) << seconds;
        }
        // The two tiny values lie on either side of the control's wrap: 1e-12 selects the start of
        // the range and -1e-12 its far end.
        for (double control : {0.0, 1e-12, -1e-12, 1.0, -1.0}) {
            channel.setHorizontalOffset(control);
            EXPECT_LE(channel.displayBufferOffset() + L, N) << control;
        }
    }
}

TEST_F(ZEVODataChannelTest, AutoscaleModesMoveTheVerticalStepAsAllowed)
{
    using M = ZEVODataChannel::AutoScaleMode;
    // Step 18 is 1 unit per division, and five divisions fit between the centre and the edge. A
    // peak of 5.0 reaches the edge and 4.99 does not; the remaining rows show which direction each
    // mode permits.
    const struct {
        float peak;
        float trough;
        M mode;
        std::uint64_t expected;
    } cases[] = {
        // The peak reaches five divisions of 1 unit: the step rises.
        {5.0f, 0.0f, ZEVODataChannel::AutoScaleIncrease, 19},
        {5.0f, 0.0f, ZEVODataChannel::AutoScaleFollow, 19},
        {5.0f, 0.0f, ZEVODataChannel::AutoScaleDecrease, 18},
        {5.0f, 0.0f, ZEVODataChannel::AutoScaleOff, 18},
        {4.99f, 0.0f, ZEVODataChannel::AutoScaleFollow, 18},
        {0.5f, -6.0f, ZEVODataChannel::AutoScaleIncrease, 19}, // the trough counts too
        {0.1f, 0.0f, ZEVODataChannel::AutoScaleIncrease, 18},
        {0.1f, 0.0f, ZEVODataChannel::AutoScaleDecrease, 14},
        {0.1f, 0.0f, ZEVODataChannel::AutoScaleFollow, 14},
        {1e4f, 0.0f, ZEVODataChannel::AutoScaleIncrease, 27}, // beyond the last step
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "peak " << c.peak << ", mode " << c.mode);
        RecordingWindow window;
        ZEVODataChannel channel(&window, 0);
        // Off while the block is fed, so the step is still 18 when the mode under test is set.
        channel.setAutoScale(ZEVODataChannel::AutoScaleOff);
        chantest::configure(channel, 48000, 5);
        channel.setVerticalScaleSelection(18);
        std::vector<float> block(4800, 0.0f);
        block[100] = c.peak;
        block[200] = c.trough;
        channel.addData(block.data(), 4800, 1);
        const int updatesBefore = window.instrumentUpdates;

        // Setting the mode judges the block already held, so the step moves here without another
        // addData().
        channel.setAutoScale(c.mode);
        EXPECT_EQ(channel.verticalScaleSelection(), c.expected);
        EXPECT_DOUBLE_EQ(channel.verticalScaleFactor(), 0.2 / ZEVODataChannel::verticalScaleFactors[c.expected]);
        // The window is told once when the step moves and not at all when it stays, even if the
        // mode itself has changed.
        EXPECT_EQ(window.instrumentUpdates - updatesBefore, c.expected != 18 ? 1 : 0);
    }

    // Increase-only keeps a raised step through quieter blocks.
    RecordingWindow window;
    ZEVODataChannel channel(&window, 0);
    chantest::configure(channel, 48000, 5);
    channel.setVerticalScaleSelection(18);
    std::vector<float> loud(4800, 7.0f), quiet(4800, 0.01f);
    // No mode is set on this channel: its default already raises the step for a peak of 7, past
    // five divisions of 1 unit.
    channel.addData(loud.data(), 4800, 1);
    EXPECT_EQ(channel.verticalScaleSelection(), 19u);
    channel.addData(quiet.data(), 4800, 1);
    EXPECT_EQ(channel.verticalScaleSelection(), 19u);
    // The block shown used the new step.
    EXPECT_NEAR(window.displays.back().y[0], 0.01 * 0.1, 1e-7);
}

// A screen longer than half a second is drawn while its block grows: only
// the new samples are converted, the view is asked to draw about every 50 ms
// of input, and the completed block still has exact statistics.
TEST_F(ZEVODataChannelTest, SlowTimeBasesShowTheGrowingBlock)
{
    RecordingWindow window;
    ZEVODataChannel channel(&window, 0);
    channel.setAutoScale(ZEVODataChannel::AutoScaleOff);
    chantest::configure(channel, 8000, 10); // 0.2 s per division: 2 s a screen
    channel.setVerticalScaleSelection(18);
    const std::int32_t L = channel.displayBufferLength();
    const auto N = static_cast<std::int32_t>(channel.dataBufferLength());
    ASSERT_EQ(L, 16001);
    ASSERT_EQ(N, 32000);
    const std::vector<float> signal = tsl::test::uniformNoise(N, 0.5f, 21);

    std::int32_t fill = 0;
    std::int32_t lastDrawnAt = 0;
    // 128 divides 32000 evenly, so the last of 250 calls completes the block exactly.
    for (std::int32_t at = 0; at < N; at += 128) {
        const std::size_t before = window.displays.size();
        channel.addData(signal.data() + at, 128, 1);
        fill = at + 128;
        if (window.displays.size() == before)
            continue;
        // One call of addData() may cause at most one drawing.
        ASSERT_EQ(window.displays.size(), before + 1);
        const auto& call = window.displays.back();
        // The drawing of the completed block is not partial and is checked after the loop.
        if (fill == N)
            break;
        SCOPED_TRACE(fill);
        EXPECT_TRUE(call.partial);
        EXPECT_EQ(call.displayCount, fill);
        EXPECT_EQ(call.shownCount, fill);
        // Nothing is drawn before the screen's start, half a screen in.
        EXPECT_GT(fill, L / 2);
        // Drawn once more than 400 samples (50 ms) are new, and no later.
        if (fill - L / 2 < L && lastDrawnAt > 0) {
            EXPECT_GT(fill - lastDrawnAt, 400);
            EXPECT_LE(fill - lastDrawnAt, 400 + 128);
        }
        EXPECT_LE(channel.availableBufferLength(), L);
        // Samples the converted part from its very start, so values converted by earlier calls
        // must still be in place.
        for (std::int32_t i = 0; i < fill; i += 997)
            ASSERT_NEAR(call.y[i], signal[i] * 0.2, 1e-6);
        lastDrawnAt = fill;
    }
    ASSERT_EQ(fill, N);
    // The partial drawings recorded on the way must not count as complete blocks.
    const auto blocks = window.completeBlocks(N);
    ASSERT_EQ(blocks.size(), 1u);
    expectBlockShown(blocks[0], signal.data(), N, 1.0, 0.2, 0.0, "completed slow block");
}

TEST_F(ZEVODataChannelTest, AFrozenChannelOnlyCountsBlocks)
{
    RecordingWindow window;
    ZEVODataChannel channel(&window, 0);
    chantest::configure(channel, 48000, 5);
    const std::vector<float> block(512, 0.5f);
    channel.addData(block.data(), 512, 1);
    channel.setFreezeDisplay(true);
    // Without the freeze, these calls would bring the total to 13 * 512 = 6656 samples, enough to
    // complete and show a block of 4800.
    for (int i = 0; i < 12; ++i)
        channel.addData(block.data(), 512, 1);
    EXPECT_EQ(channel.numberOfSamplesInCurrentBuffer(), 512);
    // The call counter wraps at 10, so thirteen calls leave it at 3.
    EXPECT_EQ(channel.inputBufferIndex(), 13u % 10);
    EXPECT_EQ(channel.lastBufferLength(), 0u);
    EXPECT_TRUE(window.displays.empty());
}
