#pragma once
// The parser of one measurement-microphone calibration text: an optional
// quoted header line with the overall sensitivity in dB after "=" and the
// serial number after ":", comment lines beginning with "*" or ";", then
// one line per frequency with frequency and magnitude (further columns are
// ignored). Blanks, tabs and commas separate the numbers.

#include <optional>
#include <string>
#include <vector>

class ZEVOFRDParser {
public:
    void setRawFRDString(std::optional<std::string> text) { rawFRDString_ = std::move(text); }
    const std::optional<std::string>& rawFRDString() const { return rawFRDString_; }

    // Parses the text again from scratch; answers hasValidData(): at least
    // three frequencies, and as many magnitudes as frequencies.
    bool parseFRD();
    bool hasValidData() const { return hasValidData_; }

    const std::optional<std::string>& serialNumber() const { return serialNumber_; }
    void setSerialNumber(std::optional<std::string> serial) { serialNumber_ = std::move(serial); }
    // dB; 0 when the header holds none.
    double overallSensitivity() const { return overallSensitivity_; }
    const std::vector<float>& frequencyData() const { return frequencyData_; }
    const std::vector<float>& magnitudeData() const { return magnitudeData_; }

private:
    void parseHeader(const std::string& line);

    std::optional<std::string> rawFRDString_;
    std::optional<std::string> serialNumber_;
    double overallSensitivity_ = 0.0;
    std::vector<float> frequencyData_;
    std::vector<float> magnitudeData_;
    bool hasValidData_ = false;
};
