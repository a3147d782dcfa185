/*
 * Turns numbers into text through std::to_chars, which ignores the locale. formatParameter picks
 * decimals and unit by the kind of parameter and leaves the digits to fixed or, for times with
 * units, to the prefix formatter.
 */
#include "ZEVORoomFormatting.h"

#include "ZEVONumberUnitFormatter.h"

#include <charconv>
#include <cmath>

namespace tsl::room {

namespace {

std::string convert(double value, std::chars_format format, int precision)
{
    // Handled here because to_chars may write a sign or extra detail with a NaN.
    if (std::isnan(value))
        return "nan";
    // The largest double takes 309 digits before the point; with sign and point that leaves room
    // for 89 decimals.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, format, precision);
    return std::string(buffer, result.ptr);
}

} // namespace

std::string fixed(double value, int decimals) { return convert(value, std::chars_format::fixed, decimals); }

std::string general6(double value) { return convert(value, std::chars_format::general, 6); }

std::string prefixedTime(float seconds)
{
    ZEVONumericUnitFormatter formatter;
    formatter.setPrecision(1);
    formatter.setStringBeforeSuffix(" ");
    return formatter.formattedStringForValue(seconds) + "s";
}

std::string formatParameter(Parameter parameter, float value, bool withUnits, bool withXi)
{
    switch (parameter) {
    case Parameter::T20:
    case Parameter::T30:
    case Parameter::T60:
    case Parameter::EDT:
    // 30 ms reads "30.0 ms" with its unit and "0.030" without, so the plain form is always in
    // seconds.
    case Parameter::Ts: return withUnits ? prefixedTime(value) : fixed(value, 3);
    case Parameter::T20Xi:
    case Parameter::T30Xi:
    case Parameter::T60Xi:
    case Parameter::EDTXi:
        if (!withXi)
            return "N/A";
        return withUnits ? fixed(value, 1) + "\xE2\x80\xB0" : fixed(value, 1);
    case Parameter::C50:
    case Parameter::C80:
    case Parameter::Cte: return withUnits ? fixed(value, 1) + " dB" : fixed(value, 1);
    case Parameter::D50:
    case Parameter::D80:
    case Parameter::Dte: return fixed(value, 2);
    }
    return "N/A";
}

} // namespace tsl::room
