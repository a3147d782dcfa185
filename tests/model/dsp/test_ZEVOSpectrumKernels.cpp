// The extreme-bin search of a spectrum: the first bin holding the largest
// value above 0 and the smallest below 1e7, from bin 1 on, NaNs passed over,
// bin 1 where none qualifies; across the lane blocks and the tail.

#include "ZEVOSpectrumKernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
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
         26, 27},
    };
    for (const Case& c : cases) {
        const auto e = ZEVOSpectrumKernels::extremeIndexes(c.values.data(), std::uint32_t(c.values.size()));
        EXPECT_EQ(e.maximumIndex, c.maximumIndex) << c.what;
        EXPECT_EQ(e.minimumIndex, c.minimumIndex) << c.what;
    }
}

} // namespace
