#pragma once
// The window's archive keys after the base's, named once for the settings
// table and for the controls bound to its fields.

namespace fftkeys {

inline constexpr const char* kAnalyzerChannels = "ZEVOAnalyzerChannelsKey";
inline constexpr const char* kLiveAnalyzerChannels = "ZEVOLiveAnalyzerChannelsKey";
inline constexpr const char* kInputTriggers = "ZEVOInputTriggersKey";
inline constexpr const char* kCursor1Enable = "ZEVOCursor1EnableKey";
inline constexpr const char* kCursor2Enable = "ZEVOCursor2EnableKey";
inline constexpr const char* kCursor1PeakTrack = "ZEVOCursor1PeakTrackSelectionKey";
inline constexpr const char* kCursor2PeakTrack = "ZEVOCursor2PeakTrackSelectionKey";
inline constexpr const char* kHarmonicCursor = "ZEVOHarmonicCursorSelectionKey";
inline constexpr const char* kHarmonicCursor2 = "ZEVOHarmonicCursor2SelectionKey";
// Our addition: each live channel's place in its device's channel list, in
// channel order. The base's channel selection keeps only the set of inputs,
// which loses the order and a second channel on one input.
inline constexpr const char* kLiveChannelSourcePositions = "ZEVOLiveChannelSourcePositionsKey";
inline constexpr const char* kTriggerAllChannels = "ZEVOTriggerAllChannelsKey";
inline constexpr const char* kFrequencySpan = "ZEVOFrequencySpanSelectionKey";
inline constexpr const char* kSpectralLinesObject = "ZEVOSpectralLinesObjectKey";
// Older archives: the place in the line list instead of the count.
inline constexpr const char* kSpectralLinesSelection = "ZEVOSpectralLinesSelectionKey";
inline constexpr const char* kWindowing = "ZEVOWindowingSelectionKey";
inline constexpr const char* kAveraging = "ZEVOAveragingSelectionKey";
inline constexpr const char* kFrequencyWeighting = "ZEVOFrequencyWeightingSelectionKey";
inline constexpr const char* kNumberOfAverages = "ZEVONumberOfAveragesKey";
inline constexpr const char* kOverlap = "ZEVOFFTOverlapKey";
inline constexpr const char* kGuardbanding = "ZEVOGuardbandingKey";
inline constexpr const char* kAntialiasing = "ZEVODigitalAntialiasingKey";
inline constexpr const char* kVerticalScale = "ZEVOVerticalScaleSelectionKey";
inline constexpr const char* kLevelType = "ZEVOFFTLevelTypeKey";
inline constexpr const char* kHorizontalScale = "ZEVOHorizontalScaleSelectionKey";

} // namespace fftkeys
