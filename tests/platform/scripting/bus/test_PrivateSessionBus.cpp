// A test process that dies without its fixtures' clean-up (a crash, a
// sanitizer's abort, ctest's kill at its time-out) takes its bus daemon
// with it.

#include "PrivateSessionBus.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using tsl::test::PrivateSessionBus;

namespace {

// The socket of a "unix:path=…,guid=…" address.
std::string socketPath(const std::string& address)
{
    const std::string prefix = "unix:path=";
    if (address.rfind(prefix, 0) != 0)
        return {};
    // For "unix:path=/tmp/bus,guid=12" the comma is at 18 and the prefix is 10 long, so 8
    // characters remain: "/tmp/bus". With no comma, the huge npos makes substr run to the end.
    return address.substr(prefix.size(), address.find(',') - prefix.size());
}

bool accepting(const std::string& path)
{
    sockaddr_un where {};
    where.sun_family = AF_UNIX;
    // The >= keeps one byte for the terminating zero, which the copy below includes.
    if (path.size() >= sizeof where.sun_path)
        return false;
    std::memcpy(where.sun_path, path.c_str(), path.size() + 1);
    const int s = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Connecting is the test, not the file's existence, because a socket file can outlast the
    // process that listened on it.
    const bool connected = connect(s, reinterpret_cast<const sockaddr*>(&where), sizeof where) == 0;
    close(s);
    return connected;
}

TEST(PrivateSessionBus, ItsDaemonEndsWhenTheTestProcessDiesWithoutCleanUp)
{
    // The child sends the bus address through report. It then blocks on hold until the parent
    // closes the writing end.
    int report[2];
    int hold[2];
    // Close-on-exec, so that the daemon holds no end of them.
    ASSERT_EQ(pipe2(report, O_CLOEXEC), 0);
    ASSERT_EQ(pipe2(hold, O_CLOEXEC), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(report[0]);
        // Without this the child would itself keep hold open for writing, and its read would never
        // see the end.
        close(hold[1]);
        auto* bus = new PrivateSessionBus; // never destroyed, as in a crash
        const std::string& address = bus->address();
        if (write(report[1], address.c_str(), address.size()) < 0)
            _exit(2);
        close(report[1]);
        char ignored;
        while (read(hold[0], &ignored, 1) > 0) {}
        // _exit runs no destructors and no exit handlers, so the bus object gets no chance to stop
        // its daemon.
        _exit(0);
    }
    close(report[1]);
    close(hold[0]);
    std::string address;
    char chunk[256];
    for (ssize_t n; (n = read(report[0], chunk, sizeof chunk)) > 0;)
        address.append(chunk, static_cast<std::size_t>(n));
    close(report[0]);
    const std::string path = socketPath(address);
    ASSERT_FALSE(path.empty()) << address;
    EXPECT_TRUE(accepting(path));

    close(hold[1]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The daemon ends on its own time after the child, so its socket is polled, for 30 seconds at
    // most.
    while (accepting(path) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(accepting(path)) << "the daemon outlived its test process";
    std::error_code ignored;
    std::filesystem::remove_all(std::filesystem::path(path).parent_path(), ignored);
}

} // namespace
