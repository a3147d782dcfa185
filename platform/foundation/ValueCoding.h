#pragma once
// A compact, exact binary form of a value tree: every kind keeps its type
// (bool, integer and real stay apart), reals keep every bit, strings and
// dictionary keys are arbitrary bytes.

#include "Value.h"

#include <optional>

namespace tsl {

tsl::Data encodeValue(const tsl::Value& value);

// None when the bytes are not a complete encoding (wrong header, truncated,
// trailing bytes, nesting too deep).
std::optional<tsl::Value> decodeValue(const tsl::Data& bytes);

} // namespace tsl
