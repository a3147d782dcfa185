// Dual-channel analysis against independent references: closed-form
// transfer functions of known filters and delays, the coherence and the
// H1/H2 bias that theory gives for noise on either input, and scipy's Welch
// spectra for the same signal pair.

#include "DualFFTTestSupport.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <complex>
#include <cstdio>
#include <filesystem>
#include <unistd.h>

using namespace dualtest;

namespace {

constexpr std::uint32_t N = 1024;

} // namespace

TEST(ZEVODualFFTAnalysis, ThreeTapFilterGivesItsFrequencyResponseWithCoherenceOne)
{
    const std::vector<double> h = {0.5, 0.3, -0.2};
    const std::vector<float> x = periodicNoise(N, 4, 11);
    const std::vector<float> y = circularFIR(x, N, h);
    ZEVODualFFTDataChannel ch;
    configure(ch, N, 1, 4);
    feed(ch, x, y, {300, 77, 1024, 5});
    ASSERT_EQ(ch.analysedPairCount(), 4u);

    const auto mag = function(ch, ZEVODualFFTDataChannel::H1Magnitude);
    const auto phase = function(ch, ZEVODualFFTDataChannel::H1Phase);
    const auto mag2 = function(ch, ZEVODualFFTDataChannel::H2Magnitude);
    const auto coherence = function(ch, ZEVODualFFTDataChannel::Coherence);
    for (std::uint32_t k = 1; k < N / 2; ++k) {
        std::complex<double> H = 0.0;
        for (std::size_t m = 0; m < h.size(); ++m)
            H += h[m] * std::polar(1.0, -2.0 * pi * double(k) * double(m) / N);
        SCOPED_TRACE(k);
        EXPECT_NEAR(mag[k], std::abs(H), 2e-4 * std::max(1.0, std::abs(H)));
        EXPECT_NEAR(mag2[k], std::abs(H), 2e-4 * std::max(1.0, std::abs(H)));
        if (std::abs(H) > 0.05) {
            EXPECT_NEAR(wrapDegrees(phase[k] - std::arg(H) * 180.0 / pi), 0.0, 0.05);
        }
        EXPECT_NEAR(coherence[k], 1.0, 1e-4);
        EXPECT_NEAR(ch.functionResult(0, k), std::abs(H), 2e-4 * std::max(1.0, std::abs(H)));
    }
}

TEST(ZEVODualFFTAnalysis, PureDelayGivesGroupDelayImpulseAndCorrelationPeak)
{
    for (const std::uint32_t d : {1u, 7u, 100u}) {
        SCOPED_TRACE(d);
        const std::vector<float> x = periodicNoise(N, 3, 5 + d);
        std::vector<double> h(d + 1, 0.0);
        h[d] = 1.0;
        const std::vector<float> y = circularFIR(x, N, h);
        ZEVODualFFTDataChannel ch;
        configure(ch, N, 1, 3);
        feed(ch, x, y, {512});

        const auto delay = function(ch, ZEVODualFFTDataChannel::GroupDelay);
        for (std::uint32_t k = 1; k < N / 2; ++k)
            ASSERT_NEAR(delay[k], d / rate, (1e-3 + 1e-4 * d) / rate) << k;

        const auto ir = function(ch, ZEVODualFFTDataChannel::ImpulseResponseH1);
        const auto peak = std::max_element(ir.begin(), ir.end());
        EXPECT_EQ(peak - ir.begin(), d);
        EXPECT_NEAR(*peak, 1.0, 1e-3);
        for (std::uint32_t i = 0; i < N; ++i)
            if (i != d) {
                ASSERT_NEAR(ir[i], 0.0, 1e-3) << i;
            }

        const auto xc = function(ch, ZEVODualFFTDataChannel::CrossCorrelation);
        const auto top = std::max_element(xc.begin(), xc.end());
        EXPECT_EQ(top - xc.begin(), N / 2 + d);
        EXPECT_NEAR(*top, 1.0, 0.02);
    }
}

