#pragma once
// The text of the spectrogram's information read-out: the analysis settings
// the read-out options show (their FFT-parameters layout, rows 0 to 8), then
// the shown channel's block: its name, for a captured channel its own
// settings again, and for each cursor that is on its time, frequency and
// level with its harmonics, and with both on the difference between them.
// Pure: the same snapshot and options give the same text, on any thread,
// headless. It formats with a formatter of its own, never the window's,
// which the controls use on the main thread meanwhile.

#include "ZEVOMeasurementReadout.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct ZEVOSpectrogramHarmonicReading {
    std::int32_t harmonic = 0; // 2, 3, ...
    float y = 0; // Hz
    float z = 0;
};

struct ZEVOSpectrogramCursorReading {
    float x = 0; // seconds since the oldest column
    float y = 0; // Hz
    float z = 0; // dB or the channel's unit, as the channel's scale is
    std::vector<ZEVOSpectrogramHarmonicReading> harmonics;
};

struct ZEVOSpectrogramReadoutSnapshot {
    double sampleRate = 0; // row 0: the first selected source's nominal rate
    double span = 0; // row 1: the number the span pop-up's selected title begins with
    ZEVOReadoutSettings settings; // rows 2 to 7, of the shown channel
    // The shown channel is a capture: its block repeats rows 1 to 7, the
    // span as the pop-up titles the capture's own span selection.
    bool captured = false;
    double capturedSpan = 0;
    std::string label; // the shown channel's
    std::string sourceLabel; // the live channel's source's
    std::string unit; // empty when the channel has none
    bool dBScale = true; // the magnitude-scale pop-up's choice
    std::int32_t levelType = 0; // 0 pk, 1 pp, 2 rms
    std::array<std::optional<ZEVOSpectrogramCursorReading>, 2> cursors;
};

// Values are written with the channel's unit, "?" for one without; levels
// in dB with " SPL" for pascals, else that unit, then the level type.
std::string ZEVOSpectrogramReadoutText(const ZEVOSpectrogramReadoutSnapshot& snapshot, const ZEVOReadoutRows& options);
