#pragma once
// The rules of the transducers that come with their maker's calibration:
// recognition by device name, the serial numbers and download paths of the
// two measurement microphones, the sensitivity maps their data gives, and the
// accelerometer's calibration record embedded in its device name.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ZEVOFactoryCalibrationData {

inline constexpr const char* kUMIK1 = "UMIK-1";
inline constexpr const char* kUMM6 = "UMM-6";
inline constexpr const char* kAccelerometer = "333D01";

struct Recognition {
    std::string inputName;
    std::string transducerType; // "Microphone" or "Accelerometer"
    std::vector<std::string> supportedUnits;
};
// The accelerometer's model name must match in case; the microphones' in
// any case.
std::optional<Recognition> recognize(const std::string& deviceName);
bool isMicrophone(const std::string& inputName);

// A typed serial number: 7 or 8 characters (the printed dash counts), the
// dashes removed, then ASCII digits only. None when it fails.
std::optional<std::string> cleanSerialNumber(const std::optional<std::string>& typed);
// The download path of a microphone's calibration text; none for any other
// input name. The serial must already be clean.
std::optional<std::string> downloadPath(const std::string& inputName, const std::string& serial);
// Hardware input volume with the microphone's calibration in use.
float microphoneVolume(const std::string& inputName);
// {"FS": 1, "Pa": 10^((S - 18) / 20)} for the overall sensitivity S in dB.
std::map<std::string, double> microphoneSensitivities(double overallSensitivityDB);
// Whether a microphone's calibration can be physical: an overall
// sensitivity within ±60 dB, at least one point, frequencies finite, above
// zero and rising, magnitudes within ±60 dB. A well-formed text with other
// numbers is garbage, not a calibration.
bool isPlausibleMicrophoneCalibration(double overallSensitivityDB, const std::vector<float>& frequencies,
                                      const std::vector<float>& magnitudes);
// A new microphone's channels before any download.
std::map<std::string, double> defaultMicrophoneSensitivities();

struct AccelerometerRecord {
    std::string dataFormat;
    std::string serialNumber;
    std::string sensitivities[2];
    std::string year, month, day; // two digits each
    // Empty unless the date reads: "EEE, MMM d, yyyy", English names.
    std::string dateString;
    int calibrationYear = 0, calibrationMonth = 0, calibrationDay = 0; // 0 without a date
};
// Cleared when the name is shorter than 30 characters.
AccelerometerRecord accelerometerRecord(const std::string& deviceName);
// Full scale per m/s^2 of input channel k (from 0) in every unit offered.
std::map<std::string, double> accelerometerSensitivities(const AccelerometerRecord& record, std::uint32_t channel);
// The identification record written into the wave files of an accelerometer.
std::string accelerometerWaveChunk(const AccelerometerRecord& record);

} // namespace ZEVOFactoryCalibrationData
