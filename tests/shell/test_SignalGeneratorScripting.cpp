// The signal generator driven by tessaline-script on a private bus: a 997 Hz
// tone on the loopback's outputs measured by a sound level meter on input 1,
// and the generator's script properties with their refusals. Not-a-number
// and infinities sent on the bus stop at the request layer's conversion and
// change nothing (the setters refuse them too, see the window tests).
#include "ScriptedApplication.h"

#include "ScriptingBusServer.h"
#include "ShellCommand.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>

#include <cmath>
#include <filesystem>
#include <limits>
#include <sstream>

namespace {

// Checks the signal generator from both ends: the level its tone produces in a meter, and the
// values its properties accept or refuse. Ordinary values go through the client with ok(),
// script() and expectChanges(); setOverBus() calls the application directly for those the client
// will not send, and a read through the client then shows whether anything changed. Each test
// makes its generator first and addresses it as signalGenerators[1].
class SignalGeneratorScripting : public ScriptedApplication {
protected:
    // Both plug-ins are needed only where a tone is measured; the property tests look for the
    // generator's file alone.
    static bool built()
    {
        return std::filesystem::exists(SIGGEN_PLUGIN_PATH) && std::filesystem::exists(SLM_PLUGIN_PATH);
    }
    // A real number as it travels on the bus, not-a-number and infinities
    // included (the command-line client refuses to send them): the answer's
    // error number and text.
    std::pair<int, std::string> setOverBus(const char* specifier, const char* property, double value)
    {
        // Qt keeps connections by name, so later calls get the one already open under
        // "siggen-test" instead of a new one.
        QDBusConnection bus =
            QDBusConnection::connectToBus(QString::fromStdString(bus_->address()), QStringLiteral("siggen-test"));
        QDBusMessage m = QDBusMessage::createMethodCall(QString::fromLatin1(tsl::ScriptingBusServer::kServiceName),
                                                        QString::fromLatin1(tsl::ScriptingBusServer::kObjectPath),
                                                        QString::fromLatin1(tsl::ScriptingBusServer::kInterface),
                                                        QStringLiteral("Set"));
        // The QDBusVariant wrapper sends the value as a D-Bus variant; a plain double would give
        // the call a different signature.
        m.setArguments(
            {QString::fromLatin1(specifier), QString::fromLatin1(property), QVariant::fromValue(QDBusVariant(value))});
        // Waits for the answer without needing an event loop, but no longer than the deadline.
        const QDBusMessage answer = bus.call(m, QDBus::Block, kAnswerDeadlineMilliseconds);
        // An answer carries an error number and a text. A lost or short one comes back with the
        // number 0, so a caller that expects a refusal fails instead of taking silence for one.
        if (answer.type() != QDBusMessage::ReplyMessage || answer.arguments().size() < 2)
            return {0, "no reply: " + answer.errorMessage().toStdString()};
        return {answer.arguments().at(0).toInt(), answer.arguments().at(1).toString().toStdString()};
    }
};

} // namespace

TEST_F(SignalGeneratorScripting, AToneOnTheOutputsIsMeasuredOnInputOne)
{
    if (!built())
        GTEST_SKIP() << "the Signal Generator or Sound Level Meter plug-in is not built";
    ok({"make", "signalGenerators"});
    playToneIntoNewMeter();
    const ExportedLevels levels = exportLevels("soundLevelMeters[1]");
    // The expected level takes the logarithm of the sensitivity, which has no finite value at zero
    // or below.
    ASSERT_GT(levels.sensitivity, 0.0) << levels.output;
    // A sine of amplitude 0.5 has an RMS value of 0.5 / sqrt(2) = 0.35355, which the sensitivity
    // scales before it becomes decibels. With a sensitivity of 1 that would be 20 * log10(0.35355)
    // = -9.03 dB.
    EXPECT_NEAR(levels.lp, 20.0 * std::log10(0.5 * levels.sensitivity / std::sqrt(2.0)), 0.05) << levels.output;
    EXPECT_EQ(ok({"stop", "signalGenerators[1]"}), "true\n");
    EXPECT_EQ(ok({"stop", "soundLevelMeters[1]"}), "true\n");
}

