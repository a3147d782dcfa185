#pragma once
// The X-Y plotter's archive keys after the base's, and the user-defaults
// keys its preferences page writes and its new channels read.

namespace xykeys {

inline constexpr const char* kAnalyzerChannels = "ZEVOAnalyzerChannelsKey";
inline constexpr const char* kLiveAnalyzerChannels = "ZEVOLiveAnalyzerChannelsKey";
inline constexpr const char* kTriggerAllChannels = "ZEVOTriggerAllChannelsKey";
inline constexpr const char* kXSourceIndex = "ZEVOXSourceIndexKey";
inline constexpr const char* kYSourceIndex = "ZEVOYSourceIndexKey";
inline constexpr const char* kInputTriggers = "ZEVOInputTriggersKey";

} // namespace xykeys

namespace xydefaults {

inline constexpr const char* kAutoScaleType = "XYDefaultAutoScaleTypeKey";
inline constexpr const char* kVerticalScaleIndex = "XYDefaultVerticalScaleIndexKey";

} // namespace xydefaults
