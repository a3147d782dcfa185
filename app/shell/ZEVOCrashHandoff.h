#pragma once
// What the process does on signals.
//
// SIGPIPE is ignored: a peer that went away shows up as a failed write
// (sockets send with MSG_NOSIGNAL besides). SIGINT quits the application
// normally, through its event loop. The fatal signals SIGILL, SIGBUS,
// SIGTRAP, SIGFPE, SIGSEGV and SIGSYS hand the crash to the crash-reporter
// program when one is installed: the handler starts it with two texts, the
// product's name and the crash-dialog setting to restore ("prompt": this
// system has no crash dialog of its own to switch off), then restores the
// signal's default action and raises the signal again, so that the process
// ends as it would have without the handler. Everything the handler uses is
// prepared by install(); inside the signal it only forks and execs.
//
// No system setting is read or changed.

#include <string>

class ZEVOCrashHandoff {
public:
    // The crash reporter's file name, looked for beside the executable and
    // in ../libexec/tessaline.
    static constexpr const char* kReporterName = "tessaline-crash-reporter";

    // The reporter of this installation, or empty when none is installed.
    static std::string findReporter();

    // Installs the handlers, with reporter (an executable's path, or empty
    // for none) as the program to start. Each handler that cannot be
    // installed writes "Failed to install signal handler for SIGxxx".
    // Answers whether all were installed. Call it once, early, from the main
    // thread.
    static bool install(const std::string& reporter);
};
