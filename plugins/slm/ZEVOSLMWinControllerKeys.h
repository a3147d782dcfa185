#pragma once
// The sound level meter's own archive keys, after those of every level
// window (ZEVOLevelWindowFields.h) and of the recording ones
// (ZEVORecordingKeys.h).

#include "ZEVORecordingKeys.h"

namespace slmkeys {

using recordingkeys::kAudioFileFormat;
using recordingkeys::kAudioFileLength;
using recordingkeys::kAudioFileResolution;
using recordingkeys::kFirstVersionWithRecordingSettings;

// Archives of earlier releases: their scale indexes into an eight-entry
// table.
inline constexpr int kLastBuildWithOlderScaleTable = 972;

} // namespace slmkeys
