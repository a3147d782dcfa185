#pragma once
// The octave analyzer's bar rules, free of any view: which bands the bars
// show, the bar of a frequency and the frequency of a bar (the cursors and
// their script properties), and the autoscale choice of dB per division and
// top level over all bands, the hidden extended ones included.
//
// Bars number the shown bands from 0; with the extended low bands hidden
// the first bar is band 5 (octave) or 14 (third octave) of the extended set.

#include <cstdint>
#include <optional>

namespace ZEVOOctaveBarRules {

// The dB-per-division values of the level windows, by scale selection.
inline constexpr float dBPerDivision[14] = {0.1f, 0.2f, 0.5f,  1.0f,  2.0f,  3.0f,  5.0f,
                                            6.0f, 9.0f, 10.0f, 12.0f, 15.0f, 18.0f, 20.0f};
inline constexpr int divisions = 10;

// The extended band shown as bar 0.
uint32_t firstShownBand(uint32_t bandwidth, bool extendedShown);
// 14 or 44 with the extended bands shown, else 9 or 30.
uint32_t lastBar(uint32_t bandwidth, bool extendedShown);
// An index limited to 0 … lastBar.
uint32_t clampedBar(int64_t index, uint32_t bandwidth, bool extendedShown);
// The extended band whose centre lies near x (octave: x within
// [centre × 2/3, centre × 1.4]; third octave: [centre × 5/6, centre × 1.1]),
// the first such band; below every band the lowest, above every band the
// top one.
uint32_t extendedBandOfFrequency(uint32_t bandwidth, double x);
// The bar of that band; a band below the first shown one is bar 0.
uint32_t barOfFrequency(uint32_t bandwidth, bool extendedShown, double x);
// The nominal centre of the band a bar shows.
double frequencyOfBar(uint32_t bandwidth, bool extendedShown, uint32_t bar);

struct Scale {
    uint32_t selection;
    float top;
};
// The first scale whose ten divisions exceed the span (else 20 dB), with
// the top the highest level rounded up to a whole division. Nothing while a
// level is not finite (no band has measured yet).
std::optional<Scale> autoscale(float highest, float lowest);

} // namespace ZEVOOctaveBarRules
