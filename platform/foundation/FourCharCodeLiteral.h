#pragma once
// Four-character codes (scopes, selectors, script codes) are stored big-end
// first, so 'inpt' reads as text in a hex dump and compares the same on every
// host.

#include <cstdint>

namespace tsl {

constexpr std::uint32_t fourCharCode(const char (&c)[5])
{
    return (std::uint32_t(std::uint8_t(c[0])) << 24) | (std::uint32_t(std::uint8_t(c[1])) << 16)
        | (std::uint32_t(std::uint8_t(c[2])) << 8) | std::uint32_t(std::uint8_t(c[3]));
}

} // namespace tsl
