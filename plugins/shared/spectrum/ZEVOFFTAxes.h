#pragma once
// The magnitude and frequency axes of a spectrum tool, worked out from its
// selected sources (live channels first, then captured ones): the range,
// the title and whether the axis may print values, which it may only when
// every visible trace shares the scale the axis stands for. Pure.

#include <cstdint>
#include <string>
#include <vector>

// One selected source as the axes see it.
struct ZEVOAxisSource {
    bool drawn = true;
    std::uint64_t scaleSelection = 0; // the step of the current scale type
    double offset = 0; // the value at the top of the display
    std::string unit;
    double sampleRate = 0;
    float lastLineFrequency = 0; // of the last displayed line
    float frequencyResolution = 0;
    std::int32_t displayLength = 0;
};

struct ZEVOAxisUpdate {
    bool drawValues = false;
    // False: the range and title stay as they are.
    bool setRange = false;
    float top = 0; // the maximum
    float bottom = 0; // the minimum
    std::string title;
    // The logarithmic scale sets the plot's vertical range too.
    bool setPlotRange = false;
};

// Steps per division of the three vertical scales (0 linear, 1
// logarithmic in decades, 2 dB), by selection; 0 outside the tables.
double ZEVOFFTVerticalStep(int scaleType, std::uint64_t selection);
const std::vector<double>& ZEVOFFTVerticalSteps(int scaleType);

ZEVOAxisUpdate ZEVOFFTVerticalAxis(int scaleType, const std::vector<ZEVOAxisSource>& sources);

// liveCount: how many of the sources are live; span: the span pop-up's
// number in hertz.
ZEVOAxisUpdate ZEVOFFTHorizontalAxis(bool logarithmic, double span, const std::vector<ZEVOAxisSource>& sources,
                                     std::size_t liveCount);
