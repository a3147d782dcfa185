/*
 * Checks how a measuring device is recognised by its name and where its calibration comes from.
 * For microphones, a typed serial number is cleaned, built into a download path, and an overall
 * sensitivity is converted to a value per unit. For the accelerometer, the device name itself
 * carries a fixed-position record, which is split into fields and then turned into sensitivities
 * and a wave chunk. The functions work on plain values, so the tests need no device or network.
 */
#include "ZEVOFactoryCalibrationData.h"

#include <gtest/gtest.h>

#include <vector>

using namespace ZEVOFactoryCalibrationData;

namespace {

// Extra text after the model is accepted. The two microphone names match in any letter case, but
// the accelerometer name does not: "333d01" is unknown.
TEST(FactoryCalibrationData, RecognitionByDeviceName)
{
    struct Case {
        const char* name;
        std::optional<std::string> inputName;
    };
    const std::vector<Case> cases {
        {"Umik-1  Gain: 18dB", "UMIK-1"}, {"UMIK-1", "UMIK-1"},
        {"uMiK-1 Gain: 12dB", "UMIK-1"},  {"UMM-6", "UMM-6"},
        {"umm-6 usb", "UMM-6"},           {"333D01 A012345", "333D01"},
        {"333d01 A012345", std::nullopt}, {"UMIK", std::nullopt},
        {"Built-in Audio", std::nullopt}, {"", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto recognition = recognize(c.name);
        EXPECT_EQ(recognition ? std::optional(recognition->inputName) : std::nullopt, c.inputName) << c.name;
    }
    EXPECT_EQ(recognize("UMM-6")->supportedUnits, (std::vector<std::string> {"FS", "Pa"}));
    EXPECT_EQ(recognize("UMM-6")->transducerType, "Microphone");
    EXPECT_EQ(recognize("333D01")->supportedUnits, (std::vector<std::string> {"FS", "g", "m/s^2"}));
    EXPECT_EQ(recognize("333D01")->transducerType, "Accelerometer");
}

// The typed text must be 7 or 8 characters long before hyphens are removed, and only ASCII digits
// may remain. "70-3869" has seven characters and passes as 703869, while "700386" is too short and
// "700-38691" too long. Seven hyphens pass the length rule but leave no digits.
TEST(FactoryCalibrationData, SerialNumbersAreCheckedBeforeAnyRequest)
{
    struct Case {
        std::optional<std::string> typed;
        std::optional<std::string> sent;
    };
    const std::vector<Case> cases {
        {"700-3869", "7003869"},          {"1382101", "1382101"},     {"70-3869", "703869"},
        {"12345678", "12345678"},         {"700386", std::nullopt},   {"700-38691", std::nullopt},
        {"700386A", std::nullopt},        {"%2F38691", std::nullopt}, {"700/3869", std::nullopt},
        {"700 3869", std::nullopt},       {"       ", std::nullopt},  {"-------", std::nullopt},
        {"７００３８６９", std::nullopt}, {"", std::nullopt},         {std::nullopt, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cleanSerialNumber(c.typed), c.sent) << c.typed.value_or("(none)");
}

TEST(FactoryCalibrationData, DownloadPathsAndVolumes)
{
    EXPECT_EQ(downloadPath("UMIK-1", "7003869"), "/images/umik/7003869.txt");
    EXPECT_EQ(downloadPath("UMM-6", "1382101"), "/uMM6_Lookup_Tool/uMM_Text/1382101.txt");
    // The accelerometer has no download path, since its calibration is read from the device name.
    EXPECT_EQ(downloadPath("333D01", "1382101"), std::nullopt);
    EXPECT_FLOAT_EQ(microphoneVolume("UMIK-1"), 0.75f);
    EXPECT_FLOAT_EQ(microphoneVolume("UMM-6"), 0.4f);
}

TEST(FactoryCalibrationData, MicrophoneSensitivityFromOverallSensitivity)
{
    // 10^((S - 18) / 20): with S = 0, 94 dB SPL (1 Pa) reads 18 dB below full scale.
    EXPECT_NEAR(microphoneSensitivities(0.0).at("Pa"), 0.12589254117941673, 1e-15);
    // (-1.5 - 18) / 20 = -0.975, and 10 to that power is about 0.1059. At S = 18 the exponent is 0
    // and the result 1.
    EXPECT_NEAR(microphoneSensitivities(-1.5).at("Pa"), 0.10592537251772889, 1e-15);
    EXPECT_NEAR(microphoneSensitivities(18.0).at("Pa"), 1.0, 1e-15);
    EXPECT_EQ(microphoneSensitivities(-1.5).at("FS"), 1.0);
    // The default for Pa is a plain 0.125, not the 0.1259 that the formula gives for S = 0.
    EXPECT_EQ(defaultMicrophoneSensitivities(), (std::map<std::string, double> {{"FS", 1.0}, {"Pa", 0.125}}));
}

TEST(FactoryCalibrationData, AccelerometerRecordInTheDeviceName)
{
    //                                      7 8     14   19   24
    const AccelerometerRecord record = accelerometerRecord("333D01 A0123453600070000240305");
    // The numbers above the name are offsets: format at 7, serial at 8, the two sensitivities at
    // 14 and 19, the date at 24. Each sensitivity takes five characters and the date six, as year,
    // month and day.
    EXPECT_EQ(record.dataFormat, "A");
    EXPECT_EQ(record.serialNumber, "012345");
    EXPECT_EQ(record.sensitivities[0], "36000");
    EXPECT_EQ(record.sensitivities[1], "70000");
    EXPECT_EQ(record.year, "24");
    EXPECT_EQ(record.month, "03");
    EXPECT_EQ(record.day, "05");
    EXPECT_EQ(record.dateString, "Tue, Mar 5, 2024");
    EXPECT_EQ(accelerometerRecord("333D01 A0123453600070000231231").dateString, "Sun, Dec 31, 2023");
    // An impossible date empties only the readable text. Month 13 must not roll over into the next
    // year.
    EXPECT_EQ(accelerometerRecord("333D01 A0123453600070000241332").dateString, "") << "no such date";
    EXPECT_EQ(accelerometerRecord("333D01 A0123453600070000230229").dateString, "") << "not a leap year";

    // Two characters short, with the day missing. The whole record is then left empty, even the
    // serial number and sensitivities that could still be read.
    const AccelerometerRecord shortName = accelerometerRecord("333D01 A01234536000700002403");
    EXPECT_EQ(shortName.serialNumber, "");
    EXPECT_EQ(shortName.sensitivities[0], "");
    EXPECT_EQ(shortName.dateString, "");

    EXPECT_EQ(accelerometerWaveChunk(record),
              "333D01  012345    1012345360007000024030"
              "5   ");
    // Missing sensitivities are written as 36000 and 70000, while the serial, which otherwise
    // appears twice, and the date are simply left out. The fields are not padded, so the chunk
    // shrinks from 44 to 26 characters.
    EXPECT_EQ(accelerometerWaveChunk(shortName), "333D01      13600070000   ");
}

TEST(FactoryCalibrationData, AccelerometerMapsPerChannel)
{
    const auto first = accelerometerSensitivities(accelerometerRecord("333D01 A0123451800052000240305"), 0);
    const auto second = accelerometerSensitivities(accelerometerRecord("333D01 A0123451800052000240305"), 1);
    const auto third = accelerometerSensitivities(accelerometerRecord("333D01 A0123451800052000240305"), 2);
    // The five-digit count is divided by 2^23 = 8388608, so 18000 gives about 0.002146 per m/s^2.
    EXPECT_DOUBLE_EQ(first.at("m/s^2"), 18000.0 / 8388608.0);
    EXPECT_DOUBLE_EQ(second.at("m/s^2"), 52000.0 / 8388608.0);
    EXPECT_EQ(third, second) << "every later channel takes the second value";
    // One g is 9.80665 m/s^2 and so produces that much more signal, which is why the factor
    // multiplies. The inch-based unit works the same way with 0.0254.
    EXPECT_DOUBLE_EQ(first.at("g"), 18000.0 / 8388608.0 * 9.80665);
    EXPECT_DOUBLE_EQ(first.at("ips"), 18000.0 / 8388608.0 * 0.0254);
    EXPECT_DOUBLE_EQ(first.at("m/s"), 18000.0 / 8388608.0);
    EXPECT_EQ(first.at("FS"), 1.0);

    // Without a record the model's nominal values serve.
    const AccelerometerRecord none;
    // This is 36000 / 8388608, and the next value is 70000 / 8388608: the same nominal counts the
    // wave chunk uses when the record is empty.
    EXPECT_DOUBLE_EQ(accelerometerSensitivities(none, 0).at("m/s^2"), 0.004291534423828125);
    EXPECT_DOUBLE_EQ(accelerometerSensitivities(none, 1).at("m/s^2"), 0.008344650268554688);
    EXPECT_DOUBLE_EQ(accelerometerSensitivities(none, 0).at("g"), 0.04208557605743408);
}

} // namespace
