/*
 * Converts between frequencies, bands and bars by index arithmetic on the list of extended band
 * centres, and picks a level scale from two levels. A frequency is first placed in the full list,
 * then shifted down by the first shown band and limited to the last bar; the way back adds the
 * same shift. No state is kept, so callers must pass the same bandwidth and extended flag in both
 * directions.
 */
#include "ZEVOOctaveBarRules.h"

#include "ZEVOOctaveBandPlan.h"

#include <algorithm>
#include <cmath>

namespace ZEVOOctaveBarRules {

uint32_t firstShownBand(uint32_t bandwidth, bool extendedShown)
{
    if (extendedShown)
        return 0;
    return bandwidth == ZEVOOctaveBandPlan::ThirdOctave ? 14 : 5;
}

uint32_t lastBar(uint32_t bandwidth, bool extendedShown)
{
    const uint32_t width = bandwidth == ZEVOOctaveBandPlan::ThirdOctave ? bandwidth : ZEVOOctaveBandPlan::Octave;
    return ZEVOOctaveBandPlan::bandCount(width, extendedShown) - 1;
}

// The index is signed and 64 bits wide so that a negative one arrives intact and becomes 0.
uint32_t clampedBar(int64_t index, uint32_t bandwidth, bool extendedShown)
{
    return static_cast<uint32_t>(std::clamp<int64_t>(index, 0, lastBar(bandwidth, extendedShown)));
}

uint32_t extendedBandOfFrequency(uint32_t bandwidth, double x)
{
    const bool third = bandwidth == ZEVOOctaveBandPlan::ThirdOctave;
    const auto centres = ZEVOOctaveBandPlan::centreFrequencies(third ? 1 : 0, true);
    // An octave centre of 1000 Hz reaches up to 1400 Hz, so 1390 Hz takes that band although the
    // next one also covers it.
    const double above = third ? 1.1 : 1.4;
    // Neighbouring bands overlap, so the first band reaching up to x holds
    // it; below the lowest band the lowest is nearest.
    for (uint32_t b = 0; b < centres.size(); ++b)
        if (x <= centres[b] * above)
            return b;
    return static_cast<uint32_t>(centres.size()) - 1;
}

uint32_t barOfFrequency(uint32_t bandwidth, bool extendedShown, double x)
{
    const uint32_t band = extendedBandOfFrequency(bandwidth, x);
    const uint32_t first = firstShownBand(bandwidth, extendedShown);
    // The comparison keeps the unsigned subtraction from wrapping. With hidden octave bands, band
    // 3 gives bar 0 and band 8 gives bar 3.
    return band < first ? 0 : clampedBar(band - first, bandwidth, extendedShown);
}

double frequencyOfBar(uint32_t bandwidth, bool extendedShown, uint32_t bar)
{
    const bool third = bandwidth == ZEVOOctaveBandPlan::ThirdOctave;
    const auto centres = ZEVOOctaveBandPlan::centreFrequencies(third ? 1 : 0, true);
    return centres[clampedBar(bar, bandwidth, extendedShown) + firstShownBand(bandwidth, extendedShown)];
}

std::optional<Scale> autoscale(float highest, float lowest)
{
    if (!std::isfinite(highest) || !std::isfinite(lowest) || highest < lowest)
        return std::nullopt;
    const float span = highest - lowest;
    uint32_t i = 0;
    // The test is strict: levels 92 and 62 span 30 dB, which 3 dB steps do not exceed, so 5 dB is
    // taken and the top becomes 95.
    while (i < 13 && !(span < divisions * dBPerDivision[i]))
        ++i;
    const float step = dBPerDivision[i];
    return Scale {i, std::ceil(highest / step) * step};
}

} // namespace ZEVOOctaveBarRules
