#pragma once
// The "UIStrings" table of user-visible texts, looked up by key.

#include <string>

namespace tsl {

// The English text of `key`; a key the table does not hold answers the key
// itself.
std::string uiString(const std::string& key);

// "UIStrings", the table's name.
std::string uiStringsFileName();

} // namespace tsl
