#pragma once
// A program started by a test as a child of its own (not forked away), so
// that it is reaped when stopped, and ending with the test if it dies.

#include <string>
#include <sys/types.h>
#include <vector>

namespace tsl::test {

// Runs argv (found on PATH) with its standard output to outFd and its
// standard error to errFd (-1: /dev/null). Answers the PID, or -1.
pid_t spawnChild(const std::vector<std::string>& argv, int outFd, int errFd);

// SIGTERM, a few seconds' grace, then SIGKILL; pid becomes -1.
void stopChild(pid_t& pid);

} // namespace tsl::test
