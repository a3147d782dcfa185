#pragma once
// The archive keys of the octave-band analyzer window, after the base's.

namespace octavekeys {

inline constexpr const char* kAnalyzerChannels = "ZEVOAnalyzerChannelsKey";
inline constexpr const char* kLiveAnalyzerChannels = "ZEVOLiveAnalyzerChannelsKey";
inline constexpr const char* kDisplayDataTypeSelection = "ZEVODisplayDataTypeSelectionKey";
inline constexpr const char* kSoundLevelSubtype = "ZEVOSoundLevelSubtypeKey";
inline constexpr const char* kSoundLevelType = "ZEVOSoundLevelTypeKey";
inline constexpr const char* kSoundLevelPercentile = "ZEVOSoundLevelPercentileKey";
inline constexpr const char* kVerticalScaleSelection = "ZEVOVerticalScaleSelectionKey";
inline constexpr const char* kVerticalOffset = "ZEVOVerticalOffsetKey";
inline constexpr const char* kAutoscale = "ZEVOAutoscaleKey";
inline constexpr const char* kShowGrid = "ZEVOShowGridKey";
inline constexpr const char* kShowExtendedLF = "ZEVOShowExtendedLFKey";
inline constexpr const char* kDrawMaxValues = "ZEVODrawMaxValuesKey";
inline constexpr const char* kDrawPeakValues = "ZEVODrawPeakValuesKey";
inline constexpr const char* kCursorEnable[2] = {"ZEVOCursor1EnableKey", "ZEVOCursor2EnableKey"};
inline constexpr const char* kShowCursorHorzBar[2] = {"ZEVOShowCursor1HorzBarKey", "ZEVOShowCursor2HorzBarKey"};
inline constexpr const char* kCursorPeakTrackSelection[2] = {"ZEVOCursor1PeakTrackSelectionKey",
                                                             "ZEVOCursor2PeakTrackSelectionKey"};

// Archives up to this build (and those naming none) index the older
// eight-entry scale table.
inline constexpr int kLastBuildWithOlderScaleTable = 972;

} // namespace octavekeys