TEST(ZEVODualFFTAnalysis, CorrelationOfWindowedBlocksIsACoefficient)
{
    // Non-periodic white noise of unit power, so every window weighs what it
    // cuts. A gain g with independent noise of σ on the measurement reads
    // g / sqrt(g² + σ²) at its lag; a lag of d keeps of a block's weight
    // Σ w[n]·w[n + d] / Σ w[n]² (1 − d/N under the uniform window), the rest
    // of the block pairing with samples of other times.
    struct Case {
        std::uint32_t lag;
        double gain, noise, tolerance;
    };
    const Case cases[] = {
        {0, 1.0, 0.0, 1e-3},
        {3, 0.5, 0.0, 1e-3},
        {0, 1.0, 1.0, 0.02},
    };
    for (std::uint32_t window = 0; window < ZEVODataWindow::numberOfWindows; ++window) {
        std::vector<double> w(N);
        ZEVODataWindow::coefficients(window, N, w.data());
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message()
                         << ZEVODataWindow::dataWindowName(window) << ", lag " << c.lag << ", noise " << c.noise);
            double overlap = 0.0, energy = 0.0;
            for (std::uint32_t n = 0; n < N; ++n) {
                energy += w[n] * w[n];
                if (n + c.lag < N)
                    overlap += w[n] * w[n + c.lag];
            }
            const double peak = overlap / energy * c.gain / std::sqrt(c.gain * c.gain + c.noise * c.noise);

            const std::vector<float> x = tsl::test::gaussianNoise(16 * N, 1.0, 21);
            const std::vector<float> n = tsl::test::gaussianNoise(16 * N, c.noise, 22);
            std::vector<float> y(x.size(), 0.0f);
            for (std::size_t i = c.lag; i < y.size(); ++i)
                y[i] = static_cast<float>(c.gain * x[i - c.lag] + n[i]);
            ZEVODualFFTDataChannel ch;
            configure(ch, N, 1, 16, window);
            feed(ch, x, y, {512});
            ASSERT_EQ(ch.analysedPairCount(), 16u);
            const auto xc = function(ch, ZEVODualFFTDataChannel::CrossCorrelation);
            const auto top = std::max_element(xc.begin(), xc.end());
            EXPECT_EQ(top - xc.begin(), N / 2 + c.lag);
            EXPECT_NEAR(*top, peak, c.tolerance);
            EXPECT_LE(*top, 1.0f + 1e-6f);
        }
    }
}

TEST(ZEVODualFFTAnalysis, ReferenceDelayAlignsADelayedMeasurement)
{
    // Non-periodic noise: a pair of blocks from different times would show
    // as lost coherence.
    struct Case {
        std::uint32_t d;
        int chunk;
    };
    for (const Case c : {Case {37, 200}, Case {700, 512}, Case {1000, 64}}) {
        SCOPED_TRACE(c.d);
        const std::vector<float> x = tsl::test::gaussianNoise(6 * N, 1.0, 3 + c.d);
        std::vector<float> y(x.size(), 0.0f);
        for (std::size_t n = c.d; n < y.size(); ++n)
            y[n] = 2.0f * x[n - c.d];
        ZEVODualFFTDataChannel ch;
        configure(ch, N, 1, 8);
        ch.setReferenceTimeDelay(c.d / rate);
        ch.resetCurrentBuffer();
        feed(ch, x, y, {c.chunk});
        EXPECT_EQ(ch.analysedPairCount(), (y.size() - c.d) / N);
        EXPECT_EQ(ch.droppedPairCount(), 0u);

        const auto mag = function(ch, ZEVODualFFTDataChannel::H1Magnitude);
        const auto phase = function(ch, ZEVODualFFTDataChannel::H1Phase);
        const auto coherence = function(ch, ZEVODualFFTDataChannel::Coherence);
        for (std::uint32_t k = 1; k < N / 2; ++k) {
            ASSERT_NEAR(mag[k], 2.0, 1e-3) << k;
            ASSERT_NEAR(phase[k], 0.0, 0.05) << k;
            ASSERT_NEAR(coherence[k], 1.0, 1e-4) << k;
        }
    }
}

