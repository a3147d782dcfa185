#pragma once
// The dual-channel analyzer's vertical axis: range and title from the
// function shown, the vertical scale type and the drawn rows (live
// measurements first, then captures). Plain C++: the window applies it.

#include "ZEVOFFTAxes.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ZEVODualFFTAxes {

struct Row {
    bool drawn = true;
    std::uint64_t scaleSelection = 0; // step of the current scale type
    double offset = 0; // display units
    std::string unit; // measurement channel
    std::string referenceUnit; // reference channel
    double dBReference = 1.0;
};

// Phase steps in degrees per division (linear scale of the phase functions).
const std::vector<double>& phaseSteps();

// scaleType: 0 linear, 1 logarithmic, 2 dB; function: the slot shown.
// setRange false: range and title stay (no row, or the units differ); an
// empty title keeps the title (slot 9).
ZEVOAxisUpdate verticalAxis(int scaleType, std::uint32_t function, const std::vector<Row>& rows);

struct HorizontalRow {
    bool drawn = true;
    float frequencyResolution = 0;
    float lastX = 0; // x at the display length - 1
};

// The row object the range comes from (the first live measurement, else the
// first shown capture).
struct HorizontalObject {
    float frequencyResolution = 0;
    std::int32_t displayLength = 0;
    float firstTime = 0; // x at 0 of a time function
    float lastTime = 0; // x at the FFT length - 1 of a time function
};

struct HorizontalUpdate {
    bool drawValues = false;
    float minimum = 0;
    float maximum = 0;
    std::string title;
    // Frequency functions set the plot's x range too.
    bool setPlotRange = false;
};

// The display table's text of a row's vertical offset: value (already
// formatted) with the unit the function and scale give it; empty on the
// linear scale, nullopt where the function has no offset unit.
std::optional<std::string> verticalOffsetText(int scaleType, std::uint32_t function, const std::string& value,
                                              const Row& row);

// span: the span pop-up's number in hertz.
HorizontalUpdate horizontalAxis(std::uint32_t function, bool logarithmic, double span, bool hasLive,
                                const std::vector<HorizontalRow>& rows, const HorizontalObject& object);

} // namespace ZEVODualFFTAxes
