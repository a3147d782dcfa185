// Levels of the sound level channel against closed forms and the standard's
// tables: exponential time weighting (IEC 61672-1 time constants: Fast
// 0.125 s, Slow 1 s, Impulse 35 ms rise and 1.5 s decay), tone-burst
// responses, Lp/Lpeak/Leq of sines and bursts, frequency weighting.

#include "SLMTestSupport.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace slmtest;

namespace {

struct WeightingCase {
    uint32_t weighting;
    double riseTau;
    double decayTau;
    const char* name;
};

const WeightingCase kWeightings[] = {
    {ZEVOSLMDataChannel::Fast, 0.125, 0.125, "Fast"},
    {ZEVOSLMDataChannel::Slow, 1.0, 1.0, "Slow"},
    {ZEVOSLMDataChannel::Impulse, 0.035, 1.5, "Impulse"},
};

// Lp is evaluated at the end of each analysis piece (fs/16 = 3000 samples
// at 48 kHz); feeding one piece per block reads it at t = k·62.5 ms.
constexpr size_t piece = 3000;

} // namespace

TEST(ZEVOSLMDataChannelLevels, StepResponsesFollowTheExponentials)
{
    // A constant pressure p0 = 0.5 Pa switched on at t = 0, off at t = 10τ.
    const double p0 = 0.5;
    for (const WeightingCase& w : kWeightings) {
        SCOPED_TRACE(w.name);
        ZEVOSLMDataChannel c;
        setUpPascalChannel(c);
        ASSERT_TRUE(c.setTimeWeighting(w.weighting));
        const std::vector<float> on(piece, static_cast<float>(p0)), off(piece, 0.0f);
        const double steady = p0 * p0;
        const size_t onPieces = static_cast<size_t>(std::ceil(10.0 * std::max(w.riseTau, 1.0) * fs / piece));
        for (size_t k = 1; k <= onPieces; ++k) {
            c.addData(on.data(), piece, 1);
            const double t = static_cast<double>(k * piece) / fs;
            const double expected = dB(steady * (1.0 - std::exp(-t / w.riseTau)));
            ASSERT_NEAR(c.soundLevel(), expected, 0.005) << "rising, t = " << t;
        }
        const double top = c.soundLevel();
        EXPECT_NEAR(top, dB(steady), 0.005);
        EXPECT_DOUBLE_EQ(c.soundLevelMax(), top);
        // The decay: dB falls linearly, 10·log10(e) / τ per second.
        for (size_t k = 1; k <= 32; ++k) {
            c.addData(off.data(), piece, 1);
            const double t = static_cast<double>(k * piece) / fs;
            const double expected = dB(steady * std::exp(-t / w.decayTau));
            ASSERT_NEAR(c.soundLevel(), expected, 0.005) << "decaying, t = " << t;
        }
        EXPECT_DOUBLE_EQ(c.soundLevelMax(), top);
    }
}

