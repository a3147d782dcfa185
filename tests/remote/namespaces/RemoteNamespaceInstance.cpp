// One Tessaline in namespaces of its own, for the two-instance test: it
// enters a network and mount namespace (PrivateDnsSdNetwork), says so on
// standard output ("ns"), waits for the test to move its end of a veth pair
// in, gives it an address, starts the namespace's system bus and Avahi on
// that interface only, a session bus of its own and the application with a
// home of its own, then says "bus <address>". SIGTERM stops them all by
// their PIDs.
//
// usage: remote_namespace_instance HOST INTERFACE ADDRESS/PREFIX TESSALINE

#include "ChildProcess.h"
#include "PrivateDnsSdNetwork.h"
#include "PrivateSessionBus.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

int run(const std::vector<std::string>& argv)
{
    pid_t pid = tsl::test::spawnChild(argv, -1, -1);
    int status = 0;
    if (pid <= 0 || waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void say(const std::string& line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s HOST INTERFACE ADDRESS/PREFIX TESSALINE\n", argv[0]);
        return 2;
    }
    const std::string host = argv[1], interface = argv[2], address = argv[3], tessaline = argv[4];
    // SIGTERM is taken by sigwait below, so the children are stopped in order.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTERM);
    sigprocmask(SIG_BLOCK, &stop, nullptr);

    if (!tsl::test::PrivateDnsSdNetwork::enterNamespaces()) {
        say("fail " + tsl::test::PrivateDnsSdNetwork::whyNot());
        return 0;
    }
    say("ns");
    for (int i = 0; run({"ip", "link", "show", interface}) != 0; ++i) {
        if (i > 6000) {
            say("fail the interface " + interface + " never came");
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (run({"ip", "addr", "add", address, "dev", interface}) != 0
        || run({"ip", "link", "set", interface, "up", "multicast", "on"}) != 0) {
        say("fail cannot configure " + interface);
        return 1;
    }

    std::unique_ptr<tsl::test::PrivateDnsSdNetwork> network;
    std::unique_ptr<tsl::test::PrivateSessionBus> bus;
    std::string home = (std::filesystem::temp_directory_path() / ("tessaline-" + host + "-XXXXXX")).string();
    pid_t app = -1;
    try {
        network = std::make_unique<tsl::test::PrivateDnsSdNetwork>(host, interface);
        bus = std::make_unique<tsl::test::PrivateSessionBus>();
        if (!mkdtemp(home.data()))
            throw std::runtime_error("no home folder");
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        const int log = open((home + "/tessaline.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        app = tsl::test::spawnChild({tessaline}, log, log);
        if (log >= 0)
            close(log);
        if (app <= 0)
            throw std::runtime_error("cannot run " + tessaline);
    } catch (const std::exception& e) {
        say(std::string("fail ") + e.what());
        return 1;
    }
    say("bus " + bus->address() + " " + home);
    int signal = 0;
    sigwait(&stop, &signal);
    tsl::test::stopChild(app);
    bus.reset();
    network.reset();
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    return 0;
}
