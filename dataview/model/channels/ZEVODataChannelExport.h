#pragma once
// What a time-domain channel writes when it exports: a copy of its labels,
// calibration and the block last shown, made under the channel's buffer lock
// (ZEVODataChannel::writeDataToFile), so that a live channel's worker thread
// can go on filling the display while the file is built and written, and
// the file still holds one consistent block.
//
// MAT-file: "Parameters" (project, capture date and time when present, the
// window's tool kind and name when there is a window, device, label, unit,
// sensitivity, rate, period) and "Data" ("Time" and "Signal", single, 1 × n).
// Text: the same as "Label:\tvalue" lines, then "Time\tSignal" rows.

#include "ZEVOChannelExportFrame.h"

#include <optional>
#include <string>
#include <vector>

class ZEVODataChannel;

class ZEVODataChannelExport {
public:
    // Reads the channel; the caller holds its buffer lock.
    explicit ZEVODataChannelExport(const ZEVODataChannel& channel);

    ZEVOExportStructure matFileStructure(const ZEVOExportContext& context) const;
    std::string textFileContents(const ZEVOExportContext& context) const;
    // A MAT-file when the extension is exactly "mat", else text.
    bool writeDataToFile(const std::string& path) const;

    // Seconds, and calibrated samples from the start of the block.
    const std::vector<float>& time() const { return time_; }
    const std::vector<float>& signal() const { return signal_; }

private:
    std::string label_;
    std::string channelUnitLabel_;
    std::string deviceUnitLabel_;
    std::string deviceName_;
    std::string deviceUID_;
    std::string captureDate_;
    std::string captureTime_;
    std::optional<ZEVOExportTool> module_;
    double sampleRate_ = 0.0;
    double samplePeriod_ = 0.0;
    double transducerSensitivity_ = 1.0;
    std::vector<float> time_;
    std::vector<float> signal_;
};
