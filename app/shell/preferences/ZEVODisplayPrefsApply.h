#pragma once
// Pushes the Display page's values into open tools: a tool with a line plot
// through the plot's own settings, every other tool that takes display
// settings through its setters. Main thread.

#include "ZEVODisplayPrefs.h"

#include <QColor>
#include <QFont>

class ZEVODisplaySettingsClient;
class ZEVOPlotViewStyle;
class ZEVOPlugIn;

namespace ZEVODisplayPrefsApply {

QColor toQColor(const tsl::Color& color);
tsl::Color fromQColor(const QColor& color);
QFont axisFont(const ZEVODisplayPrefs& prefs);

// The colour index of the plot's trace at `position`: the sixteen trace
// colours, over again from the seventeenth trace on.
std::size_t plotTraceColorIndex(std::size_t position);

void applyToPlotView(const ZEVODisplayPrefs& prefs, ZEVOPlotViewStyle& view);
void applyToClient(const ZEVODisplayPrefs& prefs, ZEVODisplaySettingsClient& client);
// The plot view when the tool has one, else its setters; a tool that
// answers neither is left alone.
void applyToTool(const ZEVODisplayPrefs& prefs, ZEVOPlugIn* tool);

} // namespace ZEVODisplayPrefsApply
