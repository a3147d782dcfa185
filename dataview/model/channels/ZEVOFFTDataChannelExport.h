#pragma once
// What an FFT channel writes when it exports: a copy of its labels, its
// analysis settings and the spectrum as shown (level type and vertical
// scale applied), made under the channel's buffer and function locks
// (ZEVOFFTDataChannel::writeDataToFile), so that the analysis may go on
// while the file is built and written, and the file still holds one
// spectrum.
//
// MAT-file: "Parameters" (project, capture, window, device, label, units
// with the level suffix, sensitivity, weighting, rate, period and the FFT
// settings) and "Data" ("Frequency" and "Magnitude", single, 1 × lines + 1).
// Text: the same as "Label:\tvalue" lines, then "Frequency\tMagnitude" rows,
// one for every point the display shows, counted from bin 0.

#include "ZEVOChannelExportFrame.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class ZEVOFFTDataChannel;

class ZEVOFFTDataChannelExport {
public:
    // Reads the channel; the caller holds its buffer and function locks.
    explicit ZEVOFFTDataChannelExport(const ZEVOFFTDataChannel& channel);

    ZEVOExportStructure matFileStructure(const ZEVOExportContext& context) const;
    std::string textFileContents(const ZEVOExportContext& context) const;
    // A MAT-file when the extension is exactly "mat", else text.
    bool writeDataToFile(const std::string& path) const;

private:
    double totalTimeRecordLength() const;

    std::string label_;
    std::string channelUnitLabel_;
    std::string deviceUnitLabel_;
    std::string deviceName_;
    std::string deviceUID_;
    std::string captureDate_;
    std::string captureTime_;
    std::optional<ZEVOExportTool> module_;
    // The MAT-file and the text file word a dB level in pascals differently.
    std::string matUnits_;
    std::string textUnits_;
    std::string weighting_;
    std::string window_;
    std::string averaging_;
    double sampleRate_ = 0.0;
    double samplePeriod_ = 0.0;
    double transducerSensitivity_ = 1.0;
    double displayUpdateTime_ = 0.0;
    std::uint32_t decimationFactor_ = 1;
    std::uint32_t fftLength_ = 0;
    std::uint32_t spectralLines_ = 0; // visible lines + 1: the MAT-file's columns
    std::uint32_t textRows_ = 0;
    std::uint32_t averages_ = 0;
    float frequencyResolution_ = 0.0f;
    float blockLength_ = 0.0f;
    float overlap_ = 0.0f;
    bool antialiasing_ = false;
    bool guardbanding_ = false;
    // max(spectralLines_, textRows_) points from bin 0.
    std::vector<float> frequency_;
    std::vector<float> magnitude_;
};
