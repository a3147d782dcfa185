/*
 * Works out the range, title and number display of a spectrum plot's axes from the sources shown
 * in it. Each vertical scale type has a table of steps per division, a source's selection is an
 * index into it, and the axis spans ten such steps. Sources sharing one plot may disagree, so the
 * range follows one of them and the numbers are drawn only where the settings agree.
 */
#include "ZEVOFFTAxes.h"

#include "ZEVOMeasurementReadout.h"

#include <cmath>

namespace {

// Steps of 1, 2 and 5 per decade from 0.000001 to 500, then 1000, 28 in all. Selections are
// positions in this list, so inserting a step shifts the meaning of those after it.
std::vector<double> linearSteps()
{
    std::vector<double> steps;
    for (int exponent = -6; exponent <= 2; ++exponent)
        for (double step : {1.0, 2.0, 5.0})
            steps.push_back(step * std::pow(10.0, exponent));
    steps.push_back(1000.0);
    return steps;
}

} // namespace

const std::vector<double>& ZEVOFFTVerticalSteps(int scaleType)
{
    // Static, so the returned references stay valid after the call.
    static const std::vector<double> linear = linearSteps();
    static const std::vector<double> logarithmic {0.005, 0.01, 0.02, 0.05, 0.1, 0.2, 0.5, 1.0};
    static const std::vector<double> decibel {0.1, 0.2, 0.5, 1, 2, 3, 5, 6, 10, 12, 15, 18, 20};
    static const std::vector<double> none;
    switch (scaleType) {
    case 0: return linear;
    case 1: return logarithmic;
    case 2: return decibel;
    default: return none;
    }
}

double ZEVOFFTVerticalStep(int scaleType, std::uint64_t selection)
{
    const std::vector<double>& steps = ZEVOFFTVerticalSteps(scaleType);
    // A selection beyond the table gives 0 instead of reading past its end.
    return selection < steps.size() ? steps[selection] : 0.0;
}

ZEVOAxisUpdate ZEVOFFTVerticalAxis(int scaleType, const std::vector<ZEVOAxisSource>& sources)
{
    ZEVOAxisUpdate axis;
    const ZEVOAxisSource* visible = nullptr;
    // The first drawn source sets the range; hidden ones have no say in it.
    for (const ZEVOAxisSource& source : sources)
        if (source.drawn) {
            visible = &source;
            break;
        }
    if (!visible)
        return axis;

    const std::string& unit = sources.front().unit;
    bool sameStep = true, sameOffset = true, sameUnit = true;
    for (const ZEVOAxisSource& source : sources) {
        if (!source.drawn)
            continue;
        sameStep = sameStep && source.scaleSelection == visible->scaleSelection;
        sameOffset = sameOffset && source.offset == visible->offset;
        sameUnit = sameUnit && source.unit == unit;
    }
    // The offset places the logarithmic and dB scales only.
    axis.drawValues = sameStep && (scaleType == 0 || sameOffset);
    axis.setRange = true;
    const double d = ZEVOFFTVerticalStep(scaleType, visible->scaleSelection);
    const double o = visible->offset;
    switch (scaleType) {
    case 2:
        axis.top = static_cast<float>(o);
        // Offset 0 with selection 8, a step of 10 dB, runs from 0 down to -100.
        axis.bottom = static_cast<float>(o - 10.0 * d);
        axis.title = sameUnit ? "Magnitude (dB" + ZEVOReadoutUnitLabeldB(unit) + ")" : "Magnitude (dB)";
        break;
    case 1:
        axis.top = static_cast<float>(o);
        // Here a step is a fraction of a decade: offset 1 with step 0.1 covers one decade, from 1
        // down to 0.1.
        axis.bottom = static_cast<float>(o * std::pow(10.0, -10.0 * d));
        axis.setPlotRange = true;
        axis.title = sameUnit ? "Magnitude (" + unit + ")" : "Magnitude";
        break;
    default:
        // The linear scale starts at zero and ignores the offset.
        axis.top = static_cast<float>(10.0 * d);
        axis.bottom = 0.0f;
        axis.title = sameUnit ? "Magnitude (" + unit + ")" : "Magnitude";
        break;
    }
    return axis;
}

ZEVOAxisUpdate ZEVOFFTHorizontalAxis(bool logarithmic, double span, const std::vector<ZEVOAxisSource>& sources,
                                     std::size_t liveCount)
{
    ZEVOAxisUpdate axis;
    if (sources.empty()) {
        axis.drawValues = true;
        return axis;
    }
    // The first live channel; without one the first source.
    const ZEVOAxisSource& reference = sources.front();
    bool sameRate = true, sameEnd = true;
    for (const ZEVOAxisSource& source : sources) {
        sameRate = sameRate && source.sampleRate == reference.sampleRate;
        sameEnd = sameEnd && source.lastLineFrequency == reference.lastLineFrequency;
    }
    axis.drawValues = sameRate && sameEnd;
    axis.setRange = true;
    // A logarithmic axis can't start at 0, so it starts at one line spacing.
    axis.bottom = logarithmic ? reference.frequencyResolution : 0.0f;
    if (liveCount > 0)
        axis.top = static_cast<float>(span);
    else
        axis.top = sameRate ? reference.frequencyResolution * static_cast<float>(reference.displayLength) : 20000.0f;
    axis.title = "Frequency (Hz)";
    return axis;
}
