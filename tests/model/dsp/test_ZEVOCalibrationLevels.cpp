#include "ZEVOCalibrationLevels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace ZEVOCalibrationLevels;

namespace {

std::vector<float> sine(double amplitude, double frequency, double rate, int frames)
{
    std::vector<float> block(static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i)
        block[std::size_t(i)] = float(amplitude * std::sin(2.0 * M_PI * frequency * i / rate));
    return block;
}

TEST(CalibrationLevels, MeanSquareFollowsTheExponentialClosedForm)
{
    // Constant x from 0: m_N = x^2 (1 - (1 - 2^-13)^N).
    const std::vector<float> dc(8192, 0.5f);
    EXPECT_NEAR(updateMeanSquare(0.0, dc.data(), 8192, 1), 0.15803575338746212, 1e-14);
    // The same samples in blocks of any length give the same result.
    double m = 0.0;
    for (int at = 0; at < 8192; at += 100)
        m = updateMeanSquare(m, dc.data() + at, std::min(100, 8192 - at), 1);
    EXPECT_NEAR(m, 0.15803575338746212, 1e-14);
    // Only every stride-th sample counts.
    std::vector<float> interleaved(2 * 8192, 7.0f);
    for (int i = 0; i < 8192; ++i)
        interleaved[std::size_t(2 * i)] = 0.5f;
    EXPECT_NEAR(updateMeanSquare(0.0, interleaved.data(), 8192, 2), 0.15803575338746212, 1e-14);
    // A settled sine reads A^2 / 2.
    const std::vector<float> tone = sine(0.8, 1000.0, 48000.0, 48000 * 6);
    EXPECT_NEAR(updateMeanSquare(0.0, tone.data(), int(tone.size()), 1), 0.32, 0.32 * 1e-3);
    EXPECT_EQ(updateMeanSquare(0.25, nullptr, 0, 1), 0.25);
}

TEST(CalibrationLevels, BlockPeak)
{
    const float block[] {0.1f, -0.75f, 0.5f, 0.9f, -0.2f, 0.0f};
    EXPECT_EQ(peakValue(block, 6, 1), 0.9f);
    EXPECT_EQ(peakValue(block, 3, 2), 0.5f) << "0.1, 0.5, -0.2";
    EXPECT_EQ(peakValue(block + 1, 3, 2), 0.9f);
    EXPECT_EQ(peakValue(block, 0, 1), 0.0f);
}

TEST(CalibrationLevels, KnownReferenceCases)
{
    // A full-scale sine (0.7071 FS RMS) against 1.414 Vrms: 2 V/FS.
    const std::vector<float> full = sine(1.0, 1000.0, 48000.0, 48000 * 6);
    const double ms = updateMeanSquare(0.0, full.data(), int(full.size()), 1);
    EXPECT_NEAR(*inputSensitivity(1.414, ms), 2.0, 2e-3);
    // A tone of 0.25 FS peak read as 1.414 Vrms at the output: 1.414 / (0.25 / sqrt 2) V/FS.
    EXPECT_NEAR(*outputSensitivity(1.414, 0.25 * M_SQRT1_2), 1.414 / (0.25 * M_SQRT1_2), 1e-12);
    // 93.98 dB SPL is 1.00007 Pa; read as 0.0998 FS RMS on a full-scale
    // device it gives 0.0998 FS/Pa.
    EXPECT_NEAR(pascalFromSPL(93.98), 1.0000690699539567, 1e-12);
    EXPECT_NEAR(splFromPascal(1.0), 93.979400086720375, 1e-9);
    const std::vector<float> mic = sine(0.0998 * M_SQRT2, 1000.0, 48000.0, 48000 * 6);
    const double micMS = updateMeanSquare(0.0, mic.data(), int(mic.size()), 1);
    EXPECT_NEAR(*channelSensitivity(1.0, pascalFromSPL(93.98), std::sqrt(micMS)), 0.0998, 1e-4);
    // The device's own volts per full scale carry into the channel's.
    EXPECT_NEAR(*channelSensitivity(2.0, 1.0, 0.05), 0.1, 1e-15);
}

TEST(CalibrationLevels, UnusableLevelsAreRefused)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (double level : {0.0, -1.0, inf, -inf, nan}) {
        EXPECT_FALSE(inputSensitivity(level, 0.5)) << level;
        EXPECT_FALSE(outputSensitivity(level, 0.5)) << level;
        EXPECT_FALSE(channelSensitivity(1.0, level, 0.5)) << level;
    }
    EXPECT_FALSE(inputSensitivity(1.0, 0.0)) << "nothing measured yet";
    EXPECT_FALSE(outputSensitivity(1.0, 0.0)) << "a tone of RMS 0";
    EXPECT_FALSE(channelSensitivity(1.0, 1.0, 0.0));
}

} // namespace
