#pragma once
// Number texts of the room analyzer's read-outs and exports, the same in
// every locale ('.' as the decimal point).

#include "ZEVORoomParameterKeys.h"

#include <string>

namespace tsl::room {

// printf's "%1.<decimals>f".
std::string fixed(double value, int decimals);
// printf's "%1.6g".
std::string general6(double value);
// A time with an SI prefix and its unit: "1.2 s", "30.0 ms".
std::string prefixedTime(float seconds);
// A parameter's value as the table shows it, with or without its unit;
// a nonlinearity only when withXi (the band averages have none).
std::string formatParameter(Parameter parameter, float value, bool withUnits, bool withXi);

} // namespace tsl::room
