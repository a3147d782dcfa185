#pragma once
// A colour of the application's user defaults (tsl::colorForKey's form) as
// the plot library draws it.

#include <QColor>

#include <optional>
#include <string>

// None when the key holds no colour.
std::optional<QColor> ZEVODefaultColor(const std::string& key);
