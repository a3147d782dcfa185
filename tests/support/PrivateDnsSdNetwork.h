#pragma once
// DNS-SD of the test's own, so that nothing is advertised beyond the test:
// the process moves into a network namespace with only its loopback (up)
// and a mount namespace in which /run/dbus and /run/avahi-daemon are empty
// folders of its own; there a dbus-daemon (as the system bus) and an
// avahi-daemon are started, children of ours, stopped by their PIDs.
//
//   int main(...) { PrivateDnsSdNetwork::enterNamespaces(); ... }   // before any thread
//   PrivateDnsSdNetwork network;   // in a test: the daemons
//
// Needs root (or CAP_SYS_ADMIN); where no namespace can be made, tests
// skip with the reason.

#include <string>
#include <sys/types.h>

namespace tsl::test {

class PrivateDnsSdNetwork {
public:
    // Call at the start of main, while the process has one thread. Answers
    // whether the process is now in namespaces of its own.
    static bool enterNamespaces();
    // Why enterNamespaces failed (empty when it did not).
    static const std::string& whyNot();
    static bool entered();

    // Starts the two daemons and waits until Avahi serves. Throws
    // std::runtime_error (with the daemon's log) when it does not.
    PrivateDnsSdNetwork();
    // The same, advertising under another host name on the interfaces
    // listed (comma-separated), for namespaces joined to each other.
    PrivateDnsSdNetwork(std::string hostName, std::string interfaces);
    ~PrivateDnsSdNetwork();
    PrivateDnsSdNetwork(const PrivateDnsSdNetwork&) = delete;
    PrivateDnsSdNetwork& operator=(const PrivateDnsSdNetwork&) = delete;

    // The host name the daemon advertises under.
    static constexpr const char* hostName = "tessaline-test";

private:
    void start();
    void stop();

    std::string hostName_;
    std::string interfaces_;
    std::string directory_;
    pid_t bus_ = -1;
    pid_t avahi_ = -1;
};

} // namespace tsl::test
