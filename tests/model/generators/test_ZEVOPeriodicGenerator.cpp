// The two-tone periodic generator against closed forms: the gliding sine,
// the rectangle, triangle and sawtooth shapes, the pan laws, fade-out,
// starting one tone in step with the other, the oversampled and decimated
// waveforms, and requests longer than one pass.

#include "GuardBuffer.h"
#include "ZEVOGeneratorTestSupport.h"
#include "ZEVOPeriodicSignal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <random>
#include <vector>

namespace {

constexpr double fs = 48000.0;
constexpr long double twoPi = 6.283185307179586476925286766559L;
constexpr float kGuard = 1234.5f;

// Interleaved stereo frames (stride 2) with guard values past the end.
struct Stereo : tsl::test::GuardBuffer<float> {
    explicit Stereo(int frames) : GuardBuffer(2 * std::size_t(frames), 0.0f, kGuard, 8), frames(frames) {}
    float left(int k) const { return data[2 * k]; }
    float right(int k) const { return data[2 * k + 1]; }
    int frames;
};

// Plays `frames` frames in blocks of the given sizes (cycled).
Stereo play(ZEVOPeriodicSignal& generator, int frames, const std::vector<int>& blocks)
{
    Stereo out(frames);
    int done = 0;
    for (std::size_t b = 0; done < frames; ++b) {
        const int n = std::min(blocks[b % blocks.size()], frames - done);
        generator.fillBufferChannel1(out.data.data() + 2 * done, out.data.data() + 2 * done + 1, n, 2);
        done += n;
    }
    return out;
}

void prepare(ZEVOPeriodicSignal& generator, int panType)
{
    generator.setPanType(panType);
    generator.setSamplePeriod(1.0 / fs);
    generator.resetGenerator();
}

// a_k of a tone faded in from 0 by the one-pole smoother of factor r.
long double fadeIn(long double target, long double r, long double k) { return target * (1 - std::pow(r, k)); }

long double fraction(long double x) { return x - std::floor(x); }

TEST(ZEVOPeriodicSignal, SineFadesInAtItsFrequencyAcrossBlocksAndPasses)
{
    ZEVOPeriodicSignal generator;
    prepare(generator, 0);
    generator.setSignalAmplitude(0.5);
    generator.setPanValue(0.5); // equal split: 0.25 and 0.75 of the amplitude
    generator.setRunningState(true);
    EXPECT_TRUE(generator.isOn());

    const int frames = 8000;
    const Stereo out = play(generator, frames, {1, 100, 1024, 1500, 3000, 37});
    const long double inc = twoPi * 1000 / fs;
    for (int k = 0; k < frames; ++k) {
        const long double y = std::sin(inc * k) * fadeIn(0.5L, 0.999L, k);
        ASSERT_NEAR(out.left(k), double(0.25L * y), 2e-7) << k;
        ASSERT_NEAR(out.right(k), double(0.75L * y), 2e-7) << k;
    }
    EXPECT_TRUE(out.guardIntact());
}

TEST(ZEVOPeriodicSignal, BalanceLawKeepsTheFarChannelAtFullAmplitude)
{
    ZEVOPeriodicSignal generator;
    prepare(generator, 1);
    generator.setSignalAmplitude(0.4);
    generator.setPanValue(-0.5);
    generator.setRunningState(true);
    play(generator, 20000, {512}); // settled
    const Stereo out = play(generator, 480, {480});
    float peak1 = 0, peak2 = 0;
    for (int k = 0; k < 480; ++k) {
        peak1 = std::max(peak1, std::fabs(out.left(k)));
        peak2 = std::max(peak2, std::fabs(out.right(k)));
    }
    EXPECT_NEAR(peak1, 0.4, 1e-5);
    EXPECT_NEAR(peak2, 0.2, 1e-5);
}

struct ShapeCase {
    int type;
    double duty;
};

// The non-sine waveforms at the output rate, against their definitions as
// functions of the phase x = frac(f·t): rectangle +1 while x < duty, else
// -1; triangle 4x, 2 - 4x, 4x - 4 by quarters; sawtooth 2x - 1.
TEST(ZEVOPeriodicSignal, RectangleTriangleAndSawtoothShapes)
{
    const double f = 997.0;
    for (const ShapeCase c : {ShapeCase {1, 0.5}, ShapeCase {1, 0.25}, ShapeCase {2, 0.5}, ShapeCase {3, 0.5}}) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " duty " << c.duty);
        ZEVOPeriodicSignal generator;
        prepare(generator, 1);
        generator.setSignalType(c.type);
        generator.setRectangularDutyCycle(c.duty);
        generator.setFundamentalFrequency(f, 0);
        generator.setSignalAmplitude(0.5);
        generator.setRunningState(true);
        const int frames = 6000;
        const Stereo out = play(generator, frames, {256, 1024, 700});
        int checked = 0;
        for (int k = 0; k < frames; ++k) {
            const long double x = fraction(f * (k / fs));
            long double w;
            if (c.type == 1) {
                if (std::fabs(x - c.duty) < 1e-9 || x < 1e-9 || x > 1 - 1e-9)
                    continue;
                w = x < c.duty ? 1 : -1;
            } else if (c.type == 2) {
                w = x < 0.25 ? 4 * x : x < 0.75 ? 2 - 4 * x : 4 * x - 4;
            } else {
                if (x > 1 - 1e-9)
                    continue;
                w = 2 * x - 1;
            }
            ASSERT_NEAR(out.left(k), double(w * fadeIn(0.5L, 0.999L, k)), 1e-6) << k;
            ASSERT_EQ(out.left(k), out.right(k));
            ++checked;
        }
        EXPECT_GT(checked, frames - 20);
    }
}

