#pragma once
// Remote control as the application holds it: the one link, the peer
// browser and the proxy of the connected companion application (none or
// one), behind the interface the shell declares. It is the link's
// delegate: a connection made to us gets a fresh remote-role proxy named
// after the peer's host, a connection that ends takes its proxy with it,
// and each publication of our service tells the browser our name and
// starts it searching. Switching remote control off closes an open
// connection; switching it on while on closes it too, so no proxy is left
// without its link. Main thread.

#include "DnsSdService.h"
#include "ZEVORemoteControl.h"
#include "ZVOBonjourConnectionDelegate.h"
#include "ZVORemoteApp.h"

#include <QObject>

#include <memory>
#include <vector>

class ZVOBonjourBrowser;
class ZVOBonjourConnection;

class ZVORemoteAppLink : public QObject, public ZEVORemoteControl, public ZVOBonjourConnectionDelegate {
    Q_OBJECT

public:
    struct Parts {
        // The DNS-SD side of the link; Avahi's when none is given.
        std::unique_ptr<tsl::DnsSdService> advertiser;
        // The browser searches through the DNS-SD daemon.
        bool browseDaemon = true;
        // Opens a companion's launch URL; the desktop's when none is given.
        ZVORemoteApp::UrlOpener opener;
    };

    ZVORemoteAppLink();
    explicit ZVORemoteAppLink(Parts parts);
    ~ZVORemoteAppLink() override;

    ZVOBonjourConnection& link() { return *link_; }
    ZVOBonjourBrowser& browser() { return *browser_; }
    // The proxy of the connected application, when there is one.
    ZVORemoteApp* remoteApp() const { return apps_.empty() ? nullptr : apps_.front().get(); }

    // ZEVORemoteControl
    bool enableRemoteApps() const override { return enabled_; }
    void setEnableRemoteApps(bool enable) override;
    std::vector<std::string> bonjourDevices() const override;
    std::vector<tsl::ScriptableObject*> remoteApps() const override;
    bool connectBonjourDevice(const std::string& name) override;

    // ZVOBonjourConnectionDelegate
    void connectionServerDidStart(ZVOBonjourConnection* link) override;
    void connectionWasMade(ZVOBonjourConnection* link) override;
    void connectionEnded(ZVOBonjourConnection* link) override;

private:
    ZVORemoteApp& makeApp(const std::string& name);
    // Empties remoteApps; the link is left without listener.
    void dropApps();

    ZVORemoteApp::UrlOpener opener_;
    std::unique_ptr<ZVOBonjourConnection> link_;
    std::unique_ptr<ZVOBonjourBrowser> browser_;
    std::vector<std::unique_ptr<ZVORemoteApp>> apps_;
    // Dropped proxies live to the next turn of the loop: one may be the
    // caller of the callback that dropped it.
    std::vector<std::unique_ptr<ZVORemoteApp>> dropped_;
    bool enabled_ = false;
};
