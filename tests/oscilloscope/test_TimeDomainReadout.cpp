// The oscilloscope's read-out text: the statistics lines in the channel's
// unit, each shown cursor's time and level, and the difference of the two.

#include "ZEVOTimeDomainReadout.h"

#include <gtest/gtest.h>

namespace {

ZEVOReadoutRows defaultRows()
{
    // The read-out options' defaults: the absolute peak and the RMS level.
    ZEVOReadoutRows rows;
    // Row 0 brings the peak line and row 4 the RMS line, which the statistics test looks for as
    // 750 and 250 mV.
    rows.shown[0] = true;
    rows.shown[4] = true;
    return rows;
}

ZEVOTimeDomainTraceReading trace()
{
    ZEVOTimeDomainTraceReading t;
    t.label = "Input 1";
    t.unit = "V";
    // The negative peak is the larger in magnitude, so a read-out that took the positive one would
    // show 500 mV instead of 750 mV.
    t.statistics.positivePeak = 0.5f;
    t.statistics.hasPeaks = true;
    t.statistics.negativePeak = -0.75f;
    t.statistics.rms = 0.25f;
    t.x = {0.001f, 0.003f};
    t.y = {0.25f, -0.5f};
    return t;
}

} // namespace

TEST(TimeDomainReadout, CursorsAtOneAndThreeMillisecondsAreTwoMillisecondsAndFiveHundredHertzApart)
{
    const std::string text = ZEVOTimeDomainReadoutText({trace()}, defaultRows(), {true, true});
    // A reverse search from position 0 can match only at the very start, so this is a starts-with
    // check.
    EXPECT_EQ(text.rfind("Input 1:\n", 0), 0u) << text;
    EXPECT_NE(text.find("\tCursor 1:\n\t\tX: 1.000ms\n\t\tY: 250.000mV\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\tCursor 2:\n\t\tX: 3.000ms\n\t\tY: -500.000mV\n"), std::string::npos) << text;
    // The delta is cursor 2 minus cursor 1: 3 ms - 1 ms = 2 ms, 1 / 0.002 s = 500 Hz, and -0.5 V -
    // 0.25 V = -750 mV.
    EXPECT_NE(text.find("\tCursor Delta:\n\t\tdt: 2.000ms\n\t\tF: 500.000Hz\n\t\tdy: -750.000mV\n"), std::string::npos)
        << text;
}

TEST(TimeDomainReadout, OnlyShownCursorsAreWrittenAndOneAloneHasNoDelta)
{
    struct Case {
        std::array<bool, 2> on;
        bool cursor1, cursor2;
    };
    // Both cursors on is the case of the test above; these are the other three combinations.
    for (const Case& c :
         {Case {{false, false}, false, false}, Case {{false, true}, false, true}, Case {{true, false}, true, false}}) {
        const std::string text = ZEVOTimeDomainReadoutText({trace()}, defaultRows(), c.on);
        EXPECT_EQ(text.find("Cursor 1:") != std::string::npos, c.cursor1) << text;
        EXPECT_EQ(text.find("Cursor 2:") != std::string::npos, c.cursor2) << text;
        EXPECT_EQ(text.find("Cursor Delta"), std::string::npos) << text;
    }
}

TEST(TimeDomainReadout, StatisticsUseTheChannelsUnitAndThePeakIsTheLargerMagnitude)
{
    ZEVOTimeDomainTraceReading pascals = trace();
    pascals.label = "Mic";
    pascals.unit = "Pa";
    const std::string text = ZEVOTimeDomainReadoutText({trace(), pascals}, defaultRows(), {false, false});
    // The peak line drops the sign: the larger of 0.5 and |-0.75| is written as 750 mV.
    EXPECT_NE(text.find("\t750.000mV\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\t250.000mV\n"), std::string::npos) << text;
    // The second trace has the same numbers as the first, so the search for its lines starts at
    // its own label. That start must exist, hence the assertion.
    const std::size_t mic = text.find("Mic:\n");
    ASSERT_NE(mic, std::string::npos) << text;
    EXPECT_NE(text.find("\t750.000mPa\n", mic), std::string::npos) << text;
    EXPECT_EQ(text.find("SPL"), std::string::npos) << "no sound pressure level on a time trace";
}
