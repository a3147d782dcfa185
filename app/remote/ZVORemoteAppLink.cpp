/*
 * Ties one link, one peer browser and at most one application proxy together. A proxy is made when
 * connectBonjourDevice dials a browsed name or when the link reports a connection, and both paths
 * drop the previous one first. The link's listener moves in step with that: makeApp sets it,
 * dropApps clears it. A proxy taken out of apps_ waits in dropped_ until the event loop turns.
 */
#include "ZVORemoteAppLink.h"

#include "DnsSdService.h"
#include "ZVOBonjourBrowser.h"
#include "ZVOBonjourConnection.h"

#include <QTimer>

ZVORemoteAppLink::ZVORemoteAppLink() : ZVORemoteAppLink(Parts {}) {}

ZVORemoteAppLink::ZVORemoteAppLink(Parts parts)
    : opener_(std::move(parts.opener)),
      link_(std::make_unique<ZVOBonjourConnection>(parts.advertiser ? std::move(parts.advertiser)
                                                                    : tsl::makeAvahiDnsSdService())),
      browser_(std::make_unique<ZVOBonjourBrowser>(parts.browseDaemon))
{
    // Set last, because the callbacks use browser_, which must exist by then.
    link_->setDelegate(this);
}

ZVORemoteAppLink::~ZVORemoteAppLink()
{
    // Both pointers are cleared before the proxies go: link_ is destroyed after this body and must
    // not call a freed proxy or this half-destroyed object.
    link_->setListener(nullptr);
    link_->setDelegate(nullptr);
    apps_.clear();
    dropped_.clear();
}

void ZVORemoteAppLink::setEnableRemoteApps(bool enable)
{
    if (enable) {
        // Listening anew resets the link: an open connection ends with
        // its proxy rather than leaving it without a working link.
        if (link_->hasConnection())
            dropApps();
        link_->initialize();
    } else {
        link_->stop();
        // Closed, not left open with its messages dropped.
        link_->setup();
        dropApps();
    }
    enabled_ = enable;
}

std::vector<std::string> ZVORemoteAppLink::bonjourDevices() const
{
    std::vector<std::string> names;
    for (const ZVOBonjourBrowser::Service& s : browser_->services())
        names.push_back(s.name);
    return names;
}

std::vector<tsl::ScriptableObject*> ZVORemoteAppLink::remoteApps() const
{
    std::vector<tsl::ScriptableObject*> list;
    for (const auto& app : apps_)
        list.push_back(app.get());
    return list;
}

bool ZVORemoteAppLink::connectBonjourDevice(const std::string& name)
{
    const ZVOBonjourBrowser::Service* service = browser_->serviceNamed(name);
    if (!service)
        return false;
    // Copied so that nothing below depends on the browser's own record staying in place.
    const ZVOBonjourBrowser::Service target = *service;
    dropApps();
    // The proxy listens before the connection can say anything.
    makeApp(target.name);
    return link_->connectToService(QString::fromStdString(target.address), target.port);
}

ZVORemoteApp& ZVORemoteAppLink::makeApp(const std::string& name)
{
    auto app = std::make_unique<ZVORemoteApp>(opener_);
    app->setIsRemote(true);
    app->setConnection(link_.get());
    app->setName(name);
    // The application root: scripts reach it as remoteApps[1].
    app->setContainer(nullptr, "remoteApps");
    link_->setListener(app.get());
    apps_.push_back(std::move(app));
    return *apps_.back();
}

void ZVORemoteAppLink::dropApps()
{
    // Cleared before the early return too, so no listener remains even when there is no proxy to
    // drop.
    link_->setListener(nullptr);
    if (apps_.empty())
        return;
    for (auto& app : apps_)
        dropped_.push_back(std::move(app));
    apps_.clear();
    // Bound to this object, so the timer does not fire once it is destroyed; the destructor then
    // empties dropped_ itself.
    QTimer::singleShot(0, this, [this] { dropped_.clear(); });
}

void ZVORemoteAppLink::connectionServerDidStart(ZVOBonjourConnection* link)
{
    if (link != link_.get())
        return;
    browser_->setConnection(*link_);
    if (!browser_->isSearching())
        browser_->start();
}

void ZVORemoteAppLink::connectionWasMade(ZVOBonjourConnection* link)
{
    if (link != link_.get())
        return;
    dropApps();
    const std::string address = link_->peerAddress();
    // The peer's address serves as the name when the browser knows no host at it.
    makeApp(browser_->hostAt(address).value_or(address));
}

void ZVORemoteAppLink::connectionEnded(ZVOBonjourConnection* link)
{
    if (link == link_.get())
        dropApps();
}
