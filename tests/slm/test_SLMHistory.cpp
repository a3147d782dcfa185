// The measurement history's text: its header lines and rows, and its file.
#include "ZEVOSLMHistory.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <vector>

namespace {

// The newline ending the text adds no empty last element, while blank lines inside it are kept as
// empty strings, so the size equals the number of terminated lines.
std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

// The values are picked so that the header has to convert them: 48000 Hz reads as 48 kHz, 1/48000
// s as 20.8333 µs and 0.05 V as 50 mV.
ZEVOSLMHistory::Channel pascalChannel()
{
    ZEVOSLMHistory::Channel c;
    c.moduleName = "Meter 1";
    c.deviceName = "Loop";
    c.deviceUID = "loop-1";
    c.label = "SLM";
    c.sampleRate = 48000.0;
    c.samplePeriod = 1.0 / 48000.0;
    c.unitLabel = "Pa";
    c.deviceUnits = 2;
    c.transducerSensitivity = 0.05;
    c.deviceUnitLabel = "V";
    c.frequencyWeighting = 1;
    c.timeWeighting = 2;
    return c;
}

} // namespace

TEST(SLMHistory, TheHeaderNamesToolChannelAndWeightingsInItsSixteenLines)
{
    const std::string text = ZEVOSLMHistory::header("Created by Tessaline.\n", pascalChannel());
    const std::vector<std::string> l = lines(text);
    ASSERT_EQ(l.size(), 16u) << text;
    EXPECT_EQ(l[0], "Created by Tessaline.");
    EXPECT_EQ(l[1], "Module Type:\tSound Level Meter");
    EXPECT_EQ(l[2], "Module Name:\tMeter 1");
    EXPECT_EQ(l[3], "");
    EXPECT_EQ(l[4], "Device:\tLoop");
    EXPECT_EQ(l[5], "Device Unique ID:\tloop-1");
    EXPECT_EQ(l[6], "Channel Label:\tSLM");
    // The patterns fix the value and its unit but leave open how many decimals follow, so rounding
    // in the last digits does not fail the test.
    EXPECT_TRUE(std::regex_match(l[7], std::regex("Sample Rate:\t48(\\.0*)? kHz"))) << l[7];
    EXPECT_TRUE(std::regex_match(l[8], std::regex("Sample Period:\t20\\.8333[0-9]* µs"))) << l[8];
    EXPECT_EQ(l[9], "Units:\tPa");
    EXPECT_TRUE(std::regex_match(l[10], std::regex("Sensitivity:\t50(\\.0000[0-9]*)? mV/Pa"))) << l[10];
    EXPECT_EQ(l[11], "");
    EXPECT_EQ(l[12], "Frequency Weighting:\tA");
    EXPECT_EQ(l[13], "Time Weighting:\tImpulse");
    EXPECT_EQ(l[14], "");
    EXPECT_EQ(l[15], "Time\tLeq\tLp\tLpMax\tLpPeak");

    // Full-scale units name the scale; unknown weightings still end their line.
    ZEVOSLMHistory::Channel fs = pascalChannel();
    // The unit label is now V, yet the sensitivity still reads per FS: with device units 1 the
    // divisor does not come from the label.
    fs.deviceUnits = 1;
    fs.unitLabel = "V";
    // Neither 7 nor 9 has a name. The title and its tab remain, so the header keeps its sixteen
    // lines and the column titles stay last.
    fs.frequencyWeighting = 7;
    fs.timeWeighting = 9;
    const std::vector<std::string> m = lines(ZEVOSLMHistory::header("Created.\n", fs));
    ASSERT_EQ(m.size(), 16u);
    EXPECT_TRUE(std::regex_match(m[10], std::regex("Sensitivity:\t50(\\.0000[0-9]*)? mV/FS"))) << m[10];
    EXPECT_EQ(m[12], "Frequency Weighting:\t");
    EXPECT_EQ(m[13], "Time Weighting:\t");
}

TEST(SLMHistory, RowsCarrySevenSignificantDigitsAndTheClockInMilliseconds)
{
    // Seven digits round 93.123456789 to 93.12346, and trailing zeros are dropped, so 100.0 is
    // written as 100.
    EXPECT_EQ(ZEVOSLMHistory::row("01:02:03.456", 93.123456789, -9.0309, 100.0, -200.0),
              "01:02:03.456\t93.12346\t-9.0309\t100\t-200\n");
    // The clock runs over twelve hours, from 01 to 12, with no 00. The seconds pattern also admits
    // 60, which a leap second can give.
    EXPECT_TRUE(
        std::regex_match(ZEVOSLMHistory::timeNow(), std::regex("(0[1-9]|1[0-2]):[0-5][0-9]:[0-6][0-9]\\.[0-9]{3}")))
        << ZEVOSLMHistory::timeNow();
}

TEST(SLMHistory, TakesRowsOnlyWhileRecordingAndWritesItsFileWhole)
{
    tsl::test::TempDir dir;
    ZEVOSLMHistory history;
    EXPECT_FALSE(history.appendRow("before\n"));
    // The result of write is an error if it holds a value, so an empty one means success.
    EXPECT_TRUE(history.write().has_value()) << "no file was chosen";
    const std::string path = dir.path() + "/run.txt";
    history.begin(path, "head\n");
    EXPECT_TRUE(history.appendRow("a\n"));
    EXPECT_TRUE(history.stop());
    // Only the stop that ends a running recording returns true; a repeated one changes nothing.
    EXPECT_FALSE(history.stop());
    EXPECT_FALSE(history.appendRow("after\n"));
    // Writing comes after the stop, so the text has to outlive the recording. The file then holds
    // the header and the one accepted row, without the rows offered before and after.
    ASSERT_FALSE(history.write().has_value());
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "head\na\n");
    // A folder that does not exist: an error, and the text stays.
    ZEVOSLMHistory lost;
    // The bad path shows up as the error from write, and the header is still held afterwards.
    lost.begin(dir.path() + "/none/run.txt", "head\n");
    lost.stop();
    EXPECT_TRUE(lost.write().has_value());
    EXPECT_EQ(lost.text(), "head\n");
}
