// An oscilloscope driven only by tessaline-script through the real
// application: the loopback's 1 kHz sine on input 1, the time cursors set
// and refused, a capture, and the live sweep exported and read by scipy.
#include "ScriptedApplication.h"

#include "ShellCommand.h"

#include <QThread>

#include <cmath>
#include <filesystem>
#include <sstream>

namespace {

class OscilloscopeScripts : public ScriptedApplication {
protected:
    static bool oscilloscopeBuilt() { return std::filesystem::exists(OSCILLOSCOPE_PLUGIN_PATH); }
};

} // namespace

TEST_F(OscilloscopeScripts, CursorsSweepsAndTheExportOfAPlayedSine)
{
    if (!oscilloscopeBuilt())
        GTEST_SKIP() << "the Oscilloscope plug-in is not built";
    ok({"set", "devices[1]", "nominalSampleRate", "48000"});
    ok({"make", "oscilloscopes"});
    EXPECT_EQ(ok({"route", "oscilloscopes[1]", "FromChannel", "devices[1].inputChannels[1]"}), "true\n");
    ok({"make", "sineGenerators"});
    for (const auto& [key, value] :
         {std::pair {"sampleRate", "48000"}, std::pair {"frequency", "1000"}, std::pair {"amplitude", "0.5"}})
        ok({"set", "sineGenerators[1]", key, value});
    EXPECT_EQ(ok({"route", "sineGenerators[1]", "ToChannel", "devices[1].outputChannels[1]"}), "true\n");
    ok({"set", "devices[1]", "running", "true"});
    EXPECT_EQ(ok({"start", "oscilloscopes[1]"}), "true\n");

    ok({"set", "oscilloscopes[1]", "cursor1Time", "0.0015"});
    EXPECT_EQ(ok({"get", "oscilloscopes[1]", "cursor1Index"}), "72\n");
    EXPECT_EQ(ok({"get", "oscilloscopes[1]", "cursor1Time"}), "0.0015\n");
    // Past the sweep: refused, the cursor stays; the client itself refuses
    // a time that is no number.
    EXPECT_EQ(script({"set", "oscilloscopes[1]", "cursor1Time", "1000"}).out,
              "error -1708: Invalid value for cursor index.\n");
    EXPECT_EQ(script({"set", "oscilloscopes[1]", "cursor1Index", "100000"}).out,
              "error -1708: Invalid value for cursor index.\n");
    for (const char* bad : {"nan", "inf"})
        EXPECT_NE(script({"set", "oscilloscopes[1]", "cursor1Time", bad}).error, 0) << bad;
    EXPECT_EQ(ok({"get", "oscilloscopes[1]", "cursor1Index"}), "72\n");
    ok({"set", "oscilloscopes[1]", "cursor1Index", "-5"});
    EXPECT_EQ(ok({"get", "oscilloscopes[1]", "cursor1Index"}), "0\n");

    QThread::msleep(500);
    EXPECT_EQ(script({"capture", "oscilloscopes[1]"}).error, 0);
    std::istringstream values(ok({"get", "oscilloscopes[1]", "cursor1Value"}));
    std::vector<double> read;
    for (std::string v; std::getline(values, v, ',');)
        read.push_back(std::stod(v.substr(v.find_first_of("-0123456789."))));
    EXPECT_EQ(read.size(), 1u) << "the live channel alone";

    // The live channel's block (two sweeps, so that its offset can move the
    // shown sweep within it): RMS 0.5 / √2 full scale.
    const std::string folder = path("sweep");
    EXPECT_EQ(ok({"export", "oscilloscopes[1]", "ToDirectory", QString::fromStdString(folder)}), "true\n");
    const std::set<std::string> files = fileNames(folder);
    ASSERT_FALSE(files.empty());
    std::string live;
    for (const std::string& name : files)
        if (live.empty() || name.size() < live.size())
            live = name;
    const tsl::test::CommandResult r = tsl::test::runReferenceScript("tests/oscilloscope/read_sweep_mat.py",
                                                                     tsl::test::shellQuote(folder + "/" + live));
    ASSERT_EQ(r.exitCode, 0) << r.output;
    std::istringstream fields(r.output);
    std::size_t samples = 0;
    double rms = 0, sensitivity = 0;
    fields >> samples >> rms >> sensitivity;
    EXPECT_EQ(samples, 4800u) << "5 ms a division at 48 kHz, twice ten divisions: " << r.output;
    EXPECT_NEAR(rms, 0.5 * sensitivity / std::sqrt(2.0), 0.01 * 0.5 * sensitivity / std::sqrt(2.0)) << r.output;
}
