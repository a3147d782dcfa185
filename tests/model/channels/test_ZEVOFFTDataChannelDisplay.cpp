// FFT channel display: frequency axes, the three vertical scales with level
// types and offsets, the rotary offset control, extremes, autoscale, the
// distortion and noise measures on constructed spectra, and phase
// unwrapping.

#include "FFTChannelTestSupport.h"
#include "ShellCommand.h"
#include "TempDir.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>

using ffttest::RecordingWindow;

namespace {

constexpr std::uint32_t N = 1024;

// Bin-centred sines of the given amplitudes at the given bins, one block.
std::vector<float> tones(const std::vector<std::pair<std::uint32_t, double>>& lines, double dirac = 0.0)
{
    std::vector<float> x(N, 0.0f);
    for (const auto& [bin, amplitude] : lines)
        ffttest::add(x, tsl::test::sine(bin, N, amplitude, N));
    x[0] += static_cast<float>(dirac);
    return x;
}

struct Analysed {
    RecordingWindow window;
    ZEVOFFTDataChannel channel {&window, 0};

    explicit Analysed(const std::vector<float>& block, std::uint32_t autoScale = ZEVODataChannel::AutoScaleOff,
                      std::uint32_t scale = ZEVOFFTDataChannel::ScaleDecibel)
    {
        ffttest::configure(channel, 48000, N);
        channel.setVerticalScaleType(scale);
        channel.setAutoScale(autoScale);
        window.events.clear();
        window.displays = 0;
        channel.addData(block.data(), static_cast<int>(block.size()), 1);
    }
    float y(std::uint32_t bin) const { return channel.displayYData()[bin]; }
};

TEST(ZEVOFFTDataChannelDisplay, VerticalScalesMapAmplitudesToDisplayCoordinates)
{
    Analysed a(tones({{10, 1.0}, {20, 0.001}}));
    ASSERT_EQ(a.window.displays, 1);
    // dB at 6 dB per division, offset 0 dB, reference 1: 1 at the top,
    // −60 dB at the bottom.
    EXPECT_EQ(a.channel.verticalScaledBSelection(), 7u);
    EXPECT_NEAR(a.y(10), 2.0, 1e-5);
    EXPECT_NEAR(a.y(20), 0.0, 1e-4);
    a.channel.setLevelType(ZEVOFFTDataChannel::LevelRMS);
    a.channel.updateDisplayYBuffer();
    EXPECT_NEAR(a.y(10), 2.0 - 3.0103 / 30.0, 1e-5);
    a.channel.setLevelType(ZEVOFFTDataChannel::LevelPeak);
    a.channel.setVerticalOffsetFromText(-20.0);
    EXPECT_NEAR(a.y(10), 2.0 + 20.0 / 30.0, 1e-5);
    a.channel.setVerticalOffsetFromText(0.0);

    // Logarithmic at one decade per division: the offset (now 1 unit) at the
    // top, 60 dB (three decades) three divisions below it.
    a.channel.setVerticalScaleType(ZEVOFFTDataChannel::ScaleLogarithmic);
    EXPECT_NEAR(a.channel.verticalOffsetForText(), 1.0, 1e-12);
    EXPECT_NEAR(a.y(10), 2.0, 1e-5);
    EXPECT_NEAR(a.y(20), 2.0 - 3 * 0.2, 1e-4);

    // Linear at 0.2 units per division: a factor of 1 display unit per unit.
    a.channel.setVerticalScaleType(ZEVOFFTDataChannel::ScaleLinear);
    a.channel.setCurrentVerticalScaleSelection(16);
    EXPECT_DOUBLE_EQ(a.channel.verticalScaleFactor(), 1.0);
    EXPECT_NEAR(a.y(10), 1.0, 1e-6);
    a.channel.setLevelType(ZEVOFFTDataChannel::LevelPeakToPeak);
    a.channel.updateDisplayYBuffer();
    EXPECT_NEAR(a.y(10), 2.0, 2e-6);

    // Silence is drawn far below the plot, never at minus infinity.
    Analysed quiet(std::vector<float>(N, 0.0f));
    for (std::int32_t i = 0; i < quiet.channel.displayBufferLength(); ++i)
        ASSERT_TRUE(std::isfinite(quiet.channel.displayYData()[i]) && quiet.channel.displayYData()[i] < -10.0f) << i;
}

TEST(ZEVOFFTDataChannelDisplay, ChangingToAndFromTheLogarithmicScaleTurnsTheOffset)
{
    ZEVOFFTDataChannel channel;
    ffttest::configure(channel, 48000, N);
    channel.setVerticalOffsetFromText(-20.0);
    channel.setVerticalScaleType(ZEVOFFTDataChannel::ScaleLogarithmic);
    EXPECT_NEAR(channel.verticalOffsetForText(), 0.1, 1e-12);
    // Not a positive amount of channel units: refused.
    channel.setVerticalOffsetFromText(0.0);
    channel.setVerticalOffsetFromText(-3.0);
    EXPECT_NEAR(channel.verticalOffsetForText(), 0.1, 1e-12);
    channel.setVerticalScaleType(ZEVOFFTDataChannel::ScaleDecibel);
    EXPECT_NEAR(channel.verticalOffsetForText(), -20.0, 1e-9);
    channel.setVerticalScaleType(ZEVOFFTDataChannel::ScaleLinear);
    EXPECT_NEAR(channel.verticalOffsetForText(), -20.0, 1e-9);
    channel.setVerticalScaleType(7);
    EXPECT_EQ(channel.verticalScaleType(), ZEVOFFTDataChannel::ScaleLinear);

    channel.setDBReference(2e-5f);
    channel.setVerticalScaleType(ZEVOFFTDataChannel::ScaleDecibel);
    channel.setVerticalOffsetFromText(94.0);
    channel.setVerticalScaleType(ZEVOFFTDataChannel::ScaleLogarithmic);
    EXPECT_NEAR(channel.verticalOffsetForText(), 1.0024, 1e-4);

    // Each scale type keeps its own step; out-of-range steps take the last.
    const struct {
        std::uint32_t type;
        std::uint64_t last;
    } steps[] = {{ZEVOFFTDataChannel::ScaleLinear, 27},
                 {ZEVOFFTDataChannel::ScaleLogarithmic, 7},
                 {ZEVOFFTDataChannel::ScaleDecibel, 12}};
    for (const auto& s : steps) {
        channel.setVerticalScaleType(s.type);
        channel.setCurrentVerticalScaleSelection(3);
        EXPECT_EQ(channel.currentVerticalScaleSelection(), 3u);
        channel.setCurrentVerticalScaleSelection(100);
        EXPECT_EQ(channel.currentVerticalScaleSelection(), s.last);
    }
    EXPECT_EQ(channel.verticalScaleSelection(), 27u);
    EXPECT_EQ(channel.verticalScaleLogSelection(), 7u);
    EXPECT_EQ(channel.verticalScaledBSelection(), 12u);
}

TEST(ZEVOFFTDataChannelDisplay, TheRotaryControlMovesTheOffsetOneDivisionOrOneDecadePerTurn)
{
    ZEVOFFTDataChannel channel;
    ffttest::configure(channel, 48000, N);
    // dB at 6 dB per division: 0.9 → 0.1 is 0.2 of a turn forward.
    const struct {
        double position, offset;
    } turns[] = {{0.5, 3.0}, {0.9, 5.4}, {0.1, 6.6}, {0.9, 5.4}, {0.3, 1.8}};
    for (const auto& t : turns) {
        channel.setVerticalOffset(t.position);
        EXPECT_NEAR(channel.verticalOffsetForText(), t.offset, 1e-9) << t.position;
        EXPECT_EQ(channel.verticalOffset(), t.position);
    }
    channel.setVerticalScaleType(ZEVOFFTDataChannel::ScaleLogarithmic);
    const double start = channel.verticalOffsetForText();
    channel.setVerticalOffset(0.8);
    EXPECT_NEAR(channel.verticalOffsetForText(), start * std::pow(10.0, 0.5), 1e-9 * start);
    channel.setVerticalScaleType(ZEVOFFTDataChannel::ScaleLinear);
    const double linear = channel.verticalOffsetForText();
    channel.setVerticalOffset(0.2);
    EXPECT_EQ(channel.verticalOffsetForText(), linear);
}

TEST(ZEVOFFTDataChannelDisplay, FrequencyAxesLinearLogarithmicAndGuardBanded)
{
    RecordingWindow window;
    ZEVOFFTDataChannel channel(&window, 0);
    ffttest::configure(channel, 48000, N);
    const struct {
        std::uint32_t axis;
        bool guardband;
        std::int32_t points;
    } cases[] = {
        {ZEVOFFTDataChannel::AxisLinear, false, 513},
        {ZEVOFFTDataChannel::AxisLinear, true, 401},
        {ZEVOFFTDataChannel::AxisLogarithmic, false, 512},
        {ZEVOFFTDataChannel::AxisLogarithmic, true, 400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "axis " << c.axis << " guard-band " << c.guardband);
        channel.setHorizontalScaleType(c.axis);
        channel.setGuardbanding(c.guardband);
        const std::int32_t P = channel.displayBufferLength();
        ASSERT_EQ(P, c.points);
        const float* X = channel.displayXData();
        EXPECT_EQ(X[0], 0.0f);
        EXPECT_NEAR(X[P - 1], 2.0, 1e-5);
        if (c.axis == ZEVOFFTDataChannel::AxisLinear) {
            EXPECT_NEAR(X[P / 2], 2.0 * (P / 2) / (P - 1), 1e-6);
        } else {
            // Point i shows bin i + 1.
            for (std::int32_t i : {1, 9, 99, P - 2})
                EXPECT_NEAR(X[i], 2.0 * std::log10(i + 1.0) / std::log10(double(P)), 2e-5) << i;
        }
    }
    // Bin values and frequencies by bin index, whatever the axis.
    EXPECT_FLOAT_EQ(channel.xDataValueAtIndex(10), 468.75f);
    EXPECT_EQ(channel.xDataValueAtIndex(N), 0.0f);
    // On the logarithmic axis the Y array starts at bin 1.
    const auto block = tones({{1, 1.0}});
    channel.addData(block.data(), N, 1);
    channel.setVerticalScaleType(ZEVOFFTDataChannel::ScaleLinear);
    channel.setCurrentVerticalScaleSelection(16);
    EXPECT_NEAR(channel.displayYData()[0], 1.0, 1e-5);
    // Without a completed block a new axis is not announced.
    ZEVOFFTDataChannel fresh(&window, 1);
    const int before = window.displays;
    fresh.setChannelSampleRate(44100);
    fresh.setFftLength(512);
    fresh.setHorizontalScaleType(ZEVOFFTDataChannel::AxisLogarithmic);
    EXPECT_EQ(window.displays, before);
}

TEST(ZEVOFFTDataChannelDisplay, ExtremesSkipBinZeroAndTheFirstExtremeWins)
{
    ZEVOFFTDataChannel channel;
    ffttest::configure(channel, 48000, 16);
    const float values[9] = {100, 1, 3, 3, 0.5f, 0.5f, 2, 9, 0};
    channel.computePeakValues(values, 7);
    EXPECT_EQ(channel.spectrumMaxValueIndex(), 2u);
    EXPECT_EQ(channel.spectrumMinValueIndex(), 4u);
    EXPECT_EQ(channel.spectrumMaxValue(), 3.0f);
    EXPECT_EQ(channel.spectrumMinValue(), 0.5f);
    channel.setLevelType(ZEVOFFTDataChannel::LevelRMS);
    channel.computePeakValues(values, 7);
    EXPECT_FLOAT_EQ(channel.spectrumMaxValue(), 3.0f / std::sqrt(2.0f));
    channel.setLevelType(ZEVOFFTDataChannel::LevelPeakToPeak);
    channel.computePeakValues(values, 7);
    EXPECT_EQ(channel.spectrumMaxValue(), 6.0f);
    const float zeros[9] = {};
    channel.computePeakValues(zeros, 9);
    EXPECT_EQ(channel.spectrumMaxValueIndex(), 1u);
    EXPECT_EQ(channel.spectrumMinValueIndex(), 1u);
    EXPECT_EQ(channel.spectrumMaxValue(), 0.0f);
}

TEST(ZEVOFFTDataChannelDisplay, AutoscaleOfTheThreeScales)
{
    // Linear: a maximum of 0.3 takes the step 0.05 (ten divisions of 0.02
    // are too few) and the factor 4.
    Analysed linear(tones({{10, 0.3}}), ZEVODataChannel::AutoScaleFollow, ZEVOFFTDataChannel::ScaleLinear);
    EXPECT_EQ(linear.channel.verticalScaleSelection(), 14u);
    EXPECT_DOUBLE_EQ(linear.channel.verticalScaleFactor(), 4.0);
    EXPECT_EQ(linear.window.events, "UD");

    // dB: a line at −6.02 dB over a floor at −60 dB (a Dirac of 0.512 gives
    // 2 · 0.512 / 1024 in every bin): a spread of 54 dB takes 6 dB per
    // division, and the top rises to the next whole division, −6 dB.
    const auto block = tones({{10, 0.5}}, 0.512);
    const struct {
        std::uint32_t mode;
        std::uint64_t dBStep;
        double top;
        const char* events;
    } modes[] = {
        {ZEVODataChannel::AutoScaleFollow, 7, -6.0, "UD"},
        {ZEVODataChannel::AutoScaleIncrease, 7, 0.0, "D"},
        {ZEVODataChannel::AutoScaleDecrease, 7, -6.0, "UD"},
        {ZEVODataChannel::AutoScaleOff, 7, 0.0, "D"},
    };
    for (const auto& m : modes) {
        SCOPED_TRACE(m.mode);
        Analysed a(block, m.mode);
        EXPECT_NEAR(a.channel.spectrumMinValue(), 1e-3, 1e-7);
        EXPECT_EQ(a.channel.verticalScaledBSelection(), m.dBStep);
        EXPECT_NEAR(a.channel.verticalOffsetForText(), m.top, 1e-6);
        EXPECT_EQ(a.window.events, m.events);
    }
    // A narrower spread (−5.89 dB over a floor of 2 · 45.5 / 1024, −21.0 dB)
    // takes 2 dB per division, and the top rises to −4 dB.
    Analysed narrow(tones({{10, 0.5}}, 45.5), ZEVODataChannel::AutoScaleFollow);
    EXPECT_EQ(narrow.channel.verticalScaledBSelection(), 4u);
    EXPECT_NEAR(narrow.channel.verticalOffsetForText(), -4.0, 1e-6);

    // Logarithmic: the 54 dB spread takes half a decade per division, and
    // the top the next half decade above the maximum, 1 unit.
    Analysed log(block, ZEVODataChannel::AutoScaleFollow, ZEVOFFTDataChannel::ScaleLogarithmic);
    EXPECT_EQ(log.channel.verticalScaleLogSelection(), 6u);
    EXPECT_NEAR(log.channel.verticalOffsetForText(), 1.0, 1e-6);
}

TEST(ZEVOFFTDataChannelMeasures, DistortionAndNoiseOfConstructedSpectra)
{
    // A fundamental of 1 at bin 10, harmonics of 0.1 at 20 and 30, and a
    // line of 0.01 at bin 37 that is no harmonic.
    Analysed a(tones({{10, 1.0}, {20, 0.1}, {30, 0.1}, {37, 0.01}}));
    const auto& c = a.channel;
    EXPECT_NEAR(c.THD(10, 2), 14.142, 1e-3);
    EXPECT_NEAR(c.THD(10, 1), 10.0, 1e-3);
    EXPECT_NEAR(c.THD(10, 9), 14.142, 1e-3);
    EXPECT_NEAR(c.THD(10, 0), 0.0, 1e-9);
    EXPECT_NEAR(c.THDN(10), 100.0 * 0.0201 / 1.0201, 1e-4);
    EXPECT_NEAR(c.SNR(10, 2), 40.0, 1e-3);
    EXPECT_NEAR(c.SNR(10, 0), 10.0 * std::log10(1.0 / 0.0201), 1e-3);
    EXPECT_NEAR(c.SNR(10, -1), 10.0 * std::log10(1.0 / 1.0201), 1e-4);
    // A fundamental outside the shown lines measures nothing.
    EXPECT_EQ(c.THD(0, 2), 0.0f);
    EXPECT_EQ(c.THD(513, 2), 0.0f);
    EXPECT_EQ(c.THDN(0), 0.0f);
    EXPECT_EQ(c.SNR(2000, 1), 0.0f);

    // Harmonics beyond the shown lines are not summed: with guard-banding
    // (400 lines) the third harmonic of bin 130 (at 390) counts, the fourth
    // (520) would not exist anyway, and that of bin 140 (420) is hidden.
    Analysed edge(tones({{130, 1.0}, {390, 0.1}, {140, 0.5}, {420, 0.1}}));
    edge.channel.setGuardbanding(true);
    EXPECT_NEAR(edge.channel.THD(130, 3), 10.0, 1e-3);
    EXPECT_NEAR(edge.channel.THD(140, 3), 0.0, 1e-3);
}

// THD+N (dB) and the SNR without harmonics and beyond three of a block
// under a window, from scipy's windows and its own finding of each window's
// main lobe.
struct ScipyDistortion {
    double thdn = 0, snr = 0, snrBeyondThree = 0;
};
ScipyDistortion scipyDistortion(const std::vector<float>& x, std::uint32_t window, std::uint32_t f, std::int32_t lines)
{
    tsl::test::TempDir folder;
    const std::string path = folder.path() + "/block.f32";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(x.data()), x.size() * sizeof(float));
    char args[256];
    std::snprintf(args, sizeof args, "%s %zu %u %u %d 0 3", tsl::test::shellQuote(path).c_str(), x.size(), window, f,
                  lines);
    const tsl::test::CommandResult run = tsl::test::runReferenceScript("tests/model/channels/thdn_reference.py", args);
    ScipyDistortion d;
    if (run.exitCode != 0 || std::sscanf(run.output.c_str(), "%lf %lf %lf", &d.thdn, &d.snr, &d.snrBeyondThree) != 3)
        ADD_FAILURE() << run.output;
    d.thdn = 10.0 * std::log10(d.thdn / 100.0);
    return d;
}

