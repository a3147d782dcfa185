/*
 * Feeds calibration texts to the parser and compares the frequencies, magnitudes, sensitivity and
 * serial number it reports. The text is set first, parseFRD then fills the results, and the
 * accessors are read afterwards. One test takes a new parser for each text, the other reuses a
 * single parser to show that nothing is carried over.
 */
#include "ZEVOFRDParser.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The vectors hold what was read even when valid is false, so a rejected text may still leave data
// behind.
struct Case {
    const char* name;
    const char* text;
    bool valid;
    std::vector<float> frequencies;
    std::vector<float> magnitudes;
    double sensitivity = 0.0;
    std::optional<std::string> serial;
};

// A text needs at least three points and equally long columns. In "10\n1 5\n" the lone 10 takes 1
// as its magnitude and the 5 is dropped like a third column, whereas a final lone 30 finds no
// partner and leaves three frequencies against two magnitudes. Spaces inside a serial number are
// removed, so "700 3869" becomes 7003869.
TEST(FRDParser, CalibrationTexts)
{
    const std::vector<Case> cases {
        {"header with sensitivity and spaced serial",
         "\"Sens Factor =-1.5dB, SERNO: 700 3869\"\n20.0 -0.5\n1000 0.0\n20000 1.25\n",
         true,
         {20, 1000, 20000},
         {-0.5f, 0, 1.25f},
         -1.5,
         "7003869"},
        {"three columns by tabs",
         "10\t-1.0\t5.0\n100\t0.0\t2.0\n1000\t0.5\t-3.0\n",
         true,
         {10, 100, 1000},
         {-1, 0, 0.5f},
         0.0,
         std::nullopt},
        {"three columns by commas",
         "10,-1.0,5.0\r\n100,0.0,2.0\r\n1000,0.5,-3.0\r\n",
         true,
         {10, 100, 1000},
         {-1, 0, 0.5f},
         0.0,
         std::nullopt},
        {"comments before and between",
         "* made by hand\n; second\n10 1\n* between\n20 2\n;again\n30 3\n",
         true,
         {10, 20, 30},
         {1, 2, 3},
         0.0,
         std::nullopt},
        {"single number takes its partner from the next line",
         "10\n1 5\n20 2 9\n30 3\n",
         true,
         {10, 20, 30},
         {1, 2, 3},
         0.0,
         std::nullopt},
        {"two data lines are too few", "10 1\n20 2\n", false, {10, 20}, {1, 2}, 0.0, std::nullopt},
        {"unequal columns", "10 1\n20 2\n30\n", false, {10, 20, 30}, {1, 2}, 0.0, std::nullopt},
        {"header without serial",
         "\"Sens =2.25\"\n10 1\n20 2\n30 3\n",
         true,
         {10, 20, 30},
         {1, 2, 3},
         2.25,
         std::nullopt},
        {"header without a number",
         "\"Sens Factor =dB\"\n10 1\n20 2\n30 3\n",
         true,
         {10, 20, 30},
         {1, 2, 3},
         0.0,
         std::nullopt},
        {"words and not-a-number are not data",
         "Freq SPL\nnan nan\n10 1\ninf 2\n20 2\n30 3\n",
         true,
         {10, 20, 30},
         {1, 2, 3},
         0.0,
         std::nullopt},
        {"too short", "1 2 3", false, {}, {}, 0.0, std::nullopt},
        {"html error page", "<html><body>Not Found</body></html>", false, {}, {}, 0.0, std::nullopt},
    };
    for (const Case& c : cases) {
        ZEVOFRDParser parser;
        parser.setRawFRDString(std::string(c.text));
        EXPECT_EQ(parser.parseFRD(), c.valid) << c.name;
        // The stored verdict has to agree with the value parseFRD has just returned.
        EXPECT_EQ(parser.hasValidData(), c.valid) << c.name;
        // Compares floats exactly, which works because the expected values, such as -0.5 and 1.25,
        // have exact binary forms.
        EXPECT_EQ(parser.frequencyData(), c.frequencies) << c.name;
        EXPECT_EQ(parser.magnitudeData(), c.magnitudes) << c.name;
        EXPECT_DOUBLE_EQ(parser.overallSensitivity(), c.sensitivity) << c.name;
        EXPECT_EQ(parser.serialNumber(), c.serial) << c.name;
    }
}

TEST(FRDParser, AParseStartsFromScratch)
{
    ZEVOFRDParser parser;
    EXPECT_FALSE(parser.parseFRD()) << "no text";
    parser.setRawFRDString(std::string("\"Sens =3.0, SERNO: 123\"\n10 1\n20 2\n30 3\n"));
    ASSERT_TRUE(parser.parseFRD());
    // This text has no header and one line too few, so a serial of 123 or a sensitivity of 3.0
    // could only be left from the first parse.
    parser.setRawFRDString(std::string("10 1\n20 2\n"));
    EXPECT_FALSE(parser.parseFRD());
    EXPECT_EQ(parser.serialNumber(), std::nullopt);
    EXPECT_EQ(parser.overallSensitivity(), 0.0);
    // Two points, not five: the columns are emptied before reading, and the rejected text's own
    // points remain.
    EXPECT_EQ(parser.frequencyData().size(), 2u);
}

} // namespace
