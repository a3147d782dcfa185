#pragma once
// The archive keys of the level windows that record (sound level meter,
// dosimeter): the recording's format, resolution and length, which
// releases before kFirstVersionWithRecordingSettings did not write.

namespace recordingkeys {

inline constexpr const char* kAudioFileFormat = "ZEVOAudioFileFormatKey";
inline constexpr const char* kAudioFileResolution = "ZEVOAudioFileResolutionKey";
inline constexpr const char* kAudioFileLength = "ZEVOAudioFileLengthKey";
inline constexpr const char* kFirstVersionWithRecordingSettings = "1.1.1";

} // namespace recordingkeys
