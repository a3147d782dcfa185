#pragma once
// The spectrogram's user-defaults keys, named once for its window and the
// page that registers them. Choices stored by title are marked.

namespace spectrogramdefaults {

inline constexpr const char* kFrequencySpan = "SpectrogramDefaultFrequencySpanKey";
inline constexpr const char* kWindowType = "SpectrogramDefaultWindowTypeKey"; // title
inline constexpr const char* kAverageType = "SpectrogramDefaultAverageTypeKey"; // title
inline constexpr const char* kFrequencyWeighting = "SpectrogramDefaultFrequencyWeightingKey"; // title
inline constexpr const char* kAverages = "SpectrogramDefaultAveragesKey";
inline constexpr const char* kOverlap = "SpectrogramDefaultOverlapKey";
inline constexpr const char* kGuardbanding = "SpectrogramDefaultGuardbandingKey";
inline constexpr const char* kAntialiasing = "SpectrogramDefaultAntialiasingKey";
inline constexpr const char* kZScaleType = "SpectrogramDefaultZScaleTypeKey"; // title
inline constexpr const char* kZLevelType = "SpectrogramDefaultZLevelTypeKey"; // title
inline constexpr const char* kTimeScale = "SpectrogramDefaultTimeScaleKey"; // title
inline constexpr const char* kFrequencyScaleType = "SpectrogramDefaultFrequencyScaleTypeKey"; // title
inline constexpr const char* kSurfaceType = "SpectrogramDefaultSurfaceTypeKey"; // row
inline constexpr const char* kMeshType = "SpectrogramDefaultMeshTypeKey"; // row
inline constexpr const char* kColorScheme = "SpectrogramDefaultColorSchemeKey"; // title
inline constexpr const char* kDrawGrid = "SpectrogramDefaultDrawGridKey";
inline constexpr const char* kDrawMesh = "SpectrogramDefaultDrawMeshKey";
inline constexpr const char* kDraw3DAxis = "SpectrogramDefaultDraw3DAxisKey";
inline constexpr const char* kShowColorScale = "SpectrogramDefaultShowColorScaleKey";
inline constexpr const char* kFrequencyResolution = "SpectrogramDefaultFrequencyResolutionKey";
inline constexpr const char* kZScaleCeiling = "SpectrogramDefaultZScaleCeilingKey";
inline constexpr const char* kZScaleFloor = "SpectrogramDefaultZScaleFloorKey";

// Application-wide: 0 keeps a running window on the flat map.
inline constexpr const char* kAllowRealtimeSurfacePlots = "AllowRealtimeSurfacePlots";

} // namespace spectrogramdefaults
