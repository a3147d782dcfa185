#pragma once
// The script properties of the oscilloscope's two time cursors: the
// horizontal bar's channel, the time, the sample index and the values of
// the live channels under each cursor. A setter moves the cursor as a user
// would; a refused value sets -1708 on the current command with the
// property's message and moves nothing.

class ZEVOOscilloscopeWinController;
namespace tsl {
class ScriptProperties;
}

namespace ZEVOOscilloscopeCursorScripting {

inline constexpr const char* kNoInputChannel = "The oscilloscope tool has no selected input channel.";
inline constexpr const char* kInvalidCursorIndex = "Invalid value for cursor index.";

// The window must outlive the properties.
void add(tsl::ScriptProperties& properties, ZEVOOscilloscopeWinController& window);

} // namespace ZEVOOscilloscopeCursorScripting
