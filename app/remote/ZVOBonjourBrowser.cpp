/*
 * Keeps a list of peers fed by the events of a DNS-SD search. setConnection supplies the type to
 * look for and the own name to leave out, start opens the search, and found and lost merge its
 * events by peer name. stop and a failed search both empty the list, so that a later start begins
 * afresh. Call setConnection before start when the link has its own type, since start otherwise
 * falls back to the default one.
 */
#include "ZVOBonjourBrowser.h"

#include "DnsSdBrowser.h"
#include "ZVOBonjourConnection.h"
#include "ZVORemoteDiagnostics.h"

#include <algorithm>

ZVOBonjourBrowser::ZVOBonjourBrowser(bool useDaemon) : useDaemon_(useDaemon) {}

ZVOBonjourBrowser::~ZVOBonjourBrowser() = default;

void ZVOBonjourBrowser::setConnection(const ZVOBonjourConnection& link)
{
    type_ = link.type().empty() ? std::string(ZVOBonjourConnection::ServiceType) : link.type();
    localName_ = link.registeredName();
    // Our own service, listed before it was ours under this name.
    if (localName_)
        std::erase_if(services_, [this](const Service& s) { return s.name == *localName_; });
}

void ZVOBonjourBrowser::start()
{
    // Peers already listed also block a start; stop clears them first.
    if (searching_ || !services_.empty())
        return;
    searching_ = true;
    if (!useDaemon_)
        return;
    if (type_.empty())
        type_ = std::string(ZVOBonjourConnection::ServiceType);
    search_ = std::make_unique<tsl::DnsSdBrowser>(
        type_, std::string(ZVOBonjourConnection::ServiceDomain),
        tsl::DnsSdBrowser::Events {
            [this](const tsl::DnsSdPeer& peer) { found(peer); },
            [this](const std::string& name, int interfaceIndex) { lost(name, interfaceIndex); },
            [this](const std::string& message) {
                ZVORemoteSay("Remote control finds no peers: %s\n", message);
                // The next start replaces the failed search (not inside its own call).
                searching_ = false;
                services_.clear();
            },
        });
    if (!search_->start()) {
        // Once start has returned, the failed search can be destroyed here, which its own message
        // callback must not do.
        search_.reset();
        searching_ = false;
    }
}

void ZVOBonjourBrowser::stop()
{
    search_.reset();
    searching_ = false;
    services_.clear();
}

void ZVOBonjourBrowser::found(const tsl::DnsSdPeer& peer)
{
    // Until a type is set, peers of any type are taken.
    if (!type_.empty() && peer.type != type_)
        return;
    if (localName_ && peer.name == *localName_)
        return;
    for (Service& s : services_)
        if (s.name == peer.name) {
            if (std::find(s.interfaces.begin(), s.interfaces.end(), peer.interfaceIndex) == s.interfaces.end())
                s.interfaces.push_back(peer.interfaceIndex);
            return;
        }
    services_.push_back({peer.name, peer.hostName, peer.address, peer.port, {peer.interfaceIndex}});
}

void ZVOBonjourBrowser::lost(const std::string& name, int interfaceIndex)
{
    const auto it = std::find_if(services_.begin(), services_.end(), [&](const Service& s) { return s.name == name; });
    if (it == services_.end())
        return;
    // A peer found on interfaces 4 and 7 keeps {7} after lost(name, 4) and leaves the list after
    // lost(name, 7).
    std::erase(it->interfaces, interfaceIndex);
    if (it->interfaces.empty())
        services_.erase(it);
}

// The pointer leads into the list, so it holds only until the list next changes.
const ZVOBonjourBrowser::Service* ZVOBonjourBrowser::serviceNamed(const std::string& name) const
{
    const auto it = std::find_if(services_.begin(), services_.end(), [&](const Service& s) { return s.name == name; });
    return it == services_.end() ? nullptr : &*it;
}

std::optional<std::string> ZVOBonjourBrowser::hostAt(const std::string& address) const
{
    // A peer without a host name is passed over, and the search goes on to the next at that
    // address.
    for (const Service& s : services_)
        if (s.address == address && !s.hostName.empty())
            return s.hostName;
    return std::nullopt;
}
