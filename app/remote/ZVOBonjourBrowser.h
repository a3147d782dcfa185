#pragma once
// Lists the peers that advertise the remote-control service, in the order
// found, leaving out the application's own service (recognised by the name
// the link registered, taken anew at each publication). A service seen on
// several interfaces is one peer, resolved as it was first found, and goes
// once it is gone from all; of two peers of one name the first found wins.
// Without a daemon the search fails with a line and the list stays empty;
// the next publication tries again. Main thread.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ZVOBonjourConnection;

namespace tsl {
class DnsSdBrowser;
struct DnsSdPeer;
}

class ZVOBonjourBrowser {
public:
    struct Service {
        std::string name;
        std::string hostName;
        std::string address;
        std::uint16_t port = 0;
        std::vector<int> interfaces;
    };

    // Through the DNS-SD daemon; without it, a test hands the finds in.
    explicit ZVOBonjourBrowser(bool useDaemon = true);
    ~ZVOBonjourBrowser();
    ZVOBonjourBrowser(const ZVOBonjourBrowser&) = delete;
    ZVOBonjourBrowser& operator=(const ZVOBonjourBrowser&) = delete;

    // Takes the link's service type and its name as registered now.
    void setConnection(const ZVOBonjourConnection& link);
    const std::optional<std::string>& localName() const { return localName_; }

    // Starts the search for the link's type in "local", when none runs.
    void start();
    // Stops it and forgets the peers.
    void stop();
    bool isSearching() const { return searching_; }

    // The search's events.
    void found(const tsl::DnsSdPeer& peer);
    void lost(const std::string& name, int interfaceIndex);

    const std::vector<Service>& services() const { return services_; }
    // The first peer of that name.
    const Service* serviceNamed(const std::string& name) const;
    // The host name of the peer at that address, when one is listed there.
    std::optional<std::string> hostAt(const std::string& address) const;

private:
    bool useDaemon_;
    bool searching_ = false;
    std::string type_;
    std::optional<std::string> localName_;
    std::vector<Service> services_;
    std::unique_ptr<tsl::DnsSdBrowser> search_;
};
