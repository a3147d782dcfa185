// The cursor read-out's text for each level type, the unit rules and the
// cursors' difference.
#include "ZEVOOctaveReadout.h"

#include <gtest/gtest.h>

using namespace ZEVOOctaveReadout;

namespace {

// The three levels are the main value, the maximum and the peak, in that order. The unit is
// already converted, and its leading space is why the expected texts show two spaces after dB.
// Both cursors stay unset.
Snapshot snapshot(std::uint32_t type)
{
    Snapshot s;
    s.label = "Octave Analyzer";
    s.elapsedTime = "00:00:05";
    s.unit = unitText("Pa");
    s.levelType = type;
    s.percentile = 10;
    s.overall = {94.0, 96.5, 97.25};
    return s;
}

} // namespace

TEST(OctaveReadout, UnitTextNamesPascalAsSPLAndAMissingUnitAsAQuestionMark)
{
    EXPECT_EQ(unitText("Pa"), " SPL");
    EXPECT_EQ(unitText(""), "?");
    EXPECT_EQ(unitText("V"), "V");
}

// Type 1 leaves out the Max line, and type 2 takes its L10 label from the percentile. An unknown
// type such as 7 prints only the heading and the elapsed time.
TEST(OctaveReadout, OverallBlockFollowsTheLevelType)
{
    struct Case {
        std::uint32_t type;
        const char* expected;
    };
    const Case cases[] = {
        {0,
         "Octave Analyzer:\nElapsed Time:\t00:00:05\n\tOverall Lp:\t94 dB  SPL\n\t\tMax: \t96.5 dB  SPL\n"
         "\t\tPeak:\t97.25 dB  SPL\n"},
        {1, "Octave Analyzer:\nElapsed Time:\t00:00:05\n\tOverall Leq:\t94 dB  SPL\n\t\tPeak:\t97.25 dB  SPL\n"},
        {2,
         "Octave Analyzer:\nElapsed Time:\t00:00:05\n\tOverall L10:\t94 dB  SPL\n\t\tMax: \t96.5 dB  SPL\n"
         "\t\tPeak:\t97.25 dB  SPL\n"},
        {7, "Octave Analyzer:\nElapsed Time:\t00:00:05\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text(snapshot(c.type)), c.expected) << "type " << c.type;
}

TEST(OctaveReadout, AChannelWithoutLabelIsNamedChannel)
{
    Snapshot s = snapshot(1);
    s.label.clear();
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(text(s).rfind("Channel:\n", 0), 0u);
}

TEST(OctaveReadout, CursorsShowTheirBandAndBothTheirDifference)
{
    Snapshot s = snapshot(2);
    s.cursor1 = Cursor {500.0, {70.0, 71.0, 74.0}};
    const std::string one = text(s);
    EXPECT_NE(one.find("\tCursor 1:\n\t\tX:\t\t500.00Hz\n\t\tL10:\t\t70 dB  SPL\n\t\tMax: \t71 dB  SPL\n"
                       "\t\tPeak:\t74 dB  SPL\n"),
              std::string::npos)
        << one;
    // The difference needs both cursors, so one alone must not print it.
    EXPECT_EQ(one.find("Cursor Delta"), std::string::npos);

    // Type 1 omits the maximum, so the 0.0 given for the second cursor does not appear in the
    // expected block.
    s.levelType = 1;
    s.cursor2 = Cursor {2000.0, {62.5, 0.0, 66.0}};
    const std::string both = text(s);
    EXPECT_NE(both.find("\tCursor 2:\n\t\tX:\t\t2.00kHz\n\t\tLeq:\t\t62.5 dB  SPL\n\t\tPeak:\t66 dB  SPL\n"),
              std::string::npos)
        << both;
    // 2000 less 500 is 1500 Hz, printed as 1.50kHz, and 70 less 62.5 is 7.5 dB.
    EXPECT_NE(both.find("\tCursor Delta:\n\t\tdf:\t\t1.50kHz\n\t\tdy:\t\t7.5 dB  SPL\n"), std::string::npos) << both;
}
