// The noise dosimeter driven by tessaline-script through the real
// application: a sine generator's tone played on the loopback's output 1
// comes back on input 1, calibrated in pascals by the settings file the
// application starts with; the dose grown between exports, read with
// scipy, is the rule's closed form of the tone's level, and the criterion
// level set by script applies while a value off the popup changes nothing.
#include "ScriptedApplication.h"

#include "AudioHardware.h"
#include "ShellCommand.h"
#include "ZEVODeviceChannelSetup.h"

#include <cmath>
#include <sstream>

namespace {

// Input 1's transducer in volts per pascal on the device's 2.5 V full
// scale (2 Pa), and the tone's amplitude of full scale: 0.707 Pa rms,
// 90.97 dB re 20 µPa (A-weighting is 0 dB at 1 kHz).
constexpr double kVoltsPerPascal = 1.25;
constexpr double kAmplitude = 0.5;

struct DoseExport {
    double dose = 0.0;
    double twa = 0.0;
    double elapsed = 0.0;
    double criterion = 0.0;
    double exchangeRate = 0.0;
    double sensitivity = 0.0;
    std::string sensitivityUnit;
    double reference = 0.0;
    std::string output;
};

class NoiseDosimeterScripting : public ScriptedApplication {
protected:
    // The loopback's device and channel records as the device set-up saves
    // them, input 1 in pascals: the application restores them at launch.
    void SetUp() override
    {
        const std::string uid = tsl::kLoopbackDeviceUID;
        const auto pair = [](double fs, double volts) {
            return tsl::Value(tsl::Dictionary {{"FS", tsl::Value(fs)}, {"V", tsl::Value(volts)}});
        };
        tsl::Dictionary device {
            {"deviceName", tsl::Value(tsl::kLoopbackDeviceName)},
            {"deviceUID", tsl::Value(uid)},
            {"deviceUnitLabel", tsl::Value("V")},
            {"deviceSensitivity",
             tsl::Value(tsl::Dictionary {{"deviceInputSensitivities", pair(1.0, 2.5)},
                                         {"deviceOutputSensitivities", pair(1.0, 2.5)}})},
        };
        tsl::Dictionary input1 {
            {"channelName", tsl::Value("Input 1")},
            {"channelUnitLabel", tsl::Value("Pa")},
            {"channelSensitivity", tsl::Value(kVoltsPerPascal)},
            {"ZEVOSensitivitiesKey", tsl::Value(tsl::Dictionary {{"Pa", tsl::Value(kVoltsPerPascal)}})},
            {"channelInvertPolarity", tsl::Value(false)},
            {"channelVolume", tsl::Value(1.0)},
            {"channelVolumedB", tsl::Value(0.0)},
        };
        tsl::Dictionary settings;
        settings[ZEVOAudioDevicesKey] = tsl::Value(tsl::Dictionary {{uid, tsl::Value(std::move(device))}});
        settings[ZEVOAudioDeviceInputChannelsKey] =
            tsl::Value(tsl::Dictionary {{uid, tsl::Value(tsl::Array {tsl::Value(std::move(input1))})}});
        ASSERT_NO_FATAL_FAILURE(writeSettingsFile(settings));
        ScriptedApplication::SetUp();
    }

    DoseExport exportDose()
    {
        DoseExport e;
        const std::string folder = path(("dose" + std::to_string(++exports_)).c_str());
        EXPECT_EQ(ok({"export", "noiseDosimeters[1]", "ToDirectory", QString::fromStdString(folder)}), "true\n");
        const tsl::test::CommandResult read = tsl::test::runReferenceScript("tests/dosimeter/dosimeter_reference.py",
                                                                            "export " + tsl::test::shellQuote(folder));
        EXPECT_EQ(read.exitCode, 0) << read.output;
        e.output = read.output;
        std::istringstream(read.output) >> e.dose >> e.twa >> e.elapsed >> e.criterion >> e.exchangeRate
            >> e.sensitivity >> e.sensitivityUnit >> e.reference;
        return e;
    }

