/*
 * Defines the strings under which the analyzer's default settings are stored, so that code writing
 * a setting and code reading it cannot drift apart through a typing error. The strings are the
 * stored names: changing one leaves values saved under the old string unread, while renaming only
 * the constant does no harm.
 */
#pragma once
// The dual FFT analyzer's user-defaults keys, named once for the factory
// defaults, the preferences page and the window's settings table.

namespace dualfftdefaults {

// Each string is "DualFFTDefault", the constant's name without its k, and "Key"; keep to this when
// adding one.
inline constexpr const char* kAntialiasing = "DualFFTDefaultAntialiasingKey";
inline constexpr const char* kAutoScaleType = "DualFFTDefaultAutoScaleTypeKey";
inline constexpr const char* kAverageType = "DualFFTDefaultAverageTypeKey";
inline constexpr const char* kAverages = "DualFFTDefaultAveragesKey";
inline constexpr const char* kExcitationFrequencyWeighting = "DualFFTDefaultExcitationFrequencyWeightingKey";
inline constexpr const char* kExcitationLevel = "DualFFTDefaultExcitationLevelKey";
inline constexpr const char* kExcitationOutputChannel = "DualFFTDefaultExcitationOutputChannelKey";
inline constexpr const char* kExcitationPresends = "DualFFTDefaultExcitationPresendsKey";
inline constexpr const char* kExcitationSweepType = "DualFFTDefaultExcitationSweepTypeKey";
inline constexpr const char* kExcitationType = "DualFFTDefaultExcitationTypeKey";
inline constexpr const char* kFrequencyResolution = "DualFFTDefaultFrequencyResolutionKey";
inline constexpr const char* kFrequencySpan = "DualFFTDefaultFrequencySpanKey";
inline constexpr const char* kGuardbanding = "DualFFTDefaultGuardbandingKey";
inline constexpr const char* kHorizontalScaleType = "DualFFTDefaultHorizontalScaleTypeKey";
// The logarithmic and dB scales each keep a top value of their own; the linear scale has only a
// step.
inline constexpr const char* kMaxValueLog = "DualFFTDefaultMaxValueLogKey";
inline constexpr const char* kMaxValuedB = "DualFFTDefaultMaxValuedBKey";
inline constexpr const char* kOverlap = "DualFFTDefaultOverlapKey";
inline constexpr const char* kVerticalScaleLin = "DualFFTDefaultVerticalScaleLinKey";
inline constexpr const char* kVerticalScaleLog = "DualFFTDefaultVerticalScaleLogKey";
inline constexpr const char* kVerticalScaledB = "DualFFTDefaultVerticalScaledBKey";
inline constexpr const char* kWindowType = "DualFFTDefaultWindowTypeKey";

} // namespace dualfftdefaults
