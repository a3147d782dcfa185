#pragma once
// Ownership of libplist nodes and the text rules shared by the archiver and
// the unarchiver.

#include <plist/plist.h>

#include <memory>
#include <string>

namespace tsl::detail {

struct PlistDeleter {
    void operator()(void* node) const { plist_free(node); }
};
using PlistPtr = std::unique_ptr<void, PlistDeleter>;

// libplist turns invalid UTF-8 into broken UTF-16 that no reader accepts,
// so every text is made valid first: each invalid sequence becomes U+FFFD.
std::string validUtf8(const std::string& text);

// Keys of an archive's dictionaries that begin with '$' are the archive's
// own; a caller's key beginning with '$' gets one more.
inline std::string escapedKey(const std::string& key)
{
    std::string k = validUtf8(key);
    return !k.empty() && k.front() == '$' ? "$" + k : k;
}

} // namespace tsl::detail
