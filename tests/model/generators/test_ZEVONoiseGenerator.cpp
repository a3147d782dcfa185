// The noise generator: the pink colouring's impulse response and spectral
// slope, white noise level and flatness, the MLS source against the packed
// pattern, and the pseudo-random period's peak, spectrum and equalisation,
// measured with a DFT written here.

#include "ZEVOGeneratorTestSupport.h"
#include "ZEVONoiseSignal.h"

#include "DefaultsStorage.h"
#include "UserDefaults.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace {

// Renders the noise sources through the fill calls and compares the samples with references worked
// out here: band levels from an averaged spectrum, bits read from the shared MLS tables, and the
// stored pseudo-random period. A sequence length takes effect in two steps: the setter notes it,
// and a later reset or set-current call selects the table or builds the period. Playback then
// walks through the sequence and keeps its place from one fill to the next, so the order and size
// of earlier reads decide which sample comes next. This rate turns bin numbers into Hz.
constexpr double fs = 48000.0;

// Every test gets fresh defaults held in memory, so neither the user's settings nor a value stored
// by an earlier test, such as the out-of-band amplitude, can change a result.
class ZEVONoiseSignalTest : public testing::Test {
protected:
    void SetUp() override { tsl::UserDefaults::useStorageForTesting(std::make_unique<tsl::MemoryDefaultsStorage>()); }
};

// Renders in blocks as a player would, so a source that lost its place between fills would show.
// The last block is cut to fit: 8100 frames in blocks of 333 are 24 full blocks and one of 108.
std::vector<double> mono(ZEVONoiseSignal& generator, int frames, int block = 512)
{
    std::vector<float> buffer(frames);
    for (int done = 0; done < frames; done += block)
        generator.fillBuffer(buffer.data() + done, std::min(block, frames - done), 1);
    return {buffer.begin(), buffer.end()};
}

// Mean power density over [lo, hi) Hz of a one-sided estimate, in dB.
double bandDB(const std::vector<double>& psd, int segment, double lo, double hi)
{
    double sum = 0;
    int n = 0;
    // Starts at 1 to leave out DC. With 4096 points a bin is 11.72 Hz wide, so 100 to 200 Hz takes
    // bins 9 to 17. The band must contain a bin, or the mean is 0/0, and segment must be the
    // length the estimate was made with.
    for (int k = 1; k < int(psd.size()); ++k) {
        const double f = k * fs / segment;
        if (f >= lo && f < hi) {
            sum += psd[k];
            ++n;
        }
    }
    return 10 * std::log10(sum / n);
}

TEST(ZEVOPinkNoiseFilter, ImpulseResponse)
{
    ZEVOPinkNoiseFilter filter;
    // One impulse into a new filter, then zeros: the second and third outputs come from the
    // filter's memory alone, so the order of the calls is part of the check.
    EXPECT_NEAR(filter.process(1.0, 1.0), 1.6471856, 1e-12);
    EXPECT_NEAR(filter.process(0.0, 1.0), 0.970066589782, 1e-12);
    EXPECT_NEAR(filter.process(0.0, 1.0), 0.658464768443623, 1e-12);
}

TEST_F(ZEVONoiseSignalTest, WhiteNoiseIsUniformAndFlat)
{
    ZEVONoiseSignal generator;
    generator.setSignalAmplitude(0.5);
    generator.setRunningState(true);
    const std::vector<double> x = mono(generator, 1 << 20);
    // Uniform in [-0.5, 0.5): variance 0.5² / 3.
    const double mean = std::accumulate(x.begin(), x.end(), 0.0) / x.size();
    double power = 0, peak = 0;
    for (double v : x) {
        power += v * v;
        peak = std::max(peak, std::fabs(v));
    }
    // Over 2^20 samples the mean scatters by about 0.0003, so 0.002 leaves ample room for a random
    // source. With that many samples, one beyond 0.499 is as good as certain too.
    EXPECT_NEAR(mean, 0.0, 0.002);
    EXPECT_NEAR(power / x.size(), 0.25 / 3, 0.001);
    EXPECT_LE(peak, 0.5);
    EXPECT_GT(peak, 0.499);
    // Flat: every octave band within 0.3 dB of the level 2σ²/fs.
    const int segment = 4096;
    const std::vector<double> psd = gentest::welch(x, segment, fs);
    // A variance σ² spread evenly from 0 to fs/2 has the density 2σ²/fs, here about −54.6 dB.
    const double level = 10 * std::log10(2 * (0.25 / 3) / fs);
    // The last band starts at 12800 Hz and reaches beyond fs/2; its mean is taken over the bins
    // that exist.
    for (double lo = 100; lo < 20000; lo *= 2)
        EXPECT_NEAR(bandDB(psd, segment, lo, 2 * lo), level, 0.3) << lo;
}