TEST(ZEVOPeriodicSignal, StoppedToneFadesOutThenResets)
{
    ZEVOPeriodicSignal generator;
    prepare(generator, 1);
    generator.setSignalAmplitude(0.5);
    generator.setRunningState(true);
    play(generator, 20000, {512});
    const double a0 = generator.currentAmplitude(0);
    ASSERT_NEAR(a0, 0.5, 1e-6);

    generator.setRunningState(false);
    EXPECT_TRUE(generator.isStopping(0));
    EXPECT_TRUE(generator.isOn()) << "a fading tone still counts as on";
    play(generator, 1000, {1000});
    EXPECT_NEAR(generator.currentAmplitude(0), a0 * std::pow(0.999, 1000), 1e-12);

    // Silent below 1e-6, at the end of the pass in which it gets there.
    const int total = int(std::ceil(std::log(1e-6 / a0) / std::log(0.999)));
    play(generator, total - 1000 - 1, {total - 1000 - 1});
    EXPECT_TRUE(generator.isStopping(0));
    play(generator, 1, {1});
    EXPECT_FALSE(generator.isStopping(0));
    EXPECT_FALSE(generator.isOn());
    EXPECT_EQ(generator.phase(0), 0.0);
    EXPECT_EQ(generator.sineTime(0), 0.0);
    EXPECT_EQ(generator.currentAmplitude(0), 0.0);
    const Stereo after = play(generator, 64, {64});
    for (int k = 0; k < 64; ++k)
        ASSERT_EQ(after.left(k), 0.0f);
}

TEST(ZEVOPeriodicSignal, ToneBStartsInStepWithAPlayingSine)
{
    ZEVOPeriodicSignal generator;
    prepare(generator, 1);
    generator.setSignalAmplitude(0.5);
    generator.setPanValue(-1.0); // A on channel 1 only
    generator.setSignalAmplitude2(0.3);
    generator.setPanValue2(1.0); // B on channel 2 only
    generator.setInitialPhaseB(0.25);
    generator.setRunningState(true);
    play(generator, 20000, {512});

    const double pA = generator.phase(0);
    generator.setRunningState2(true);
    EXPECT_DOUBLE_EQ(generator.currentAmplitude(1), 0.3) << "no fade-in";
    EXPECT_DOUBLE_EQ(generator.phaseIncrement(1), ZEVOPeriodicSignal::kTwoPi * 1000 / fs);
    EXPECT_DOUBLE_EQ(generator.phase(1), pA - ZEVOPeriodicSignal::kTwoPi * 0.25);

    // B lags A by a quarter cycle (12 frames): on the unit circle, and B
    // now is minus A a quarter period later.
    const Stereo out = play(generator, 960, {960});
    for (int k = 0; k < 960; ++k) {
        const double a = out.left(k) / 0.5, b = out.right(k) / 0.3;
        ASSERT_NEAR(a * a + b * b, 1.0, 1e-5) << k;
        if (k + 12 < 960) {
            ASSERT_NEAR(b, -out.left(k + 12) / 0.5, 1e-5) << k;
        }
    }
}

TEST(ZEVOPeriodicSignal, TriangleBHoldsItsValueBeforeItsTimeBegins)
{
    ZEVOPeriodicSignal generator;
    prepare(generator, 1);
    generator.setSignalType2(2);
    generator.setInitialPhaseB(0.25); // B begins 0.25 ms (12 frames) plus one frame late
    generator.setPanValue2(1.0);
    generator.setSignalAmplitude2(0.5);
    generator.setRunningState2(true);
    const Stereo out = play(generator, 40, {40});
    for (int k = 0; k <= 12; ++k)
        EXPECT_EQ(out.right(k), 0.0f) << k;
    for (int k = 14; k < 24; ++k)
        EXPECT_GT(out.right(k), out.right(k - 1)) << k;
}

