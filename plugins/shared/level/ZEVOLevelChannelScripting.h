#pragma once
// The popups of a level window that show settings of its live channel (the
// weightings), scripted under the window's own names from the channel's
// declarations of the settings: their codes, their popups' range and their
// refusals are the channel fields', so the window's "timeWeighting" and
// the channel's "timeWeight" are one declaration. A getter answers the
// popup's item as its code; a code the field does not list is refused with
// the field's message; the code shown changes nothing, another selects its
// item and runs the popup's action.

#include <functional>

namespace tsl {
class ScriptProperties;
}
class QComboBox;
class ZEVOLevelWinController;

struct ZEVOLevelWeightingPopups {
    std::function<QComboBox*()> frequency;
    std::function<void()> frequencyAction;
    // Whether setting the frequency weighting shown changes nothing; empty:
    // it never does.
    std::function<bool(int index)> frequencyUnchanged;
    std::function<QComboBox*()> time;
    std::function<void()> timeAction;
};

// "frequencyWeighting" and "timeWeighting".
void addLevelWeightingProperties(tsl::ScriptProperties& properties, ZEVOLevelWinController& window,
                                 ZEVOLevelWeightingPopups popups);
