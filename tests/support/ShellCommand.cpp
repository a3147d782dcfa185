/*
 * Runs command lines through popen and returns their standard output with the exit code.
 */
#include "ShellCommand.h"

#include <cstdio>
#include <filesystem>

#include <sys/wait.h>

namespace tsl::test {

std::string shellQuote(const std::string& text)
{
    std::string quoted = "'";
    // A quote closes the word, adds an escaped quote and reopens it: it's becomes 'it'\''s'.
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

CommandResult runCommand(const std::string& command)
{
    CommandResult result;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return result;
    char chunk[65536];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;)
        result.output.append(chunk, n);
    const int status = ::pclose(pipe);
    // A shell ended by a signal has no exit status and gives -1.
    result.exitCode = status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

CommandResult runReferenceScript(const std::string& script, const std::string& arguments)
{
    const std::filesystem::path path = std::filesystem::path(TESSALINE_SOURCE_DIR) / script;
    // The arguments go in unquoted, so callers quote each word themselves.
    return runCommand("/usr/bin/python3 " + shellQuote(path.string()) + " " + arguments);
}

} // namespace tsl::test