TEST(ZEVOSLMDataChannelLevels, ToneBurstResponsesOfTheStandard)
{
    // Maximum level of a 4 kHz tone burst of duration Tb relative to the
    // steady level of the continuous tone: the reference values of
    // IEC 61672-1 (Fast, Slow) and IEC 60651 (Impulse), 10·log10(1 − e^(−Tb/τ))
    // rounded to 0.1 dB.
    struct Burst {
        uint32_t weighting;
        double milliseconds;
        double reference;
    };
    const Burst bursts[] = {
        {ZEVOSLMDataChannel::Fast, 1000, 0.0},  {ZEVOSLMDataChannel::Fast, 500, -0.1},
        {ZEVOSLMDataChannel::Fast, 200, -1.0},  {ZEVOSLMDataChannel::Fast, 100, -2.6},
        {ZEVOSLMDataChannel::Fast, 50, -4.8},   {ZEVOSLMDataChannel::Fast, 20, -8.3},
        {ZEVOSLMDataChannel::Fast, 10, -11.1},  {ZEVOSLMDataChannel::Fast, 5, -14.1},
        {ZEVOSLMDataChannel::Fast, 2, -18.0},   {ZEVOSLMDataChannel::Fast, 1, -21.0},
        {ZEVOSLMDataChannel::Fast, 0.5, -24.0}, {ZEVOSLMDataChannel::Fast, 0.25, -27.0},
        {ZEVOSLMDataChannel::Slow, 1000, -2.0}, {ZEVOSLMDataChannel::Slow, 500, -4.1},
        {ZEVOSLMDataChannel::Slow, 200, -7.4},  {ZEVOSLMDataChannel::Slow, 100, -10.2},
        {ZEVOSLMDataChannel::Slow, 50, -13.1},  {ZEVOSLMDataChannel::Slow, 20, -17.0},
        {ZEVOSLMDataChannel::Slow, 10, -20.0},  {ZEVOSLMDataChannel::Slow, 5, -23.0},
        {ZEVOSLMDataChannel::Slow, 2, -27.0},   {ZEVOSLMDataChannel::Impulse, 20, -3.6},
        {ZEVOSLMDataChannel::Impulse, 5, -8.8}, {ZEVOSLMDataChannel::Impulse, 2, -12.6},
    };
    const double steady = dB(0.5); // a sine of amplitude 1 Pa
    for (const Burst& b : bursts) {
        SCOPED_TRACE(std::to_string(b.weighting) + " " + std::to_string(b.milliseconds) + " ms");
        ZEVOSLMDataChannel c;
        setUpPascalChannel(c);
        c.setTimeWeighting(b.weighting);
        // Silence, then the burst (whole cycles from a zero crossing) ending
        // exactly where an analysis piece ends, so that Lmax is read at the
        // burst's end.
        const auto burstSamples = static_cast<size_t>(std::lround(b.milliseconds * 48.0));
        const size_t total = (burstSamples + piece - 1) / piece * piece + piece;
        std::vector<float> x(total, 0.0f);
        const auto tone = tsl::test::sine(4000.0, fs, 1.0, burstSamples);
        std::copy(tone.begin(), tone.end(), x.end() - static_cast<std::ptrdiff_t>(burstSamples));
        c.addData(x.data(), static_cast<uint32_t>(x.size()), 1);
        const double response = c.soundLevelMax() - steady;
        const double tau = b.weighting == ZEVOSLMDataChannel::Slow ? 1.0
            : b.weighting == ZEVOSLMDataChannel::Fast              ? 0.125
                                                                   : 0.035;
        EXPECT_NEAR(response, 10.0 * std::log10(1.0 - std::exp(-b.milliseconds / 1000.0 / tau)), 0.02);
        EXPECT_NEAR(response, b.reference, 0.07);
    }
}

TEST(ZEVOSLMDataChannelLevels, SteadyFullScaleSine)
{
    // 1 kHz at full scale, 1 Pa/FS: 0.707 Pa RMS is 90.97 dB, the 1 Pa peak
    // 93.98 dB; Leq equals Lp once settled.
    for (const WeightingCase& w : kWeightings) {
        SCOPED_TRACE(w.name);
        ZEVOSLMDataChannel c;
        setUpPascalChannel(c);
        c.setTimeWeighting(w.weighting);
        // Blocks of 480 samples hold whole periods, so every block mean
        // square is exactly that of the sine. Lp carries the averager's
        // small ripple at twice the tone frequency.
        const auto x = tsl::test::sine(1000.0, fs, 1.0, static_cast<size_t>(12 * fs));
        feed(c, x, 480);
        EXPECT_NEAR(c.soundLevel(), 90.9691, 0.02);
        EXPECT_NEAR(c.soundLevelPeak(), 93.9794, 0.0005);
        EXPECT_NEAR(c.equivalentSoundLevel(), 90.9691, 0.0005);
        EXPECT_NEAR(c.rmsLevel(), std::sqrt(0.5), 1e-6);
        EXPECT_NEAR(c.elapsedTime(), 12.0, 1e-9);
        EXPECT_FALSE(c.dataClipped());
    }
}

