// The noise dose channel's export read back by matio and scipy.io.loadmat:
// "Parameters" with the dose settings, "Data" with the dose and the TWA as
// double 1 × 1, and the text report's closing lines.

#include "ChannelExportTestSupport.h"
#include "TempDir.h"
#include "TestSignals.h"

#include "../model/channels/SLMTestSupport.h"
#include "../model/support/ZEVODeviceChannelTestOwner.h"

#include "ZEVODeviceChannel.h"
#include "ZEVODosimeterDataChannel.h"

#include <gtest/gtest.h>

#include <fstream>

using exporttest::MatContent;
using tsl::test::TempDir;

namespace {

// Ten seconds of a 1 kHz tone at 100 dB.
void measure(ZEVODosimeterDataChannel& c)
{
    // The exports under test read back several of these settings, so a changed value here has to
    // be changed in the expectations too. The exchange rate is not set, yet the first two tests
    // expect 3 dB, which therefore comes from the channel's own default.
    c.setChannelUnitLabel("Pa");
    c.setChannelSensitivity(4.0);
    c.setChannelSampleRate(48000.0);
    c.setValidSampleRateSelection(2);
    c.setLabel("Worker");
    c.setDeviceName("Loopback");
    // The 100 dB tone lies above both levels, so it counts towards the dose. At 1 kHz the
    // A-weighting is 0 dB and leaves the level as it is.
    c.setCriterionLevel(85.0);
    c.setThreshholdLevel(80.0);
    // 100 dB re 20 µPa is 2e-5 · 10^5 = 2 Pa RMS, a peak of 2.828 Pa. Divided by the sensitivity
    // of 4 this gives samples peaking at about 0.707.
    const double amplitude = 2e-5 * std::pow(10.0, 100.0 / 20.0) * std::sqrt(2.0) / 4.0;
    const auto x = tsl::test::sine(1000.0, 48000.0, amplitude, 480000);
    // 480000 samples make 468 full blocks and a last one of 768, which is why the length is
    // clamped.
    for (size_t at = 0; at < x.size(); at += 1024)
        c.addData(x.data() + at, static_cast<int>(std::min<size_t>(1024, x.size() - at)), 1);
}

TEST(DosimeterChannelExport, MatFileReadsBackWithMatioAndScipy)
{
    TempDir dir;
    ZEVODosimeterDataChannel c;
    measure(c);
    // A dose of zero would let the comparisons below pass without showing that a measured value
    // reached the file.
    ASSERT_GT(c.noiseDose(), 0.0);
    // The file's base name becomes the name of the top-level variable, hence "dose" in the lookups
    // below.
    const std::string path = dir / "dose.mat";
    ASSERT_TRUE(c.writeDataToFile(path));
    const MatContent readers[] = {exporttest::readWithMatio(path), exporttest::readWithScipy(path)};
    for (const MatContent& m : readers) {
        ASSERT_TRUE(m.error.empty()) << m.error;
        const exporttest::MatArray* top = m.array("dose");
        ASSERT_NE(top, nullptr);
        // For a structure the payload is its field names joined by commas, so this checks their
        // order as well as their presence.
        EXPECT_EQ(top->payload, "Parameters,Data");
        EXPECT_EQ(m.array("dose.Data")->payload, "NoiseDose,TimeWeightedAverage");
        EXPECT_EQ(m.array("dose.Parameters.FrequencyWeighting")->payload, "A");
        EXPECT_EQ(m.array("dose.Parameters.ChannelLabel")->payload, "Worker");
        // A lookup that finds nothing gives null; here that is the wanted result, as the dose
        // export carries no time weighting.
        EXPECT_EQ(m.array("dose.Parameters.TimeWeighting"), nullptr);
        for (const char* name : {"Data.NoiseDose", "Data.TimeWeightedAverage", "Parameters.CriterionLevel",
                                 "Parameters.ThresholdLevel", "Parameters.ExchangeRate"}) {
            const exporttest::MatArray* a = m.array(std::string("dose.") + name);
            ASSERT_NE(a, nullptr) << name;
            EXPECT_EQ(a->cls, "double") << name;
            EXPECT_EQ(a->dims, "1x1") << name;
        }
        // Exact equality is meant: the values are stored as double, so nothing may be rounded on
        // the way to the file and back.
        EXPECT_EQ(m.numbers("dose.Data.NoiseDose")[0], c.noiseDose());
        EXPECT_EQ(m.numbers("dose.Data.TimeWeightedAverage")[0], c.timeWeightedAverage());
        EXPECT_EQ(m.numbers("dose.Parameters.CriterionLevel")[0], 85.0);
        EXPECT_EQ(m.numbers("dose.Parameters.ThresholdLevel")[0], 80.0);
        EXPECT_EQ(m.numbers("dose.Parameters.ExchangeRate")[0], 3.0);
    }
}

TEST(DosimeterChannelExport, TextFileEndsWithTheDose)
{
    TempDir dir;
    ZEVODosimeterDataChannel c;
    measure(c);
    const std::string path = dir / "dose.txt";
    ASSERT_TRUE(c.writeDataToFile(path));
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    // Keeps lines.end() - 6 below inside the vector; a shorter report ends the test here.
    ASSERT_GE(lines.size(), 8u);
    char dose[64], average[64];
    // Dose and average follow from the measurement, so their expected lines are formatted from the
    // channel's getters, with two decimals like the report.
    std::snprintf(dose, sizeof dose, "Noise Dose:\t%.2f %%", c.noiseDose());
    std::snprintf(average, sizeof average, "Time Weighted Average (TWA):\t%.2f dB", c.timeWeightedAverage());
    const std::vector<std::string> tail(lines.end() - 6, lines.end());
    EXPECT_EQ(tail,
              (std::vector<std::string> {"Criterion Level:\t85.00 dB", "Threshold Level:\t80.00 dB",
                                         "Exchange Rate:\t3.00 dB", "", dose, average}));
}

TEST(DosimeterChannelExport, OpeningLinesTellWhatTheInputLost)
{
    TempDir dir;
    ZEVODeviceChannelTestOwner device;
    ZEVODeviceChannel input(&device, device.id, 1, true);
    slmtest::RecordingWindow window;
    ZEVODosimeterDataChannel c(&window);
    measure(c);
    // The losses are set on the device only after the measurement and the linking, so the export
    // has to pick up the figures as they stand at writing.
    c.setSourceChannel(&input);
    device.reportedLosses.engineBlocks = 2;
    device.reportedLosses.engineFrames = 2048;
    ASSERT_TRUE(c.writeDataToFile(dir / "lossy.txt"));
    ASSERT_TRUE(c.writeDataToFile(dir / "lossy.mat"));
    const std::vector<std::string> lines = exporttest::readLines(dir / "lossy.txt");
    const auto module = std::find(lines.begin(), lines.end(), "Module Name:\tMeter 1");
    ASSERT_NE(module, lines.end());
    // Makes module[1] to module[4] valid. The search by content keeps the test independent of how
    // many lines come before the module name.
    ASSERT_LT(module + 4, lines.end());
    // The frame count becomes "Lost Frames" and the block count "Overruns"; a blank line then
    // closes the group before the device lines.
    EXPECT_EQ(module[1], "Lost Frames:\t2048");
    EXPECT_EQ(module[2], "Overruns:\t2");
    EXPECT_EQ(module[3], "");
    EXPECT_EQ(module[4], "Device:\tLoopback");
    const MatContent mat = exporttest::readWithMatio(dir / "lossy.mat");
    EXPECT_EQ(mat.numbers("lossy.Parameters.LostFrames"), std::vector<double> {2048});
    EXPECT_EQ(mat.numbers("lossy.Parameters.Overruns"), std::vector<double> {2});
    c.setSourceChannel(nullptr);
}

} // namespace
