/*
 * Prepares how the process reacts to signals and carries it out. install() fills static buffers
 * and the argument array before it registers any handler, so a crash finds its data ready. A fatal
 * signal forks a child for the reporter, then lets the process die by the default action. SIGINT
 * takes another path: its handler only sends a byte through a socket pair, and the event loop
 * quits when it reads it.
 */
#include "ZEVOCrashHandoff.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr std::size_t kTextSize = 128;
constexpr std::size_t kPathSize = 4096;

// Prepared at install(): the handler reads these and nothing else.
char gReporter[kPathSize];
char gProduct[kTextSize];
char gSetting[kTextSize];
// Points into the buffers above, so the handler has nothing to allocate; the last entry is null
// because execv() reads up to it.
char* gArguments[4];
bool gHasReporter = false;

// The write end wakes the event loop for SIGINT.
int gInterruptPipe[2] = {-1, -1};

void copyText(char* buffer, std::size_t size, const std::string& text)
{
    // Longer texts are cut, never written past the buffer.
    std::strncpy(buffer, text.c_str(), size - 1);
    buffer[size - 1] = '\0';
}

void fatalSignalHandler(int signal)
{
    if (gHasReporter) {
        // If exec fails, the child leaves through _exit(), which skips the exit handlers and stdio
        // buffers copied from the parent. A failed fork() gives -1, and the process goes straight
        // on to the default action.
        const pid_t child = fork();
        if (child == 0) {
            execv(gReporter, gArguments);
            _exit(127);
        }
    }
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    // The signal is blocked while its own handler runs, so the one raised below stays pending and
    // takes effect on return.
    sigaction(signal, &standard, nullptr);
    // A fault re-runs its instruction on return; a signal that was sent must
    // be delivered again to end the process.
    raise(signal);
}

void interruptHandler(int)
{
    const char byte = 1;
    const ssize_t written = write(gInterruptPipe[1], &byte, 1);
    (void)written;
}

bool installHandler(int signal, void (*handler)(int), const char* name)
{
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    if (sigaction(signal, &action, nullptr) == 0)
        return true;
    std::fprintf(stderr, "Failed to install signal handler for %s\n", name);
    return false;
}

bool installInterrupt()
{
    if (gInterruptPipe[0] < 0) {
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, gInterruptPipe) != 0) {
            std::fprintf(stderr, "Failed to install signal handler for SIGINT\n");
            return false;
        }
        // With a full buffer the handler's write fails instead of blocking; the lost byte does not
        // matter, as the unread ones already wake the loop.
        fcntl(gInterruptPipe[1], F_SETFL, O_NONBLOCK);
        if (QCoreApplication* app = QCoreApplication::instance()) {
            auto* notifier = new QSocketNotifier(gInterruptPipe[0], QSocketNotifier::Read, app);
            QObject::connect(notifier, &QSocketNotifier::activated, app, [] {
                char byte = 0;
                const ssize_t got = read(gInterruptPipe[0], &byte, 1);
                (void)got;
                QCoreApplication::quit();
            });
        }
    }
    return installHandler(SIGINT, interruptHandler, "SIGINT");
}

} // namespace

std::string ZEVOCrashHandoff::findReporter()
{
    const QString dir = QCoreApplication::applicationDirPath();
    for (const QString& candidate : {dir + QLatin1Char('/') + QLatin1String(kReporterName),
                                     dir + QStringLiteral("/../libexec/tessaline/") + QLatin1String(kReporterName)}) {
        const QFileInfo info(candidate);
        if (info.isFile() && info.isExecutable())
            return info.absoluteFilePath().toStdString();
    }
    return {};
}

bool ZEVOCrashHandoff::install(const std::string& reporter)
{
    copyText(gProduct, kTextSize, "Tessaline");
    copyText(gSetting, kTextSize, "prompt");
    // The path needs room for its terminator: 4095 characters fit, 4096 count as no reporter,
    // since a cut path would name another file.
    gHasReporter = !reporter.empty() && reporter.size() < kPathSize;
    copyText(gReporter, kPathSize, gHasReporter ? reporter : std::string());
    gArguments[0] = gReporter;
    gArguments[1] = gProduct;
    gArguments[2] = gSetting;
    gArguments[3] = nullptr;

    static const struct {
        int number;
        const char* name;
    } fatal[] = {{SIGILL, "SIGILL"}, {SIGBUS, "SIGBUS"},   {SIGTRAP, "SIGTRAP"},
                 {SIGFPE, "SIGFPE"}, {SIGSEGV, "SIGSEGV"}, {SIGSYS, "SIGSYS"}};
    bool all = true;
    // The call stands before "&& all" so that one failure does not keep the remaining handlers
    // from being installed.
    for (const auto& s : fatal)
        all = installHandler(s.number, fatalSignalHandler, s.name) && all;

    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    if (sigaction(SIGPIPE, &ignore, nullptr) != 0) {
        std::fprintf(stderr, "Failed to install signal handler for SIGPIPE\n");
        all = false;
    }
    return installInterrupt() && all;
}
