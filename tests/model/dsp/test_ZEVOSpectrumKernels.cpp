// The extreme-bin search of a spectrum: the first bin holding the largest
// value above 0 and the smallest below 1e7, from bin 1 on, NaNs passed over,
// bin 1 where none qualifies; across the lane blocks and the tail. The
// logarithmic display coordinates against the logarithm in double precision.

#include "ZEVOSpectrumKernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace {

constexpr float nan = std::numeric_limits<float>::quiet_NaN();

TEST(ZEVOSpectrumKernels, ExtremesAreTheFirstBinsHoldingThem)
{
    struct Case {
        const char* what;
        std::vector<float> values;
        std::uint32_t maximumIndex, minimumIndex;
    };
    const std::vector<Case> cases {
        {"bin 0 is never looked at", {9, 1, 2, 3}, 3, 1},
        {"ties go to the first, within a lane block", {0, 5, 1, 5, 1, 2, 3, 4, 5, 1}, 1, 2},
        {"ties across blocks and in the tail", {0, 2, 3, 3, 2, 2, 2, 2, 2, 2, 3, 0.5f, 0.5f}, 2, 11},
        {"nothing above 0 keeps bin 1", {0, 0, -1, -2, 0}, 1, 3},
        {"nothing below 1e7 keeps bin 1", {0, 1e7f, 2e7f, 3e7f}, 3, 1},
        {"NaNs are passed over", {0, nan, 4, nan, 1, nan, nan, nan, nan, nan, 7, nan}, 10, 4},
        {"only NaNs", {0, nan, nan}, 1, 1},
        {"one bin", {5}, 1, 1},
        {"no bins", {}, 1, 1},
        {"extremes at the very end",
         {0, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 9, 1},
         26,
         27},
    };
    for (const Case& c : cases) {
        const auto e = ZEVOSpectrumKernels::extremeIndexes(c.values.data(), std::uint32_t(c.values.size()));
        EXPECT_EQ(e.maximumIndex, c.maximumIndex) << c.what;
        EXPECT_EQ(e.minimumIndex, c.minimumIndex) << c.what;
    }
}

// ulp of a float near x, in double precision.
double ulpNear(double x)
{
    const auto f = static_cast<float>(std::abs(x));
    return double(std::nextafter(f, std::numeric_limits<float>::infinity())) - double(f);
}

TEST(ZEVOSpectrumKernels, LogCoordinatesAreWithinTwoUlpOfTheLogarithm)
{
    // Every binade from the drawing floor to far above full scale, with
    // mantissas on both sides of sqrt(2), and values next to 1 where the
    // logarithm is near 0.
    std::vector<float> values;
    std::mt19937 random(7);
    std::uniform_real_distribution<float> mantissa(1.0f, 2.0f);
    for (int e = -99; e <= 60; ++e)
        for (int k = 0; k < 64; ++k)
            values.push_back(std::ldexp(mantissa(random), e));
    for (float v : {1.0f, 0.99999994f, 1.0000001f, 1.4142135f, 1.4142137f, 0.70710677f, 1e-30f, 3.4e38f})
        values.push_back(v);
    std::vector<float> Y(values.size());
    ZEVOSpectrumKernels::logCoordinates(values.data(), 1.0f, 1e-30f, 1.0f, 0.0f, 1.0f, Y.data(),
                                        std::uint32_t(values.size()));
    for (std::size_t i = 0; i < values.size(); ++i) {
        const double exact = std::log(double(std::max(values[i], 1e-30f)));
        EXPECT_LE(std::abs(double(Y[i]) - exact), 2.0 * ulpNear(exact) + 1e-45) << values[i];
    }
}

TEST(ZEVOSpectrumKernels, LogCoordinatesScaleFloorAndPassOnNaNAndInfinity)
{
    const float inf = std::numeric_limits<float>::infinity();
    // dB of an amplitude: 20 log10(v / 2), on a scale of 2 per 100 dB, 0 dB at the top.
    const float decibels = static_cast<float>(20.0 / std::log(10.0));
    const std::vector<float> R {2.0f, 0.2f, 0.0f, -1.0f, 1e-40f, nan, inf};
    std::vector<float> Y(R.size());
    ZEVOSpectrumKernels::logCoordinates(R.data(), 0.5f, 1e-10f, decibels, 100.0f, 0.02f, Y.data(),
                                        std::uint32_t(R.size()));
    EXPECT_NEAR(Y[0], 2.0, 1e-6) << "full scale at the top";
    EXPECT_NEAR(Y[1], 1.6, 1e-6) << "-20 dB";
    for (int i : {2, 3, 4})
        EXPECT_NEAR(Y[std::size_t(i)], -2.0, 1e-5) << "below the floor: the floor, -200 dB, at " << i;
    EXPECT_TRUE(std::isnan(Y[5]));
    EXPECT_EQ(Y[6], inf);
}

} // namespace
