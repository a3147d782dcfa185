#pragma once
// Four-character codes: enumerated script values travel as 32-bit numbers,
// the first character in the most significant byte.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tsl {

constexpr std::uint32_t fourCharCode(const char (&c)[5])
{
    return (std::uint32_t(std::uint8_t(c[0])) << 24) | (std::uint32_t(std::uint8_t(c[1])) << 16)
        | (std::uint32_t(std::uint8_t(c[2])) << 8) | std::uint32_t(std::uint8_t(c[3]));
}

// Four printable ASCII characters (space to tilde); anything else is none.
std::optional<std::uint32_t> fourCharCodeFromText(std::string_view text);
// The four characters, or none when one of them is not printable ASCII.
std::optional<std::string> fourCharCodeText(std::uint32_t code);

} // namespace tsl
