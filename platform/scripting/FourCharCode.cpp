/*
 * Packs four printable characters into one 32-bit number and unpacks them again, refusing any byte
 * outside space to tilde in both directions.
 */
#include "FourCharCode.h"

namespace tsl {

namespace {
bool printable(unsigned char c) { return c >= 0x20 && c <= 0x7e; }
} // namespace

std::optional<std::uint32_t> fourCharCodeFromText(std::string_view text)
{
    if (text.size() != 4)
        return std::nullopt;
    std::uint32_t code = 0;
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (!printable(c))
            return std::nullopt;
        // "abcd" builds up to 0x61626364.
        code = (code << 8) | c;
    }
    return code;
}

std::optional<std::string> fourCharCodeText(std::uint32_t code)
{
    std::string text(4, ' ');
    for (int i = 0; i < 4; ++i) {
        // Shifts of 24, 16, 8 and 0 give the first character first.
        const auto c = static_cast<unsigned char>(code >> (24 - 8 * i));
        if (!printable(c))
            return std::nullopt;
        text[static_cast<std::size_t>(i)] = static_cast<char>(c);
    }
    return text;
}

} // namespace tsl
