#pragma once
// Colours of the line plot library kept in user defaults as keyed
// archives. This is a form of its own: the application's colour defaults
// (tsl::colorForKey) cannot read it, and it cannot read theirs.

#include "UserDefaults.h"

#include <QColor>

#include <optional>
#include <string>

namespace ZEVOKeyedColors {

// Stores the colour (as RGB with its alpha) under `key`; an invalid colour
// removes the key.
void setKeyedColor(tsl::UserDefaults& defaults, const QColor& color, const std::string& key);
// None when the key holds no data or data of another form.
std::optional<QColor> keyedColorForKey(const tsl::UserDefaults& defaults, const std::string& key);

} // namespace ZEVOKeyedColors
