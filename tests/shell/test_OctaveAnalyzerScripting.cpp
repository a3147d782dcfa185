// The octave-band analyzer driven by tessaline-script on a private bus: the
// loopback's 1 kHz tone read at a band cursor, the bandwidth switched while
// running, captures, and the refusals of its properties.
#include "ScriptedApplication.h"

#include "ShellCommand.h"

#include <cmath>
#include <filesystem>

namespace {

class OctaveAnalyzerScripting : public ScriptedApplication {
protected:
    // The plug-in's path is fixed when the tests are built. Each test asks this first and skips,
    // rather than fails, where the plug-in does not exist.
    static bool analyzerBuilt() { return std::filesystem::exists(OCTAVE_PLUGIN_PATH); }
    // Parses the number at the start of the answer; std::stod stops at the trailing newline. An
    // answer that starts with no number throws, which fails the test.
    static double number(const QStringList& arguments) { return std::stod(ok(arguments)); }
};

} // namespace

TEST_F(OctaveAnalyzerScripting, ReadsTheLoopbacksToneAtACursorAndRunsThroughBandwidthChangesAndCaptures)
{
    if (!analyzerBuilt())
        GTEST_SKIP() << "the Octave Band Analyzer plug-in is not built";
    constexpr double a = 0.5;
    ok({"make", "octaveAnalyzers"});
    EXPECT_EQ(ok({"route", "octaveAnalyzers[1]", "FromChannel", "devices[1].inputChannels[1]"}), "true\n");
    ok({"make", "sineGenerators"});
    // The answer ends in a newline, which is trimmed so that the text can be passed back as the
    // generator's sample rate.
    const QString rate = QString::fromStdString(ok({"get", "devices[1]", "nominalSampleRate"})).trimmed();
    for (const auto& [key, value] : {std::pair {"sampleRate", rate}, std::pair {"frequency", QStringLiteral("1000")},
                                     std::pair {"amplitude", QString::number(a)}})
        ok({"set", "sineGenerators[1]", key, value});
    EXPECT_EQ(ok({"route", "sineGenerators[1]", "ToChannel", "devices[1].outputChannels[1]"}), "true\n");
    ok({"set", "devices[1]", "running", "true"});
    EXPECT_EQ(ok({"start", "octaveAnalyzers[1]"}), "true\n");
    ok({"set", "octaveAnalyzers[1]", "octaveBandwidth", "OBTh"});
    ok({"set", "octaveAnalyzers[1]", "cursor1Frequency", "1000"});
    // Counting from 0 at 20 Hz, the bands run 20, 25, 31.5, 40, 50, 63, 80, 100 (7), 125, 160, 200
    // (10) and on to 500 (14), 630, 800 and 1000, which is 17.
    EXPECT_EQ(ok({"get", "octaveAnalyzers[1]", "cursor1Index"}), "17\n") << "third octaves from 20 Hz";
    // Gives the running level time to settle on the tone before the cursor is read.
    QThread::msleep(3000);

    // The input's full scale in its unit, from the channel's export.
    const std::string folder = path("run");
    EXPECT_EQ(ok({"export", "octaveAnalyzers[1]", "ToDirectory", QString::fromStdString(folder)}), "true\n");
    const std::set<std::string> files = fileNames(folder);
    // Nothing has been captured yet, so the live channel is the only file. The count is asserted
    // because the next step takes the first name without knowing it.
    ASSERT_EQ(files.size(), 1u);
    const tsl::test::CommandResult read = tsl::test::runReferenceScript(
        "tests/slm/slm_reference.py", "sensitivity " + tsl::test::shellQuote(folder + "/" + *files.begin()));
    ASSERT_EQ(read.exitCode, 0) << read.output;
    const double sensitivity = std::stod(read.output);
    ASSERT_GT(sensitivity, 0.0) << read.output;
    // A sine's RMS is its peak over √2, here scaled to the channel's unit. With a sensitivity of 1
    // it would be 20·log10(0.5 / 1.414), about -9.03 dB.
    const double rms = 20.0 * std::log10(a * sensitivity / std::sqrt(2.0));
    EXPECT_NEAR(number({"get", "octaveAnalyzers[1]", "cursor1Value"}), rms, 0.2);
    // Bars 16 and 18 are the 800 Hz and 1250 Hz neighbours of the tone's band. Cursor 2 visits
    // them while cursor 1 stays on the tone, and each must lie at least 16.6 dB below it.
    for (const char* beside : {"16", "18"}) {
        ok({"set", "octaveAnalyzers[1]", "cursor2Index", beside});
        EXPECT_LE(number({"get", "octaveAnalyzers[1]", "cursor2Value"}), rms - 16.6) << "bar " << beside;
    }

    // The bandwidth goes to another value and back while the analyzer runs; the running check
    // after it shows that neither change stopped it.
    ok({"set", "octaveAnalyzers[1]", "octaveBandwidth", "OBWh"});
    EXPECT_EQ(ok({"get", "octaveAnalyzers[1]", "octaveBandwidth"}), "OBWh\n");
    ok({"set", "octaveAnalyzers[1]", "octaveBandwidth", "OBTh"});
    EXPECT_EQ(ok({"get", "octaveAnalyzers[1]", "octaveBandwidth"}), "OBTh\n");
    EXPECT_EQ(ok({"get", "octaveAnalyzers[1]", "running"}), "true\n");

    ok({"capture", "octaveAnalyzers[1]"});
    ok({"capture", "octaveAnalyzers[1]"});
    // The live channel and the two captures make three.
    EXPECT_EQ(ok({"count", "octaveAnalyzers[1]", "dataChannels"}), "3\n");
    EXPECT_EQ(ok({"get", "octaveAnalyzers[1]", "running"}), "true\n");
    EXPECT_EQ(ok({"stop", "octaveAnalyzers[1]"}), "true\n");
}