    // What the rule gives for `seconds` of the tone's level: the dose
    // doubles each exchange rate above the criterion.
    double closedForm(const DoseExport& e, double seconds) const
    {
        const double pascalsPerFullScale = fullScaleVolts_ / e.sensitivity;
        const double level = 20.0 * std::log10(kAmplitude * pascalsPerFullScale / std::sqrt(2.0) / e.reference);
        return 100.0 * seconds / 28800.0 * std::pow(2.0, (level - e.criterion) / e.exchangeRate);
    }

    int exports_ = 0;
    // The device's input full scale in volts, as scripts read it.
    double fullScaleVolts_ = 0.0;
};

} // namespace

TEST_F(NoiseDosimeterScripting, TheDoseOfTheLoopbacksToneIsTheRulesClosedForm)
{
    ASSERT_EQ(ok({"get", "devices[1].inputChannels[1]", "unit"}), "Pa\n");
    fullScaleVolts_ = std::atof(ok({"get", "devices[1]", "inputSensitivity"}).c_str());
    ASSERT_GT(fullScaleVolts_, 0.0);
    ok({"make", "noiseDosimeters"});
    ok({"make", "sineGenerators"});
    const QString rate = QString::fromStdString(ok({"get", "devices[1]", "nominalSampleRate"})).trimmed();
    for (const auto& [key, value] : {std::pair {"sampleRate", rate}, std::pair {"frequency", QStringLiteral("1000")},
                                     std::pair {"amplitude", QString::number(kAmplitude)}})
        ok({"set", "sineGenerators[1]", key, value});
    EXPECT_EQ(ok({"route", "sineGenerators[1]", "ToChannel", "devices[1].outputChannels[1]"}), "true\n");
    ok({"set", "devices[1]", "running", "true"});
    EXPECT_EQ(ok({"start", "noiseDosimeters[1]"}), "true\n");
    EXPECT_EQ(ok({"get", "noiseDosimeters[1]", "criterionLevel"}), "90\n");

    // The Slow meter settles on the tone (0.01 dB after 6 s); from then on
    // the dose grows by the closed form of the time measured.
    QThread::msleep(6000);
    const DoseExport settled = exportDose();
    ASSERT_EQ(settled.criterion, 90.0) << settled.output;
    ASSERT_EQ(settled.exchangeRate, 3.0) << settled.output;
    ASSERT_NEAR(settled.sensitivity, kVoltsPerPascal, 1e-6) << settled.output;
    ASSERT_EQ(settled.sensitivityUnit, "V/Pa") << settled.output;
    ASSERT_NEAR(settled.reference, 2e-5, 1e-9) << settled.output;
    QThread::msleep(5000);
    const DoseExport later = exportDose();
    ASSERT_GT(later.elapsed - settled.elapsed, 4.0) << later.output;
    const double grown = closedForm(later, later.elapsed - settled.elapsed);
    EXPECT_NEAR(later.dose - settled.dose, grown, 0.02 * grown) << later.output;
    EXPECT_NEAR(later.twa, 3.0 / std::log10(2.0) * std::log10(later.dose / 100.0) + 90.0, 0.01) << later.output;

    // 85 is a criterion of the popup: it applies to what follows. 88 is not:
    // nothing changes, and no error either.
    ok({"set", "noiseDosimeters[1]", "criterionLevel", "85"});
    EXPECT_EQ(ok({"get", "noiseDosimeters[1]", "criterionLevel"}), "85\n");
    const DoseExport at85 = exportDose();
    EXPECT_EQ(at85.criterion, 85.0) << at85.output;
    EXPECT_EQ(script({"set", "noiseDosimeters[1]", "criterionLevel", "88"}).status, 0);
    EXPECT_EQ(ok({"get", "noiseDosimeters[1]", "criterionLevel"}), "85\n");
    QThread::msleep(4000);
    const DoseExport after = exportDose();
    EXPECT_EQ(after.criterion, 85.0) << after.output;
    const double grown85 = closedForm(after, after.elapsed - at85.elapsed);
    EXPECT_NEAR(after.dose - at85.dose, grown85, 0.02 * grown85) << after.output;
    EXPECT_EQ(ok({"stop", "noiseDosimeters[1]"}), "true\n");
}
