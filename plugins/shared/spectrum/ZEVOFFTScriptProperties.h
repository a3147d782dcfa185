#pragma once
// The script properties of the FFT family's windows beyond their field
// table's: FFT lengths and resolutions, the two cursors' horizontal bars,
// frequencies, line indexes and values, and the measurements at cursor 1
// (SNR, THD, THD+N), one list entry per live channel. The cursors' choices
// the settings hold (shown, harmonics, peak tracking) are their tables'
// fields, whose objects the peak tracking takes from here. Getters read
// what the user sees; setters change a control and perform its action. A
// refused value sets -1708 on the current command with the property's
// message and changes nothing.

#include "FieldTable.h"
#include "ZEVOFFTScriptingHost.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class QComboBox;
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

// A cursor's source popup (its peak tracking, its horizontal bar) as
// scripts see it: item 0 is none, item k the host's data channel k - 1. A
// channel names the item titled with its name or its label; a place past
// the items takes the first channel. Without the popup there is no list.
tsl::ScriptableObject* sourceAt(const ZEVOFFTScriptingHost& host, const QComboBox* popup, std::int64_t item);
std::optional<std::int64_t> sourcePlaces(const QComboBox* popup);
tsl::FieldObjectMatch sourceNamed(const QComboBox* popup, tsl::ScriptableObject& object);

// The objects of a cursor's peak-tracking field, whose value is the item
// of the host's peak-track popup.
template <class Window>
tsl::FieldObjects<Window> peakTrackObjects(int cursor, std::function<const ZEVOFFTScriptingHost&(const Window&)> host,
                                           std::function<std::int64_t(const Window&)> item)
{
    tsl::FieldObjects<Window> form;
    form.object = [cursor, host, item](const Window& w) {
        const ZEVOFFTScriptingHost& h = host(w);
        return sourceAt(h, h.peakTrackPopup(cursor), item(w));
    };
    form.match = [cursor, host](const Window& w, tsl::ScriptableObject& object) {
        return sourceNamed(host(w).peakTrackPopup(cursor), object);
    };
    form.places = [cursor, host](const Window& w) { return sourcePlaces(host(w).peakTrackPopup(cursor)); };
    form.clampsPlaces = true;
    form.otherKindMessage = "Invalid type for peak track data source.";
    form.unlistedMessage = "Invalid value for peak track data source.";
    return form;
}

} // namespace ZEVOFFTScriptProperties
