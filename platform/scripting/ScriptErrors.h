#pragma once
// Error numbers of the scripting world beyond the three that commands set
// themselves (ScriptCommand.h), and the error a failed scripting step hands
// back: a number with its text, 0 while nothing failed.

#include "ScriptCommand.h"

#include <string>

namespace tsl {

// A value that cannot be made into the type asked for.
inline constexpr int kScriptErrorCoercion = -1700;
// A message (command) that no one handles; the same number as an invalid value.
inline constexpr int kScriptErrorNotUnderstood = kScriptErrorInvalidValue;
// The application did not answer in time.
inline constexpr int kScriptErrorTimedOut = -1712;
inline constexpr int kScriptErrorInvalidIndex = -1719;
inline constexpr int kScriptErrorNoSuchObject = -1728;
// The application is not running (not on the bus).
inline constexpr int kScriptErrorNotRunning = -600;
// A handler failed without saying why.
inline constexpr int kScriptErrorFailed = -10000;
// A read-only property was set.
inline constexpr int kScriptErrorAccessDenied = -10006;

struct ScriptError {
    int number = 0;
    std::string text;

    explicit operator bool() const { return number != 0; }
};

// Hands a failure met on the way to the command being carried out, unless
// it failed already: the first failure is the one that explains the answer.
// False when no command is being carried out on this thread.
inline bool reportToCurrentCommand(const std::string& text)
{
    ScriptCommand* command = ScriptCommand::current();
    if (!command)
        return false;
    if (command->errorNumber() == 0)
        command->setScriptError(kScriptErrorFailed, text);
    return true;
}

// A value the command's target refused, with the text that says which.
inline void reportInvalidValue(const std::string& text)
{
    if (ScriptCommand* command = ScriptCommand::current())
        command->setScriptError(kScriptErrorInvalidValue, text);
}

} // namespace tsl