TEST(ZEVOFFTDataChannelMeasures, ATonesPowerIsThatOfItsWindowsMainLobe)
{
    const struct Signal {
        const char* name;
        double fundamental; // in bins
        double harmonic; // of twice the fundamental, relative
        double noise; // σ
    } signals[] = {
        {"pure sine", 100, 0, 0},
        {"-40 dB second harmonic", 100, 0.01, 0},
        {"off-centre tone, harmonic and noise", 100.3, 0.003, 1e-4},
    };
    const double closedFormTHDN = 10.0 * std::log10(1e-4 / (1.0 + 1e-4));
    for (std::uint32_t window = 0; window < ZEVODataWindow::numberOfWindows; ++window) {
        for (const Signal& s : signals) {
            SCOPED_TRACE(testing::Message() << ZEVODataWindow::dataWindowName(window) << ", " << s.name);
            std::vector<float> x = tsl::test::sine(s.fundamental, N, 1.0, N);
            if (s.harmonic > 0)
                ffttest::add(x, tsl::test::sine(2 * s.fundamental, N, s.harmonic, N, 0.7));
            if (s.noise > 0)
                ffttest::add(x, tsl::test::gaussianNoise(N, s.noise, 11));
            RecordingWindow w;
            ZEVOFFTDataChannel c {&w, 0};
            ffttest::configure(c, 48000, N);
            ASSERT_TRUE(c.setWindowingSelection(window));
            c.addData(x.data(), static_cast<int>(x.size()), 1);
            const double thdn = 10.0 * std::log10(c.THDN(100) / 100.0);
            const double snr = c.SNR(100, 0);
            const double snrBeyondHarmonics = c.SNR(100, 3);

            // Against scipy wherever the remainder is more than rounding.
            const ScipyDistortion scipy = scipyDistortion(x, window, 100, c.displayBufferLength());
            if (scipy.thdn > -100.0) {
                EXPECT_NEAR(thdn, scipy.thdn, 0.05);
            }
            if (scipy.snr < 100.0) {
                EXPECT_NEAR(snr, scipy.snr, 0.05);
            }
            if (scipy.snrBeyondThree < 100.0) {
                EXPECT_NEAR(snrBeyondHarmonics, scipy.snrBeyondThree, 0.05);
            }
            // The triangle leaks even at a bin centre; every other window
            // keeps a bin-centred tone within its lobe.
            if (s.noise > 0 || window == ZEVODataWindow::Bartlett)
                continue;
            if (s.harmonic == 0) {
                EXPECT_LT(thdn, -100.0);
                EXPECT_GT(snr, 100.0);
            } else {
                EXPECT_NEAR(thdn, closedFormTHDN, 0.05);
                EXPECT_NEAR(snr, 40.0, 0.05);
                EXPECT_GT(snrBeyondHarmonics, 100.0);
            }
        }
    }
}

