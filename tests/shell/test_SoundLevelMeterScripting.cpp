// The sound level meter driven by tessaline-script on a private bus: a
// measurement of the loopback's sine exported and read with scipy, and the
// meter's script properties with their refusals.
#include "ScriptedApplication.h"

#include "ShellCommand.h"

#include <filesystem>
#include <sstream>

namespace {

class SoundLevelMeterScripting : public ScriptedApplication {
protected:
    // Looks for the plug-in's file at the path fixed at build time. Each test asks this first and
    // skips itself when the file is absent, since the application could not make a meter then.
    static bool meterBuilt() { return std::filesystem::exists(SLM_PLUGIN_PATH); }
};

} // namespace

TEST_F(SoundLevelMeterScripting, MeasuresTheLoopbacksSineAndExportsItsLevels)
{
    if (!meterBuilt())
        GTEST_SKIP() << "the Sound Level Meter plug-in is not built";
    // An amplitude of 0.5 has an rms of 0.5 / sqrt(2) = 0.354, so the expected level lies 9.03 dB
    // below 20 log10 of the sensitivity.
    constexpr double a = 0.5;
    ok({"make", "soundLevelMeters"});
    ok({"make", "sineGenerators"});
    // The generator is given the device's own rate. The script's answer ends in a newline, which
    // has to go before the text can serve as a value.
    const QString rate = QString::fromStdString(ok({"get", "devices[1]", "nominalSampleRate"})).trimmed();
    for (const auto& [key, value] : {std::pair {"sampleRate", rate}, std::pair {"frequency", QStringLiteral("1000")},
                                     std::pair {"amplitude", QString::number(a)}})
        ok({"set", "sineGenerators[1]", key, value});
    // The route and the generator's settings are in place before the device runs, and the device
    // runs before the meter starts, so that the meter measures the finished tone.
    EXPECT_EQ(ok({"route", "sineGenerators[1]", "ToChannel", "devices[1].outputChannels[1]"}), "true\n");
    ok({"set", "devices[1]", "running", "true"});
    EXPECT_EQ(ok({"start", "soundLevelMeters[1]"}), "true\n");
    EXPECT_EQ(ok({"get", "soundLevelMeters[1]", "running"}), "true\n");
    // Fast weighting has a time constant of 125 ms, so 2.5 s are twenty of them and the level has
    // settled long before the export.
    QThread::msleep(2500);
    const ExportedLevels levels = exportLevels("soundLevelMeters[1]");
    // The sensitivity goes into a logarithm below, so a missing or zero value has to end the test
    // here.
    ASSERT_GT(levels.sensitivity, 0.0) << levels.output;
    // Flat, Fast: the sine's rms in the input's unit, and its crest factor.
    EXPECT_NEAR(levels.lp, 20.0 * std::log10(a * levels.sensitivity / std::sqrt(2.0)), 0.05) << levels.output;
    // A sine's peak is sqrt(2) times its rms, and 20 log10(1.414) = 3.01 dB. This difference
    // depends neither on the amplitude nor on the sensitivity.
    EXPECT_NEAR(levels.peak - levels.lp, 3.01, 0.02) << levels.output;
    EXPECT_EQ(ok({"stop", "soundLevelMeters[1]"}), "true\n");
}

TEST_F(SoundLevelMeterScripting, PropertiesActAsTheControlsAndRefuseWhatTheyRefuse)
{
    if (!meterBuilt())
        GTEST_SKIP() << "the Sound Level Meter plug-in is not built";
    ok({"make", "soundLevelMeters"});
    // Searching backwards from position 0 can match only at the start, so this is a prefix test
    // and the name may go on after it.
    EXPECT_EQ(ok({"get", "soundLevelMeters[1]", "name"}).rfind("Sound Level Meter", 0), 0u);
    // Each row gives a property, the value to set, the error expected and the value read back. The
    // order counts: a refused row reads back what the row before it left, as "TmWS" for the
    // frequency weighting leaves "FrWF". A vertical scale of 10.005 is taken as 10 while 10.02 is
    // refused; a percentile is never refused but limited, 250 to 100 and -5 to 0.
    const ScriptChange changes[] = {
        {"frequencyWeighting", "FrWA", "", "FrWA\n"},
        {"frequencyWeighting", "FrWC", "", "FrWC\n"},
        {"frequencyWeighting", "FrWF", "", "FrWF\n"},
        {"frequencyWeighting", "TmWS", "error -1708: Invalid value for frequency weighting.\n", "FrWF\n"},
        {"timeWeighting", "TmWS", "", "TmWS\n"},
        {"timeWeighting", "TmWI", "", "TmWI\n"},
        {"timeWeighting", "TmWF", "", "TmWF\n"},
        {"timeWeighting", "FrWA", "error -1708: Invalid value for time weighting.\n", "TmWF\n"},
        {"soundLevelType", "SLeq", "", "SLeq\n"},
        {"soundLevelType", "SLLx", "", "SLLx\n"},
        {"soundLevelType", "SLLp", "", "SLLp\n"},
        {"soundLevelType", "OBWh", "error -1708: Invalid value for sound level type.\n", "SLLp\n"},
        {"verticalScale", "10.005", "", "10\n"},
        {"verticalScale", "10.02", "error -1708: Invalid value for vertical scale.\n", "10\n"},
        {"percentileValue", "250", "", "100\n"},
        {"percentileValue", "-5", "", "0\n"},
        {"maxDisplayValue", "94", "", "94\n"},
        {"autoscale", "true", "", "true\n"},
        {"drawGrid", "true", "", "true\n"},
        {"drawGrid", "false", "", "false\n"},
    };
    expectChanges("soundLevelMeters[1]", changes);
    // Two of the scales are looked up as plain text, so the way the list is formatted does not
    // matter.
    const std::string scales = ok({"get", "soundLevelMeters[1]", "availableScales"});
    EXPECT_NE(scales.find("0.1"), std::string::npos) << scales;
    EXPECT_NE(scales.find("20"), std::string::npos) << scales;
    // Only the first channel of a selection counts.
    EXPECT_EQ(script({"set", "soundLevelMeters[1]", "selectedChannels",
                      "{devices[1].inputChannels[2], devices[1].inputChannels[1]}"})
                  .status,
              0);
    const std::string selected = ok({"get", "soundLevelMeters[1]", "selectedChannels"});
    // Two channels were given in the selection and one data channel remains.
    EXPECT_EQ(ok({"count", "soundLevelMeters[1]", "dataChannels"}), "1\n");
    EXPECT_NE(selected.find("inputChannels"), std::string::npos) << selected;
}

TEST_F(SoundLevelMeterScripting, DescribeListsEachSettingOnce)
{
    if (!meterBuilt())
        GTEST_SKIP() << "the Sound Level Meter plug-in is not built";
    // Script indexes count from 1, so the meter made here is the one described as
    // soundLevelMeters[1].
    ok({"make", "soundLevelMeters"});
    expectEachPropertyOnce("soundLevelMeters[1]",
                           {"soundLevelType", "percentileValue", "maxDisplayValue", "autoscale", "drawGrid",
                            "frequencyWeighting", "timeWeighting", "verticalScale"});
}
