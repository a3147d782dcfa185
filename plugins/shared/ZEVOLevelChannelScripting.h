#pragma once
// A popup of a level window that shows a setting of its live channel (a
// weighting), scripted under the window's own name from the channel's
// declaration of the setting: its codes, its popup's range and its refusal
// are the channel field's, so the window's "timeWeighting" and the
// channel's "timeWeight" are one declaration. The getter answers the
// popup's item as its code; a code the field does not list is refused with
// the field's message; the code shown changes nothing, another selects its
// item and runs the popup's action.

#include <functional>
#include <string>

namespace tsl {
class ScriptProperties;
}
class QComboBox;
class ZEVOLevelWinController;

struct ZEVOChannelPopupProperty {
    // The window's name of the setting, and the channel field's.
    std::string windowName;
    std::string channelName;
    std::function<QComboBox*()> popup;
    // Whether setting the item shown changes nothing; empty: it never does.
    std::function<bool(int index)> unchanged;
    std::function<void()> action;
};

void addChannelPopupProperty(tsl::ScriptProperties& properties, ZEVOLevelWinController& window,
                             ZEVOChannelPopupProperty property);
