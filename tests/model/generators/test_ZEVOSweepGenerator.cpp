// The swept sine against its closed forms: sample values and instantaneous
// frequency (from zero crossings) of linear and logarithmic sweeps, the four
// directions and the end of a run, the cosine companion, and the
// frequency-domain period's band, magnitudes and group delay, measured with
// a transform independent of the one that built it.

#include "ZEVOGeneratorTestSupport.h"
#include "ZEVOSweptSine.h"

#include "DefaultsStorage.h"
#include "MainThread.h"
#include "UserDefaults.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

namespace {

constexpr double fs = 48000.0;
constexpr long double twoPi = 6.283185307179586476925286766559L;

class ZEVOSweptSineTest : public testing::Test {
protected:
    // Each test gets empty in-memory defaults, so a value one test stores cannot change the
    // periods another one builds.
    void SetUp() override { tsl::UserDefaults::useStorageForTesting(std::make_unique<tsl::MemoryDefaultsStorage>()); }

    // Type 0 is linear and 1 logarithmic; D is in samples, the frequencies in Hz. The result is
    // not yet reset: tests finish their settings first and then call resetGenerator.
    static std::unique_ptr<ZEVOSweptSine> sweep(int type, int D, double fb, double ft)
    {
        auto s = std::make_unique<ZEVOSweptSine>();
        s->setSampleRate(fs);
        s->setSweepType(type);
        s->setSweepDuration(D);
        s->setBottomFrequency(fb);
        s->setTopFrequency(ft);
        s->setSignalAmplitude(0.5);
        return s;
    }

    // Renders in blocks, the last one cut to fit, so that the sweep state has to carry over from
    // call to call. The fill value 7 lies far outside the ±0.5 signal and marks the floats behind
    // the end.
    static std::vector<double> mono(ZEVOSweptSine& s, int frames, int block)
    {
        std::vector<float> buffer(frames + 4, 7.0f);
        for (int done = 0; done < frames; done += block)
            s.fillBuffer(buffer.data() + done, std::min(block, frames - done), 1);
        EXPECT_EQ(buffer[frames], 7.0f) << "written past the end";
        return {buffer.begin(), buffer.begin() + frames};
    }

