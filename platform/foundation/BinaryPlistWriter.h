#pragma once
// The binary property list of a libplist tree, the same bytes every time.
// libplist's own writer shares equal data objects only when the addresses
// of their nodes happen to hash alike, so the same archive saved twice could
// differ in length. This writer shares what that one always shares (equal
// numbers, booleans, UIDs and texts) and never shares data, arrays or
// dictionaries, in libplist's object order and encodings: a file libplist
// wrote without such a chance match comes out byte for byte the same.

#include "Value.h"

#include <plist/plist.h>

namespace tsl::detail {

// Throws ArchiveError for a node type a binary property list cannot hold.
Data binaryPlist(plist_t root);

} // namespace tsl::detail