TEST_F(OctaveAnalyzerScripting, PropertiesRefuseWhatTheyRefuse)
{
    if (!analyzerBuilt())
        GTEST_SKIP() << "the Octave Band Analyzer plug-in is not built";
    ok({"make", "octaveAnalyzers"});
    // One step: the property set, the text given, the expected error and the value read back
    // afterwards. An empty answer means that the change must be accepted.
    struct Change {
        const char* property;
        const char* value;
        std::string answer;
        std::string after;
    };
    // The rows run in order on one analyzer, so a refused row expects the value that an earlier
    // row left. Codes that suit one property are refused by another: "OBWh" is a bandwidth but no
    // sound level type. Cursor indexes are not refused but brought into range: 50 ends on 14 with
    // the settings the rows above leave, and -3 ends on 0.
    const Change changes[] = {
        {"octaveBandwidth", "OBWh", "", "OBWh\n"},
        {"soundLevelType", "SLeq", "", "SLeq\n"},
        {"soundLevelType", "OBWh", "error -1708: Invalid value for sound level type.\n", "SLeq\n"},
        {"octaveBandwidth", "SLLp", "error -1708: Invalid value for octave bandwidth.\n", "OBWh\n"},
        {"frequencyWeighting", "FrWA", "", "FrWA\n"},
        {"frequencyWeighting", "TmWS", "error -1708: Invalid value for frequency weighting.\n", "FrWA\n"},
        {"timeWeighting", "TmWS", "", "TmWS\n"},
        {"verticalScale", "20", "", "20\n"},
        {"verticalScale", "10.02", "error -1708: Invalid value for vertical scale.\n", "20\n"},
        {"enableExtendedLF", "true", "", "true\n"},
        {"cursor1Index", "50", "", "14\n"},
        {"cursor1Index", "-3", "", "0\n"},
    };
    for (const Change& c : changes) {
        const ScriptAnswer set = script({"set", "octaveAnalyzers[1]", c.property, c.value});
        EXPECT_EQ(set.status, c.answer.empty() ? 0 : 1) << c.property << " " << c.value << ": " << set.out;
        // The text is compared for refusals alone; an accepted change is judged by its status and
        // the value read back.
        if (!c.answer.empty()) {
            EXPECT_EQ(set.out, c.answer) << c.property << " " << c.value;
        }
        // Read back after refusals as well, so one that reported an error yet changed the value
        // would fail.
        EXPECT_EQ(script({"get", "octaveAnalyzers[1]", c.property}).out, c.after) << c.property << " " << c.value;
    }
    // Without an input channel there is no level to read.
    ok({"set", "octaveAnalyzers[1]", "selectedChannels", "{}"});
    // Goes through script() because the read is expected to fail, and both the status and the
    // error text are checked.
    const ScriptAnswer value = script({"get", "octaveAnalyzers[1]", "cursor1Value"});
    EXPECT_EQ(value.status, 1) << value.out;
    EXPECT_EQ(value.out, "error -1708: The octave analyzer tool has not selected an input channel.\n");
}

TEST_F(OctaveAnalyzerScripting, DescribeListsEachSettingOnce)
{
    if (!analyzerBuilt())
        GTEST_SKIP() << "the Octave Band Analyzer plug-in is not built";
    ok({"make", "octaveAnalyzers"});
    // The analyzer is neither routed nor started: its description has to list these settings as
    // soon as it is made.
    expectEachPropertyOnce("octaveAnalyzers[1]",
                           {"soundLevelType", "percentileValue", "maxDisplayValue", "autoscale", "drawGrid",
                            "frequencyWeighting", "timeWeighting", "octaveBandwidth", "enableExtendedLF",
                            "enableCursor1", "enableCursor2", "enableCursor1Bar", "enableCursor2Bar",
                            "enableCursor1PeakTrack", "enableCursor2PeakTrack", "verticalScale"});
}