// Pink noise falls by 10 dB per decade (power ∝ 1/f). A least-squares line
// through third-octave band levels from 50 Hz to 16 kHz has that slope, and
// no band leaves it by more than 0.5 dB. Checked for the three sources, each
// with its own input (random, MLS, pseudo-random).
TEST_F(ZEVONoiseSignalTest, PinkSourcesFallTenDecibelsPerDecade)
{
    for (int source = 0; source < 3; ++source) {
        SCOPED_TRACE(source);
        ZEVONoiseSignal generator;
        // Periodic sources have lines fs/length apart: 0.73 Hz here, finer than the 2.93 Hz bins
        // of the estimate below. With the default length of 4000 the lines would be 12 Hz apart
        // and leave bins empty between them.
        generator.setSequenceLengthPsRand(1 << 16);
        generator.setSequenceLengthMLS(14); // order 19
        generator.resetGenerator();
        generator.waitForSequencePsRand();
        if (source == 0) {
            generator.setNoiseType(1);
            generator.setRunningState(true);
        } else if (source == 1) {
            generator.setFilterTypeMLS(1);
            generator.setRunningStateMLS(true);
        } else {
            generator.setFilterTypePsRand(1);
            generator.setRunningStatePsRand(true);
        }
        const std::vector<double> x = mono(generator, 1 << 20);
        const int segment = 16384;
        const std::vector<double> psd = gentest::welch(x, segment, fs);
        std::vector<double> lf, level;
        // Centres run from 50.1 Hz to 15.8 kHz, with edges a factor of 10^0.05 to either side. The
        // lowest band, 44.7 to 56.2 Hz, still takes four bins (16 to 19), which a much shorter
        // segment would not give.
        for (int n = -13; n <= 12; ++n) {
            const double centre = 1000 * std::pow(10.0, n / 10.0);
            lf.push_back(std::log10(centre));
            level.push_back(bandDB(psd, segment, centre / std::pow(10.0, 0.05), centre * std::pow(10.0, 0.05)));
        }
        const double mx = std::accumulate(lf.begin(), lf.end(), 0.0) / lf.size();
        const double my = std::accumulate(level.begin(), level.end(), 0.0) / level.size();
        double sxy = 0, sxx = 0;
        for (std::size_t i = 0; i < lf.size(); ++i) {
            sxy += (lf[i] - mx) * (level[i] - my);
            sxx += (lf[i] - mx) * (lf[i] - mx);
        }
        // The abscissa is log10 of the frequency, so the slope comes out directly in dB per
        // decade. The fitted line passes through (mx, my), which the deviation check below relies
        // on.
        const double slope = sxy / sxx;
        EXPECT_NEAR(slope, -10.0, 0.3);
        for (std::size_t i = 0; i < lf.size(); ++i)
            EXPECT_NEAR(level[i], my + slope * (lf[i] - mx), 0.5) << std::pow(10.0, lf[i]) << " Hz";
    }
}

TEST_F(ZEVONoiseSignalTest, MLSOrderFiveWithAndWithoutAppendedZero)
{
    ZEVONoiseSignal generator;
    EXPECT_EQ(generator.currentValueMLS(), 0.0) << "no table selected yet";
    // The setting is an index, and the order is the index plus 5: 0 selects order 5 with a period
    // of 2^5 − 1 = 31.
    generator.setSequenceLengthMLS(0);
    generator.setCurrentSequenceMLS();
    const ZEVOMLSTable& table = *ZEVOMLSTables::shared().table(5);
    std::vector<double> values;
    // Every call steps on by one bit, so 62 reads are two whole periods and show that the wrap
    // adds or drops nothing.
    for (int i = 0; i < 62; ++i)
        values.push_back(generator.currentValueMLS());
    for (int k = 0; k < 31; ++k) {
        // Bits are played from the lowest upwards, a set bit as +1 and a clear one as −1.
        const double expected = (table.words[0] >> k) & 1 ? 1.0 : -1.0;
        EXPECT_EQ(values[k], expected) << k;
        EXPECT_EQ(values[k + 31], expected) << k;
    }
    EXPECT_EQ(std::vector<double>(values.begin(), values.begin() + 5), (std::vector<double> {1, 1, 1, 1, -1}));

    generator.setAppendZeroToMLS(true);
    generator.setCurrentSequenceMLS(); // restarts at the first bit
    values.clear();
    for (int i = 0; i < 64; ++i)
        values.push_back(generator.currentValueMLS());
    // The period is now 32: 31 bits and then the zero, at 31 and again at 63. Bits are ±1, so the
    // count of zeros below finds no others.
    EXPECT_EQ(values[31], 0.0);
    EXPECT_EQ(values[63], 0.0);
    EXPECT_EQ(values[32], values[0]);
    EXPECT_EQ(std::count(values.begin(), values.end(), 0.0), 2);
}

