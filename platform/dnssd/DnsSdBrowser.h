#pragma once
// Finds the services of one DNS-SD type in one domain and resolves each to
// a host, an address and a port. Main thread; the events are called from
// its event loop.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace tsl {

struct DnsSdPeer {
    std::string name;
    std::string type;
    std::string domain;
    std::string hostName;
    std::string address; // numeric, IPv4 or IPv6
    std::uint16_t port = 0;
    int interfaceIndex = -1;
    // Published on this host (by any program of it).
    bool local = false;
};

class DnsSdBrowser {
public:
    struct Events {
        // A service was found and resolved; one call for each interface
        // and protocol it is seen on.
        std::function<void(const DnsSdPeer& peer)> found;
        // A service of that name went away on one interface.
        std::function<void(const std::string& name, int interfaceIndex)> removed;
        // Browsing stopped: no daemon, or the daemon went away.
        std::function<void(const std::string& message)> failed;
    };

    DnsSdBrowser(std::string type, std::string domain, Events events);
    ~DnsSdBrowser();
    DnsSdBrowser(const DnsSdBrowser&) = delete;
    DnsSdBrowser& operator=(const DnsSdBrowser&) = delete;

    // Answers false (after events.failed) when there is no daemon.
    bool start();
    void stop();

private:
    struct Avahi;
    std::string type_;
    std::string domain_;
    Events events_;
    std::unique_ptr<Avahi> avahi_;
};

} // namespace tsl
