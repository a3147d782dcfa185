/*
 * Checks the helpers that turn a device's rate ranges and buffer limits into lists, titles and
 * choices. They are called as free functions on plain values, so each test is a table or a few
 * direct calls and no device or call order is involved. Range ends count as inside the range
 * throughout.
 */
#include "ZEVODeviceRateLists.h"

#include <gtest/gtest.h>

#include <vector>

using namespace ZEVODeviceRateLists;
using tsl::AudioValueRange;

namespace {

struct RateCase {
    const char* name;
    std::vector<AudioValueRange> ranges;
    std::vector<double> expected;
};

// Each range gives its minimum, the standard rates within it and its maximum, and an end that is
// itself standard appears once. So 45000 to 50000 yields 45000, 48000, 50000, while 50000 to 50000
// yields 50000 twice, as neither end is standard.
TEST(DeviceRateLists, NominalRatesFollowTheRangesInHardwareOrder)
{
    const std::vector<RateCase> cases {
        {"single standard rate", {{44100, 44100}}, {44100}},
        {"wide range",
         {{8000, 96000}},
         {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000, 64000, 88200, 96000}},
        {"non-standard ends", {{45000, 50000}}, {45000, 48000, 50000}},
        {"standard floor", {{44100, 50000}}, {44100, 48000, 50000}},
        {"single non-standard rate twice", {{50000, 50000}}, {50000, 50000}},
        {"two fixed rates", {{44100, 44100}, {48000, 48000}}, {44100, 48000}},
        {"not merged across ranges", {{44100, 48000}, {32000, 48000}}, {44100, 48000, 32000, 44100, 48000}},
        {"top of the table", {{176400, 200000}}, {176400, 192000, 200000}},
        {"no ranges", {}, {}},
    };
    for (const RateCase& c : cases)
        EXPECT_EQ(nominalRateList(c.ranges), c.expected) << c.name;
}

TEST(DeviceRateLists, RangeTitlesAndTheRangeHoldingTheRate)
{
    // One decimal in a field six wide; 44100.0 needs seven characters and is widened, not cut.
    // Below, 1.25 is an exact tie and prints as 1.2.
    EXPECT_EQ(rateRangeTitle({44100, 44100}), "44100.0 - 44100.0");
    EXPECT_EQ(rateRangeTitle({8000, 192000}), "8000.0 - 192000.0");
    // Narrow numbers are padded to the field width.
    EXPECT_EQ(rateRangeTitle({0, 1.25}), "   0.0 -    1.2");

    const std::vector<AudioValueRange> ranges {{8000, 48000}, {44100, 96000}, {192000, 192000}};
    // 44100 lies in ranges 0 and 1, and 100000 falls in the gap between 96000 and 192000, hence
    // -1.
    EXPECT_EQ(rangeIndexHoldingRate(ranges, 44100), 1) << "the last range holding the rate wins";
    EXPECT_EQ(rangeIndexHoldingRate(ranges, 8000), 0);
    EXPECT_EQ(rangeIndexHoldingRate(ranges, 192000), 2);
    EXPECT_EQ(rangeIndexHoldingRate(ranges, 100000), -1);
}

TEST(DeviceRateLists, ChoosingARangeMovesTheRateOnlyWhenItLiesOutside)
{
    EXPECT_EQ(rateForChosenRange({48000, 48000}, 44100), 48000.0);
    // An empty result means the current rate can stay, which differs from returning that same
    // rate.
    EXPECT_EQ(rateForChosenRange({8000, 96000}, 44100), std::nullopt);
    EXPECT_EQ(rateForChosenRange({96000, 192000}, 48000), 96000.0) << "lowest standard rate of the range";
    EXPECT_EQ(rateForChosenRange({45000, 47000}, 44100), 45000.0) << "no standard rate: the minimum, never 0 Hz";
}

// Powers of two start at 64, so a minimum of 14 is not listed, while limits such as 100 and 5000
// are added as they are. With the largest 32-bit maximum, doubling 2147483648 would wrap to 0, and
// the list must still end there.
TEST(DeviceRateLists, BufferSizesArePowersOfTwoBetweenTheLimits)
{
    struct Case {
        std::uint32_t minimum, maximum;
        std::vector<std::uint32_t> expected;
    };
    const std::vector<Case> cases {
        {14, 4096, {64, 128, 256, 512, 1024, 2048, 4096}},
        {100, 5000, {100, 128, 256, 512, 1024, 2048, 4096, 5000}},
        {512, 512, {512}},
        {64, 4096, {64, 128, 256, 512, 1024, 2048, 4096}},
        {2048, 0xFFFFFFFFu, {2048,      4096,      8192,      16384,      32768,       65536,      131072,   262144,
                             524288,    1048576,   2097152,   4194304,    8388608,     16777216,   33554432, 67108864,
                             134217728, 268435456, 536870912, 1073741824, 2147483648u, 0xFFFFFFFFu}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bufferSizeList(c.minimum, c.maximum), c.expected) << c.minimum << " - " << c.maximum;
    EXPECT_EQ(bufferSizeRangeTitle(64, 4096), "64 - 4096");
}

// Commas are dropped wherever they stand, leading spaces are skipped and reading stops at the
// first other character. Text without a leading number gives 0, and a number too large for 32 bits
// is held at the maximum.
TEST(DeviceRateLists, TypedBufferSizes)
{
    struct Case {
        const char* text;
        std::uint32_t expected;
    };
    const std::vector<Case> cases {
        {"1,024", 1024}, {"512", 512}, {"  256", 256}, {"2048 frames", 2048},        {"1,0,2,4", 1024},
        {"", 0},         {"abc", 0},   {"-64", 0},     {"99999999999", 0xFFFFFFFFu},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseBufferSize(c.text), c.expected) << '"' << c.text << '"';
}

} // namespace
