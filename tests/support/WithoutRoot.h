#pragma once
// Runs code in a child process without root's rights, for the tests of
// files that may not be read or written (root reads and writes anywhere).

#include <cstdio>
#include <functional>

#include <sys/wait.h>
#include <unistd.h>

namespace tsl::test {

// Answers what body answered in the child; false when the rights could not
// be dropped or the child did not exit.
inline bool runWithoutRoot(const std::function<bool()>& body)
{
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const bool dropped = ::geteuid() != 0 || (::setgid(65534) == 0 && ::setuid(65534) == 0);
        ::_exit(dropped && body() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace tsl::test
