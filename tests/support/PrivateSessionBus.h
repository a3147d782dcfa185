#pragma once
// A session bus of our own: a dbus-daemon started for one test process (or
// benchmark) with a configuration in a temporary directory, listening on a
// socket there, with DBUS_SESSION_BUS_ADDRESS pointing at it while it
// lives. A child of ours, stopped by its PID; the user's own bus is never
// touched.

#include <string>
#include <sys/types.h>

namespace tsl::test {

class PrivateSessionBus {
public:
    // Throws std::runtime_error when the daemon does not start.
    PrivateSessionBus();
    ~PrivateSessionBus();
    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

    const std::string& address() const { return address_; }

private:
    void start();
    void stop();

    std::string directory_;
    std::string address_;
    pid_t pid_ = -1;
    std::string previousAddress_;
    bool hadAddress_ = false;
};

} // namespace tsl::test
