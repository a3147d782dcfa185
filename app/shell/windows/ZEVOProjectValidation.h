#pragma once
// Whether the project window's toolbar items and menu commands are enabled,
// decided in one place from the state of the application: toolbar items by
// identifier, menu commands by the beginning of their title. Also the
// toolbar's default and allowed item lists. Plain C++ over Qt strings.

#include <QString>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

struct ZEVOValidationState {
    bool projectWindowVisible = false;
    // Armed live tools, of every kind.
    std::size_t totalToolCount = 0;
    bool anyToolRunning = false;
    // The registered kinds' bundle names, in registration order.
    std::vector<std::string> kindNames;
};

struct ZEVOMenuValidation {
    bool enabled = true;
    // A new title, when the command takes one.
    std::optional<QString> title;
    // The check mark is removed.
    bool uncheck = false;
};

namespace ZEVOProjectValidation {

// The standard items, named as in the tool windows' toolbars.
inline constexpr const char* kFlexibleSpace = "Flexible Space Item Identifier";
inline constexpr const char* kSpace = "Space Item Identifier";
inline constexpr const char* kSeparator = "Separator Item Identifier";
inline constexpr const char* kCustomize = "Customize Item Identifier";
inline constexpr const char* kPrint = "Print Item Identifier";

std::vector<std::string> defaultItemIdentifiers();
// The fixed items, the customise item and the spacers, then every kind.
std::vector<std::string> allowedItemIdentifiers(const std::vector<std::string>& kindNames);

bool validateToolbarItem(const std::string& identifier, const ZEVOValidationState& state);
// By the first entry of the title-prefix table that the title begins with
// (case-sensitive, literally).
ZEVOMenuValidation validateMenuItem(const QString& title, const ZEVOValidationState& state);

} // namespace ZEVOProjectValidation
