#pragma once
// The text form of object specifiers, shared by the bus server and the
// command-line client:
//
//   application
//   FFTAnalyzers[1]                  by index: 1 is the first, -1 the last
//   FFTAnalyzers["FFT Analyzer 2"]   by name
//   FFTAnalyzers{id="ASDV-123-4"}    by unique identifier
//   devices[1].inputChannels[2]      steps from the application down
//
// Keys are identifiers (letters, digits, underscores; not starting with a
// digit). Strings are in double quotes; the escapes are \" \\ \n \t \r and
// \xHH for other control characters.
// No white space outside strings. A leading "application." is allowed.

#include "ObjectSpecifier.h"
#include "ScriptErrors.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tsl {

class ScriptSpecifierText {
public:
    static constexpr std::size_t kMaxLength = 4096;
    static constexpr std::size_t kMaxSteps = 16;

    // The specifier, or none with error -1708 for malformed text (-1719 for
    // index 0). Parsed specifiers carry no container class names.
    static std::optional<ObjectSpecifier> parse(std::string_view text, ScriptError& error);
    static std::string format(const ObjectSpecifier& specifier);
    // A string literal as the parser reads it: quoted and escaped.
    static std::string quoted(std::string_view text);
    // What a quoted literal stands for; none when it is malformed or
    // followed by anything.
    static std::optional<std::string> unquoted(std::string_view text);
    static bool isKey(std::string_view text);
};

} // namespace tsl
