// The excitation's arithmetic against closed forms: codes, MLS orders at the
// block-length edges, level conversions and the equalisation-limit texts.

#include "ZEVODualFFTExcitationRules.h"
#include "ZEVOFourCharCode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace rules = ZEVODualFFTExcitationRules;

TEST(DualFFTExcitationRules, CodesRoundTripThroughTheControls)
{
    struct Case {
        // Four characters and the terminating zero.
        const char code[5];
        std::int32_t row, weighting, sweepType;
    };
    // Each case sets the control that doesn't apply to a misleading value: LinS is given weighting
    // 1 and WhtP sweep type 1. Row 0 must look only at the sweep type, rows 1 and 2 only at the
    // weighting.
    for (const Case& c : {Case {"LinS", 0, 1, 0}, Case {"LogS", 0, 0, 1}, Case {"WhtP", 1, 0, 1},
                          Case {"PnkP", 1, 1, 0}, Case {"WhtN", 2, 0, 1}, Case {"PnkN", 2, 1, 0}}) {
        SCOPED_TRACE(c.code);
        const std::uint32_t code = tsl::fourCharCode(c.code);
        EXPECT_EQ(rules::excitationCode(c.row, c.weighting, c.sweepType), code);
        const auto choice = rules::choiceForCode(code);
        ASSERT_TRUE(choice);
        EXPECT_EQ(choice->typeRow, c.row);
        EXPECT_EQ(choice->subIndex, c.row == 0 ? c.sweepType : c.weighting);
    }
    // A valid four-character code that names no excitation is refused, just as 0 is.
    EXPECT_FALSE(rules::choiceForCode(ZEVOFourCharCode("AvgL")));
    EXPECT_FALSE(rules::choiceForCode(0));
    EXPECT_EQ(rules::typeRowForTitle("Random"), 2);
    // Titles are matched with their case.
    EXPECT_FALSE(rules::typeRowForTitle("random"));
}

TEST(DualFFTExcitationRules, MLSOrderReachesTheBlockLength)
{
    struct Case {
        std::int32_t block;
        int order;
    };
    for (const Case c :
         {Case {1, 8}, Case {-5, 8}, Case {256, 8}, Case {257, 9}, Case {512, 9}, Case {513, 10}, Case {65536, 16},
          Case {65537, 17}, Case {524288, 19}, Case {524289, 20}, Case {1 << 30, 20}}) {
        // The selection is the order less 5. The order is the smallest n with 2^n not below the
        // block, held between 8 and 20: 256 gives 8, 257 gives 9, and 2^30 stays at 20.
        EXPECT_EQ(rules::mlsLengthSelection(c.block) + 5, c.order) << "B = " << c.block;
    }
}

TEST(DualFFTExcitationRules, LevelsInFullScaleAndInTheOutputsUnit)
{
    // Amplitude decibels: 10^(6/20) = 1.9953.
    EXPECT_NEAR(rules::linFromdB(6.0), 1.9953, 1e-4);
    EXPECT_NEAR(rules::dBFromLin(0.5), -6.0206, 1e-4);
    // 94 dB SPL on an output of 1 Pa per full scale is 20 µPa · 10^4.7.
    EXPECT_NEAR(rules::linFromUnitdB(94.0, 1.0, "Pa"), 2e-5 * std::pow(10.0, 4.7), 1e-9);
    EXPECT_NEAR(rules::linFromUnitdB(94.0, 1.0, "Pa"), 1.0024, 1e-4);
    // The same 94 dB without a unit is re full scale, so it is 10^4.7 with no 20 µPa factor.
    EXPECT_NEAR(rules::linFromdB(94.0), 50118.7, 0.1);
    // Other units are re 1, scaled by the sensitivity.
    EXPECT_NEAR(rules::linFromUnitdB(0.0, 2.0, "V"), 0.5, 1e-12);
    // A sensitivity other than 1 shows that both directions apply it, and apply it inversely.
    for (const char* unit : {"Pa", "V"})
        EXPECT_NEAR(rules::unitdBFromLin(rules::linFromUnitdB(-12.5, 0.3, unit), 0.3, unit), -12.5, 1e-9) << unit;
}

TEST(DualFFTExcitationRules, LimitsSnapToBinsAndShowTheirPrecision)
{
    EXPECT_EQ(rules::limitText(rules::binFrequency(443.0, 10.0, 24000.0)), "440.000 Hz");
    EXPECT_EQ(rules::limitText(1000.0), "1000.00 Hz");
    EXPECT_EQ(rules::limitText(10000.0), "10000.0 Hz");
    // The number of decimals is chosen from the value before rounding. 999.9996 is still below
    // 1000, so it keeps three decimals and prints one digit more than 1000.0 does.
    EXPECT_EQ(rules::limitText(999.9996), "1000.000 Hz");
    EXPECT_DOUBLE_EQ(rules::binFrequency(-30.0, 10.0, 24000.0), 0.0);
    EXPECT_DOUBLE_EQ(rules::binFrequency(1e30, 10.0, 24000.0), 24000.0);
    EXPECT_EQ(rules::limitIndex(443.0, 10.0, 1024), 44);
    // The last index is half the block length, 1024 / 2. The limit has to apply before the
    // conversion to an integer, since converting an out-of-range double is undefined.
    EXPECT_EQ(rules::limitIndex(1e30, 10.0, 1024), 512);
    EXPECT_EQ(rules::limitIndex(-1.0, 10.0, 1024), 0);
    // A line spacing of 0 gives index 0 rather than a division by zero.
    EXPECT_EQ(rules::limitIndex(100.0, 0.0, 1024), 0);
}

// A magnitude linear in frequency is exact at every new line, the 0 Hz and
// Nyquist lines are kept, and too few lines give nothing.
TEST(DualFFTExcitationRules, MagnitudesSpreadOntoTheBlocksLines)
{
    struct Case {
        std::size_t from, to;
    };
    // To a finer grid, onto the same grid, from the two end lines alone, and to a coarser grid.
    for (const Case& c : {Case {1025, 4097}, Case {4097, 4097}, Case {2, 9}, Case {513, 257}}) {
        SCOPED_TRACE(std::to_string(c.from) + " onto " + std::to_string(c.to));
        // Magnitude 1 + 3 f / Nyquist.
        std::vector<float> coarse(c.from);
        // Dividing by the count less one puts the first line at 0 Hz with magnitude 1 and the last
        // at Nyquist with magnitude 4, whatever the number of lines.
        for (std::size_t k = 0; k < c.from; ++k)
            coarse[k] = static_cast<float>(1.0 + 3.0 * double(k) / double(c.from - 1));
        const std::vector<float> lines = rules::magnitudesOnLines(coarse.data(), c.from, c.to);
        ASSERT_EQ(lines.size(), c.to);
        for (std::size_t k = 0; k < c.to; ++k)
            ASSERT_NEAR(lines[k], 1.0 + 3.0 * double(k) / double(c.to - 1), 1e-5) << "line " << k;
        EXPECT_EQ(lines.front(), coarse.front());
        EXPECT_FLOAT_EQ(lines.back(), coarse.back());
    }
    const float one[1] = {1.0f};
    EXPECT_TRUE(rules::magnitudesOnLines(one, 1, 100).empty());
    // The array holds one float though 100 are announced, so the function must return before it
    // reads any input.
    EXPECT_TRUE(rules::magnitudesOnLines(one, 100, 1).empty());
    EXPECT_TRUE(rules::magnitudesOnLines(nullptr, 100, 100).empty());
}
