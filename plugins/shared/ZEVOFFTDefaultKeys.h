/*
 * Holds the key strings under which the FFT analyzer's defaults are looked up, so that code
 * writing a setting and code reading it cannot drift apart in spelling. There is no logic and no
 * state here.
 */
#pragma once
// The FFT analyzer's user-defaults keys, named once for its preferences
// page, its window and the option controls that read them.

namespace fftdefaults {

// As inline constexpr variables these can be included in many sources without duplicate
// definitions. The string itself is the lookup key: a constant can be renamed freely, but changing
// its text makes values stored under the old text unreachable. Compare contents, not pointers,
// when matching a key.
inline constexpr const char* kAntialiasing = "FFTDefaultAntialiasingKey";
inline constexpr const char* kAutoScaleType = "FFTDefaultAutoScaleTypeKey";
inline constexpr const char* kAverageType = "FFTDefaultAverageTypeKey";
inline constexpr const char* kAverages = "FFTDefaultAveragesKey";
inline constexpr const char* kFrequencyResolution = "FFTDefaultFrequencyResolutionKey";
inline constexpr const char* kFrequencySpan = "FFTDefaultFrequencySpanKey";
inline constexpr const char* kFrequencyWeighting = "FFTDefaultFrequencyWeightingKey";
inline constexpr const char* kGuardbanding = "FFTDefaultGuardbandingKey";
inline constexpr const char* kHorizontalScaleType = "FFTDefaultHorizontalScaleTypeKey";
inline constexpr const char* kMaxValueLog = "FFTDefaultMaxValueLogKey";
inline constexpr const char* kMaxValuedB = "FFTDefaultMaxValuedBKey";
inline constexpr const char* kOverlap = "FFTDefaultOverlapKey";
inline constexpr const char* kVerticalLevelType = "FFTDefaultVerticalLevelTypeKey";
inline constexpr const char* kVerticalScaleLin = "FFTDefaultVerticalScaleLinKey";
inline constexpr const char* kVerticalScaleLog = "FFTDefaultVerticalScaleLogKey";
inline constexpr const char* kVerticalScaleType = "FFTDefaultVerticalScaleTypeKey";
inline constexpr const char* kVerticalScaledB = "FFTDefaultVerticalScaledBKey";
inline constexpr const char* kWindowType = "FFTDefaultWindowTypeKey";

} // namespace fftdefaults
