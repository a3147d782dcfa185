#pragma once
// What the exports of every FFT-type channel open with: the labels, the
// units with the level suffix, the sensitivity and the analysis settings
// up to the number of averages, as MAT-file parameters and as text lines.
// Read from the channel under its buffer and function locks.

#include "ZEVOChannelExportFrame.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class ZEVOFFTDataChannel;

class ZEVOFFTExportHeader {
public:
    explicit ZEVOFFTExportHeader(const ZEVOFFTDataChannel& channel);

    // "ProjectName" … "Averages".
    void addParameters(std::vector<ZEVOExportField>& parameters, const ZEVOExportContext& context) const;
    // "Project Name:" … "Averages:".
    void addLines(ZEVOChannelExportText& text, const ZEVOExportContext& context) const;

    double displayUpdateTime() const { return displayUpdateTime_; }
    float blockLength() const { return blockLength_; }
    float overlap() const { return overlap_; }
    std::uint32_t averages() const { return averages_; }
    // The visible lines + 1.
    std::uint32_t spectralLines() const { return spectralLines_; }

private:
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
    std::uint32_t spectralLines_ = 0;
    std::uint32_t averages_ = 0;
    float frequencyResolution_ = 0.0f;
    float blockLength_ = 0.0f;
    float overlap_ = 0.0f;
    bool antialiasing_ = false;
    bool guardbanding_ = false;
};