    // Waits for the end-of-run report to reach the main-thread queue.
    static void runMainQueue(tsl::ManualMainQueue& queue)
    {
        // Bounded at about a second, so a report that never arrives cannot hang the test.
        for (int i = 0; i < 500 && queue.pendingCount() == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        queue.runPending();
    }
};

// Phase of a linear sweep at sample n. The frequency in cycles per sample is 2Pn + fb/fs, and 2P(D
// − 1) = (ft − fb)/fs, so the top is reached exactly on the last sample, n = D − 1, not one after
// it. D must exceed 1, or the division is by zero.
long double linearPhase(long double n, long double D, long double fb, long double ft)
{
    const long double P = (ft - fb) / fs / (2 * D - 2);
    return twoPi * n * (P * n + fb / fs);
}

long double logPhase(long double t, long double L, long double fb, long double ft)
{
    const long double b = std::log(ft / fb);
    return twoPi * (fb * L / b) * std::exp(b * t / L);
}

// Mean frequency between successive upward zero crossings, at their midpoint.
std::vector<std::pair<double, double>> crossingFrequencies(const std::vector<double>& x)
{
    const std::vector<double> c = gentest::upwardZeroCrossings(x);
    std::vector<std::pair<double, double>> out;
    // Fewer than two crossings give an empty list, and a loop over it would check nothing.
    for (std::size_t i = 1; i < c.size(); ++i)
        out.emplace_back(0.5 * (c[i] + c[i - 1]), fs / (c[i] - c[i - 1]));
    return out;
}

// Returns bins 0 to N/2, bin k lying at k · fs / N Hz. The setup is checked with EXPECT because
// ASSERT cannot be used in a function that returns a value.
std::vector<std::complex<double>> spectrum(const std::vector<double>& x)
{
    ZEVOKissFFT fft;
    EXPECT_TRUE(fft.ZEVOKissFFTSetup(int(x.size()), false, true));
    std::vector<std::complex<double>> X(x.size() / 2 + 1);
    fft.ZEVOKissFFTreal(x.data(), X.data());
    return X;
}

// Brings a phase to within half a turn of zero. Differences of std::arg can be off by whole turns,
// which must not count as errors.
double wrapped(double phase) { return phase - 2 * gentest::pi * std::round(phase / (2 * gentest::pi)); }

TEST_F(ZEVOSweptSineTest, LinearUpSweepFollowsItsPhaseAndEndsWithSilence)
{
    // Holds main-thread work until the test runs it, so the state can be examined between the end
    // of the sweep and its report.
    tsl::ManualMainQueue queue;
    const int D = 4800;
    auto s = sweep(0, D, 100, 5000);
    gentest::ChangeRecorder recorder(*s);
    s->resetGenerator();
    s->setRunningState(true);
    // Drops whatever the setup reported, leaving only the end of the run to be recorded.
    recorder.reports.clear();

    // The sweep ends at sample 4800, inside the last block of 4000 to 4999, so that block is part
    // signal and part silence.
    const std::vector<double> y = mono(*s, 5000, 1000);
    for (int n = 0; n < D; ++n)
        ASSERT_NEAR(y[n], double(0.5L * std::sin(linearPhase(n, D, 100, 5000))), 2e-7) << n;
    for (int n = D; n < 5000; ++n)
        ASSERT_EQ(y[n], 0.0) << "the rest of the last block is silent: " << n;
    // Switched off on the audio thread at once, reported on the main thread.
    EXPECT_FALSE(s->runningState());
    EXPECT_FALSE(s->isOn());
    EXPECT_EQ(s->sweepTime(), 0.0);
    EXPECT_TRUE(recorder.reports.empty());
    runMainQueue(queue);
    EXPECT_EQ(recorder.properties(), std::vector<std::string> {"runningState"});

    // Asked again regardless, the sweep plays from its start.
    const std::vector<double> again = mono(*s, 1000, 1000);
    for (int n = 0; n < 1000; ++n)
        ASSERT_EQ(again[n], y[n]) << n;
}

TEST_F(ZEVOSweptSineTest, StereoFillAddsAndStopsAddingAtTheEnd)
{
    tsl::ManualMainQueue queue;
    auto s = sweep(0, 300, 1000, 2000);
    s->setPanType(0); // equal split, pan 0: half the amplitude each
    s->setRunningStateCosine(true);
    s->setSignalAmplitudeCosine(0.2);
    s->setPanValueCosine(1.0); // all to channel 2
    s->resetGenerator();
    s->setRunningState(true);
    // The stereo fill adds to what is there, so every float starts at 0.125 and should still hold
    // it wherever nothing was added.
    std::vector<float> stereo(2 * 512, 0.125f);
    // Interleaved output: channel 2 starts one float later and both advance by 2. The 300-sample
    // run ends within this single block.
    s->fillBufferChannel1(stereo.data(), stereo.data() + 1, 512, 2);
    for (int n = 0; n < 300; ++n) {
        // Sine and cosine share this phase. Channel 1 gets only the 0.25 sine, channel 2 also the
        // 0.2 cosine panned fully to it.
        const long double phi = linearPhase(n, 300, 1000, 2000);
        ASSERT_NEAR(stereo[2 * n], double(0.125L + 0.25L * std::sin(phi)), 2e-7) << n;
        ASSERT_NEAR(stereo[2 * n + 1], double(0.125L + 0.25L * std::sin(phi) + 0.2L * std::cos(phi)), 2e-7) << n;
    }
    for (int n = 300; n < 512; ++n) {
        ASSERT_EQ(stereo[2 * n], 0.125f) << n;
        ASSERT_EQ(stereo[2 * n + 1], 0.125f) << n;
    }
    EXPECT_FALSE(s->isOn());
    runMainQueue(queue);
}

TEST_F(ZEVOSweptSineTest, LinearInstantaneousFrequencyRisesFromBottomToTop)
{
    const int D = 48000;
    auto s = sweep(0, D, 200, 4000);
    s->resetGenerator();
    const std::vector<double> y = mono(*s, D, 512);
    const auto f = crossingFrequencies(y);
    // About 2100 crossings are expected, the mean frequency of 2100 Hz for one second. The check
    // keeps the loop below from passing on an empty list.
    ASSERT_GT(f.size(), 1000u);
    for (const auto& [n, measured] : f)
        ASSERT_NEAR(measured / (200 + (4000 - 200) * n / (D - 1)), 1.0, 0.005) << n;
}

TEST_F(ZEVOSweptSineTest, EqualFrequenciesGiveASteadyTone)
{
    auto s = sweep(0, 9600, 750, 750);
    // With equal ends the quadratic term vanishes and the phase is simply 2π · 750 · n / fs.
    EXPECT_EQ(s->sweepPhaseTerm(), 0.0);
    s->resetGenerator();
    const std::vector<double> y = mono(*s, 9600, 700);
    for (int n = 0; n < 9600; ++n)
        ASSERT_NEAR(y[n], 0.5 * std::sin(2 * gentest::pi * 750 * n / fs), 2e-7) << n;
}

TEST_F(ZEVOSweptSineTest, LogarithmicSweepFollowsItsPhaseAndFrequency)
{
    const int D = 48000;
    auto s = sweep(1, D, 50, 5000);
    // Logarithmic sweeps measure time in seconds: 48000 samples at 48000 Hz are 1.0.
    EXPECT_DOUBLE_EQ(s->logSweepDuration(), 1.0);
    s->resetGenerator();
    const std::vector<double> y = mono(*s, D, 1024);
    for (int n = 0; n < D; n += 7)
        ASSERT_NEAR(y[n], double(0.5L * std::sin(logPhase(n / fs, 1.0L, 50, 5000))), 2e-6) << n;
    // The frequency grows by equal factors in equal times: halfway, at 0.5 s, it is 50 · 100^0.5 =
    // 500 Hz, not the 2525 Hz of a linear sweep.
    for (const auto& [n, measured] : crossingFrequencies(y))
        ASSERT_NEAR(measured / (50 * std::pow(100.0, n / fs)), 1.0, 0.005) << n;

    // From 0 Hz the sweep starts at 1e-6 Hz.
    s->setBottomFrequency(0);
    // The phase needs the logarithm of top over bottom, which a bottom of 0 would turn into a
    // division by zero.
    EXPECT_DOUBLE_EQ(s->logBottomFrequency(), 0.000001);
    s->resetGenerator();
    const std::vector<double> z = mono(*s, 16, 16);
    for (int n = 0; n < 16; ++n)
        EXPECT_NEAR(z[n], double(0.5L * std::sin(logPhase(n / fs, 1.0L, 1e-6L, 5000))), 2e-6) << n;
}

TEST_F(ZEVOSweptSineTest, UpThenDownReturnsNegatedAndStopsAtTheStart)
{
    tsl::ManualMainQueue queue;
    const int D = 1000;
    auto s = sweep(0, D, 100, 8000);
    s->setSweepDirection(2);
    s->resetGenerator();
    s->setRunningState(true);
    // Two legs of 1000 samples end at 2000, inside the last block of 1792 to 2047.
    const std::vector<double> y = mono(*s, 2048, 256);
    for (int j = 0; j < D; ++j) {
        const double up = 0.5 * std::sin(double(linearPhase(j, D, 100, 8000)));
        // The downward leg runs back through the same phases with the sign flipped. Its first
        // sample repeats the phase of the last upward one, D − 1, so the value there changes sign
        // while the slope keeps its direction.
        const double down = -0.5 * std::sin(double(linearPhase(D - 1 - j, D, 100, 8000)));
        ASSERT_NEAR(y[j], up, 2e-7) << j;
        ASSERT_NEAR(y[D + j], down, 2e-7) << j;
    }
    for (int n = 2 * D; n < 2048; ++n)
        ASSERT_EQ(y[n], 0.0) << "the rest of that block: " << n;
    EXPECT_FALSE(s->isOn());
    EXPECT_EQ(s->sweepTime(), 0.0);
    // After the end both the position and the leg are back at the start, ready for another run.
    EXPECT_TRUE(s->currentSweepUp());
    runMainQueue(queue);
}

// Down then up starts at the top on the downward leg, whatever leg an
// earlier run was left on, and ends at the top.
TEST_F(ZEVOSweptSineTest, DownThenUpStartsAtTheTopOnItsDownwardLeg)
{
    tsl::ManualMainQueue queue;
    const int D = 500;
    auto s = sweep(0, D, 100, 8000);
    s->setSweepDirection(3);
    s->resetGenerator();
    s->setRunningState(true);
    const std::vector<double> y = mono(*s, 2 * D + 10, 128);
    for (int j = 0; j < D; ++j) {
        // The first leg begins at phase D − 1, the top frequency, and is negated like the downward
        // leg of an up-then-down run.
        ASSERT_NEAR(y[j], -0.5 * std::sin(double(linearPhase(D - 1 - j, D, 100, 8000))), 2e-7) << j;
        ASSERT_NEAR(y[D + j], 0.5 * std::sin(double(linearPhase(j, D, 100, 8000))), 2e-7) << j;
    }
    EXPECT_EQ(y[2 * D], 0.0);
    EXPECT_FALSE(s->isOn());

    // An up-then-down run interrupted on its downward leg restarts upwards.
    s->setSweepDirection(2);
    s->resetGenerator();
    s->setRunningState(true);
    // 510 samples pass the turn at 500 but stay short of the end at 1000, so the run is cut off on
    // its downward leg.
    mono(*s, D + 10, 128);
    ASSERT_FALSE(s->currentSweepUp());
    // Resetting rewinds position and leg but leaves the generator switched on.
    s->resetGenerator();
    const std::vector<double> z = mono(*s, 4, 4);
    EXPECT_TRUE(s->isOn());
    // Sample 1 is compared because sample 0 is sin 0 and says nothing about which way the sweep
    // moves.
    EXPECT_NEAR(z[1], 0.5 * std::sin(double(linearPhase(1, D, 100, 8000))), 2e-7);
    runMainQueue(queue);
}

TEST_F(ZEVOSweptSineTest, DownSweepWithRepeatKeepsGoing)
{
    const int D = 400;
    auto s = sweep(0, D, 100, 8000);
    s->setSweepDirection(1);
    s->setSweepRepeat(true);
    s->resetGenerator();
    s->setRunningState(true);
    // Linear sweeps count time in samples, and a downward one starts on the last, 399.
    EXPECT_EQ(s->sweepTime(), D - 1.0);
    const std::vector<double> y = mono(*s, 3 * D, 256);
    // Each pass restarts at the top: n = 400 has phase index 399 again. Unlike the downward leg of
    // a two-way sweep, a plain down sweep is not negated.
    for (int n = 0; n < 3 * D; ++n)
        ASSERT_NEAR(y[n], 0.5 * std::sin(double(linearPhase(D - 1 - n % D, D, 100, 8000))), 2e-7) << n;
    EXPECT_TRUE(s->isOn());
}

TEST_F(ZEVOSweptSineTest, FrequencyDomainPeriodIsBandLimitedWithLinearGroupDelay)
{
    // 48000 samples at 48000 Hz give 1 Hz per bin, so bin numbers below are frequencies in Hz.
    auto s = sweep(0, 48000, 100, 1000);
    s->setSweepSynthesisDomain(1);
    ASSERT_EQ(s->currentLength(), 48000);
    // The length is already known before the wait; the samples are read only after it.
    s->waitForSequence();
    std::vector<double> period = s->currentSequence();
    double peak = 0;
    for (double v : period)
        peak = std::max(peak, std::fabs(v));
    // The period is scaled so that its largest sample is 0.99, whatever the band.
    EXPECT_DOUBLE_EQ(peak, 0.99);
    auto X = spectrum(period);
    double inBand = 0;
    for (int k = 100; k <= 1000; ++k)
        inBand = std::max(inBand, std::abs(X[k]));
    // Bins outside 100 to 1000 Hz may hold only rounding noise, a billionth of the strongest bin.
    // The loop after this one stops short of bin 24000, which is kept on purpose.
    for (int k = 0; k < 100; ++k)
        ASSERT_LT(std::abs(X[k]), 1e-9 * inBand) << k;
    for (int k = 1001; k < 24000; ++k)
        ASSERT_LT(std::abs(X[k]), 1e-9 * inBand) << k;
    EXPECT_GT(std::abs(X[24000]), 0.1 * inBand) << "the half-rate bin is kept";

    // Flat in its band, with a group delay of 2k samples at bin k.
    s->setSweepDuration(4800);
    // Applies the new duration. Bins are now 10 Hz wide, so the band of 100 to 1000 Hz covers bins
    // 10 to 100.
    s->setCurrentSequence();
    ASSERT_EQ(s->currentLength(), 4800);
    s->waitForSequence();
    period = s->currentSequence();
    X = spectrum(period);
    const int N = 4800;
    for (int k = 10; k <= 100; ++k)
        ASSERT_NEAR(std::abs(X[k]) / std::abs(X[10]), 1.0, 1e-9) << k;
    // A delay of d samples turns the phase by −2πd/N from one bin to the next. With d = 2k, adding
    // 2π · 2k/N must cancel it: at bin 100 the delay is 200 samples and the step −2π · 200/4800 ≈
    // −0.262.
    for (int k = 11; k <= 100; ++k)
        ASSERT_NEAR(wrapped(std::arg(X[k]) - std::arg(X[k - 1]) + 2 * gentest::pi * 2 * k / N), 0.0, 1e-7) << k;
}

TEST_F(ZEVOSweptSineTest, LogarithmicPeriodHasPinkMagnitudesAndLogGroupDelay)
{
    const int N = 4800; // 10 Hz per bin: the magnitude rises only below 10 Hz
    auto s = sweep(1, N, 0, 24000);
    ASSERT_TRUE(s->constructSequence());
    s->waitForSequence();
    const auto X = spectrum(s->currentSequence());
    const double df = fs / N, T = 1 / fs;
    // Fits delay = slope · log2(f) + c through two points: T/2 at the first bin and the whole
    // period, 1/df = 0.1 s, at half the rate. Over log2(2400) ≈ 11.23 octaves this gives about 8.9
    // ms per octave.
    const double slope = (1 / df - T / 2) / std::log2((fs / 2) / df), c = T / 2 - slope * std::log2(df);
    // Pink means power falling as 1/f, so magnitude falls as 1/√k: bin 4 has half the magnitude of
    // bin 1.
    for (int k = 1; k < N / 2; ++k)
        ASSERT_NEAR(std::abs(X[k]) / std::abs(X[1]), std::sqrt(1.0 / k), 1e-9) << k;
    EXPECT_NEAR(std::abs(X[N / 2]) / std::abs(X[1]), std::sqrt(1.0 / (N / 2)), 1e-9);
    // Starts at 2 because each step needs the bin before it, and the delay law begins at bin 1.
    // The phase step is −2π · df · τ.
    for (int k = 2; k < N / 2; ++k) {
        const double tau = slope * std::log2(k * df) + c;
        ASSERT_NEAR(wrapped(std::arg(X[k]) - std::arg(X[k - 1]) + 2 * gentest::pi * df * tau), 0.0, 1e-7) << k;
    }
    // τ runs from T/2 at bin 1 to N·T at bin N/2.
    EXPECT_NEAR(slope * std::log2(df) + c, T / 2, 1e-15);
    EXPECT_NEAR(slope * std::log2(N / 2 * df) + c, N * T, 1e-12);
}

TEST_F(ZEVOSweptSineTest, EqualisedPeriodInvertsTheMagnitudes)
{
    // Stored before the build, which multiplies bins outside the index range by it.
    tsl::UserDefaults::standard().setFloat(0.5f, "OutOfBandExcitationAmplitude");
    const int N = 4800;
    auto s = sweep(0, N, 100, 1000);
    // The range is in bins of 10 Hz, so 20 to 200 means 200 to 2000 Hz and reaches past the
    // sweep's own top of 1000 Hz.
    s->setAutoLevelLimitIndexMin(20);
    s->setAutoLevelLimitIndexMax(200);
    // One magnitude is needed per bin from 0 to N/2, hence 2401. A flat 2 with a single 4 at bin
    // 50 makes the inversion visible there.
    std::vector<float> m(N / 2 + 1, 2.0f);
    m[50] = 4.0f;
    ASSERT_TRUE(s->autoLevelWithMagnitude(m.data(), m.size()));
    s->waitForSequence();
    const auto X = spectrum(s->currentSequence());
    // The other bins are compared with bin 100, so the overall scaling of the period drops out.
    // Bin 50 gives (1/4)/(1/2) = 0.5, and bin 10 gives (1/2 · 0.5)/(1/2) = 0.5 as well.
    const double unit = std::abs(X[100]); // 1/2, in range
    EXPECT_NEAR(std::abs(X[50]) / unit, 0.5, 1e-9);
    EXPECT_NEAR(std::abs(X[10]) / unit, 0.5, 1e-9) << "outside the range: times 0.5";
    EXPECT_NEAR(std::abs(X[1500]) / unit, 0.5, 1e-9) << "no band limit when equalised";
    EXPECT_NEAR(std::abs(X[0]) / unit, 0.0, 1e-9) << "bin 0 only when the range starts at 0";
    EXPECT_NEAR(std::abs(X[N / 2]) / unit, 4.0, 1e-9) << "the magnitude itself";
    EXPECT_FALSE(s->autoLevelWithMagnitude(m.data(), N / 2)) << "too few magnitudes";
}

TEST_F(ZEVOSweptSineTest, FrequencyDomainPeriodLoopsWhateverTheDirection)
{
    auto s = sweep(0, 2400, 100, 1000);
    s->setSweepDirection(2);
    s->setSweepSynthesisDomain(1);
    s->setPanType(1);
    // In balance mode a pan of 0.5 halves channel 1 and leaves channel 2 at the full amplitude of
    // 0.5.
    s->setPanValue(0.5); // balance: 0.25 and 0.5
    s->waitForSequence();
    const std::vector<double> period = s->currentSequence();
    s->resetGenerator();
    std::vector<float> stereo(2 * 6000, 0.0f);
    // 6000 samples are two and a half periods of 2400, so the loop point is crossed twice, both
    // times inside a block.
    for (int done = 0; done < 6000; done += 1000)
        s->fillBufferChannel1(stereo.data() + 2 * done, stereo.data() + 2 * done + 1, 1000, 2);
    // Direction 2 would turn back after one pass in the time domain; here the period simply
    // repeats forwards.
    for (int n = 0; n < 6000; ++n) {
        ASSERT_NEAR(stereo[2 * n], 0.25 * period[n % 2400], 1e-7) << n;
        ASSERT_NEAR(stereo[2 * n + 1], 0.5 * period[n % 2400], 1e-7) << n;
    }
    // A new duration rebuilds at the start and plays from its first sample.
    s->setSweepDuration(1200);
    s->resetGenerator();
    s->waitForSequence();
    const std::vector<double> rebuilt = s->currentSequence();
    ASSERT_EQ(rebuilt.size(), 1200u);
    // A single block of 1300 crosses the end of the 1200-sample period. The mono fill takes the
    // full amplitude of 0.5, as no pan is applied to it.
    const std::vector<double> y = mono(*s, 1300, 1300);
    for (int n = 0; n < 1300; ++n)
        ASSERT_NEAR(y[n], 0.5 * rebuilt[n % 1200], 1e-7) << n;
}

TEST_F(ZEVOSweptSineTest, SettingsWithoutASweepPlaySilence)
{
    struct Case {
        const char* what;
        int type, D;
        double rate, fb, ft;
    };
    // Each case removes one thing a sweep needs: the rate, the duration, a known type, or a
    // positive top frequency, without which the logarithm of top over bottom does not exist.
    for (const Case c : {Case {"no rate", 0, 4800, 0, 100, 1000}, Case {"no rate, logarithmic", 1, 4800, 0, 100, 1000},
                         Case {"negative top", 1, 4800, fs, 100, -5}, Case {"no duration", 0, 0, fs, 100, 1000},
                         Case {"unknown type", 2, 4800, fs, 100, 1000}}) {
        SCOPED_TRACE(c.what);
        ZEVOSweptSine s;
        s.setSampleRate(c.rate);
        s.setSweepType(c.type);
        s.setSweepDuration(c.D);
        s.setBottomFrequency(c.fb);
        s.setTopFrequency(c.ft);
        s.resetGenerator();
        // The two fills show silence differently: the mono one overwrites with zeros, while the
        // stereo one adds nothing and leaves the 0.25 in place.
        const std::vector<double> y = mono(s, 256, 256);
        EXPECT_EQ(y, std::vector<double>(256, 0.0));
        std::vector<float> stereo(512, 0.25f);
        s.fillBufferChannel1(stereo.data(), stereo.data() + 1, 256, 2);
        EXPECT_EQ(stereo, std::vector<float>(512, 0.25f));
    }
}

TEST_F(ZEVOSweptSineTest, BuildNeedsADurationAndARate)
{
    auto s = sweep(0, 2400, 100, 1000);
    ASSERT_TRUE(s->constructSequence());
    s->waitForSequence();
    const std::vector<double> period = s->currentSequence();
    s->setSweepDuration(0);
    EXPECT_FALSE(s->constructSequence());
    // A refused build leaves the earlier period untouched, so it can still be played.
    EXPECT_EQ(s->currentSequence(), period);
    // Restores the duration so that the zero rate alone causes the second refusal.
    s->setSweepDuration(2400);
    s->setSampleRate(0);
    EXPECT_FALSE(s->constructSequence());
    EXPECT_EQ(s->currentSequence(), period);
}

TEST_F(ZEVOSweptSineTest, ArchiveKeysAndDecodedState)
{
    auto s = sweep(1, 9600, 20, 2000);
    s->setSweepSynthesisDomain(0);
    s->setSweepDirection(3);
    s->setSweepDurationType(1);
    s->setSweepRepeat(true);
    s->setRunningStateCosine(true);
    s->setSignalAmplitudeCosine(0.3);
    s->setPanValueCosine(-0.4);
    s->setSampleRate(44100);

    tsl::KeyedArchiver archiver;
    archiver.encodeObject("generator", s.get());
    const auto record = gentest::archivedRecord(archiver.encodedData(), "ZEVOGenSweepTypeKey");
    // The running state, amplitude and pan keys carry the cosine companion's values, though their
    // names do not say so. The current-up flag is false because direction 3 begins on the downward
    // leg.
    const std::vector<std::pair<std::string, std::pair<plist_type, double>>> expected = {
        {"ZEVOGenSweepTypeKey", {PLIST_UINT, 1}},
        {"ZEVOGenSweepSynthesisDomainKey", {PLIST_UINT, 0}},
        {"ZEVOGenSweepDirectionKey", {PLIST_UINT, 3}},
        {"ZEVOGenSweepDurationKey", {PLIST_UINT, 9600}},
        {"ZEVOGenSweepDurationTypeKey", {PLIST_UINT, 1}},
        {"ZEVOGenSweepRepeatKey", {PLIST_BOOLEAN, 1}},
        {"ZEVOGenSweepCurrentUpKey", {PLIST_BOOLEAN, 0}},
        {"ZEVOGenSweepSampleRateKey", {PLIST_REAL, 44100}},
        {"ZEVOGenSweepBottomFreqKey", {PLIST_REAL, 20}},
        {"ZEVOGenSweepTopFreqKey", {PLIST_REAL, 2000}},
        {"ZEVOGenSweepRunningStateKey", {PLIST_BOOLEAN, 1}},
        {"ZEVOGenSweepSignalAmplitudeKey", {PLIST_REAL, 0.3}},
        {"ZEVOGenSweepPanValueKey", {PLIST_REAL, -0.4}},
    };
    // Entries are looked up by key, so neither their order nor additional ones matter. The stored
    // type is compared as well as the value.
    for (const auto& [key, value] : expected) {
        const auto it = std::find_if(record.begin(), record.end(), [&](const auto& r) { return r.first == key; });
        ASSERT_NE(it, record.end()) << key;
        EXPECT_EQ(it->second.type, value.first) << key;
        EXPECT_DOUBLE_EQ(it->second.value, value.second) << key;
    }

    auto d = gentest::roundTrip(*s);
    EXPECT_EQ(d->sweepType(), 1);
    EXPECT_EQ(d->sweepSynthesisDomain(), 0);
    EXPECT_EQ(d->sweepDirection(), 3);
    EXPECT_EQ(d->sweepDuration(), 9600);
    EXPECT_EQ(d->sweepDurationType(), 1);
    EXPECT_TRUE(d->sweepRepeat());
    EXPECT_DOUBLE_EQ(d->sampleRate(), 44100);
    EXPECT_DOUBLE_EQ(d->samplePeriod(), 1 / 44100.0);
    EXPECT_DOUBLE_EQ(d->bottomFrequency(), 20);
    EXPECT_DOUBLE_EQ(d->topFrequency(), 2000);
    EXPECT_TRUE(d->runningStateCosine());
    EXPECT_DOUBLE_EQ(d->signalAmplitudeCosine(), 0.3);
    EXPECT_DOUBLE_EQ(d->panValueCosine(), -0.4);
    EXPECT_DOUBLE_EQ(d->logSweepDuration(), 9600 / 44100.0);
    // Seconds again, as the sweep is logarithmic: 9600/44100 ≈ 0.218, the full duration.
    EXPECT_DOUBLE_EQ(d->sweepTime(), 9600 / 44100.0) << "direction 3 starts at the end";
    // Half the duration, 9600/2, the last bin of the period's spectrum.
    EXPECT_EQ(d->autoLevelLimitIndexMax(), 4800);
    EXPECT_EQ(d->currentLength(), 9600) << "the period is built whatever the domain";
}

} // namespace
