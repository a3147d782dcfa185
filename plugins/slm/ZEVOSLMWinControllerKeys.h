#pragma once
// The archive keys of the sound level meter window, after the base's.

namespace slmkeys {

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
inline constexpr const char* kAudioFileFormat = "ZEVOAudioFileFormatKey";
inline constexpr const char* kAudioFileResolution = "ZEVOAudioFileResolutionKey";
inline constexpr const char* kAudioFileLength = "ZEVOAudioFileLengthKey";

// Archives of earlier releases: their recording settings, and their scale
// indexes into an eight-entry table.
inline constexpr const char* kFirstVersionWithRecordingSettings = "1.1.1";
inline constexpr int kLastBuildWithOlderScaleTable = 972;

} // namespace slmkeys
