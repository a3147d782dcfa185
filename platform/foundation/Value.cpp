/*
 * Converts a stored value to the type a caller wants, giving the fallback where no conversion
 * applies. Each reader switches on type(), which is the variant's index cast to the enum, so the
 * enumerators and the variant's alternatives must stay in the same order.
 */
#include "Value.h"

#include "CheckedConversion.h"

namespace tsl {

bool Value::toBool(bool fallback) const
{
    switch (type()) {
    case Type::Bool: return std::get<bool>(v_);
    case Type::Integer: return std::get<std::int64_t>(v_) != 0;
    case Type::Real: return std::get<double>(v_) != 0.0;
    default: return fallback;
    }
}

std::int64_t Value::toInt(std::int64_t fallback) const
{
    switch (type()) {
    case Type::Bool: return std::get<bool>(v_) ? 1 : 0;
    case Type::Integer: return std::get<std::int64_t>(v_);
    // A real that is not finite or lies beyond 64 bits has no integer.
    case Type::Real: return checkedInteger<std::int64_t>(std::get<double>(v_)).value_or(fallback);
    default: return fallback;
    }
}

double Value::toDouble(double fallback) const
{
    switch (type()) {
    case Type::Bool: return std::get<bool>(v_) ? 1.0 : 0.0;
    // Integers beyond 2^53 in magnitude may be rounded, as a double cannot hold them all.
    case Type::Integer: return static_cast<double>(std::get<std::int64_t>(v_));
    case Type::Real: return std::get<double>(v_);
    default: return fallback;
    }
}

std::string Value::toString(const std::string& fallback) const
{
    const auto* s = string();
    return s ? *s : fallback;
}

} // namespace tsl
