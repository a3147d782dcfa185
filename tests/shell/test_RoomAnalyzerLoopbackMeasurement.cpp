// A room measured end to end by tessaline-script: the loopback plays a
// seeded noisy decay of T60 1.2 s (2.5 s of taps) after its delay, the dual
// FFT analyzer measures it with its log sweep over 131072 points, its
// capture becomes the room analyzer's source, and the full-band and 1 kHz
// octave T30 agree with scipy's on the taps; the project saved and opened
// again finds the same capture.

#include "DualFFTScriptedApplication.h"

#include "ShellCommand.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

class RoomAnalyzerLoopbackMeasurement : public DualFFTScriptedApplication {
protected:
    void SetUp() override
    {
        // The taps and their T30s by the reference, before the application
        // reads the loopback's system at launch.
        const std::string taps = path("room.f32");
        const tsl::test::CommandResult made = tsl::test::runReferenceScript(
            "tests/room/room_reference.py", "roomtaps " + tsl::test::shellQuote(taps) + " 1.2 2.5 48000");
        ASSERT_EQ(made.exitCode, 0) << made.output;
        std::istringstream lines(made.output);
        for (std::string key; lines >> key;)
            lines >> reference_[key];
        std::ifstream file(taps, std::ios::binary);
        for (float v; file.read(reinterpret_cast<char*>(&v), sizeof v);)
            response_.emplace_back(double(v));
        ASSERT_EQ(response_.size(), 120000u);
        DualFFTScriptedApplication::SetUp();
    }

    // T30, the third of the shown band's parameters.
    static double t30()
    {
        const std::string values = ok({"get", kRoom, "parameterValues"});
        std::istringstream in(values.substr(values.find('{') + 1));
        std::string item;
        for (int i = 0; i < 3; ++i)
            std::getline(in, item, ',');
        return std::stod(item);
    }

    std::map<std::string, double> reference_;
    static const QString kRoom;
};

const QString RoomAnalyzerLoopbackMeasurement::kRoom = QStringLiteral("roomAnalyzers[1]");

} // namespace

TEST_F(RoomAnalyzerLoopbackMeasurement, TheMeasuredRoomHasTheT30OfItsTaps)
{
    ASSERT_EQ(script({"make", "dualFFTAnalyzers"}).status, 0);
    ASSERT_EQ(script({"route", "dualFFTAnalyzers[1]", "FromChannel", "devices[1].inputChannels[1]"}).out, "true\n");
    set("excitationChannel", "1");
    set("excitation", "LogS");
    // The sweep is periodic in the block: no window, or the response smears.
    set("dataWindow", "UnWn");
    set("fftLength", "131072");
    ASSERT_EQ(get("fftLength"), "131072\n");
    // One sweep before the measured one fills the room with its tail.
    set("excitationPresends", "1");
    set("averagingType", "AvgL");
    set("numberOfAverages", "1");
    ASSERT_EQ(script({"set", "devices[1]", "running", "true"}).status, 0);
    ASSERT_NO_FATAL_FAILURE(measureUntilStopped());
    ok({"capture", "dualFFTAnalyzers[1]"});
    ASSERT_EQ(ok({"count", "dualFFTAnalyzers[1]", "dataChannels"}), "2\n");

    ok({"make", "roomAnalyzers"});
    ok({"set", kRoom, "currentIRSource", "dualFFTAnalyzers[1].dataChannels[2]"});
    ASSERT_EQ(ok({"get", kRoom, "hasIRSource"}), "true\n");
    const double fullBand = t30();
    EXPECT_NEAR(fullBand, reference_.at("T30"), 0.05 * reference_.at("T30"));
    ok({"set", kRoom, "octaveFrequencyBand", "O 1k"});
    const double octave = t30();
    EXPECT_NEAR(octave, reference_.at("T30_1k"), 0.05 * reference_.at("T30_1k"));

    // The source comes back with the project, found by its window and ID.
    const std::string source = ok({"get", kRoom, "currentIRSource"});
    const std::string project = path("room.teslproj");
    EXPECT_EQ(ok({"save project as", QString::fromStdString(project)}), "true\n");
    ok({"close project"});
    EXPECT_EQ(ok({"open project", QString::fromStdString(project)}), "true\n");
    EXPECT_EQ(ok({"get", kRoom, "currentIRSource"}), source);
    EXPECT_EQ(ok({"get", kRoom, "octaveFrequencyBand"}), "O 1k\n");
    EXPECT_DOUBLE_EQ(t30(), octave);
}