TEST_F(ZEVONoiseSignalTest, DefaultMLSPlaysAPeriodOf65535)
{
    ZEVONoiseSignal generator;
    EXPECT_EQ(generator.sequenceLengthMLS(), 11);
    generator.setSignalAmplitudeMLS(0.25);
    generator.setRunningStateMLS(true);
    generator.resetGenerator();
    // Two periods and ten frames more. 65535 is not a multiple of 1000, so the wrap falls inside a
    // block.
    const std::vector<double> x = mono(generator, 2 * 65535 + 10, 1000);
    const ZEVOMLSTable& table = *ZEVOMLSTables::shared().table(16);
    for (int k = 0; k < 65535; ++k) {
        // The pattern is packed 32 bits to a word: k = 40 is bit 8 of word 1. Exact comparison
        // works because 0.25 has an exact float value.
        const double expected = ((table.words[k / 32] >> (k % 32)) & 1) ? 0.25 : -0.25;
        ASSERT_EQ(x[k], expected) << k;
        ASSERT_EQ(x[k + 65535], expected) << k;
    }
}

TEST_F(ZEVONoiseSignalTest, UnequalisedPseudoRandomPeriod)
{
    ZEVONoiseSignal generator;
    EXPECT_EQ(generator.sequenceLengthPsRand(), 4000);
    EXPECT_EQ(generator.autoLevelLimitIndexMax(), 2000);
    generator.resetGenerator();
    ASSERT_EQ(generator.currentLengthPsRand(), 4000);
    const std::vector<double> period = generator.currentSequencePsRand();
    ASSERT_EQ(period.size(), 4000u);
    double peak = 0;
    for (double v : period)
        peak = std::max(peak, std::fabs(v));
    EXPECT_DOUBLE_EQ(peak, 0.99);
    // Equal magnitudes in bins 1 … 2000; bin 0 holds the cosine of its phase.
    const auto X = gentest::dft(period, 2000);
    // Scaling to the peak makes the absolute bin level depend on the random phases, so bin 1
    // serves as the reference.
    const double m = std::abs(X[1]);
    for (int k = 1; k <= 2000; ++k)
        ASSERT_NEAR(std::abs(X[k]) / m, 1.0, 1e-9) << k;
    EXPECT_LE(std::abs(X[0]) / m, 1.0 + 1e-9);
    EXPECT_NEAR(std::imag(X[0]), 0.0, 1e-9);

    // The period repeats as it is played, from its first sample.
    generator.setSignalAmplitudePsRand(1.0);
    generator.setRunningStatePsRand(true);
    // 8100 frames are two periods and 100 frames, and blocks of 333 put the wraps inside a block.
    // The tolerance covers the rounding of the period to float.
    const std::vector<double> played = mono(generator, 8100, 333);
    for (int n = 0; n < 8100; ++n)
        ASSERT_NEAR(played[n], period[n % 4000], 1e-7) << n;

    // An odd length cannot be built: the old period stays.
    generator.setSequenceLengthPsRand(4001);
    generator.setCurrentSequencePsRand();
    EXPECT_EQ(generator.currentLengthPsRand(), 4000);
    EXPECT_EQ(generator.currentSequencePsRand(), period);
    // The refused length is still set, so building again fails again while the old period plays
    // on.
    EXPECT_FALSE(generator.constructSequence());
}

