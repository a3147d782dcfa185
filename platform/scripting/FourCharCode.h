#pragma once
// Four-character codes: enumerated script values travel as 32-bit numbers,
// the first character in the most significant byte.

#include "FourCharCodeLiteral.h"
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tsl {

// Four printable ASCII characters (space to tilde); anything else is none.
std::optional<std::uint32_t> fourCharCodeFromText(std::string_view text);
// The four characters, or none when one of them is not printable ASCII.
std::optional<std::string> fourCharCodeText(std::uint32_t code);

} // namespace tsl