TEST(ZEVOSLMDataChannelLevels, EquivalentLevelOfAToneBurstSequence)
{
    // One second of a 1 kHz sine of amplitude A, one second of silence,
    // one second of amplitude A/2: Leq = 10·log10((A²/2 + 0 + A²/8)/3 / p0²),
    // every 480-sample block holding whole periods.
    const double a = 0.3;
    ZEVOSLMDataChannel c;
    setUpPascalChannel(c);
    auto loud = tsl::test::sine(1000.0, fs, a, static_cast<size_t>(fs));
    std::vector<float> quiet(static_cast<size_t>(fs), 0.0f);
    auto half = tsl::test::sine(1000.0, fs, a / 2, static_cast<size_t>(fs));
    feed(c, loud, 480);
    EXPECT_NEAR(c.equivalentSoundLevel(), dB(a * a / 2), 1e-4);
    feed(c, quiet, 480);
    EXPECT_NEAR(c.equivalentSoundLevel(), dB(a * a / 4), 1e-4);
    feed(c, half, 480);
    EXPECT_NEAR(c.equivalentSoundLevel(), dB((a * a / 2 + a * a / 8) / 3), 1e-4);
    // Lpeak keeps the loudest peak.
    EXPECT_NEAR(c.soundLevelPeak(), dB(a * a), 1e-3);
}

TEST(ZEVOSLMDataChannelLevels, PeakLevelTakesTheLargerExcursion)
{
    ZEVOSLMDataChannel c;
    setUpPascalChannel(c);
    c.setChannelSensitivity(2.0); // 2 Pa per full scale
    std::vector<float> x(512, 0.0f);
    x[100] = 0.25f;
    x[200] = -0.4f;
    c.addData(x.data(), 512, 1);
    EXPECT_NEAR(c.soundLevelPeak(), dB(0.8 * 0.8), 1e-6);
    x[300] = 0.45f; // a later, larger positive peak
    c.addData(x.data(), 512, 1);
    EXPECT_NEAR(c.soundLevelPeak(), dB(0.9 * 0.9), 1e-6);
    // Lpeak holds its maximum through quieter blocks.
    std::vector<float> small(512, 0.01f);
    c.addData(small.data(), 512, 1);
    EXPECT_NEAR(c.soundLevelPeak(), dB(0.9 * 0.9), 1e-6);
}

TEST(ZEVOSLMDataChannelLevels, FrequencyWeightingAt1kHzIsNeutral)
{
    // A 1 kHz tone reads the same through A, C and flat (IEC 61672-1: 0 dB
    // at 1 kHz); at 100 Hz A reads 19.1 dB lower, C 0.3 dB lower.
    struct Tone {
        double frequency;
        double aOffset;
        double cOffset;
    };
    for (const Tone t : {Tone {1000.0, 0.0, 0.0}, Tone {100.0, -19.1, -0.3}}) {
        for (uint32_t rate : {1u, 2u}) {
            const double r = rate == 1 ? 44100.0 : 48000.0;
            double levels[3];
            for (uint32_t weighting = 0; weighting < 3; ++weighting) {
                ZEVOSLMDataChannel c;
                setUpPascalChannel(c, r, rate);
                ASSERT_TRUE(c.setFrequencyWeightingSelection(weighting));
                // Slow keeps the ripple of Lp far below the tolerance.
                c.setTimeWeighting(ZEVOSLMDataChannel::Slow);
                feed(c, tsl::test::sine(t.frequency, r, 0.5, static_cast<size_t>(8 * r)), 512);
                levels[weighting] = c.soundLevel();
            }
            const double tolerance = t.frequency == 1000.0 ? 0.01 : 0.1;
            EXPECT_NEAR(levels[1] - levels[0], t.aOffset, tolerance) << t.frequency << " Hz at " << r;
            EXPECT_NEAR(levels[2] - levels[0], t.cOffset, tolerance) << t.frequency << " Hz at " << r;
        }
    }
}

