// The signal generator's effect chain driven by tessaline-script with the
// Debian LV2 plug-ins: a 997 Hz tone through swh's amplifier in slot 1, its
// gain parameter set by script and heard by a sound level meter on input 1
// (levels read back by the reference reader), the parameters counted as
// lilv's own utility lists the plug-in's control ports.
#include "ScriptedApplication.h"

#include "ShellCommand.h"

#include <cmath>
#include <filesystem>
#include <regex>

namespace {

constexpr const char* kAmplifier = "http://plugin.org.uk/swh-plugins/amp";

class SignalGeneratorEffectScripting : public ScriptedApplication {
protected:
    static bool available()
    {
        return std::filesystem::exists(SIGGEN_PLUGIN_PATH) && std::filesystem::exists(SLM_PLUGIN_PATH)
            && std::filesystem::exists("/usr/lib/lv2/amp-swh.lv2/manifest.ttl");
    }
    // Control ports as lilv's lv2info lists them.
    static long controlPorts(const char* uri)
    {
        const tsl::test::CommandResult info = tsl::test::runCommand(std::string("lv2info ") + uri);
        EXPECT_EQ(info.exitCode, 0) << info.output;
        const std::regex port("lv2core#ControlPort");
        return std::distance(std::sregex_iterator(info.output.begin(), info.output.end(), port),
                             std::sregex_iterator());
    }
};

} // namespace

TEST_F(SignalGeneratorEffectScripting, TheAmplifiersGainIsSetByScriptAndHeardOnInputOne)
{
    if (!available())
        GTEST_SKIP() << "the tools or swh-lv2 are not installed";
    const char* chain = "signalGenerators[1].processors[1]";
    const char* amplifier = "signalGenerators[1].processors[1].audioUnits[1]";
    const char* gain = "signalGenerators[1].processors[1].audioUnits[1].parameters[1]";
    ok({"make", "signalGenerators"});
    EXPECT_EQ(ok({"get", chain, "maxAudioUnits"}), "3\n");
    EXPECT_EQ(ok({"get", chain, "availableAudioUnits"}).rfind("{\"None\", ", 0), 0u);
    ok({"set", chain, "auProcessors", "{\"Simple amplifier\", \"None\", \"None\"}"});
    EXPECT_EQ(ok({"count", chain, "audioUnits"}), "1\n");
    EXPECT_EQ(ok({"get", amplifier, "info"}), "Simple amplifier by Steve Harris\n");
    EXPECT_EQ(ok({"count", amplifier, "parameters"}), std::to_string(controlPorts(kAmplifier)) + "\n");
    EXPECT_EQ(ok({"get", gain, "name"}), "Amps gain (dB)\n");
    EXPECT_EQ(ok({"get", gain, "minValue"}), "-70\n");
    const ScriptAnswer refused = script({"set", gain, "value", "71"});
    EXPECT_EQ(refused.error, -1708) << refused.out;

    playToneIntoNewMeter();
    const ExportedLevels unity = exportLevels("soundLevelMeters[1]");
    ok({"set", gain, "value", "-12"});
    EXPECT_EQ(ok({"get", gain, "value"}), "-12\n");
    std::filesystem::remove_all(path("run"));
    QThread::msleep(2500);
    const ExportedLevels lowered = exportLevels("soundLevelMeters[1]");
    ASSERT_GT(unity.sensitivity, 0.0) << unity.output;
    EXPECT_NEAR(unity.lp, 20.0 * std::log10(0.5 * unity.sensitivity / std::sqrt(2.0)), 0.05) << unity.output;
    EXPECT_NEAR(lowered.lp - unity.lp, -12.0, 0.05) << lowered.output;
    EXPECT_EQ(ok({"stop", "signalGenerators[1]"}), "true\n");
    EXPECT_EQ(ok({"stop", "soundLevelMeters[1]"}), "true\n");
}
