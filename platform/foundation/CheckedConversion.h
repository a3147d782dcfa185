#pragma once
// Reals made into integers: a stored or scripted real may be NaN, infinite
// or far beyond the integer's range, and casting any of those is undefined.
// Every such conversion goes through here and is refused before the cast,
// so that the caller keeps its old or default value.

#include "Value.h"

#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <optional>

namespace tsl {

// The real truncated toward zero as Int; none when it is not finite or its
// integer part lies outside Int.
template <std::integral Int> std::optional<Int> checkedInteger(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    const double whole = std::trunc(value);
    // Both limits of a signed type are -2^k and 2^k - 1; -2^k and 2^k are
    // exact doubles, so the comparisons are exact too.
    constexpr double low = static_cast<double>(std::numeric_limits<Int>::min());
    constexpr double aboveHigh = 2.0 * static_cast<double>(std::numeric_limits<Int>::max() / 2 + 1);
    if (whole < low || whole >= aboveHigh)
        return std::nullopt;
    return static_cast<Int>(whole);
}

// The real rounded to the nearest Int (halves away from zero), with the
// same refusals.
template <std::integral Int> std::optional<Int> checkedRoundedInteger(double value)
{
    return std::isfinite(value) ? checkedInteger<Int>(std::round(value)) : std::nullopt;
}

// A number's integer: a bool or an integer as it is, a real as above;
// none for a real without one and for anything but a number.
inline std::optional<std::int64_t> integerOf(const Value& value)
{
    if (value.type() == Value::Type::Real)
        return checkedInteger<std::int64_t>(value.toDouble());
    if (!value.isNumber())
        return std::nullopt;
    return value.toInt();
}

} // namespace tsl
