#pragma once
// The arithmetic of a level tool's meter range: the dB-per-division table of
// the vertical scale, the ten divisions below the top, the circular slider
// that moves the top by one division a turn, autoscale to the peak, and the
// normalising of levels to the meter's [0, 1]. Plain functions, for the
// sound level meter, the octave-band analyzer and the dosimeter alike.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace ZEVOLevelDisplayRules {

// dB per division, index 0 to 13.
inline constexpr std::array<float, 14> kScaleTable {0.1f, 0.2f, 0.5f,  1.0f,  2.0f,  3.0f,  5.0f,
                                                    6.0f, 9.0f, 10.0f, 12.0f, 15.0f, 18.0f, 20.0f};
inline constexpr std::uint32_t kDefaultScaleSelection = 13;
inline constexpr int kDivisions = 10;

// "%2.1f" of the entry: the popup's item title.
std::string scaleTitle(std::size_t index);
// An index above the table's end becomes its last.
std::uint32_t clampedScaleSelection(std::int64_t selection);
// The index of the older eight-entry table in this one (5 → 6, 6 → 9,
// 7 → 13; the others stay).
std::uint32_t scaleSelectionFromOlderTable(std::uint32_t selection);
// The first entry v with 0.999·v < value < 1.001·v.
std::optional<std::uint32_t> scaleSelectionForValue(double value);

struct Range {
    float maxValue = 100.0f;
    float minValue = -100.0f;
    float dBSpan = 200.0f;
};
Range rangeFor(float maxValue, float dBPerDivision);

// The slider's step from p to v (both 0 to 1, wrapping): forwards across
// the wrap when v < 0.25 and p > 0.75, backwards when v > 0.75 and p < 0.25.
float sliderStep(float previous, float value);

// The top autoscale gives a peak: the next whole division above it (the
// quotient taken up in single precision); nothing for a peak that is not
// finite.
std::optional<float> autoscaleTop(double peak, float dBPerDivision);

// (level − minValue) / dBSpan; 0 for an empty span.
float normalised(double level, const Range& range);

} // namespace ZEVOLevelDisplayRules
