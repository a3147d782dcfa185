// Installs the crash hand-off and then provokes one signal:
//   crash_handoff_probe REPORTER|- raise|fault|pipe|interrupt
// "raise" and "fault" should end the process by SIGSEGV after starting the
// reporter; "pipe" writes to a closed socket and exits 0 when that only
// failed; "interrupt" raises SIGINT inside the event loop and exits 0 when
// the loop ended normally.

#include "ZEVOCrashHandoff.h"

#include <QCoreApplication>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <cstring>

#include <sys/socket.h>
#include <unistd.h>

// A real invalid store, which the undefined-behaviour sanitizer must let
// reach the signal handler it is meant to provoke.
__attribute__((no_sanitize("undefined"))) static void storeThroughNull()
{
    volatile int* nowhere = nullptr;
    *nowhere = 1;
}

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    QCoreApplication app(argc, argv);
    const std::string reporter = std::strcmp(argv[1], "-") == 0 ? std::string() : argv[1];
    if (!ZEVOCrashHandoff::install(reporter))
        return 3;
    const std::string mode = argv[2];
    if (mode == "raise") {
        raise(SIGSEGV);
        return 4;
    }
    if (mode == "fault") {
        storeThroughNull();
        return 4;
    }
    if (mode == "pipe") {
        int pair[2];
        if (socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0)
            return 5;
        close(pair[1]);
        const ssize_t written = write(pair[0], "x", 1);
        return written < 0 && errno == EPIPE ? 0 : 6;
    }
    if (mode == "interrupt") {
        bool aboutToQuit = false;
        QObject::connect(&app, &QCoreApplication::aboutToQuit, [&] { aboutToQuit = true; });
        QTimer::singleShot(0, [] { raise(SIGINT); });
        const int status = QCoreApplication::exec();
        return status == 0 && aboutToQuit ? 0 : 7;
    }
    return 2;
}