// White reference of unit power, white noise of power s² added to the
// measurement (y = g·x + n) or to the reference input (x' = x + m, y = g·x).
// Theory: γ² = S / (S + N); with noise on the measurement H1 is unbiased and
// |H2| = g·(1 + s²/g²); with noise on the reference |H1| = g / (1 + s²) and H2
// is unbiased. Tolerances hold for 128 averages of 511 bins.
TEST(ZEVODualFFTAnalysis, NoiseOnEitherInputBiasesH1AndH2AsTheoryGives)
{
    struct Case {
        const char* what;
        bool onReference;
        double g, s;
        double coherence, h1, h2;
    };
    const Case cases[] = {
        {"noise on the measurement", false, 1.0, 1.0, 0.5, 1.0, 2.0},
        {"noise on the measurement, gain 2", false, 2.0, 0.5, 16.0 / 17.0, 2.0, 2.0 * (1.0 + 0.25 / 4.0)},
        {"noise on the reference", true, 2.0, 0.5, 0.8, 2.0 / 1.25, 2.0},
    };
    const std::uint32_t n = 512, K = 128;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<float> x = tsl::test::gaussianNoise(std::size_t(n) * K, 1.0, 21);
        const std::vector<float> e = tsl::test::gaussianNoise(std::size_t(n) * K, c.s, 22);
        std::vector<float> ref(x.size()), meas(x.size());
        for (std::size_t i = 0; i < x.size(); ++i) {
            ref[i] = c.onReference ? x[i] + e[i] : x[i];
            meas[i] = static_cast<float>(c.g * x[i] + (c.onReference ? 0.0f : e[i]));
        }
        ZEVODualFFTDataChannel ch;
        configure(ch, n, 1, K, 5);
        feed(ch, ref, meas, {n});
        ASSERT_EQ(ch.currentAverageCount(), K);
        EXPECT_NEAR(meanOver(function(ch, 4), 1, n / 2), c.coherence, 0.02);
        EXPECT_NEAR(meanOver(function(ch, 0), 1, n / 2), c.h1, 0.03 * c.h1);
        EXPECT_NEAR(meanOver(function(ch, 2), 1, n / 2), c.h2, 0.03 * c.h2);
        const double snr = c.coherence / (1.0 - c.coherence);
        EXPECT_NEAR(meanOver(function(ch, 6), 1, n / 2), snr, 0.15 * snr);
    }
}

TEST(ZEVODualFFTAnalysis, UncorrelatedInputsGiveCoherenceNearZero)
{
    const std::uint32_t n = 256, K = 200;
    ZEVODualFFTDataChannel ch;
    configure(ch, n, 1, K, 5);
    feed(ch, tsl::test::gaussianNoise(n * K, 1.0, 1), tsl::test::gaussianNoise(n * K, 1.0, 2), {n});
    // The estimate of zero coherence is biased by 1/K.
    EXPECT_NEAR(meanOver(function(ch, 4), 1, n / 2), 1.0 / K, 0.003);
}

TEST(ZEVODualFFTAnalysis, AutoAndCrossSpectraMatchScipyWelch)
{
    const std::uint32_t n = 256, K = 6;
    std::vector<float> x = tsl::test::gaussianNoise(n * K, 1.0, 31);
    std::vector<float> y = tsl::test::gaussianNoise(n * K, 0.3, 32);
    for (std::size_t i = 2; i < y.size(); ++i)
        y[i] += 0.8f * x[i] - 0.4f * x[i - 2];
    ZEVODualFFTDataChannel ch;
    configure(ch, n, 1, K, 5); // Hann, linear averaging over all K blocks
    feed(ch, x, y, {100, 256, 33});
    ASSERT_EQ(ch.currentAverageCount(), K);

    const auto path = std::filesystem::temp_directory_path() / ("dualfft_csd_" + std::to_string(getpid()) + ".f32");
    {
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(x.data(), sizeof(float), x.size(), f);
        std::fwrite(y.data(), sizeof(float), y.size(), f);
        std::fclose(f);
    }
    auto ref = reference("csd '" + path.string() + "' " + std::to_string(n));
    std::filesystem::remove(path);
    ASSERT_EQ(ref["pxx"].size(), n / 2 + 1) << "scipy did not answer";
    // scipy's one-sided "spectrum" scaling doubles the inner bins.
    for (std::uint32_t k = 1; k < n / 2; ++k) {
        SCOPED_TRACE(k);
        const double scale = std::max(ref["pxx"][k], ref["pyy"][k]);
        EXPECT_NEAR(2.0 * ch.Gxx()[k], ref["pxx"][k], 1e-4 * ref["pxx"][k]);
        EXPECT_NEAR(2.0 * ch.Gyy()[k], ref["pyy"][k], 1e-4 * ref["pyy"][k]);
        EXPECT_NEAR(2.0 * ch.GxyReal()[k], ref["pxyr"][k], 1e-4 * scale);
        EXPECT_NEAR(2.0 * ch.GxyImag()[k], ref["pxyi"][k], 1e-4 * scale);
        EXPECT_FLOAT_EQ(ch.GyxImag()[k], -ch.GxyImag()[k]);
    }
}
