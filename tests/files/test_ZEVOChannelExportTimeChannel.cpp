// The time-domain channel's export, read back by readers we did not write:
// every MAT-file by matio and by scipy (structure and field order, classes,
// dimensions, values), every text file line by line against its layout.
#include "ChannelExportTestSupport.h"
#include "TempDir.h"

#include "ZEVOChannelExportWriter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>

using exporttest::charLine;
using exporttest::ExportWindow;
using exporttest::MatContent;
using exporttest::numberLine;
using exporttest::structLine;
using tsl::test::TempDir;

namespace {

// Formats to seven significant digits without trailing zeros: 3 / 8000 gives "0.000375" and 3 / 8
// gives "0.375".
std::string g7(double x)
{
    char buf[40];
    std::snprintf(buf, sizeof buf, "%1.7g", x);
    return buf;
}

// The calibrated block every fixture channel shows: time k / 8000 s, sample
// k / 8 Pa.
void expectBlock(const MatContent& m, const std::string& top, std::size_t n)
{
    // The ASSERTs below leave this helper but not the test that called it, so the caller carries
    // on with its next check. With n = 0 the two size checks are the whole test.
    const std::vector<double> time = m.numbers(top + ".Data.Time");
    const std::vector<double> signal = m.numbers(top + ".Data.Signal");
    ASSERT_EQ(time.size(), n);
    ASSERT_EQ(signal.size(), n);
    for (std::size_t k = 0; k < n; ++k) {
        // A double that survives the trip through float unchanged was stored in single precision.
        EXPECT_EQ(time[k], static_cast<float>(time[k])) << "single precision";
        // The tolerance grows with k because single-precision rounding is relative to the value.
        // At k = 0 it is zero, so the first time must be exactly 0.
        EXPECT_NEAR(time[k], k / exporttest::kRate, 2.5e-7 * k / exporttest::kRate) << k;
        // Multiples of 1/8 are exact in binary, so the samples are compared without a tolerance.
        EXPECT_EQ(signal[k], k / 8.0) << k;
    }
}

// What the two readers made of one and the same file.
struct ReadBack {
    MatContent matio, scipy;
};

// Reads each file with both readers and keys the results by path. scipy gets the paths in a single
// call, matio one at a time. A path missing from scipy's answer becomes an entry with an error
// text, so callers can use at() and see the failure in their check of the error.
std::map<std::string, ReadBack> readBack(const std::vector<std::string>& paths)
{
    std::map<std::string, ReadBack> out;
    const auto scipy = exporttest::readWithScipy(paths);
    for (const std::string& p : paths) {
        out[p].matio = exporttest::readWithMatio(p);
        out[p].scipy = scipy.count(p) ? scipy.at(p) : MatContent {"scipy gave nothing", {}, {}};
    }
    return out;
}

// Supplies the project name expected in the exports and a temporary directory. Channels without a
// window still write this name, as the cases below show.
class ChannelExport : public ::testing::Test {
protected:
    void SetUp() override { delegate_.project = "Bench Project"; }

    tsl::test::ZVOMainWindowControllerRecorder delegate_;
    TempDir dir_;
};

} // namespace

TEST_F(ChannelExport, TheDataFilesLibraryInstallsItsWriterAtStartUp)
{
    // Compares addresses, so a second writer of the same type would not do. Nothing in this test
    // installs one; it has to be in place already.
    EXPECT_EQ(ZEVOChannelExportWriter::shared(), &ZEVOChannelExport::installed());
}