TEST(ZEVOPeriodicSignal, FrequencyChangeOfALoneSineGlides)
{
    ZEVOPeriodicSignal generator;
    prepare(generator, 1);
    generator.setRunningState(true);
    play(generator, 100, {100});
    const double from = ZEVOPeriodicSignal::kTwoPi * 1000 / fs, to = ZEVOPeriodicSignal::kTwoPi * 2000 / fs;
    ASSERT_DOUBLE_EQ(generator.phaseIncrement(0), from);
    generator.setFundamentalFrequency(2000, 0);
    generator.startGeneratorForSignal(0);
    play(generator, 1000, {300, 700});
    EXPECT_NEAR((generator.phaseIncrement(0) - from) / (to - from), 1 - std::pow(0.999, 1000), 1e-9);
    EXPECT_NEAR(1 - std::pow(0.999, 1000), 0.632, 0.001);
}

// 757.5 Hz: 101 periods in 6400 frames, and edges that fall anywhere between
// the oversampled samples. The decimated rectangle keeps the fundamental of
// the ideal one, (4/π)·a, and lags it by the filter's 183.5 oversampled
// samples.
TEST(ZEVOPeriodicSignal, OversampledRectangleIsBandLimitedAndDelayed)
{
    const double f = 757.5;
    ZEVOPeriodicSignal generator;
    prepare(generator, 1);
    generator.setSignalType(1);
    generator.setFundamentalFrequency(f, 0);
    generator.setSignalAmplitude(0.5);
    generator.setOversample(true);
    generator.setRunningState(true);
    play(generator, 6400 * 2, {512});
    const int frames = 6400;
    const Stereo out = play(generator, frames, {333, 1024, 1500});
    const double start = generator.sineTime(0) - frames / fs; // A's time at the first frame, modulo 1/f

    std::complex<double> X = 0;
    double peak = 0;
    int levels = 0;
    for (int k = 0; k < frames; ++k) {
        const double y = out.left(k);
        X += y * std::polar(1.0, -2 * gentest::pi * 101 * k / frames);
        peak = std::max(peak, std::fabs(y));
        if (std::fabs(std::fabs(y) - 0.5) > 1e-3)
            ++levels;
    }
    EXPECT_NEAR(std::abs(X) * 2 / frames, 4 / gentest::pi * 0.5, 1e-3);
    // y = (4/π) a sin(2π f (t0 + k/fs - d)): X has the phase 2π f (t0 - d) - π/2.
    double lag = (2 * gentest::pi * f * start - gentest::pi / 2 - std::arg(X)) / (2 * gentest::pi);
    lag -= std::floor(lag);
    EXPECT_NEAR(lag / f * fs, 183.5 / 16, 0.01);
    EXPECT_GT(peak, 0.5 * 1.05) << "overshoot at the edges";
    EXPECT_GT(levels, frames / 4) << "not just two levels";
}

TEST(ZEVOPeriodicSignal, RectangleAtTheOutputRateHasTwoLevels)
{
    ZEVOPeriodicSignal generator;
    prepare(generator, 0);
    generator.setSignalType(1);
    generator.setFundamentalFrequency(750, 0);
    generator.setSignalAmplitude(0.5);
    generator.setRunningState(true);
    const Stereo out = play(generator, 3000, {3000});
    for (int k = 0; k < 3000; ++k)
        ASSERT_NEAR(std::fabs(out.left(k)), double(fadeIn(0.5L, 0.999L, k) / 2), 1e-7) << k;
}

// The same tones played in one call, in passes of at most 1024 frames, and
// in blocks of random lengths give the same samples (to the rounding of the
// running times, which each pass restarts from the stored time).
TEST(ZEVOPeriodicSignal, OneBlockOrManyGiveTheSameSamples)
{
    auto make = [] {
        auto g = std::make_unique<ZEVOPeriodicSignal>();
        prepare(*g, 0);
        g->setSignalType2(3);
        g->setOversample(true);
        g->setFundamentalFrequency(440, 0);
        g->setFundamentalFrequency(1234, 1);
        g->setPanValue2(0.3);
        g->setRunningState(true);
        g->setRunningState2(true);
        return g;
    };
    auto whole = make(), pieces = make();
    const int frames = 5000;
    const Stereo a = play(*whole, frames, {frames});
    std::mt19937 random(7);
    std::vector<int> blocks;
    for (int i = 0; i < 64; ++i)
        blocks.push_back(1 + int(random() % 1400));
    const Stereo b = play(*pieces, frames, blocks);
    for (std::size_t i = 0; i < a.data.size(); ++i)
        ASSERT_NEAR(a.data[i], b.data[i], 1e-6) << "frame " << i / 2 << " channel " << i % 2 + 1;
    EXPECT_TRUE(a.guardIntact());
}

