// FFT channel amplitudes against closed forms: calibrated bin-centred sines
// under every window, the scalloping loss half a bin off centre, the noise
// floor of white noise through each window's equivalent noise bandwidth, the
// decimation filters' pass band through the channel and their stop band
// through the decimator, and the A and C weightings.

#include "FFTChannelTestSupport.h"
#include "TestSignals.h"
#include "ZEVODecimator.h"

#include <gtest/gtest.h>

#include <complex>

namespace {

using ffttest::dB;
using ffttest::pi;

// Window coefficients before normalisation, as a signed cosine sum
// w[n] = Σ c_k cos(2πkn/N); Bartlett is not one.
struct CosineWindow {
    std::uint32_t selection;
    const char* name;
    std::vector<double> c;
};

const std::vector<CosineWindow>& cosineWindows()
{
    static const std::vector<CosineWindow> windows = {
        {0, "uniform", {1.0}},
        {2, "Blackman", {0.42, -0.5, 0.08}},
        {3, "flat top", {1.0, -1.93, 1.29, -0.388, 0.0322}},
        {4, "Hamming", {0.54, -0.46}},
        {5, "Hann", {0.5, -0.5}},
        {6, "Rife-Vincent 2", {0.375, -0.5, 0.125}},
    };
    return windows;
}

// Σ_n e^{−j2πxn/N}: the Dirichlet kernel of an N-point block.
std::complex<double> dirichlet(double x, std::uint32_t N)
{
    if (std::fabs(x) < 1e-12)
        return double(N);
    const double s = std::sin(pi * x) / std::sin(pi * x / N);
    return std::polar(s, -pi * x * (N - 1) / N);
}

// |W(δ)| / W(0) of a cosine-sum window: the amplitude read δ bins off a
// sine's frequency, relative to the bin-centred amplitude.
double cosineWindowResponse(const std::vector<double>& c, double delta, std::uint32_t N)
{
    std::complex<double> w = c[0] * dirichlet(delta, N);
    for (std::size_t k = 1; k < c.size(); ++k)
        w += 0.5 * c[k] * (dirichlet(delta - double(k), N) + dirichlet(delta + double(k), N));
    return std::abs(w) / (c[0] * N);
}

// Equivalent noise bandwidth in bins: N Σw² / (Σw)².
double cosineWindowENBW(const std::vector<double>& c)
{
    double sum = c[0] * c[0];
    for (std::size_t k = 1; k < c.size(); ++k)
        sum += 0.5 * c[k] * c[k];
    return sum / (c[0] * c[0]);
}

double sinc(double x) { return x == 0.0 ? 1.0 : std::sin(pi * x) / (pi * x); }

// The last block's spectrum of x fed in device-sized blocks.
std::vector<float> lastSpectrum(ZEVOFFTDataChannel& channel, const std::vector<float>& x)
{
    ffttest::feed(channel, x, {512});
    return ffttest::spectrum(channel);
}

TEST(ZEVOFFTDataChannelSpectrum, ACalibratedSineAtABinCentreReadsItsAmplitudeUnderEveryWindow)
{
    constexpr std::uint32_t N = 1024;
    for (std::uint32_t window = 0; window < 7; ++window) {
        SCOPED_TRACE(window);
        ZEVOFFTDataChannel channel;
        ffttest::configure(channel, 48000, N);
        channel.setWindowingSelection(window);
        // 0.5 full scale with 2 units per full scale: amplitude 1 unit.
        channel.setChannelSensitivity(2.0);
        const auto R = lastSpectrum(channel, tsl::test::sine(64, N, 0.5, 4 * N, 0.3));
        // Bartlett is no periodic cosine window: the sine's negative
        // frequency leaks a little into the bin.
        EXPECT_NEAR(R[64], 1.0, window == 1 ? 1e-4 : 1e-5);
        if (window == 0) {
            for (std::uint32_t k = 0; k <= N / 2; ++k) {
                if (k != 64) {
                    ASSERT_LT(R[k], 1e-5) << k;
                }
            }
        }
    }
}

TEST(ZEVOFFTDataChannelSpectrum, LevelTypesAndDecibelValuesOfAUnitSine)
{
    ZEVOFFTDataChannel channel;
    ffttest::configure(channel, 48000, 1024);
    channel.setChannelSensitivity(2.0);
    lastSpectrum(channel, tsl::test::sine(64, 1024, 0.5, 2048));
    const struct {
        std::uint32_t level, scale;
        float multiplier;
        double expected, tolerance;
    } cases[] = {
        {ZEVOFFTDataChannel::LevelPeak, ZEVOFFTDataChannel::ScaleLinear, 20, 1.0, 1e-5},
        {ZEVOFFTDataChannel::LevelPeakToPeak, ZEVOFFTDataChannel::ScaleLinear, 20, 2.0, 2e-5},
        {ZEVOFFTDataChannel::LevelRMS, ZEVOFFTDataChannel::ScaleLinear, 20, 0.70710678, 1e-5},
        {ZEVOFFTDataChannel::LevelRMS, ZEVOFFTDataChannel::ScaleLogarithmic, 20, 0.70710678, 1e-5},
        {ZEVOFFTDataChannel::LevelPeak, ZEVOFFTDataChannel::ScaleDecibel, 20, 0.0, 1e-4},
        {ZEVOFFTDataChannel::LevelRMS, ZEVOFFTDataChannel::ScaleDecibel, 20, -3.0103, 1e-4},
        {ZEVOFFTDataChannel::LevelPeakToPeak, ZEVOFFTDataChannel::ScaleDecibel, 20, 6.0206, 1e-4},
        {ZEVOFFTDataChannel::LevelRMS, ZEVOFFTDataChannel::ScaleDecibel, 10, -1.50515, 1e-4},
        // Another level type counts as peak.
        {7, ZEVOFFTDataChannel::ScaleLinear, 20, 1.0, 1e-5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << " scale " << c.scale << " x" << c.multiplier);
        channel.setLevelType(c.level);
        channel.setVerticalScaleType(c.scale);
        channel.setDBMultiplier(c.multiplier);
        EXPECT_NEAR(channel.yDataValueAtIndex(64), c.expected, c.tolerance);
    }
    channel.setDBReference(2e-5f);
    channel.setVerticalScaleType(ZEVOFFTDataChannel::ScaleDecibel);
    channel.setLevelType(ZEVOFFTDataChannel::LevelPeak);
    channel.setDBMultiplier(20);
    EXPECT_NEAR(channel.yDataValueAtIndex(64), 93.9794, 1e-3);
    EXPECT_EQ(channel.yDataValueAtIndex(1024), 0.0f);
    EXPECT_EQ(channel.yDataValueAtIndex(-1), 0.0f);
}

TEST(ZEVOFFTDataChannelSpectrum, HalfABinOffCentreTheAmplitudeDropsByTheWindowsScallopingLoss)
{
    constexpr std::uint32_t N = 4096;
    auto measuredLoss = [](std::uint32_t window) {
        ZEVOFFTDataChannel channel;
        ffttest::configure(channel, 48000, N);
        channel.setWindowingSelection(window);
        const auto R = lastSpectrum(channel, tsl::test::sine(1000.5, N, 1.0, 2 * N));
        return dB(std::max(R[1000], R[1001]));
    };
    for (const auto& w : cosineWindows()) {
        SCOPED_TRACE(w.name);
        EXPECT_NEAR(measuredLoss(w.selection), dB(cosineWindowResponse(w.c, 0.5, N)), 0.005);
    }
    // The triangle's transform is the squared sinc of half the offset.
    EXPECT_NEAR(measuredLoss(1), dB(sinc(0.25) * sinc(0.25)), 0.005);

    // The closed forms give the familiar figures.
    EXPECT_NEAR(dB(cosineWindowResponse({1.0}, 0.5, N)), -3.92, 0.01);
    EXPECT_NEAR(dB(cosineWindowResponse({0.5, -0.5}, 0.5, N)), -1.42, 0.01);
    EXPECT_NEAR(dB(cosineWindowResponse({0.54, -0.46}, 0.5, N)), -1.75, 0.01);
    EXPECT_NEAR(dB(cosineWindowResponse({0.42, -0.5, 0.08}, 0.5, N)), -1.10, 0.01);
    EXPECT_NEAR(dB(sinc(0.25) * sinc(0.25)), -1.82, 0.01);
}

TEST(ZEVOFFTDataChannelSpectrum, TheNoiseFloorOfWhiteNoiseFollowsTheEquivalentNoiseBandwidth)
{
    constexpr std::uint32_t N = 1024;
    constexpr int blocks = 128;
    constexpr double sigma = 0.1;
    const auto x = tsl::test::gaussianNoise(std::size_t(N) * blocks, sigma, 23);
    auto meanSquare = [&](std::uint32_t window) {
        ZEVOFFTDataChannel channel;
        ffttest::configure(channel, 48000, N);
        channel.setWindowingSelection(window);
        double sum = 0.0;
        for (int b = 0; b < blocks; ++b) {
            channel.addData(x.data() + std::size_t(b) * N, N, 1);
            const float* R = channel.functionResultBuffer();
            for (std::uint32_t k = 1; k < N / 2; ++k)
                sum += double(R[k]) * R[k];
        }
        return sum / (double(blocks) * (N / 2 - 1));
    };
    // One-sided amplitudes of a mean-1 window: E[R²] = 4σ²·ENBW / N.
    for (const auto& w : cosineWindows()) {
        SCOPED_TRACE(w.name);
        const double expected = 4.0 * sigma * sigma * cosineWindowENBW(w.c) / N;
        EXPECT_NEAR(meanSquare(w.selection) / expected, 1.0, 0.03);
    }
    EXPECT_NEAR(cosineWindowENBW({0.5, -0.5}), 1.5, 1e-12);
    // The triangle of zero end points: 4 / 3 bins.
    EXPECT_NEAR(meanSquare(1) / (4.0 * sigma * sigma * (4.0 / 3.0) / N), 1.0, 0.03);

    // Averaged amplitudes (linear) show the mean of a Rayleigh amplitude,
    // √(π/4 · E[R²]).
    ZEVOFFTDataChannel averaged;
    ffttest::configure(averaged, 48000, N);
    averaged.setWindowingSelection(5);
    averaged.setAveragingSelection(1);
    averaged.setNumberOfAverages(blocks);
    averaged.addData(x.data(), static_cast<int>(x.size()), 1);
    ASSERT_EQ(averaged.currentAverageCount(), std::uint32_t(blocks));
    double mean = 0.0;
    for (std::uint32_t k = 1; k < N / 2; ++k)
        mean += averaged.functionResultBuffer()[k];
    mean /= N / 2 - 1;
    EXPECT_NEAR(mean / std::sqrt(pi / 4.0 * 4.0 * sigma * sigma * 1.5 / N), 1.0, 0.02);
}

TEST(ZEVOFFTDataChannelDecimation, ThePassBandIsFlatWithinAThousandthOfADecibelThroughTheChannel)
{
    constexpr std::uint32_t N = 1024;
    for (std::uint32_t span = 1; span <= 3; ++span) {
        const std::uint32_t D = 1u << span;
        for (double fraction : {0.02, 0.3, 0.5, 0.7, 0.8}) {
            // A bin-centred frequency at that fraction of the decimated
            // Nyquist frequency: bin k has k cycles per N decimated samples.
            const auto k = static_cast<std::uint32_t>(fraction * N / 2);
            SCOPED_TRACE(testing::Message() << "D " << D << " bin " << k);
            ZEVOFFTDataChannel channel;
            ffttest::configure(channel, 48000, N);
            ASSERT_TRUE(channel.setFrequencySpanSelection(span));
            const auto x = tsl::test::sine(double(k) / D, N, 1.0, std::size_t(6) * N * D);
            const auto R = lastSpectrum(channel, x);
            EXPECT_NEAR(dB(R[k]), 0.0, 0.0011);
            EXPECT_NEAR(channel.xDataValueAtIndex(k), k * 48000.0 / N / D, 1e-3);
        }
    }
}

// The output amplitude of a sine after the decimator, past its transient.
double decimatedAmplitude(std::uint32_t D, bool antialiasing, double frequency, std::size_t length)
{
    ZEVODecimator decimator;
    EXPECT_TRUE(decimator.setFactor(D));
    decimator.setAntialiasing(antialiasing);
    std::vector<float> x(length);
    for (std::size_t i = 0; i < length; ++i)
        x[i] = static_cast<float>(std::sin(2.0 * pi * frequency * double(i) + 0.1));
    std::vector<float> scratch(length);
    const std::uint32_t n = decimator.process(x.data(), static_cast<std::uint32_t>(length), scratch.data());
    EXPECT_EQ(n, (length + D - 1) / D);
    double squares = 0.0;
    const std::uint32_t settled = n / 2;
    for (std::uint32_t i = settled; i < n; ++i)
        squares += double(x[i]) * x[i];
    return std::sqrt(2.0 * squares / (n - settled));
}

TEST(ZEVOFFTDataChannelDecimation, TheStopBandOfEachFilterAliasesNothingAboveItsFloor)
{
    // Beyond 1.2 of the decimated Nyquist frequency, up to the input's.
    const struct {
        std::uint32_t D;
        double floordB;
    } cases[] = {{2, -120.0}, {4, -100.0}, {8, -80.0}};
    for (const auto& c : cases) {
        for (double multiple : {1.2, 1.35, 1.9, 2.3, 3.1, 3.9, 5.5, 7.9}) {
            // Frequency in cycles per input sample; the input Nyquist is 0.5.
            const double f = multiple * 0.5 / c.D;
            if (f >= 0.5)
                continue;
            SCOPED_TRACE(testing::Message() << "D " << c.D << " at " << multiple << " x the decimated Nyquist");
            EXPECT_LT(dB(decimatedAmplitude(c.D, true, f, 65536)), c.floordB + 0.5);
        }
        // At the pass-band edge nothing is lost, and without the filter the
        // decimator only picks: an alias passes at full amplitude.
        EXPECT_NEAR(dB(decimatedAmplitude(c.D, true, 0.8 * 0.5 / c.D, 65536)), 0.0, 0.002);
        EXPECT_NEAR(decimatedAmplitude(c.D, false, 1.5 * 0.5 / c.D, 65536), 1.0, 1e-3);
    }
}

TEST(ZEVOFFTDataChannelDecimation, TheDecimatorKeepsEveryDthSampleWhereverBlocksAreCut)
{
    // Two blocks of five at D = 2: samples 0, 2, 4 of the first, 1, 3 of
    // the second.
    ZEVODecimator plain;
    plain.setFactor(2);
    plain.setAntialiasing(false);
    float first[5] = {0, 1, 2, 3, 4};
    float second[5] = {5, 6, 7, 8, 9};
    float scratch[5];
    ASSERT_EQ(plain.process(first, 5, scratch), 3u);
    EXPECT_EQ(plain.phase(), 1u);
    ASSERT_EQ(plain.process(second, 5, scratch), 2u);
    EXPECT_EQ(first[0], 0.0f);
    EXPECT_EQ(first[2], 4.0f);
    EXPECT_EQ(second[0], 6.0f);
    EXPECT_EQ(second[1], 8.0f);
    EXPECT_FALSE(plain.setFactor(3));
    EXPECT_EQ(plain.factor(), 2u);

    // Filtered, a stream cut anywhere gives the samples of the whole.
    const auto x = tsl::test::gaussianNoise(5000, 0.3, 2);
    for (std::uint32_t D : {2u, 4u, 8u}) {
        SCOPED_TRACE(D);
        ZEVODecimator whole;
        whole.setFactor(D);
        std::vector<float> all(x), scratchAll(x.size());
        all.resize(whole.process(all.data(), static_cast<std::uint32_t>(all.size()), scratchAll.data()));
        ZEVODecimator cut;
        cut.setFactor(D);
        std::vector<float> pieces;
        std::size_t at = 0;
        for (int n : tsl::test::randomLengths(400, 37, D)) {
            if (at >= x.size())
                break;
            const std::size_t len = std::min<std::size_t>(n, x.size() - at);
            std::vector<float> block(x.begin() + at, x.begin() + at + len), s(len);
            block.resize(cut.process(block.data(), static_cast<std::uint32_t>(len), s.data()));
            pieces.insert(pieces.end(), block.begin(), block.end());
            at += len;
        }
        EXPECT_EQ(pieces, all);
    }
}

TEST(ZEVOFFTDataChannelWeighting, AAndCWeightedSinesThroughTheChannel)
{
    // 48 kHz with N = 4800: 10 Hz bins, 100 Hz at bin 10, 1 kHz at bin 100.
    const struct {
        std::uint32_t weighting;
        std::uint32_t bin;
        double expecteddB, tolerance;
    } cases[] = {
        {1, 100, 0.0, 0.01}, {1, 10, -19.1, 0.1}, {2, 100, 0.0, 0.01}, {2, 10, -0.3, 0.05}, {0, 10, 0.0, 1e-4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "weighting " << c.weighting << " bin " << c.bin);
        ZEVOFFTDataChannel channel;
        ffttest::configure(channel, 48000, 4800);
        ASSERT_TRUE(channel.setFrequencyWeightingSelection(c.weighting));
        EXPECT_FALSE(channel.frequencyWeightingUnavailable());
        const auto R = lastSpectrum(channel, tsl::test::sine(c.bin, 4800, 1.0, 4800 * 12));
        EXPECT_NEAR(dB(R[c.bin]), c.expecteddB, c.tolerance);
    }
}

TEST(ZEVOFFTDataChannelWeighting, AtARateWithoutTablesTheInputPassesUnweighted)
{
    const auto x = tsl::test::gaussianNoise(8192, 0.2, 8);
    auto run = [&](std::uint32_t weighting) {
        ZEVOFFTDataChannel channel;
        ffttest::configure(channel, 50000, 1024);
        channel.setFrequencyWeightingSelection(weighting);
        EXPECT_EQ(channel.frequencyWeightingUnavailable(), weighting != 0);
        return lastSpectrum(channel, x);
    };
    const auto flat = run(0);
    EXPECT_EQ(run(1), flat);
    EXPECT_EQ(run(2), flat);
}

} // namespace
