#pragma once
// The text of a spectrum tool's information read-out, made from a snapshot
// of its channels: the analysis settings, then for every drawn trace its
// level statistics, the values under its cursors with their harmonic lines,
// SNR, THD, THD+N, and the difference between the two cursors. Which lines
// appear, and which of them in dB, the read-out options say (the FFT layout,
// 21 rows). Pure: the same snapshot and options give the same text, on any
// thread, headless.
//
// The nine statistics lines (rows 0 to 8) are shared with the time-domain
// tools, which write their channel's own unit after "dB" on every line
// (unitdB = unit); the spectrum tools write " SPL" for pascals on the
// absolute-peak, maximum-peak and RMS lines.

#include "ZEVOChannelStatistics.h"
#include "ZEVONumberUnitFormatter.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The read-out options as the text needs them: per row 0 to 20 whether it
// is shown, whether in dB, and the texts around its value.
struct ZEVOReadoutRows {
    static constexpr std::size_t kRows = 21;
    std::array<bool, kRows> shown {};
    std::array<bool, kRows> dB {};
    std::array<std::string, kRows> prefix;
    std::array<std::string, kRows> suffix;
};

// One channel's analysis settings (rows 11 to 16).
struct ZEVOReadoutSettings {
    float frequencyResolution = 0;
    std::uint32_t fftLength = 0;
    float blockLength = 0;
    double updateTime = 0;
    float averagingTime = 0;
    std::uint32_t averagesCompleted = 0;
};

struct ZEVOHarmonicReading {
    std::int32_t harmonic = 0; // 2, 3, ...
    float x = 0;
    float y = 0;
};

// A cursor's values on one trace at its spectral line.
struct ZEVOCursorReading {
    std::uint32_t line = 0;
    float x = 0;
    float y = 0;
    // Up to the chosen count, ending at the first beyond the display.
    std::vector<ZEVOHarmonicReading> harmonics;
    std::int32_t harmonicCount = 0;
    float snrdB = 0;
    float thdPercent = 0; // of amplitudes
    float thdnPercent = 0; // of powers
};

struct ZEVOReadoutTrace {
    std::string label;
    std::string unit;
    // A captured trace shows its own rate, span and settings.
    bool captured = false;
    double sampleRate = 0;
    std::uint32_t spanSelection = 0;
    ZEVOReadoutSettings settings;
    ZEVOChannelStatistics statistics;
    std::array<std::optional<ZEVOCursorReading>, 2> cursors;
};

struct ZEVOReadoutSnapshot {
    bool hasSelectedSource = false;
    double sampleRate = 0; // the device's nominal rate
    double span = 0; // the span pop-up's number, in hertz
    // The first data channel's settings; none without a data channel.
    std::optional<ZEVOReadoutSettings> firstChannel;
    // The drawn traces in order, up to (not with) a captured source of
    // another kind.
    std::vector<ZEVOReadoutTrace> traces;
    int verticalScaleType = 0; // 0 linear, 1 logarithmic, 2 dB
    int levelType = 0; // 0 peak, 1 peak-to-peak, 2 rms
};

// " SPL" for a channel in pascals, else the unit itself.
inline std::string ZEVOReadoutUnitLabeldB(const std::string& unit) { return unit == "Pa" ? std::string(" SPL") : unit; }

// The whole read-out of a spectrum tool.
std::string ZEVOFFTReadoutText(const ZEVOReadoutSnapshot& snapshot, const ZEVOReadoutRows& options);

// One settings row, "<lead><prefix><tabs><value><suffix>\n", when shown.
void ZEVOAppendSettingLine(std::string& text, const char* lead, std::size_t row, const char* tabs, double value,
                           const ZEVOReadoutRows& options, const ZEVONumberUnitFormatter& formatter);
// A channel's six settings rows from firstRow on, at three decimals: its
// resolution, FFT length, block length, update time, averaging time and
// averages completed (rows 11 to 16 of the FFT layout).
void ZEVOAppendChannelSettingLines(std::string& text, const char* lead, std::size_t firstRow,
                                   const ZEVOReadoutSettings& settings, const ZEVOReadoutRows& options,
                                   ZEVONumberUnitFormatter& formatter);

// Rows 0 to 8 of one channel: "\t<prefix><value><unit><suffix>\n" lines.
void ZEVOAppendStatisticsLines(std::string& text, const ZEVOChannelStatistics& statistics,
                               const ZEVOReadoutRows& options, const std::string& unit, const std::string& unitdB,
                               ZEVONumberUnitFormatter& formatter);

// THD and THD+N as the read-out's dB lines show them: 20·log10 of the
// amplitude ratio, 10·log10 of the power ratio.
double ZEVOTHDdB(double thdPercent);
double ZEVOTHDNdB(double thdnPercent);
