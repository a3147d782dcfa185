#pragma once
// The range properties every level window scripts alike: "availableScales"
// (the dB-per-division table) and "verticalScale" (one of its values, else
// -1708 "Invalid value for vertical scale.").

namespace tsl {
class ScriptProperties;
}
class ZEVOLevelWinController;

void addLevelScaleScriptProperties(tsl::ScriptProperties& properties, ZEVOLevelWinController& window);