// Four channels cover the ways the parameter list varies: in a window, on its own, captured, and
// without samples. Each case states the expected structure name and fields, and one loop builds
// the full layout and checks it against both readers.
TEST_F(ChannelExport, MatFilesReadBackAlikeInMatioAndScipy)
{
    ExportWindow window;
    ZEVODataChannel& live = window.addChannel("Ch 1: Left");
    ZEVODataChannel standAlone;
    exporttest::fillChannel(standAlone, "Probe");
    // An empty identifier keeps its field in the MAT-file, as empty text. The text export leaves
    // the line out.
    standAlone.setDeviceUID("");
    // A capture made at a fixed moment keeps the block and gets a date, a
    // time and a label of its own.
    const auto when = std::chrono::system_clock::from_time_t(1767606067); // 2026-01-05 09:41:07 UTC
    std::unique_ptr<ZEVODataChannel> captured = live.copyAt(when);
    // The date and time strings are checked for content here and then reused as the expected
    // values, so the test does not fix their format or time zone.
    ASSERT_FALSE(captured->captureDate().empty());
    ASSERT_FALSE(captured->captureTime().empty());
    ZEVODataChannel empty;
    // The last argument leaves the sample block out, so Time and Signal are expected with length
    // 0.
    exporttest::fillChannel(empty, "Empty", false);

    const std::string sensitivity = "125.00000000 mV/Pa";
    // The field names shared by the four cases. Each case puts its own names in front, which is
    // why the module and capture fields come before the device.
    const std::string parameters = "DeviceName,DeviceUniqueID,ChannelLabel,Units,Sensitivity,SampleRate,SamplePeriod";
    // The structure name is derived from the file's name: "Ch 1- Left" becomes "Ch1_Left", with
    // spaces dropped and the hyphen turned into an underscore. "2nd take" starts with a digit and
    // gets the prefix "OV", and "A&B@C?" loses its symbols and becomes "ABC".
    const struct Case {
        ZEVODataChannel* channel;
        std::string file, top;
        std::vector<std::string> parameterLines; // between "Parameters" and "SampleRate"
        std::string fields;
        std::size_t n;
    } cases[] = {
        {&live,
         "Ch 1- Left.mat",
         "Ch1_Left",
         {charLine("Ch1_Left.Parameters.ProjectName", "Bench Project"),
          charLine("Ch1_Left.Parameters.ModuleType", "Oscilloscope"),
          charLine("Ch1_Left.Parameters.ModuleName", "Scope: Bench 1"),
          charLine("Ch1_Left.Parameters.DeviceName", "Fixed Device"),
          charLine("Ch1_Left.Parameters.DeviceUniqueID", "FixedUID"),
          charLine("Ch1_Left.Parameters.ChannelLabel", "Ch 1: Left"), charLine("Ch1_Left.Parameters.Units", "Pa"),
          charLine("Ch1_Left.Parameters.Sensitivity", sensitivity)},
         "ProjectName,ModuleType,ModuleName," + parameters,
         exporttest::kBlock},
        {&standAlone,
         "2nd take.mat",
         "OV2ndtake",
         {charLine("OV2ndtake.Parameters.ProjectName", "Bench Project"),
          charLine("OV2ndtake.Parameters.DeviceName", "Fixed Device"),
          charLine("OV2ndtake.Parameters.DeviceUniqueID", ""), charLine("OV2ndtake.Parameters.ChannelLabel", "Probe"),
          charLine("OV2ndtake.Parameters.Units", "Pa"), charLine("OV2ndtake.Parameters.Sensitivity", sensitivity)},
         "ProjectName," + parameters,
         exporttest::kBlock},
        {captured.get(),
         "capture.mat",
         "capture",
         {charLine("capture.Parameters.ProjectName", "Bench Project"),
          charLine("capture.Parameters.CaptureDate", captured->captureDate()),
          charLine("capture.Parameters.CaptureTime", captured->captureTime()),
          charLine("capture.Parameters.ModuleType", "Oscilloscope"),
          charLine("capture.Parameters.ModuleName", "Scope: Bench 1"),
          charLine("capture.Parameters.DeviceName", "Fixed Device"),
          charLine("capture.Parameters.DeviceUniqueID", "FixedUID"),
          charLine("capture.Parameters.ChannelLabel", captured->label()), charLine("capture.Parameters.Units", "Pa"),
          charLine("capture.Parameters.Sensitivity", sensitivity)},
         "ProjectName,CaptureDate,CaptureTime,ModuleType,ModuleName," + parameters,
         exporttest::kBlock},
        {&empty,
         "A&B@C?.mat",
         "ABC",
         {charLine("ABC.Parameters.ProjectName", "Bench Project"),
          charLine("ABC.Parameters.DeviceName", "Fixed Device"), charLine("ABC.Parameters.DeviceUniqueID", "FixedUID"),
          charLine("ABC.Parameters.ChannelLabel", "Empty"), charLine("ABC.Parameters.Units", "Pa"),
          charLine("ABC.Parameters.Sensitivity", sensitivity)},
         "ProjectName," + parameters,
         0},
    };

    std::vector<std::string> paths;
    for (const Case& c : cases) {
        // The paths are stored in the order of the cases, so paths[i] belongs to cases[i] in the
        // loop below.
        paths.push_back(dir_ / c.file);
        ASSERT_TRUE(c.channel->writeDataToFile(paths.back())) << c.file;
    }
    // The directory must hold exactly these names. Characters removed from the structure name,
    // such as '&' and '?', stay in the file name, and no extra file may be left beside them.
    EXPECT_EQ(mattest::listDir(dir_.path()),
              std::set<std::string>({"Ch 1- Left.mat", "2nd take.mat", "capture.mat", "A&B@C?.mat"}));
    const auto read = readBack(paths);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        // The layout is assembled in file order: the two outer structures, the case's own text
        // fields, then the numeric fields that the cases share.
        std::vector<std::string> layout {structLine(c.top, "Parameters,Data"),
                                         structLine(c.top + ".Parameters", c.fields)};
        layout.insert(layout.end(), c.parameterLines.begin(), c.parameterLines.end());
        layout.push_back(numberLine(c.top + ".Parameters.SampleRate", "double", 1));
        layout.push_back(numberLine(c.top + ".Parameters.SamplePeriod", "double", 1));
        layout.push_back(structLine(c.top + ".Data", "Time,Signal"));
        layout.push_back(numberLine(c.top + ".Data.Time", "single", c.n));
        layout.push_back(numberLine(c.top + ".Data.Signal", "single", c.n));

        // The pairs point into read, which outlives the loop, so the arrays are not copied.
        for (const auto& [reader, m] :
             {std::pair {"matio", &read.at(paths[i]).matio}, std::pair {"scipy", &read.at(paths[i]).scipy}}) {
            SCOPED_TRACE(std::string(reader) + ", " + c.file);
            ASSERT_EQ(m->error, "");
            exporttest::expectHeaderLine(m->header);
            EXPECT_EQ(m->layout(), layout);
            EXPECT_EQ(m->numbers(c.top + ".Parameters.SampleRate"), std::vector<double> {exporttest::kRate});
            // The MAT-file holds the period as the exact double quotient. The text file's
            // 125.00000594 µs comes from a value rounded to single precision.
            EXPECT_EQ(m->numbers(c.top + ".Parameters.SamplePeriod"), std::vector<double> {1.0 / exporttest::kRate});
            expectBlock(*m, c.top, c.n);
        }
        // Both readers see the same bits.
        EXPECT_EQ(read.at(paths[i]).matio.arrays, read.at(paths[i]).scipy.arrays) << c.file;
    }
}

