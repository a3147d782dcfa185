#pragma once
// Runs a program through the shell and reads what it prints: the readers we
// did not write (Python with numpy, scipy and soundfile) that numeric and
// file tests check against.

#include <string>

namespace tsl::test {

struct CommandResult {
    // The exit status; -1 when the command could not start or did not exit.
    int exitCode = -1;
    // What it wrote to its standard output.
    std::string output;
};

// text in single quotes, safe as one shell word.
std::string shellQuote(const std::string& text);

CommandResult runCommand(const std::string& command);

// Runs a Python script of the source tree (its path from the tree's root)
// with Debian's interpreter, never a user's environment.
CommandResult runReferenceScript(const std::string& script, const std::string& arguments);

} // namespace tsl::test
