#pragma once
// The arithmetic behind the generator window's controls: coarse and fine
// frequency sliders against the frequency fields, sweep limits, and the
// sweep duration in seconds or samples. Plain functions of the device rate
// fs, so the window and its scripts share one rule.

#include "ZEVOGenerator.h"

#include <cstdint>
#include <optional>

namespace ZEVOSigGenControlRules {

inline constexpr double kCoarseMaximum = 9.9;
// The longest sweep the swept sine is given.
inline constexpr double kMaximumSweepSamples = ZEVOGenerator::kMaximumSequenceLength;

// (fine × 0.1 + coarse) × 0.05 × fs: coarse 0 … 9.9 with fine 0 … 1 span
// 0 … fs/2.
double sliderFrequency(double coarse, double fine, double fs);
// The field's value limited to fs/2.
double limitedFieldFrequency(double value, double fs);
// min(20 v / fs, 9.9); the fine slider goes to 0 with it.
double coarseForFrequency(double frequency, double fs);
// A sweep limit typed in a field: ≤ 0 is 0, otherwise at most fs/2.
double sweepBound(double value, double fs);
// The duration field's value as samples: seconds (unit 0) × fs truncated,
// or the value itself. None for a value that is not finite, negative or
// beyond what the sweep holds.
std::optional<std::int32_t> sweepSamples(double fieldValue, int unit, double fs);
// The field's value shown in the other unit: seconds to samples (× fs,
// truncated) or samples to seconds (/ fs).
double convertedDuration(double fieldValue, int toUnit, double fs);

} // namespace ZEVOSigGenControlRules
