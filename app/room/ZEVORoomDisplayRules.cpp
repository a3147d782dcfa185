/*
 * Holds the fixed rules that turn a display name, a parameter title or a unit key into cursor
 * keys, units, scale lists and starting values, plus the arithmetic for the range-top slider and
 * for edge times. Apart from constant tables there is no state. The parts are tied together by
 * exact strings: each key unitKeyForDisplay can return has a row in unitKeyDefaults, and
 * isDecibelUnits picks out the decibel ones, so a respelled key must change in all three.
 */
#include "ZEVORoomDisplayRules.h"

#include <cmath>

namespace tsl::room {

namespace {

// "ξ" as UTF-8.
constexpr const char* kXi = "\xCE\xBE";

// Positions matter: verticalScaleItems skips the first five entries by count, and a stored scale
// index is a position, 10 being "12.0" here.
const std::vector<std::string> kDecibelItems {"0.1", "0.2", "0.5",  "1.0",  "2.0",  "3.0",  "5.0",
                                              "6.0", "9.0", "10.0", "12.0", "15.0", "18.0", "20.0"};
const std::vector<std::string> kSecondItems {"0.01", "0.02", "0.05", "0.1", "0.2", "0.5", "1.0", "2.0"};

bool isDecibelUnits(const std::string& units) { return units == "dB" || units == "dBNorm" || units == "Clarity"; }

// The title's characters as UTF-8 sequences.
std::vector<std::string> characters(const std::string& text)
{
    std::vector<std::string> out;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte gives the length, so "ξ" (0xCE 0xBE) is one entry and "T20 ξ" has it at
        // index 4. A sequence cut off at the end of the text is kept short by substr, and the loop
        // still ends.
        const std::size_t n = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        out.push_back(text.substr(i, n));
        i += n;
    }
    return out;
}

} // namespace

std::string cursorKeyForDisplay(const std::string& function)
{
    if (function == kIRDisplay)
        return kIRDisplay;
    if (function == kParametersDisplay)
        return "Parameter";
    return kSquaredIRDisplay;
}

ParameterFamily familyOf(const std::string& title)
{
    const std::vector<std::string> c = characters(title);
    // Tested first because such a title also begins with "T" or "E" and would otherwise count as a
    // time.
    if (c.size() >= 5 && c[4] == kXi)
        return ParameterFamily::Nonlinearity;
    if (c.empty())
        return ParameterFamily::Other;
    if (c[0] == "T" || c[0] == "E")
        return ParameterFamily::Times;
    if (c[0] == "C")
        return ParameterFamily::Clarity;
    if (c[0] == "D")
        return ParameterFamily::Definition;
    return ParameterFamily::Other;
}

std::string unitOfFamily(ParameterFamily family)
{
    switch (family) {
    case ParameterFamily::Nonlinearity: return "\xE2\x80\xB0";
    case ParameterFamily::Times: return "s";
    case ParameterFamily::Clarity: return "dB";
    default: return "";
    }
}

std::vector<std::string> verticalScaleItems(const std::string& units)
{
    if (isDecibelUnits(units))
        return kDecibelItems;
    if (units == "s")
        return kSecondItems;
    std::vector<std::string> items = kSecondItems;
    // The seconds list already ends in 0.1, 0.2, 0.5, 1.0, 2.0, so the decibel list joins at "3.0"
    // and no value appears twice.
    items.insert(items.end(), kDecibelItems.begin() + 5, kDecibelItems.end());
    return items;
}

std::string verticalScaleUnitLabel(const std::string& units)
{
    return isDecibelUnits(units) ? "dB/Div" : units + "/Div";
}

std::string unitKeyForDisplay(const std::string& function, bool normalized, const std::string& parameter)
{
    if (function == kIRDisplay)
        return normalized ? "IRNorm" : "IR";
    if (function == kParametersDisplay) {
        switch (familyOf(parameter)) {
        case ParameterFamily::Nonlinearity: return "\xE2\x80\xB0";
        case ParameterFamily::Times: return "s";
        case ParameterFamily::Clarity: return "Clarity";
        case ParameterFamily::Definition: return "Definition";
        default: return "default";
        }
    }
    return normalized ? "dBNorm" : "dB";
}

const std::vector<UnitKeyDefault>& unitKeyDefaults()
{
    static const std::vector<UnitKeyDefault> defaults {
        {"dB", 10, true, 10.0f},          {"dBNorm", 9, true, 0.0f},      {"s", 3, false, 0.0f},
        {"\xE2\x80\xB0", 5, false, 0.0f}, {"IR", 10, false, 0.0f},        {"IRNorm", 10, false, 0.0f},
        {"Clarity", 6, true, 10.0f},      {"Definition", 3, false, 0.0f}, {"default", 3, false, 0.0f},
    };
    return defaults;
}

double turnedRangeTop(double top, double step, double now, double previous)
{
    // A jump between the outer quarters is taken as a pass over the top: 0.95 to 0.05 becomes 1.05
    // - 0.95 = 0.1 turn, which with a step of 10 raises the top by 1. The other way gives -0.1.
    double unwrapped = now;
    if (now < 0.25 && previous > 0.75)
        unwrapped = now + 1.0;
    else if (now > 0.75 && previous < 0.25)
        unwrapped = now - 1.0;
    return top + step * (unwrapped - previous);
}

std::int64_t snappedEdgeIndex(double t, double t0, double period, std::int64_t n, std::int64_t outside)
{
    if (!(period > 0.0))
        return outside;
    // Kept as a double until the range test is done, since converting a huge value to an integer
    // is undefined. The negated comparison also sends a NaN to the outside value.
    const double position = std::round((t - t0) / period);
    // Far outside the response, including ±1e20 s: the chosen end.
    if (!(position >= 0.0) || position >= static_cast<double>(n))
        return outside;
    return static_cast<std::int64_t>(position);
}

} // namespace tsl::room
