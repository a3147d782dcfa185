#pragma once
// The room analyzer window's rules that need no window: the display
// functions and their cursor keys, the families of the parameters, the
// vertical scale lists and the key each display keeps its scale and range
// top under, the circular range-top slider's turn, and how an edge time
// snaps to a sample. Plain C++, so the rules are tested without a display.

#include <cstdint>
#include <string>
#include <vector>

namespace tsl::room {

inline constexpr const char* kSquaredIRDisplay = "Squared IR";
inline constexpr const char* kIRDisplay = "IR";
inline constexpr const char* kParametersDisplay = "Parameters";
// The functions in the order of the function popup.
inline const std::vector<std::string>& displayFunctions()
{
    static const std::vector<std::string> functions {kSquaredIRDisplay, kIRDisplay, kParametersDisplay};
    return functions;
}
// "IR", "Parameter" or (for anything else) "Squared IR": the key of the
// cursor positions a display keeps.
std::string cursorKeyForDisplay(const std::string& function);

enum class ParameterFamily { Nonlinearity, Times, Clarity, Definition, Other };
// By the title, tested in this order: a fifth character "ξ", a first "T" or
// "E", "C", "D"; case matters.
ParameterFamily familyOf(const std::string& title);
// "‰", "s", "dB" or "" (definitions and others).
std::string unitOfFamily(ParameterFamily family);

// The regression-line titles in popup order; item 0 draws none.
inline const std::vector<std::string>& regressionLines()
{
    static const std::vector<std::string> lines {"None", "T20", "T30", "T60", "EDT"};
    return lines;
}

// The vertical scale's items (values per division as text) for the units
// the scale popup is filled for, and the label beside it.
std::vector<std::string> verticalScaleItems(const std::string& units);
std::string verticalScaleUnitLabel(const std::string& units);

// The key the scale choice and the range top are kept under for a display:
// "IR"/"IRNorm", "dB"/"dBNorm", or a parameter family's ("‰", "s",
// "Clarity", "Definition", "default").
std::string unitKeyForDisplay(const std::string& function, bool normalized, const std::string& parameter);

// A new window's scale index and range top per unit key.
struct UnitKeyDefault {
    const char* key;
    std::int32_t scaleIndex;
    // Only the decibel keys keep a range top.
    bool hasTop;
    float top;
};
const std::vector<UnitKeyDefault>& unitKeyDefaults();

// The range top after the circular slider turned from `previous` to `now`
// (each 0 … 1 over one turn): a pass over the top is unwrapped, so one whole
// turn moves the top by one division.
double turnedRangeTop(double top, double step, double now, double previous);

// The sample an edge time falls on: (t − t0) / period rounded half away from
// zero; outside 0 … n − 1 it is `outside`.
std::int64_t snappedEdgeIndex(double t, double t0, double period, std::int64_t n, std::int64_t outside);

} // namespace tsl::room
