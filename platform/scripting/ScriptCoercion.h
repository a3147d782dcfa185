#pragma once
// Converting what a script sends to the type a property or a parameter is
// declared with, as scripts expect: "12" and 12.0 make the integer 12, a
// four-character text makes a code, a text in specifier form makes an
// object, a single item makes a list of one. Reals must be finite.

#include "ScriptCommand.h"
#include "ScriptErrors.h"
#include "ScriptType.h"

#include <optional>
#include <string>

namespace tsl {

class ScriptCoercion {
public:
    // The parameter as the type asks for it; none with error -1700 when it
    // cannot be made into that type. Specifiers are not resolved here.
    static std::optional<ScriptParameter> coerce(const ScriptParameter& parameter, ScriptType type, ScriptError& error);
    // For messages, cut to a readable length: "abc", 12, 1.5, true,
    // {1, "x"}, FFTAnalyzers[1], missing value.
    static std::string describe(const ScriptParameter& parameter);
    // The shortest text that reads back as the same double.
    static std::string realText(double value);
};

} // namespace tsl