TEST(ZEVOPeriodicSignal, ArchiveKeysAndDecodedState)
{
    ZEVOPeriodicSignal generator;
    prepare(generator, 1);
    generator.setSignalType(2);
    generator.setSignalType2(3);
    generator.setSignalAmplitude2(0.7);
    generator.setPanValue2(-0.5);
    generator.setFundamentalFrequency(440, 0);
    generator.setFundamentalFrequency(880, 1);
    generator.setRectangularDutyCycle(0.3);
    generator.setRectangularDutyCycle2(0.6);
    generator.setInitialPhaseB(0.125);
    generator.setOversample(true);
    generator.setRunningState(true);
    generator.setRunningState2(true);
    play(generator, 500, {500});

    tsl::KeyedArchiver archiver;
    archiver.encodeObject("generator", &generator);
    const auto record = gentest::archivedRecord(archiver.encodedData(), "ZEVOGenPerSignalTypeKey");
    const std::vector<std::pair<std::string, std::pair<plist_type, double>>> expected = {
        {"ZEVOGenPerSignalTypeKey", {PLIST_UINT, 2}},       {"ZEVOGenPerSignalType2Key", {PLIST_UINT, 3}},
        {"ZEVOGenPerRunningStateKey", {PLIST_BOOLEAN, 1}},  {"ZEVOGenPerSignalAmplitudeKey", {PLIST_REAL, 0.7}},
        {"ZEVOGenPerPanValueKey", {PLIST_REAL, -0.5}},      {"ZEVOGenPerFundFrequencyKey", {PLIST_REAL, 440}},
        {"ZEVOGenPerFundFrequency2Key", {PLIST_REAL, 880}}, {"ZEVOGenPerDutyCycleKey", {PLIST_REAL, 0.3}},
        {"ZEVOGenPerDutyCycle2Key", {PLIST_REAL, 0.6}},     {"ZEVOGenPerPhaseBKey", {PLIST_REAL, 0.125}},
        {"ZEVOGenPerOversampleKey", {PLIST_BOOLEAN, 1}},    {"ZEVOGenRunningStateKey", {PLIST_BOOLEAN, 1}},
    };
    for (const auto& [key, value] : expected) {
        const auto it = std::find_if(record.begin(), record.end(), [&](const auto& r) { return r.first == key; });
        ASSERT_NE(it, record.end()) << key;
        EXPECT_EQ(it->second.type, value.first) << key;
        EXPECT_DOUBLE_EQ(it->second.value, value.second) << key;
    }

    auto decoded = gentest::roundTrip(generator);
    EXPECT_EQ(decoded->signalType(), 2);
    EXPECT_EQ(decoded->signalType2(), 3);
    EXPECT_DOUBLE_EQ(decoded->signalAmplitude2(), 0.7);
    EXPECT_DOUBLE_EQ(decoded->panValue2(), -0.5);
    EXPECT_DOUBLE_EQ(decoded->fundamentalFrequency(), 440);
    EXPECT_DOUBLE_EQ(decoded->fundamentalFrequency2(), 880);
    EXPECT_DOUBLE_EQ(decoded->rectangularDutyCycle(), 0.3);
    EXPECT_DOUBLE_EQ(decoded->rectangularDutyCycle2(), 0.6);
    EXPECT_DOUBLE_EQ(decoded->initialPhaseB(), 0.125);
    EXPECT_TRUE(decoded->oversample());
    EXPECT_TRUE(decoded->runningState());
    EXPECT_TRUE(decoded->runningState2());
    EXPECT_DOUBLE_EQ(decoded->sampleRate(), fs);
    EXPECT_FALSE(decoded->isStopping(0));
    EXPECT_FALSE(decoded->isStopping(1));
    // Nothing restores tone A's running values: they start at zero.
    EXPECT_EQ(decoded->sineTime(0), 0.0);
    EXPECT_EQ(decoded->phase(0), 0.0);
    EXPECT_EQ(decoded->phaseIncrement(0), 0.0);
    EXPECT_EQ(decoded->currentAmplitude(0), 0.0);
    // B, started after A on decoding, was put in step with it.
    EXPECT_DOUBLE_EQ(decoded->currentAmplitude(1), 0.7);
}

} // namespace