TEST_F(ChannelExport, TextFilesFollowTheLayoutLineByLine)
{
    ExportWindow window;
    ZEVODataChannel& live = window.addChannel("Ch 1: Left");
    ZEVODataChannel standAlone;
    exporttest::fillChannel(standAlone, "Probe");
    standAlone.setDeviceUID("");
    // A full-scale device unit turns the sensitivity's unit round: "mPa/FS" instead of "mV/Pa",
    // with the same figure of 125.
    standAlone.setDeviceUnitLabel("FS");
    ZEVODataChannel empty;
    exporttest::fillChannel(empty, "Empty", false);

    std::vector<std::string> rows;
    // Built once, because the two channels that have samples show the same block. The first row is
    // "0", a tab and "0"; the second is "0.000125", a tab and "0.125".
    for (int k = 0; k < exporttest::kBlock; ++k)
        rows.push_back(g7(k / exporttest::kRate) + "\t" + g7(k / 8.0));
    const std::string micro = "\xC2\xB5";

    // The file names matter as well: "probe.MAT" and "empty" are both expected as text, so neither
    // an upper-case extension nor a missing one selects the MAT format.
    const struct Case {
        ZEVODataChannel* channel;
        std::string file;
        std::vector<std::string> lines; // after the header line
        bool withRows;
    } cases[] = {
        {&live,
         "live.txt",
         {"Project Name:\tBench Project", "Module Type:\tOscilloscope", "Module Name:\tScope: Bench 1", "",
          "Device:\tFixed Device", "Device Unique ID:\tFixedUID", "Channel Label:\tCh 1: Left", "Units:\tPa",
          "Sensitivity:\t125.00000000 mV/Pa", "Sample Rate:\t8.00000000 kHz",
          "Sample Period:\t125.00000594 " + micro + "s", "", "Time\tSignal"},
         true},
        // No window: no module lines and no empty line after them; no
        // device identifier: no line for it; a full-scale device unit.
        {&standAlone,
         "probe.MAT",
         {"Project Name:\tBench Project", "Device:\tFixed Device", "Channel Label:\tProbe", "Units:\tPa",
          "Sensitivity:\t125.00000000 mPa/FS", "Sample Rate:\t8.00000000 kHz",
          "Sample Period:\t125.00000594 " + micro + "s", "", "Time\tSignal"},
         true},
        {&empty,
         "empty",
         {"Project Name:\tBench Project", "Device:\tFixed Device", "Device Unique ID:\tFixedUID",
          "Channel Label:\tEmpty", "Units:\tPa", "Sensitivity:\t125.00000000 mV/Pa", "Sample Rate:\t8.00000000 kHz",
          "Sample Period:\t125.00000594 " + micro + "s", "", "Time\tSignal"},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(c.channel->writeDataToFile(dir_ / c.file));
        std::vector<std::string> lines = exporttest::readLines(dir_ / c.file);
        ASSERT_FALSE(lines.empty());
        exporttest::expectHeaderLine(lines.front());
        lines.erase(lines.begin());
        std::vector<std::string> expected = c.lines;
        if (c.withRows)
            expected.insert(expected.end(), rows.begin(), rows.end());
        // Compares the whole list, so a missing or extra line fails too. For the empty channel,
        // the file has to end with the title row.
        EXPECT_EQ(lines, expected);
    }
}

TEST_F(ChannelExport, TextRowsCarryTheSameNumbersAsTheMatFile)
{
    // Seven significant digits of the very values the MAT-file holds.
    ZEVODataChannel channel;
    // The channel is set up without samples, so that the new sensitivity is in place before the
    // block is fed and applies to it.
    exporttest::fillChannel(channel, "Ramp", false);
    channel.setChannelSensitivity(0.3); // calibrated samples that are not short decimals
    exporttest::feedBlock(channel);
    ASSERT_TRUE(channel.writeDataToFile(dir_ / "ramp.mat"));
    ASSERT_TRUE(channel.writeDataToFile(dir_ / "ramp.txt"));
    const MatContent m = exporttest::readWithMatio(dir_ / "ramp.mat");
    const std::vector<double> time = m.numbers("ramp.Data.Time");
    const std::vector<double> signal = m.numbers("ramp.Data.Signal");
    ASSERT_EQ(signal.size(), std::size_t(exporttest::kBlock));
    const std::vector<std::string> lines = exporttest::readLines(dir_ / "ramp.txt");
    // Eleven lines come before the data: the header line, eight parameter lines, an empty line and
    // the titles. No window is attached, so there are no module lines.
    ASSERT_EQ(lines.size(), 11 + signal.size());
    for (std::size_t k = 0; k < signal.size(); ++k) {
        // The sensitivity acts as a factor on raw samples of k / 16: k = 8 gives 0.5 * 0.3 = 0.15.
        EXPECT_NEAR(signal[k], k / 16.0 * 0.3, 1e-6) << k;
        // The expected row is formatted from the numbers read out of the MAT-file, which ties the
        // two formats to each other rather than to a separate calculation.
        EXPECT_EQ(lines[11 + k], g7(time[k]) + "\t" + g7(signal[k])) << k;
    }
}