TEST_F(SignalGeneratorScripting, PropertiesTakeTheirLimitsAndAnswerTheirTexts)
{
    if (!std::filesystem::exists(SIGGEN_PLUGIN_PATH))
        GTEST_SKIP() << "the Signal Generator plug-in is not built";
    ok({"make", "signalGenerators"});
    // Only the start of the name is fixed, so anything may follow it.
    EXPECT_EQ(ok({"get", "signalGenerators[1]", "name"}).rfind("Signal Generator", 0), 0u);
    const ScriptChange changes[] = {
        {"pASignalLevel", "100", "", "100\n"},
        {"pASignalLevel", "-0.5", "error -1708: Invalid value for periodic signal A level.\n", "100\n"},
        {"pBSignalPan", "-100", "", "-100\n"},
        {"pBSignalPhase", "180", "", "180\n"},
        {"pASignalType", "pSaw", "", "pSaw\n"},
        {"pASignalType", "pXyz", "error -1708: Invalid value for periodic signal A type.\n", "pSaw\n"},
        {"mlsLength", "20", "", "20\n"},
        {"mlsLength", "4", "error -1708: Invalid value for mls sequence order.\n", "20\n"},
        {"mlsLength", "21", "error -1708: Invalid value for mls sequence order.\n", "20\n"},
        {"pseudorandomLength", "8192", "", "8192\n"},
        {"pseudorandomLength", "8191",
         "error -1708: Invalid value for pseudorandom noise sequence length.  Use the 'available pseudorandom "
         "sequence lengths property to obtain valid values.\n",
         "8192\n"},
        {"sweptSineLengthSeconds", "1e300", "error -1708: Invalid value for swept sine seconds.\n", ""},
        {"sweptSineDirection", "SwUD", "", "SwUD\n"},
        {"randomNoiseFilter", "Pink", "", "Pink\n"},
        {"masterVolume", "101", "error -1708: Invalid value for master volume.\n", "100\n"},
        {"panType", "PanS", "", "PanS\n"},
        {"panType", "Pan?", "error -1708: Invalid value for pan type.\n", "PanS\n"},
    };
    // Refused rows rely on the value an accepted row left: mlsLength takes 20, then refuses 4 and
    // 21 and stays at 20. The pseudorandom length has to be one of the listed values, so 8191
    // fails although it is just below 8192. masterVolume is never set and keeps its initial 100.
    expectChanges("signalGenerators[1]", changes);
    // Comparisons with not-a-number are false, so a check for "too low or too high" alone would
    // let it through.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The first three expected values are those the changes above left behind, so this table has
    // to follow them; the frequency of 1000 was never touched.
    const struct {
        const char* property;
        double value;
        const char* after;
    } refused[] = {
        {"pASignalLevel", nan, "100\n"},
        {"pBSignalPan", -inf, "-100\n"},
        {"pBSignalPhase", nan, "180\n"},
        {"pASignalFrequency", inf, "1000\n"},
    };
    for (const auto& r : refused) {
        const auto [error, text] = setOverBus("signalGenerators[1]", r.property, r.value);
        // Only a nonzero number is asked for, since the text for these values is not fixed here.
        EXPECT_NE(error, 0) << r.property << ": " << text;
        EXPECT_EQ(script({"get", "signalGenerators[1]", r.property}).out, r.after) << r.property;
    }
    // A finite value out of range reaches the setter, which answers its text.
    EXPECT_EQ(setOverBus("signalGenerators[1]", "pASignalLevel", 1e308),
              (std::pair<int, std::string> {-1708, "Invalid value for periodic signal A level."}));
    // The list must offer the 8192 that was accepted above.
    const std::string lengths = ok({"get", "signalGenerators[1]", "availablePseudorandomLengths"});
    EXPECT_NE(lengths.find("8192"), std::string::npos) << lengths;
    EXPECT_NE(ok({"get", "signalGenerators[1]", "availableGeneratorUnits"}).find("None"), std::string::npos);
    EXPECT_EQ(ok({"count", "signalGenerators[1]", "processors"}), "1\n");
    // No audio unit has been loaded, so the generator has its one processor but no units.
    EXPECT_EQ(ok({"count", "signalGenerators[1]", "audioUnits"}), "0\n");
    const std::string devices = ok({"get", "signalGenerators[1]", "availableDevices"});
    EXPECT_NE(devices.find("devices"), std::string::npos) << devices;
}

// Each setting is one property of `describe`, whether the window's own or
// a generator's; scaled and derived ones set through the client.
TEST_F(SignalGeneratorScripting, DescribeListsEachSettingOnceAndScaledValuesAreSet)
{
    if (!std::filesystem::exists(SIGGEN_PLUGIN_PATH))
        GTEST_SKIP() << "the Signal Generator plug-in is not built";
    ok({"make", "signalGenerators"});
    // The list mixes settings of the window with those of single generators, because a name
    // offered by both would appear twice.
    expectEachPropertyOnce("signalGenerators[1]",
                           {"masterVolume", "panType", "pASignalOutput", "pBSignalPhase", "randomNoiseFilter",
                            "mlsLength", "pseudorandomLength", "sweptSineLengthSeconds", "sweptCosinePan",
                            "auGeneratorOutput", "auGeneratorLevel", "auGeneratorUnit", "availablePseudorandomLengths",
                            "selectedChannels"});
    // Fractions count at the limits: a duty cycle of 12.5 is kept exactly, while 100.5 and a phase
    // of -180.5 fail by half a unit. An mlsLength of 5 is accepted where 4 is refused. In the last
    // row "true" is a proper boolean, yet it is refused and the output stays off; no generator
    // unit has been chosen in this test.
    const ScriptChange changes[] = {
        {"pBSignalDutyCycle", "12.5", "", "12.5\n"},
        {"pBSignalDutyCycle", "100.5", "error -1708: Invalid value for periodic signal B duty cycle.\n", "12.5\n"},
        {"mlsLength", "5", "", "5\n"},
        {"sweptSineLengthSamples", "4800", "", "4800\n"},
        {"sweptSineLengthSamples", "-1", "error -1708: Invalid value for swept sine samples.\n", "4800\n"},
        {"sweptSineLengthSeconds", "0.5", "", "0.5\n"},
        {"pBSignalPhase", "-180.5", "error -1708: Invalid value for periodic signal B relative phase.\n", ""},
        {"auGeneratorOutput", "true", "error -1708: Invalid value for AU generator output.\n", "false\n"},
    };
    expectChanges("signalGenerators[1]", changes);
}
