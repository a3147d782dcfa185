#pragma once
// The list every level window scripts alike: "availableScales", the
// dB-per-division table whose values "verticalScale" takes (a derived field
// of the window's table, ZEVOLevelWindowFields.h).

namespace tsl {
class ScriptProperties;
}

void addLevelScaleScriptProperties(tsl::ScriptProperties& properties);
