#pragma once
// The text of the dual-channel analyzer's information read-out: the
// analysis settings of the first measurement, then for every drawn
// measurement its cursor values in the unit of the shown function (a ratio
// of the measurement's unit to the reference's, degrees, seconds, or none),
// the harmonic lines of each cursor and the difference between the two.
// Which header lines appear, with what texts around them, the read-out
// options say. Pure: the same snapshot and options give the same text.

#include "ZEVOMeasurementReadout.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Rows of the read-out options this read-out uses.
namespace ZEVODualFFTReadoutRow {
constexpr std::size_t kSampleRate = 0, kSpan = 1, kResolution = 2, kFFTLength = 3, kBlockLength = 4, kUpdateTime = 5,
                      kAveragingTime = 6, kAverages = 7, kHarmonics = 8;
}

struct ZEVODualFFTCursorValue {
    float x = 0;
    float y = 0;
    // H2, H3, … up to the chosen count, ending before the display length.
    std::vector<ZEVOHarmonicReading> harmonics;
};

struct ZEVODualFFTReadoutTrace {
    std::string name;
    std::string unit; // the measurement channel's
    std::string referenceUnit; // the reference channel's
    float dBReference = 1;
    bool captured = false;
    double sampleRate = 0;
    std::uint32_t spanSelection = 0;
    ZEVOReadoutSettings settings;
    std::array<std::optional<ZEVODualFFTCursorValue>, 2> cursors;
};

struct ZEVODualFFTReadoutSnapshot {
    bool hasLiveMeasurements = false;
    double sampleRate = 0; // the device's nominal rate
    double span = 0; // the span pop-up's number, in hertz
    std::optional<ZEVOReadoutSettings> firstChannel;
    std::uint32_t functionSlot = 0;
    bool dBScale = false;
    std::vector<ZEVODualFFTReadoutTrace> traces;
};

// The unit written after a value of the slot's function (empty for none).
std::string ZEVODualFFTReadoutUnit(std::uint32_t slot, bool dBScale, const ZEVODualFFTReadoutTrace& trace);

std::string ZEVODualFFTReadoutText(const ZEVODualFFTReadoutSnapshot& snapshot, const ZEVOReadoutRows& options);

// The harmonic indexes of a cursor at `line`: m · line for m = 2 … count + 1
// while below displayLength.
std::vector<std::uint32_t> ZEVODualFFTHarmonicLines(std::uint32_t line, std::int32_t count, std::int32_t displayLength);
