// The copy that folds a block's extremes: the copied samples and the
// extremes of the plain running max/min, for lengths around the fold's
// lanes, strided or not, starting from earlier extremes, with NaN samples
// passed over as the running comparison passes them.

#include "ZEVOSampleExtremes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

// One run's input. The starts of -100 and 100 lie outside the signal, whose size stays within 5,
// so real samples replace them; starts like 3 and -3 stand for extremes carried in from earlier
// blocks. With count 0 both starts must come back unchanged.
struct Case {
    std::int64_t count;
    int stride;
    float startMax;
    float startMin;
    bool withNaN;
};

TEST(ZEVOSampleExtremes, CopiesAndFoldsAsThePlainLoop)
{
    const Case cases[] = {
        {0, 1, -100.0f, 100.0f, false},  {1, 1, -100.0f, 100.0f, false}, {7, 1, -100.0f, 100.0f, false},
        {8, 1, -100.0f, 100.0f, false},  {9, 1, 0.25f, -0.25f, false},   {17, 1, -100.0f, 100.0f, true},
        {512, 1, -100.0f, 100.0f, true}, {513, 1, 3.0f, -3.0f, false},   {31, 3, -100.0f, 100.0f, false},
        {64, 2, -100.0f, 100.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "count " << c.count << " stride " << c.stride);
        // The last sample read is at (count - 1) * stride: index 90 of 93 for 31 samples at stride
        // 3. The max keeps the buffer non-empty for count 0.
        std::vector<float> from(std::size_t(std::max<std::int64_t>(c.count, 1) * c.stride));
        for (std::size_t i = 0; i < from.size(); ++i)
            from[i] = float(std::sin(0.37 * double(i)) * (1.0 + double(i % 5)));
        if (c.withNaN && c.count > 3) {
            from[0] = std::numeric_limits<float>::quiet_NaN();
            from[std::size_t(c.count / 2) * std::size_t(c.stride)] = std::numeric_limits<float>::quiet_NaN();
        }
        float hi = c.startMax, lo = c.startMin;
        for (std::int64_t i = 0; i < c.count; ++i) {
            // Argument order matters: std::max(hi, x) returns hi when the comparison is false, as
            // it is for NaN. Swapped, a NaN sample would become the running extreme.
            hi = std::max(hi, from[std::size_t(i * c.stride)]);
            lo = std::min(lo, from[std::size_t(i * c.stride)]);
        }
        // The extra element is a guard; -7 is beyond the signal's range, so no copied sample can
        // imitate it.
        std::vector<float> to(std::size_t(c.count) + 1, -7.0f);
        float maximum = c.startMax, minimum = c.startMin;
        ZEVOSampleExtremes::copyFolding(to.data(), from.data(), c.count, c.stride, maximum, minimum);
        EXPECT_EQ(maximum, hi);
        EXPECT_EQ(minimum, lo);
        for (std::int64_t i = 0; i < c.count; ++i) {
            const float x = from[std::size_t(i * c.stride)];
            if (std::isnan(x))
                EXPECT_TRUE(std::isnan(to[std::size_t(i)])) << i;
            else
                EXPECT_EQ(to[std::size_t(i)], x) << i;
        }
        EXPECT_EQ(to[std::size_t(c.count)], -7.0f) << "wrote past the block";
        // fold takes no stride, so it can be compared on contiguous input alone.
        if (c.stride == 1) {
            float foldMaximum = c.startMax, foldMinimum = c.startMin;
            ZEVOSampleExtremes::fold(from.data(), c.count, foldMaximum, foldMinimum);
            EXPECT_EQ(foldMaximum, hi);
            EXPECT_EQ(foldMinimum, lo);
        }
    }
}

} // namespace
