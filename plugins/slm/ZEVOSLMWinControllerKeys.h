#pragma once
// The sound level meter's own archive keys, after those of every level
// window (ZEVOLevelWindowFields.h).

namespace slmkeys {

inline constexpr const char* kAudioFileFormat = "ZEVOAudioFileFormatKey";
inline constexpr const char* kAudioFileResolution = "ZEVOAudioFileResolutionKey";
inline constexpr const char* kAudioFileLength = "ZEVOAudioFileLengthKey";
// The longest recording the length field takes, in seconds.
inline constexpr double kLongestRecording = 1e7;

// Archives of earlier releases: their recording settings, and their scale
// indexes into an eight-entry table.
inline constexpr const char* kFirstVersionWithRecordingSettings = "1.1.1";
inline constexpr int kLastBuildWithOlderScaleTable = 972;

} // namespace slmkeys