TEST_F(ZEVONoiseSignalTest, EqualisedPseudoRandomPeriod)
{
    tsl::UserDefaults::standard().setFloat(0.25f, "OutOfBandExcitationAmplitude");
    ZEVONoiseSignal generator;
    generator.resetGenerator();
    const int N = 4000;
    // One magnitude for every bin from 0 to N/2, both included: 2001 values.
    const std::vector<float> magnitudes(N / 2 + 1, 2.0f);
    ASSERT_TRUE(generator.autoLevelWithMagnitude(magnitudes.data(), magnitudes.size()));
    // Normalised to a peak of 0.99 as the unequalised period: the bins keep
    // their proportions, 1/m in the range, g/m at 0, m at N/2.
    const std::vector<double> period = generator.currentSequencePsRand();
    double peak = 0.0;
    for (double x : period)
        peak = std::max(peak, std::abs(x));
    EXPECT_DOUBLE_EQ(peak, 0.99);
    const auto X = gentest::dft(period, N / 2);
    const double inRange = std::abs(X[1]);
    ASSERT_GT(inRange, 0.0);
    for (int k = 1; k < N / 2; ++k)
        ASSERT_NEAR(std::abs(X[k]) / inRange, 1.0, 1e-9) << k;
    // With m = 2 the bins in range are 1/2. Bin 0 is at most 0.25/2, less by the cosine of its
    // phase, hence only an upper bound of 0.25 on the ratio. Bin N/2 is 2, which gives 4.
    EXPECT_LE(std::abs(X[0]) / inRange, 0.25 + 1e-9);
    EXPECT_NEAR(std::abs(X[N / 2]) / inRange, 4.0, 1e-9);

    // Outside the range the inverse is scaled by the out-of-band amplitude;
    // a magnitude below 1e-10 counts as 1e-10.
    std::vector<float> uneven(N / 2 + 1, 1.0f);
    uneven[700] = 0.0f;
    generator.setAutoLevelLimitIndexMin(100);
    generator.setAutoLevelLimitIndexMax(1000);
    ASSERT_TRUE(generator.autoLevelWithMagnitude(uneven.data(), uneven.size()));
    const auto Y = gentest::dft(generator.currentSequencePsRand(), N / 2);
    // Bin 500 lies inside the range of 100 to 1000 and has magnitude 1, so it is the unit for the
    // ratios.
    const double unit = std::abs(Y[500]);
    ASSERT_GT(unit, 0.0);
    // Beside the huge bin the others are tiny: their ratios keep 1e-6.
    EXPECT_NEAR(std::abs(Y[50]) / unit, 0.25, 1e-6);
    EXPECT_NEAR(std::abs(Y[700]) / unit, 1e10, 1e-6 * 1e10);
    EXPECT_NEAR(std::abs(Y[1500]) / unit, 0.25, 1e-6);
    EXPECT_NEAR(std::abs(Y[N / 2]) / unit, 1.0, 1e-6) << "max is not N/2: bin N/2 is 1";

    // Too few magnitudes are refused and keep the period.
    const std::vector<double> kept = generator.currentSequencePsRand();
    // N/2 values are one too few, as bin N/2 needs its own.
    EXPECT_FALSE(generator.autoLevelWithMagnitude(uneven.data(), N / 2));
    EXPECT_EQ(generator.currentSequencePsRand(), kept);
}

TEST_F(ZEVONoiseSignalTest, StereoFillAddsEachSourceWithItsPan)
{
    ZEVONoiseSignal generator;
    generator.setPanType(1);
    generator.setSequenceLengthMLS(0);
    generator.resetGenerator();
    generator.setRunningStateMLS(true);
    generator.setSignalAmplitudeMLS(0.5);
    generator.setPanValueMLS(0.5); // balance: 0.25 and 0.5
    generator.setRunningStatePsRand(true);
    generator.setSignalAmplitudePsRand(0.2);
    generator.setPanValuePsRand(-1.0); // balance: 0.2 and 0
    const std::vector<double> period = generator.currentSequencePsRand();
    const ZEVOMLSTable& table = *ZEVOMLSTables::shared().table(5);

    // The block starts at 0.125, so a fill that replaced the samples instead of adding to them
    // would fail. Its 40 frames also run past the 31 bits of the MLS period.
    std::vector<float> stereo(2 * 40, 0.125f);
    generator.fillBufferChannel1(stereo.data(), stereo.data() + 1, 40, 2);
    for (int k = 0; k < 40; ++k) {
        const int bit = k % 31;
        const double m = (table.words[0] >> bit) & 1 ? 1.0 : -1.0;
        EXPECT_NEAR(stereo[2 * k], 0.125 + 0.25 * m + 0.2 * period[k], 1e-6) << k;
        // The pseudo-random source is panned fully to the first channel, so this one has the MLS
        // alone: 0.625 for a set bit, −0.375 for a clear one.
        EXPECT_NEAR(stereo[2 * k + 1], 0.125 + 0.5 * m, 1e-6) << k;
    }

    // The mono fill lets the last running source replace the others.
    std::vector<float> block(40, 9.0f);
    generator.fillBuffer(block.data(), 40, 1);
    // The stereo fill has used 40 samples of the period, so this one begins at sample 40. Neither
    // the pan nor the 9.0 in the block has a part in the result.
    for (int k = 0; k < 40; ++k)
        EXPECT_NEAR(block[k], 0.2 * period[40 + k], 1e-6) << k;
    // With no source running the block is left alone.
    generator.setRunningStateMLS(false);
    generator.setRunningStatePsRand(false);
    std::fill(block.begin(), block.end(), 9.0f);
    generator.fillBuffer(block.data(), 40, 1);
    EXPECT_EQ(block, std::vector<float>(40, 9.0f));
}

