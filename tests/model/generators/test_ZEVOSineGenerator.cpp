// The calibration tone: its closed form, the gliding frequency change, the
// stride and the data source entry, and the silent default.

#include "ZEVOSineGenerator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr double fs = 48000.0;
constexpr long double twoPi = 6.283185307179586476925286766559L;

TEST(ZEVOSineGenerator, ToneAtItsFrequencyAndAmplitudeAcrossBlocks)
{
    ZEVOSineGenerator tone(1000, 0.25, 1 / fs);
    EXPECT_DOUBLE_EQ(tone.sampleRate(), fs);
    EXPECT_NEAR(tone.rmsLevel(), 0.25 * std::sqrt(0.5), 1e-15);
    std::vector<float> out(6000);
    int done = 0;
    for (int block : {1, 255, 1024, 3000, 1720}) {
        tone.getData(out.data() + done, unsigned(block), 1u);
        done += block;
    }
    EXPECT_EQ(out[0], 0.0f) << "the first sample is sin 0";
    for (int n = 0; n < 6000; ++n)
        ASSERT_NEAR(out[n], double(0.25L * std::sin(twoPi * 1000 * n / fs)), 1e-7) << n;
    EXPECT_NEAR(tone.currentSample(), out[5999], 1e-7);
    EXPECT_GE(tone.phase(), 0.0);
    EXPECT_LE(tone.phase(), ZEVOSineGenerator::kTwoPi);
}

TEST(ZEVOSineGenerator, FrequencyChangeGlides)
{
    ZEVOSineGenerator tone(1000, 0.25, 1 / fs);
    tone.setFrequency(2000);
    const double from = ZEVOSineGenerator::kTwoPi * 1000 / fs, to = ZEVOSineGenerator::kTwoPi * 2000 / fs;
    EXPECT_DOUBLE_EQ(tone.phaseInc(), to);
    EXPECT_DOUBLE_EQ(tone.effectivePhaseInc(), from);
    std::vector<float> out(1000);
    tone.getData(out.data(), 1000u, 1u);
    const double covered = (tone.effectivePhaseInc() - from) / (to - from);
    EXPECT_NEAR(covered, 1 - std::pow(0.999, 1000), 1e-12);
    EXPECT_NEAR(covered, 0.632, 0.001);
    // No jump: successive samples stay within one step of the new slope.
    for (int n = 1; n < 1000; ++n)
        ASSERT_LE(std::fabs(out[n] - out[n - 1]), 0.25 * to + 1e-6) << n;

    tone.setSampleRate(96000);
    EXPECT_DOUBLE_EQ(tone.phaseInc(), ZEVOSineGenerator::kTwoPi * 2000 / 96000);
}

TEST(ZEVOSineGenerator, DataSourceWritesAtItsStrideAndNothingElse)
{
    ZEVOSineGenerator tone(3000, 0.5, 1 / fs);
    std::vector<float> out(3 * 64 + 3, 9.0f);
    tone.getData(out.data(), nullptr, 64, 3);
    for (int n = 0; n < 64; ++n) {
        ASSERT_NEAR(out[3 * n], 0.5 * std::sin(2 * M_PI * 3000 * n / fs), 1e-6) << n;
        ASSERT_EQ(out[3 * n + 1], 9.0f);
        ASSERT_EQ(out[3 * n + 2], 9.0f);
    }
    EXPECT_EQ(out[192], 9.0f);

    // Length 0 writes nothing and changes nothing.
    const double phase = tone.phase(), sample = tone.currentSample();
    std::vector<float> untouched(4, 9.0f);
    tone.getData(untouched.data(), nullptr, 0, 1);
    EXPECT_EQ(untouched, std::vector<float>(4, 9.0f));
    EXPECT_EQ(tone.phase(), phase);
    EXPECT_EQ(tone.currentSample(), sample);
}

TEST(ZEVOSineGenerator, DefaultToneIsSilentAndStill)
{
    ZEVOSineGenerator tone;
    std::vector<float> out(32, 9.0f);
    tone.getData(out.data(), 32u, 1u);
    EXPECT_EQ(out, std::vector<float>(32, 0.0f));
    EXPECT_EQ(tone.phase(), 0.0);
    EXPECT_EQ(tone.amplitude(), 0.0);
    EXPECT_FALSE(tone.uniqueID().empty());
}

} // namespace