TEST(ZEVOFFTDataChannelMeasures, PhaseUnwrapping)
{
    const struct {
        std::vector<float> in;
        double tolerance;
        std::vector<float> out;
    } cases[] = {
        {{0, 170, -170, -150}, 180, {0, 170, 190, 210}},
        {{0, -170, 170, 150}, -180, {0, -170, -190, -210}},
        {{10, 20, 30}, 180, {10, 20, 30}},
        {{5}, 180, {5}},
    };
    for (const auto& c : cases) {
        auto values = c.in;
        ZEVOFFTDataChannel::unwrapPhase(values.data(), static_cast<std::uint32_t>(values.size()), c.tolerance);
        EXPECT_EQ(values, c.out);
    }
    // A wrapped ramp of radians comes back whole.
    std::vector<float> ramp(200), wrapped(200);
    for (int i = 0; i < 200; ++i) {
        ramp[i] = -0.3f * i;
        wrapped[i] = static_cast<float>(std::remainder(ramp[i], 2.0 * ffttest::pi));
    }
    ZEVOFFTDataChannel::unwrapPhase(wrapped.data(), 200, ffttest::pi);
    for (int i = 0; i < 200; ++i)
        ASSERT_NEAR(wrapped[i], ramp[i], 1e-4) << i;
}

} // namespace
