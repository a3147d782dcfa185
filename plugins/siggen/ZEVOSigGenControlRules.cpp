/*
 * Converts between slider settings, typed frequencies and sweep lengths, all relative to a device
 * rate passed in with each call, and keeps no state.
 */
#include "ZEVOSigGenControlRules.h"

#include <algorithm>
#include <cmath>

namespace ZEVOSigGenControlRules {

double sliderFrequency(double coarse, double fine, double fs) { return (fine * 0.1 + coarse) * 0.05 * fs; }

double limitedFieldFrequency(double value, double fs) { return value > fs / 2 ? fs / 2 : value; }

double coarseForFrequency(double frequency, double fs)
{
    if (!(fs > 0))
        return 0;
    return std::min(20.0 * frequency / fs, kCoarseMaximum);
}

double sweepBound(double value, double fs)
{
    if (!(value > 0))
        return 0;
    return std::min(value, fs / 2);
}

std::optional<std::int32_t> sweepSamples(double fieldValue, int unit, double fs)
{
    const double samples = unit == 0 ? std::trunc(fieldValue * fs) : std::trunc(fieldValue);
    // The tests come before the cast, as converting a not-a-number or out-of-range double to int32
    // is undefined. 0.5 s at 48000 gives 24000.
    if (!std::isfinite(samples) || samples < 0 || samples > kMaximumSweepSamples)
        return std::nullopt;
    return static_cast<std::int32_t>(samples);
}

double convertedDuration(double fieldValue, int toUnit, double fs)
{
    if (toUnit != 0)
        return std::trunc(fieldValue * fs);
    return fs > 0 ? fieldValue / fs : 0;
}

} // namespace ZEVOSigGenControlRules
