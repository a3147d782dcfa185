/*
 * Stateless conversions between scale indices, meter ranges, dial movement and levels. A selection
 * picks the dB per division, and that with the top gives the range against which levels are
 * normalised.
 */
#include "ZEVOLevelDisplayRules.h"

#include <cmath>
#include <cstdio>

namespace ZEVOLevelDisplayRules {

std::string scaleTitle(std::size_t index)
{
    char text[32];
    std::snprintf(text, sizeof text, "%2.1f", double(kScaleTable[std::min(index, kScaleTable.size() - 1)]));
    return text;
}

std::uint32_t clampedScaleSelection(std::int64_t selection)
{
    if (selection < 0)
        return 0;
    return selection > 13 ? 13u : std::uint32_t(selection);
}

std::uint32_t scaleSelectionFromOlderTable(std::uint32_t selection)
{
    switch (selection) {
    case 5: return 6;
    case 6: return 9;
    case 7: return 13;
    default: return selection;
    }
}

std::optional<std::uint32_t> scaleSelectionForValue(double value)
{
    for (std::size_t i = 0; i < kScaleTable.size(); ++i) {
        const double v = kScaleTable[i];
        // The tolerance lets a script's 0.1 match the float entry 0.1f, which differs slightly as
        // a double.
        if (0.999 * v < value && value < 1.001 * v)
            return std::uint32_t(i);
    }
    return std::nullopt;
}

Range rangeFor(float maxValue, float dBPerDivision)
{
    Range r;
    r.maxValue = maxValue;
    // A top of 100 at 20 dB per division gives a bottom of 100 − 10 · 20 = −100.
    r.minValue = maxValue - float(kDivisions) * dBPerDivision;
    r.dBSpan = r.maxValue - r.minValue;
    return r;
}

float sliderStep(float previous, float value)
{
    // From 0.95 to 0.05 the step is 0.05 + 1 − 0.95 = 0.10, not −0.90.
    if (value < 0.25f && previous > 0.75f)
        return value + 1.0f - previous;
    if (value > 0.75f && previous < 0.25f)
        return value - 1.0f - previous;
    return value - previous;
}

std::optional<float> autoscaleTop(double peak, float dBPerDivision)
{
    if (!std::isfinite(peak) || !(dBPerDivision > 0.0f))
        return std::nullopt;
    // A peak of 87 at 10 dB gives ceil(8.7) · 10 = 90; a peak of exactly 90 stays 90.
    return std::ceil(float(peak) / dBPerDivision) * dBPerDivision;
}

float normalised(double level, const Range& range)
{
    if (!(range.dBSpan != 0.0f))
        return 0.0f;
    // Levels outside the range are not clamped.
    return float((level - range.minValue) / range.dBSpan);
}

} // namespace ZEVOLevelDisplayRules
