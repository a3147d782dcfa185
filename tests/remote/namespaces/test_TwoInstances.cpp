// Two Tessalines, each in network and mount namespaces of its own with its
// own system bus, Avahi, session bus and home, joined by a veth pair and
// nothing else (the test itself runs in a network namespace of its own, so
// no route leads off the machine). Each finds the other, never itself, and
// one connects to the other by name through a script.

#include "ChildProcess.h"
#include "ShellCommand.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <unistd.h>

namespace {

// A script answer is a process each time: ask every 200 ms.
bool eventually(const std::function<bool()>& pred, std::chrono::seconds limit = std::chrono::seconds(60))
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return true;
}

std::string& whyNoNamespace()
{
    static std::string text;
    return text;
}

// One instance: its helper process, the lines it says, its session bus.
class Instance {
public:
    Instance(const std::string& host, const std::string& interface, const std::string& address) : host_(host)
    {
        int out[2];
        if (pipe2(out, O_CLOEXEC) != 0)
            return;
        pid_ = tsl::test::spawnChild({REMOTE_NAMESPACE_INSTANCE, host, interface, address, TESSALINE_EXECUTABLE},
                                     out[1], -1);
        close(out[1]);
        fd_ = out[0];
    }
    ~Instance()
    {
        tsl::test::stopChild(pid_);
        if (fd_ >= 0)
            close(fd_);
    }
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    // The next line the helper says, or "" when none comes in time.
    std::string line(std::chrono::seconds limit = std::chrono::seconds(120))
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        for (;;) {
            const std::size_t end = pending_.find('\n');
            if (end != std::string::npos) {
                std::string l = pending_.substr(0, end);
                pending_.erase(0, end + 1);
                return l;
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd p {fd_, POLLIN, 0};
            if (fd_ < 0 || left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0)
                return {};
            char buffer[512];
            const ssize_t n = read(fd_, buffer, sizeof buffer);
            if (n <= 0)
                return {};
            pending_.append(buffer, static_cast<std::size_t>(n));
        }
    }

    void setBus(const std::string& address) { bus_ = address; }
    pid_t pid() const { return pid_; }
    const std::string& host() const { return host_; }

    // tessaline-script against this instance's session bus.
    tsl::test::CommandResult script(const std::string& arguments) const
    {
        return tsl::test::runCommand("DBUS_SESSION_BUS_ADDRESS=" + tsl::test::shellQuote(bus_) + " "
                                     + tsl::test::shellQuote(TESSALINE_SCRIPT) + " " + arguments + " 2>&1");
    }

private:
    std::string host_;
    pid_t pid_ = -1;
    int fd_ = -1;
    std::string pending_;
    std::string bus_;
};

} // namespace

TEST(RemoteTwoInstances, EachFindsTheOtherAndOneConnects)
{
    if (!whyNoNamespace().empty())
        GTEST_SKIP() << whyNoNamespace();
    Instance a("tessaline-a", "veth-a", "10.77.0.1/24");
    Instance b("tessaline-b", "veth-b", "10.77.0.2/24");
    for (Instance* i : {&a, &b}) {
        const std::string said = i->line();
        if (said.rfind("fail ", 0) == 0)
            GTEST_SKIP() << i->host() << ": " << said;
        ASSERT_EQ(said, "ns") << i->host();
    }
    // The pair joins the two namespaces and nothing else.
    ASSERT_EQ(tsl::test::runCommand("ip link add veth-a type veth peer name veth-b").exitCode, 0);
    ASSERT_EQ(tsl::test::runCommand("ip link set veth-a netns " + std::to_string(a.pid())).exitCode, 0);
    ASSERT_EQ(tsl::test::runCommand("ip link set veth-b netns " + std::to_string(b.pid())).exitCode, 0);
    for (Instance* i : {&a, &b}) {
        const std::string said = i->line();
        ASSERT_EQ(said.rfind("bus ", 0), 0u) << i->host() << ": " << said;
        const std::string rest = said.substr(4);
        i->setBus(rest.substr(0, rest.find(' ')));
        ASSERT_TRUE(eventually([&] { return i->script("count devices").exitCode == 0; }, std::chrono::seconds(120)))
            << i->host() << " never served scripts: " << i->script("count devices").output;
    }

    // Each sees the other, never itself.
    for (auto [self, other] : {std::pair {&a, &b}, std::pair {&b, &a}}) {
        EXPECT_TRUE(eventually([&] {
            return self->script("get application bonjourDevices").output.find(other->host()) != std::string::npos;
        })) << self->host()
            << ": " << self->script("get application bonjourDevices").output;
        EXPECT_EQ(self->script("get application bonjourDevices").output.find(self->host()), std::string::npos)
            << self->host();
    }

    EXPECT_EQ(a.script("'connect remote device' nobody").output, "false\n");
    const tsl::test::CommandResult connected = a.script("'connect remote device' tessaline-b");
    EXPECT_EQ(connected.output, "true\n");
    EXPECT_EQ(a.script("count remoteApps").output, "1\n");
    EXPECT_EQ(a.script("get 'remoteApps[1]' name").output, "tessaline-b\n");
    EXPECT_TRUE(eventually([&] { return b.script("count remoteApps").output == "1\n"; }))
        << b.script("count remoteApps").output;
    EXPECT_EQ(b.script("get 'remoteApps[1]' name").output, "tessaline-a.local\n") << "the peer's host name";
    EXPECT_TRUE(eventually([&] { return b.script("get 'remoteApps[1]' connected").output == "true\n"; }));
}

int main(int argc, char** argv)
{
    // The veth pair is made in a network namespace of the test's own.
    if (unshare(CLONE_NEWNET) != 0)
        whyNoNamespace() = std::string("no network namespace of our own: ") + std::strerror(errno);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
