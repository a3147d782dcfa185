#pragma once
// Structural check of a binary property list before libplist parses it.
// The libplist of Debian 12 recurses without a depth limit and expands
// shared sub-objects into a tree, so a small hostile file could exhaust the
// stack or the memory. This walk verifies every offset and length, bounds
// the nesting and the expanded size, and only then lets libplist read it.

#include <cstddef>
#include <cstdint>

namespace tsl::detail {

// Throws ArchiveError naming the first fault.
void checkBinaryPlist(const std::uint8_t* bytes, std::size_t length);

} // namespace tsl::detail
