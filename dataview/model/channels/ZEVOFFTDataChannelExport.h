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
#include "ZEVOFFTExportHeader.h"

#include <cstdint>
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

    ZEVOFFTExportHeader header_;
    std::uint32_t textRows_ = 0;
    // max(spectral lines, textRows_) points from bin 0.
    std::vector<float> frequency_;
    std::vector<float> magnitude_;
};
