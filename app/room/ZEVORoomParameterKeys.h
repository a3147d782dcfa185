#pragma once
// The fifteen room parameters every band reports, in the order the table,
// the exports and scripts list them: key, display name and unit (empty where
// the parameter has none). Keys are UTF-8; "ξ" is U+03BE, "‰" U+2030.

#include <array>
#include <string>
#include <string_view>

namespace tsl::room {

enum class Parameter { T20, T20Xi, T30, T30Xi, T60, T60Xi, EDT, EDTXi, Ts, C50, C80, Cte, D50, D80, Dte };

struct ParameterInfo {
    Parameter parameter;
    std::string_view key;
    std::string_view displayName;
    std::string_view unit;
};

inline constexpr std::array<ParameterInfo, 15> kParameters {{
    {Parameter::T20, "T20", "Reverberation Time (T20)", "s"},
    {Parameter::T20Xi, "T20 \xCE\xBE", "T20 Nonlinearity (\xCE\xBE)", "\xE2\x80\xB0"},
    {Parameter::T30, "T30", "Reverberation Time (T30)", "s"},
    {Parameter::T30Xi, "T30 \xCE\xBE", "T30 Nonlinearity (\xCE\xBE)", "\xE2\x80\xB0"},
    {Parameter::T60, "T60", "Reverberation Time (T60)", "s"},
    {Parameter::T60Xi, "T60 \xCE\xBE", "T60 Nonlinearity (\xCE\xBE)", "\xE2\x80\xB0"},
    {Parameter::EDT, "EDT", "Early Decay Time (EDT)", "s"},
    {Parameter::EDTXi, "EDT \xCE\xBE", "EDT Nonlinearity (\xCE\xBE)", "\xE2\x80\xB0"},
    {Parameter::Ts, "Ts", "Center Time (Ts)", "s"},
    {Parameter::C50, "C50", "Clarity (C50)", "dB"},
    {Parameter::C80, "C80", "Clarity (C80)", "dB"},
    {Parameter::Cte, "Cte", "Clarity (Cte)", "dB"},
    {Parameter::D50, "D50", "Definition (D50)", ""},
    {Parameter::D80, "D80", "Definition (D80)", ""},
    {Parameter::Dte, "Dte", "Definition (Dte)", ""},
}};

// The entry of a key compared as a whole string; none for any other text.
inline const ParameterInfo* parameterForKey(std::string_view key)
{
    for (const ParameterInfo& info : kParameters)
        if (info.key == key)
            return &info;
    return nullptr;
}

} // namespace tsl::room
