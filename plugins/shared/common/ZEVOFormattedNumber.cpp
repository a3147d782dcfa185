/*
 * Reads a number from text, letting the unit formatter convert it only when the start looks
 * numeric.
 */
#include "ZEVOFormattedNumber.h"

#include "ZEVONumberUnitFormatter.h"

#include <cctype>
#include <cmath>

std::optional<double> readFormattedNumber(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    if (i < text.size() && text[i] == '.')
        ++i;
    // "-.5" passes, as sign and point are skipped before the digit; "V 5" and empty text are
    // refused.
    if (i >= text.size() || !std::isdigit(static_cast<unsigned char>(text[i])))
        return std::nullopt;
    const double number = ZEVONumberUnitFormatter().valueForFormattedString(text);
    return std::isfinite(number) ? std::optional<double>(number) : std::nullopt;
}
