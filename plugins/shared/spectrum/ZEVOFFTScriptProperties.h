#pragma once
// The script properties of the FFT family's windows beyond their field
// table's: FFT lengths and resolutions, the two cursors (shown, horizontal
// bar, peak tracking, harmonics, frequency, line index, values) and the
// measurements at cursor 1 (SNR, THD, THD+N), one list entry per live
// channel. Getters read the controls the user sees; setters change a
// control and perform its action. A refused value sets -1708 on the current
// command with the property's message and changes nothing.

#include <string>

class ZEVOFFTScriptingHost;
namespace tsl {
class ScriptProperties;
}

namespace ZEVOFFTScriptProperties {

inline constexpr const char* kNoInputChannel = "The fft analyzer tool has no selected input channel.";
inline constexpr const char* kInvalidCursorIndex = "Invalid value for cursor index.";

// The host must outlive the properties.
void add(tsl::ScriptProperties& properties, ZEVOFFTScriptingHost& host);

// The two cursors' properties alone, for a window with analysis properties
// of its own. noInputChannel: the message of a resolution asked for with no
// channel; valuesNeedChannel: whether the cursor values report it too, or
// answer an empty list.
void addCursors(tsl::ScriptProperties& properties, ZEVOFFTScriptingHost& host, const char* noInputChannel,
                bool valuesNeedChannel);

} // namespace ZEVOFFTScriptProperties
