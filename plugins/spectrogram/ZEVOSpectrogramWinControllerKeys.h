/*
 * Names the strings that label the window's channels and settings in a project archive. The
 * settings table declares its fields with them, and the window's actions use the same constants to
 * push a field's value to its control, so one name ties together the archive, the setting and the
 * control. The constants can be renamed freely, but the strings are part of the file format: with
 * one changed, the value saved under it in existing projects is no longer found.
 */
#pragma once
// The window's archive keys after the base's, in the archive's order, named
// once for the settings table and the controls bound to its fields.

namespace spectrogramkeys {

// This key and the next are for the channel list and the live channel, which are written by hand
// before the table and are not fields of it.
inline constexpr const char* kAnalyzerChannels = "ZEVOAnalyzerChannelsKey";
inline constexpr const char* kLiveAnalyzerChannels = "ZEVOLiveAnalyzerChannelsKey";
inline constexpr const char* kDisplayDataType = "ZEVODisplayDataTypeSelectionKey";
inline constexpr const char* kCursor1Enable = "ZEVOCursor1EnableKey";
inline constexpr const char* kCursor2Enable = "ZEVOCursor2EnableKey";
inline constexpr const char* kCursor1PeakTrack = "ZEVOCursor1PeakTrackSelectionKey";
inline constexpr const char* kCursor2PeakTrack = "ZEVOCursor2PeakTrackSelectionKey";
inline constexpr const char* kHarmonicCursor = "ZEVOHarmonicCursorSelectionKey";
inline constexpr const char* kHarmonicCursor2 = "ZEVOHarmonicCursor2SelectionKey";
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
inline constexpr const char* kTimeScale = "ZEVOSpectrogramTimeScaleKey";
inline constexpr const char* kFrequencyScaleType = "ZEVOSpectrogramFrequencyScaleTypeKey";
// The floor and ceiling are stored as doubles, and any finite number is accepted.
inline constexpr const char* kFloorValue = "ZEVOSpectrogramFloorValueKey";
inline constexpr const char* kCeilingValue = "ZEVOSpectrogramCeilingValueKey";
inline constexpr const char* kShowGrid = "ZEVOShowGridKey";
inline constexpr const char* kColorScheme = "ZEVOColorSchemeSelectionKey";
inline constexpr const char* kShowColorScale = "ZEVOShowColorScaleKey";
inline constexpr const char* kDrawRate = "ZEVODrawRateSelectionKey";
// The number under this key depends on the build that wrote it, so decode() translates it after
// reading.
inline constexpr const char* kSurfaceType = "ZEVOSurfaceTypeSelectionKey";
inline constexpr const char* kDrawSurface = "ZEVODrawSurfaceKey";
inline constexpr const char* kDrawMesh = "ZEVODrawMeshKey";
inline constexpr const char* kMeshType = "ZEVOMeshTypeSelectionKey";
inline constexpr const char* kDraw3DAxes = "ZEVODraw3DAxesKey";

} // namespace spectrogramkeys