TEST_F(ZEVONoiseSignalTest, ArchiveKeysAndDecodedPeriod)
{
    ZEVONoiseSignal generator;
    generator.setNoiseType(1);
    generator.setRunningStatePsRand(true);
    // Amplitude, pan and length differ between the two sources, so keys exchanged between them
    // would show.
    generator.setSignalAmplitudePsRand(0.3);
    generator.setPanValuePsRand(0.2);
    generator.setFilterTypePsRand(1);
    generator.setSequenceLengthPsRand(2048);
    generator.setRunningStateMLS(true);
    generator.setSignalAmplitudeMLS(0.4);
    generator.setPanValueMLS(-0.2);
    generator.setFilterTypeMLS(1);
    generator.setSequenceLengthMLS(3);

    tsl::KeyedArchiver archiver;
    archiver.encodeObject("generator", &generator);
    const auto record = gentest::archivedRecord(archiver.encodedData(), "ZEVOGenNoiseTypeKey");
    const std::vector<std::pair<std::string, std::pair<plist_type, double>>> expected = {
        {"ZEVOGenNoiseTypeKey", {PLIST_UINT, 1}},
        {"ZEVOGenPsRndRunningStateKey", {PLIST_BOOLEAN, 1}},
        {"ZEVOGenPsRndSignalAmplitudeKey", {PLIST_REAL, 0.3}},
        {"ZEVOGenPsRndPanValueKey", {PLIST_REAL, 0.2}},
        {"ZEVOGenPsRndFilterTypeKey", {PLIST_UINT, 1}},
        {"ZEVOGenPsRndSequenceLengthKey", {PLIST_UINT, 2048}},
        {"ZEVOGenMLSRunningStateKey", {PLIST_BOOLEAN, 1}},
        {"ZEVOGenMLSSignalAmplitudeKey", {PLIST_REAL, 0.4}},
        {"ZEVOGenMLSPanValueKey", {PLIST_REAL, -0.2}},
        {"ZEVOGenMLSFilterTypeKey", {PLIST_UINT, 1}},
        {"ZEVOGenMLSSequenceLengthKey", {PLIST_UINT, 3}},
    };
    for (const auto& [key, value] : expected) {
        // Looked up by name, so the order of the keys in the archive is free.
        const auto it = std::find_if(record.begin(), record.end(), [&](const auto& r) { return r.first == key; });
        ASSERT_NE(it, record.end()) << key;
        EXPECT_EQ(it->second.type, value.first) << key;
        EXPECT_DOUBLE_EQ(it->second.value, value.second) << key;
    }

    auto decoded = gentest::roundTrip(generator);
    EXPECT_EQ(decoded->noiseType(), 1);
    EXPECT_TRUE(decoded->runningStatePsRand());
    EXPECT_DOUBLE_EQ(decoded->signalAmplitudePsRand(), 0.3);
    EXPECT_DOUBLE_EQ(decoded->panValuePsRand(), 0.2);
    EXPECT_EQ(decoded->filterTypePsRand(), 1);
    EXPECT_EQ(decoded->sequenceLengthPsRand(), 2048);
    EXPECT_EQ(decoded->autoLevelLimitIndexMin(), 1);
    // The range ends at half the decoded length: 2048 / 2.
    EXPECT_EQ(decoded->autoLevelLimitIndexMax(), 1024);
    EXPECT_TRUE(decoded->runningStateMLS());
    EXPECT_DOUBLE_EQ(decoded->signalAmplitudeMLS(), 0.4);
    EXPECT_DOUBLE_EQ(decoded->panValueMLS(), -0.2);
    EXPECT_EQ(decoded->filterTypeMLS(), 1);
    EXPECT_EQ(decoded->sequenceLengthMLS(), 3);
    // Decoding selects the MLS table (order 8) and builds the period.
    EXPECT_EQ(decoded->currentLengthPsRand(), 2048);
    const ZEVOMLSTable& table = *ZEVOMLSTables::shared().table(8);
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(decoded->currentValueMLS(), (table.words[0] >> k) & 1 ? 1.0 : -1.0);
}

} // namespace
