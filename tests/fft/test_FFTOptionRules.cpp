/*
 * Each test hands literal inputs to the static functions of ZEVOFFTOptionRules and compares the
 * results with values written out by hand, so no window or device takes part and no test depends
 * on another. The rules run from a sample rate to a family, from the family to a list of spectral
 * line counts, and from an old list to a new one when the rate changes. Other tests cover the
 * parsing of typed text, the titles of menus, and the ranges that fields accept.
 * ZEVOFFTDataChannel supplies only constants and the FFT length for a line count.
 */
#include "ZEVOFFTOptionRules.h"

#include "ZEVOFFTDataChannel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using Rules = ZEVOFFTOptionRules;
using Family = ZEVOFFTOptionRules::SampleRateFamily;

TEST(FFTOptionRules, SampleRateFamiliesGoByExactHalfRate)
{
    // The three families do not reach equally far down: 12000 is a quarter of 48000 and 8000 a
    // quarter of 32000, and both belong, while 11025, a quarter of 44100, belongs to none. At the
    // top, 384000 is eight times 48000 and belongs, but 768000 does not. There is no tolerance, so
    // 48000.5 is already outside.
    struct Case {
        double rate;
        Family family;
    };
    const Case cases[] = {
        {12000, Family::Rate48k},  {48000, Family::Rate48k},   {384000, Family::Rate48k}, {22050, Family::Rate44k1},
        {44100, Family::Rate44k1}, {352800, Family::Rate44k1}, {8000, Family::Rate32k},   {32000, Family::Rate32k},
        {256000, Family::Rate32k}, {47999, Family::None},      {48000.5, Family::None},   {768000, Family::None},
        {0, Family::None},         {11025, Family::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Rules::sampleRateFamily(c.rate), c.family) << c.rate;
}

TEST(FFTOptionRules, SpectralLineListsPerFamily)
{
    using Lines = std::vector<std::uint32_t>;
    struct Case {
        double rate;
        bool guardband;
        Lines lines;
    };
    // Within a family the counts give round line spacings: half of 48000 is 24000, so 480 lines
    // are 50 Hz apart, 2400 are 10 Hz and 240000 are 0.1 Hz. A rate outside the families, such as
    // 50000, gets powers of two from 256 to 65536 instead. Guard-banding rounds to the nearest
    // count: 1200 / 1.28 = 937.5 becomes 938, and 882 / 1.28 = 689.06 becomes 689.
    const Case cases[] = {
        {48000, false, {480, 1200, 2400, 4800, 12000, 24000, 48000, 120000, 240000}},
        // Shown counts with 1.28 times the lines in the FFT, rounded.
        {48000, true, {375, 938, 1875, 3750, 9375, 18750, 37500, 93750, 187500}},
        {44100, false, {441, 882, 2205, 4410, 8820, 11025, 22050, 44100, 110250, 220500}},
        {44100, true, {345, 689, 1723, 3445, 6891, 8613, 17227, 34453, 86133, 172266}},
        // The finest spacings are left out at 22.05 kHz.
        {22050, false, {441, 2205, 4410, 11025, 22050, 55125, 110250}},
        {32000, false, {320, 800, 1600, 3200, 8000, 16000, 32000, 80000, 160000}},
        {50000, false, {256, 512, 1024, 2048, 4096, 8192, 16384, 32768, 65536}},
        {50000, true, {200, 400, 800, 1600, 3200, 6400, 12800, 25600, 51200}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Rules::spectralLinesList(c.rate, c.guardband), c.lines) << c.rate << " " << c.guardband;
}

TEST(FFTOptionRules, RelistKeepsThePlaceOfAPickedValueAndATypedValueAsTyped)
{
    // The expected texts below are positions in these two lists: index 2 is 2400 in the first and
    // 2205 in the second.
    const auto at48k = Rules::spectralLinesList(48000, false);
    const auto at44k = Rules::spectralLinesList(44100, false);

    // Picked from the list: the same position in the new list.
    auto box = Rules::relistSpectralLines({at48k, 2, "2400"}, at44k);
    EXPECT_EQ(box.selectedIndex, 2);
    EXPECT_EQ(box.text, "2205");

    // Typed, matching no item: stays, nothing selected, in any family.
    box = Rules::relistSpectralLines({at48k, -1, "1000"}, at44k);
    EXPECT_EQ(box.text, "1000");
    EXPECT_EQ(box.selectedIndex, -1);
    // The result of one relisting is the input of the next, so a typed value has to survive
    // several changes of rate in a row.
    box = Rules::relistSpectralLines(box, Rules::spectralLinesList(96000, false));
    EXPECT_EQ(box.text, "1000");

    // Typed, matching an item of the new list: that item is selected.
    box = Rules::relistSpectralLines({at48k, -1, "2205"}, at44k);
    EXPECT_EQ(box.selectedIndex, 2);
    EXPECT_EQ(box.text, "2205");

    // Picked at a position the shorter list lacks: kept as a value.
    box = Rules::relistSpectralLines({at48k, 8, "240000"}, Rules::spectralLinesList(22050, false));
    // Index 8 is the last of the nine counts at 48 kHz, while the list at 22.05 kHz ends at index
    // 6.
    EXPECT_EQ(box.text, "240000");
    EXPECT_EQ(box.selectedIndex, -1);

    // The selected item differs from the shown text: the text was typed.
    box = Rules::relistSpectralLines({at48k, 1, "1300"}, at44k);
    // Item 1 of the old list is 1200, not 1300. The text outranks the index here, otherwise the
    // typed 1300 would silently turn into 882.
    EXPECT_EQ(box.text, "1300");
    EXPECT_EQ(box.selectedIndex, -1);
}

TEST(FFTOptionRules, IntegerValueOfTypedText)
{
    EXPECT_EQ(Rules::integerValue("1024"), 1024);
    // Leading blanks are skipped and reading stops at the first character that is not part of the
    // number.
    EXPECT_EQ(Rules::integerValue(" 800 lines"), 800);
    EXPECT_EQ(Rules::integerValue("-5"), -5);
    EXPECT_EQ(Rules::integerValue("lines"), 0);
    EXPECT_EQ(Rules::integerValue(""), 0);
    // A number too large for the result type gives 0 rather than the largest value, and 0 is a
    // count that isValidSpectralLines refuses.
    EXPECT_EQ(Rules::integerValue("99999999999999999999999"), 0);
}

TEST(FFTOptionRules, LegacySelectionsOfOldProjects)
{
    EXPECT_EQ(Rules::legacySpectralLines(9, false), 1024u);
    // The same selection stands for fewer shown lines with guard-banding: 1024 / 1.28 = 800.
    EXPECT_EQ(Rules::legacySpectralLines(9, true), 800u);
    EXPECT_EQ(Rules::legacySpectralLines(0, false), 128u);
    EXPECT_EQ(Rules::legacySpectralLines(47, true), 614400u);
    // Selections run from 0 to 47. Outside that range the result is empty, so a caller has to test
    // it before using the value.
    EXPECT_FALSE(Rules::legacySpectralLines(48, false));
    EXPECT_FALSE(Rules::legacySpectralLines(-1, true));
}

TEST(FFTOptionRules, SpanTitles)
{
    using Titles = std::vector<std::string>;
    // The first title is half the sample rate and each further one halves the span before it.
    EXPECT_EQ(Rules::frequencySpanTitles(48000, false, 2400, 4800),
              (Titles {"24000.0 Hz", "12000.0 Hz", "6000.0 Hz", "3000.0 Hz"}));
    // 4000 Hz halved three times is 500 Hz. The leading blank is part of the title, so text
    // compared with it must carry the blank too.
    EXPECT_EQ(Rules::frequencySpanTitles(8000, false, 80, 160)[3], " 500.0 Hz");
    // With guard-banding the first item spans the shown lines: 938 of
    // 48000 / 2402 Hz.
    const auto length = static_cast<std::uint32_t>(ZEVOFFTDataChannel::FFTLengthForSpectralLines(938, true));
    // 938 · 1.28 = 1200.64 becomes 1201 lines, and two samples for each line make 2402. The titles
    // below are worked out from this length, so the test stops here if it differs.
    ASSERT_EQ(length, 2402u);
    EXPECT_EQ(Rules::frequencySpanTitles(48000, true, 938, length),
              (Titles {"18744.4 Hz", "9372.2 Hz", "4686.1 Hz", "2343.0 Hz"}));
    // No FFT length yet: the plain span rather than an infinite one.
    EXPECT_EQ(Rules::frequencySpanTitles(44100, true, 938, 0)[0], "22050.0 Hz");
}

TEST(FFTOptionRules, WeightingRatesWithinATenthOfAPercent)
{
    struct Case {
        double rate;
        std::uint32_t selection;
    };
    // A tenth of a percent of 48000 is 48, so rates from about 47952 to 48048 count as 48 kHz, and
    // the four values near those edges lie 0.1 Hz to either side. A selection of 0 means that no
    // weighting rate matches, which is also the answer for zero, a negative rate and NaN.
    const Case cases[] = {
        {44100, 1},   {48000, 2},
        {88200, 3},   {96000, 4},
        {176400, 5},  {192000, 6},
        {47952.1, 2}, {48047.9, 2},
        {47951.9, 0}, {48048.1, 0},
        {32000, 0},   {0, 0},
        {-48000, 0},  {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Rules::weightingSampleRateSelection(c.rate), c.selection) << c.rate;
}

TEST(FFTOptionRules, OverlapSnapsToWholeSamples)
{
    // 33 % of 1024 samples is 337.92. The part of a sample is cut off, not rounded, which leaves
    // 337 samples or about 32.91 %.
    EXPECT_DOUBLE_EQ(Rules::snappedOverlap(33.0, 1024), 337.0 * 100.0 / 1024.0);
    EXPECT_NEAR(Rules::snappedOverlap(33.0, 1024), 32.91, 0.005);
    EXPECT_DOUBLE_EQ(Rules::snappedOverlap(75.0, 1024), 75.0);
    // 99.99 % of 256 is 255.97 samples. Rounding to the nearest would give 256, an overlap of the
    // whole block; cutting off keeps it at 255.
    EXPECT_DOUBLE_EQ(Rules::snappedOverlap(99.99, 256), 255.0 * 100.0 / 256.0);
    EXPECT_DOUBLE_EQ(Rules::snappedOverlap(50.0, 1001), 500.0 * 100.0 / 1001.0);
    // With a length of zero there is no sample grid to snap to and no division to make, so the
    // percentage comes back as it was.
    EXPECT_DOUBLE_EQ(Rules::snappedOverlap(12.5, 0), 12.5);
}

TEST(FFTOptionRules, AcceptedFieldValues)
{
    const double inf = std::numeric_limits<double>::infinity();
    for (double p : {0.0, 50.0, 99.999})
        EXPECT_TRUE(Rules::isValidOverlap(p)) << p;
    // 100 is excluded because two successive blocks would then start at the same sample. NaN needs
    // its own case, since it fails every ordered comparison and would slip through a check that
    // only looks for values too small or too large.
    for (double p : {-0.1, 100.0, 150.0, inf, std::nan("")})
        EXPECT_FALSE(Rules::isValidOverlap(p)) << p;

    EXPECT_TRUE(Rules::isValidNumberOfAverages(1));
    EXPECT_TRUE(Rules::isValidNumberOfAverages(1000));
    EXPECT_FALSE(Rules::isValidNumberOfAverages(0));
    EXPECT_FALSE(Rules::isValidNumberOfAverages(-3));

    EXPECT_TRUE(Rules::isValidSpectralLines(1));
    EXPECT_TRUE(Rules::isValidSpectralLines(240000));
    EXPECT_FALSE(Rules::isValidSpectralLines(0));
    EXPECT_FALSE(Rules::isValidSpectralLines(-1024));
    // More lines than the longest FFT carries.
    EXPECT_FALSE(Rules::isValidSpectralLines(ZEVOFFTDataChannel::maximumFFTLength));
}

TEST(FFTOptionRules, VerticalScaleMenus)
{
    const auto linear = Rules::verticalScaleMenuTitles(ZEVOFFTDataChannel::ScaleLinear);
    // Three titles for each of nine decades from 1 µ, plus the closing 1 k, make 28. Index 3
    // therefore starts the second decade and index 26 is the last entry of the ninth.
    ASSERT_EQ(linear.size(), 28u);
    EXPECT_EQ(linear.front(), "1 µ");
    EXPECT_EQ(linear[3], "10 µ");
    // A value without a prefix keeps the blank that separates number and prefix.
    EXPECT_EQ(linear[26], "500 ");
    EXPECT_EQ(linear.back(), "1 k");

    const auto log = Rules::verticalScaleMenuTitles(ZEVOFFTDataChannel::ScaleLogarithmic);
    EXPECT_EQ(log, (std::vector<std::string> {"0.005", "0.010", "0.020", "0.050", "0.100", "0.200", "0.500", "1.000"}));

    const auto dB = Rules::verticalScaleMenuTitles(ZEVOFFTDataChannel::ScaleDecibel);
    ASSERT_EQ(dB.size(), 13u);
    EXPECT_EQ(dB.front(), "0.1");
    EXPECT_EQ(dB[7], "6.0");
    EXPECT_EQ(dB.back(), "20.0");

    // A scale type the rules do not know gives an empty menu rather than that of another scale.
    EXPECT_TRUE(Rules::verticalScaleMenuTitles(3).empty());
}
