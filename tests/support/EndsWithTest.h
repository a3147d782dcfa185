#pragma once
// Processes a test starts (bus daemons, JACK servers, toy servers, the
// application) end with the test process even when it crashes or is killed
// before its fixtures can stop them: the kernel kills such a child when the
// thread that started it goes.

#include <csignal>
#include <string>
#include <sys/prctl.h>
#include <vector>

namespace tsl::test {

// For a child between fork and exec (QProcess::setChildProcessModifier).
inline void endWithTest() { prctl(PR_SET_PDEATHSIG, SIGKILL); }

// An argument vector for posix_spawn that runs argv the same way, as the
// same process, through util-linux's setpriv.
inline std::vector<std::string> endingWithTest(std::vector<std::string> argv)
{
    argv.insert(argv.begin(), {"setpriv", "--pdeathsig", "KILL", "--"});
    return argv;
}

} // namespace tsl::test
