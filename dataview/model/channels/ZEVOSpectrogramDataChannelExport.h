#pragma once
// What a spectrogram channel writes when it exports: the FFT settings with
// the time step, and the history as a frequency-by-time matrix of the
// levels as shown (level type and magnitude scale applied), copied under
// the channel's locks so that the analysis may go on while the file is
// built and written.
//
// MAT-file: "Parameters", then "Data" with "Frequency" (single, R × 1),
// "Time" (single, 1 × S) and "Magnitude" (single, R × S, column-major: the
// spectrum at time offset j is column j), R the lines 0 … N / 2 and S the
// spectra held. Text: the settings as "Label:\tvalue" lines, then one row
// per line (up to the visible lines with guard-banding): its frequency and
// its level at every time offset. On a logarithmic frequency axis line 0
// is written as 0.

#include "ZEVOChannelExportFrame.h"
#include "ZEVOFFTExportHeader.h"

#include <cstdint>
#include <string>
#include <vector>

class ZEVOSpectrogramDataChannel;

class ZEVOSpectrogramDataChannelExport {
public:
    // Reads the channel; the caller holds its function and display locks.
    explicit ZEVOSpectrogramDataChannelExport(const ZEVOSpectrogramDataChannel& channel);

    ZEVOExportStructure matFileStructure(const ZEVOExportContext& context) const;
    std::string textFileContents(const ZEVOExportContext& context) const;
    bool writeDataToFile(const std::string& path) const;

private:
    ZEVOFFTExportHeader header_;
    std::uint32_t rows_ = 0;
    std::uint32_t spectra_ = 0;
    std::uint32_t textRows_ = 0;
    float frequencyResolution_ = 0.0f;
    double timeStep_ = 0.0;
    // Row-major here (line k at k × S), so that a text row is contiguous.
    std::vector<float> levels_;
};
