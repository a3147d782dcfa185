#pragma once
// The oscilloscope's archive keys after the base's, and the user-defaults
// keys its preferences page writes and its new channels read.

namespace oscopekeys {

inline constexpr const char* kAnalyzerChannels = "ZEVOAnalyzerChannelsKey";
inline constexpr const char* kLiveAnalyzerChannels = "ZEVOLiveAnalyzerChannelsKey";
inline constexpr const char* kCursor1Enable = "ZEVOCursor1EnableKey";
inline constexpr const char* kCursor2Enable = "ZEVOCursor2EnableKey";
inline constexpr const char* kTriggerAllChannels = "ZEVOTriggerAllChannelsKey";
inline constexpr const char* kInputTriggers = "ZEVOInputTriggersKey";

} // namespace oscopekeys

namespace oscopedefaults {

inline constexpr const char* kTimeScale = "OscopeDefaultTimeScaleKey";
inline constexpr const char* kAutoScaleType = "OscopeDefaultAutoScaleTypeKey";
inline constexpr const char* kVerticalScaleIndex = "OscopeDefaultVerticalScaleIndexKey";

} // namespace oscopedefaults