TEST(ZEVOSLMDataChannelLevels, WeightingWithoutTablesForTheRateReadsUnweighted)
{
    // 50 kHz has no weighting tables: A must not borrow another rate's.
    const auto x = tsl::test::sine(100.0, 50000.0, 0.5, 100000);
    ZEVOSLMDataChannel flat, weighted;
    setUpPascalChannel(flat, 50000.0, 0);
    setUpPascalChannel(weighted, 50000.0, 0);
    weighted.setFrequencyWeightingSelection(ZEVOSLMDataChannel::AWeighting);
    EXPECT_TRUE(weighted.weightingUnsupported());
    EXPECT_FALSE(flat.weightingUnsupported());
    feed(flat, x, 500);
    feed(weighted, x, 500);
    EXPECT_DOUBLE_EQ(weighted.soundLevel(), flat.soundLevel());
    EXPECT_DOUBLE_EQ(weighted.soundLevelPeak(), flat.soundLevelPeak());
}

TEST(ZEVOSLMDataChannelLevels, OneBlockAndRandomBlocksGiveTheSameTimeWeightedLevel)
{
    std::mt19937 gen(21);
    std::normal_distribution<float> noise(0.0f, 0.1f);
    std::vector<float> x(200000);
    for (auto& v : x)
        v = noise(gen);
    for (uint32_t weighting : {0u, 2u}) {
        ZEVOSLMDataChannel whole, pieces;
        for (auto* c : {&whole, &pieces}) {
            setUpPascalChannel(*c);
            c->setFrequencyWeightingSelection(ZEVOSLMDataChannel::AWeighting);
            c->setTimeWeighting(weighting);
        }
        whole.addData(x.data(), static_cast<uint32_t>(x.size()), 1);
        std::uniform_int_distribution<size_t> len(1, 5000);
        for (size_t at = 0; at < x.size();) {
            const size_t n = std::min(len(gen), x.size() - at);
            pieces.addData(x.data() + at, static_cast<uint32_t>(n), 1);
            at += n;
        }
        // Sample by sample the same recursions: the same bits.
        EXPECT_EQ(pieces.soundLevel(), whole.soundLevel());
        EXPECT_EQ(pieces.soundLevelPeak(), whole.soundLevelPeak());
        EXPECT_NEAR(pieces.elapsedTime(), whole.elapsedTime(), 1e-9);
    }
}

TEST(ZEVOSLMDataChannelLevels, SilenceReadsMinusInfinity)
{
    ZEVOSLMDataChannel c;
    setUpPascalChannel(c);
    std::vector<float> zeros(4800, 0.0f);
    feed(c, zeros, 480);
    EXPECT_EQ(c.soundLevel(), -INFINITY);
    EXPECT_EQ(c.equivalentSoundLevel(), -INFINITY);
    EXPECT_EQ(c.soundLevelMax(), ZEVOSLMDataChannel::resetLevel);
    EXPECT_EQ(c.getIndexOfFirstNonzeroHistogramValue(), 0);
    EXPECT_EQ(c.getIndexOfLastNonzeroHistogramValue(), 0);

    // After a sound, silence decays to an exact 0 rather than lingering in
    // subnormal numbers: −∞ again after long enough.
    const auto tone = tsl::test::sine(1000.0, fs, 1.0, 4800);
    feed(c, tone, 480);
    std::vector<float> quiet(static_cast<size_t>(fs), 0.0f);
    for (int second = 0; second < 150; ++second)
        feed(c, quiet, 4800);
    EXPECT_EQ(c.soundLevel(), -INFINITY);
}
