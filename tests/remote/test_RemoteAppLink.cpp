// The application's remote control on 127.0.0.1 with a stand-in for
// DNS-SD: the peer browser's list, the proxy made for each connection, and
// the switch.

#include "DnsSdBrowser.h"
#include "RecordingDnsSdService.h"
#include "RemoteLinkDoubles.h"
#include "RemoteTestPeer.h"
#include "ZVOBonjourBrowser.h"
#include "ZVOBonjourConnection.h"
#include "ZVORemoteAppLink.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

using namespace std::string_literals;
using tsl::test::pumpFor;
using tsl::test::pumpUntil;

namespace {

// A peer as the browser would find it. The host name is made from the service name, "lab-a" giving
// "lab-a-host.local", which the hostAt() check relies on. The same name with another interface
// index is the same peer seen a second time.
tsl::DnsSdPeer peer(const std::string& name, const std::string& address, std::uint16_t port, int interfaceIndex = 1)
{
    tsl::DnsSdPeer p;
    p.name = name;
    p.type = "_vorlaneappctl._tcp";
    p.domain = "local";
    p.hostName = name + "-host.local";
    p.address = address;
    p.port = port;
    p.interfaceIndex = interfaceIndex;
    return p;
}

// Keeps the browser's order, so the comparisons check the order as well as the names.
std::vector<std::string> names(const ZVOBonjourBrowser& browser)
{
    std::vector<std::string> list;
    for (const auto& s : browser.services())
        list.push_back(s.name);
    return list;
}

// The link listens on a real local port, while DNS-SD is replaced: publication goes to a recorder,
// the daemon is not browsed, and a test announces peers itself through browser().found(). URLs are
// recorded instead of opened.
class RemoteAppLinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ZVORemoteAppLink::Parts parts;
        parts.advertiser = std::make_unique<tsl::test::RecordingDnsSdService>(dnssd);
        parts.browseDaemon = false;
        parts.opener = [this](const QUrl& url) {
            opened.push_back(url);
            return true;
        };
        remote = std::make_unique<ZVORemoteAppLink>(std::move(parts));
        // The switch is what starts listening, so it must be on before a test asks for the server
        // port.
        remote->setEnableRemoteApps(true);
        ASSERT_TRUE(remote->link().isListening());
    }

    // Connects a peer and runs the loop until its proxy exists and the first bytes have reached
    // it. The wait is for exactly one proxy, so call this only when no other connection is open.
    std::unique_ptr<tsl::test::RemoteTestPeer> connectPeer()
    {
        auto p = std::make_unique<tsl::test::RemoteTestPeer>(remote->link().serverPort());
        EXPECT_TRUE(p->connected());
        EXPECT_TRUE(pumpUntil([&] { return remote->remoteApps().size() == 1 && p->readCount() > 0; }));
        return p;
    }

    // Declared before the application's link, so both records outlive it: the advertiser writes to
    // dnssd, and the opener reaches opened through this fixture.
    tsl::test::RecordingDnsSdService::Log dnssd;
    std::vector<QUrl> opened;
    std::unique_ptr<ZVORemoteAppLink> remote;
};

} // namespace

TEST(RemotePeerBrowser, ListsPeersInOrderWithoutItsOwnService)
{
    tsl::test::RecordingDnsSdService::Log log;
    ZVOBonjourConnection link(std::make_unique<tsl::test::RecordingDnsSdService>(log));
    ASSERT_TRUE(link.initialize());
    ZVOBonjourBrowser browser(false);
    // The browser learns its own service name from the link here. This has to come before found(),
    // or it could not leave itself out.
    browser.setConnection(link);
    EXPECT_EQ(browser.localName(), "test host");
    browser.start();
    EXPECT_TRUE(browser.isSearching());

    // Four finds give two entries: its own name is skipped and the second "lab-b" joins the first.
    // They stay in the order found, not sorted, so lab-b comes before lab-a.
    browser.found(peer("test host", "127.0.0.1", 1000));
    browser.found(peer("lab-b", "10.0.0.2", 2000));
    browser.found(peer("lab-a", "10.0.0.3", 3000));
    browser.found(peer("lab-b", "10.0.0.9", 9000, 2));
    EXPECT_EQ(names(browser), (std::vector<std::string> {"lab-b", "lab-a"})) << "never itself; one entry per name";
    EXPECT_EQ(browser.serviceNamed("lab-b")->address, "10.0.0.2") << "the first found wins";
    EXPECT_EQ(browser.hostAt("10.0.0.3"), "lab-a-host.local");

    // An entry lasts as long as one interface still sees the peer. lab-b was found on 1 and 2, so
    // it takes both losses to remove it, and losing an unknown name does nothing.
    browser.lost("lab-b", 1);
    EXPECT_EQ(names(browser), (std::vector<std::string> {"lab-b", "lab-a"})) << "still seen on interface 2";
    browser.lost("lab-b", 2);
    browser.lost("nobody", 1);
    EXPECT_EQ(names(browser), std::vector<std::string> {"lab-a"});

    // Renamed at a new publication, the own service is recognised by its new name.
    browser.found(peer("test host #2", "127.0.0.1", 1000));
    log.advertised = false;
    EXPECT_EQ(link.registeredName(), std::nullopt);
    // stop() also empties the list, though lab-a was never lost.
    browser.stop();
    EXPECT_TRUE(browser.services().empty());
    EXPECT_FALSE(browser.isSearching());
}

TEST_F(RemoteAppLinkTest, AnIncomingConnectionGetsAProxyOfItsOwn)
{
    EXPECT_TRUE(remote->enableRemoteApps());
    EXPECT_TRUE(remote->browser().isSearching()) << "started at the first publication";
    EXPECT_EQ(remote->browser().localName(), "test host");

    auto first = connectPeer();
    ZVORemoteApp* app = remote->remoteApp();
    ASSERT_NE(app, nullptr);
    EXPECT_TRUE(app->isRemote());
    EXPECT_EQ(app->name(), "127.0.0.1") << "the peer's host";
    EXPECT_EQ(app->container(), nullptr) << "the application root";
    EXPECT_EQ(app->containerProperty(), "remoteApps");
    // The proxy itself is the link's listener, so what arrives on the connection goes straight to
    // it.
    EXPECT_EQ(remote->link().listener(), app);
    // Leaves time for a second message to turn up, so the count of one read means that the flag
    // was sent once.
    pumpFor(100);
    EXPECT_EQ(first->reads().size(), 1u);
    EXPECT_EQ(first->reads().front().bytes, "rcnct\0YES\0"s);

    // A second peer is refused and the first's proxy stays.
    tsl::test::RemoteTestPeer second(remote->link().serverPort());
    ASSERT_TRUE(pumpUntil([&] { return second.closedByLink(); }));
    EXPECT_EQ(remote->remoteApp(), app);
    // Shows that the refused peer did not disturb the open connection: the name passes through
    // socket, link and proxy and makes the device and four tools, five proxies.
    EXPECT_TRUE(first->send("rname\0Halvix\0"s));
    ASSERT_TRUE(pumpUntil([&] { return app->proxies().size() == 5; }));

    first->close();
    ASSERT_TRUE(pumpUntil([&] { return remote->remoteApps().empty(); }));
    // The listener must go along with the proxy, or the link would keep a pointer to an object
    // that is gone.
    EXPECT_EQ(remote->link().listener(), nullptr);
}

TEST_F(RemoteAppLinkTest, SwitchingOffClosesTheConnection)
{
    auto peer = connectPeer();
    // The proxy, the listening port and the publication are gone as soon as this returns. The peer
    // sees the close only once the loop has run, hence the wait at the end.
    remote->setEnableRemoteApps(false);
    EXPECT_FALSE(remote->enableRemoteApps());
    EXPECT_TRUE(remote->remoteApps().empty());
    EXPECT_FALSE(remote->link().isListening());
    EXPECT_FALSE(dnssd.advertised);
    ASSERT_TRUE(pumpUntil([&] { return peer->closedByLink(); }));

    // On again: listening and advertised, ready for the next peer.
    remote->setEnableRemoteApps(true);
    EXPECT_TRUE(remote->link().isListening());
    EXPECT_TRUE(dnssd.advertised);
    auto next = connectPeer();

    // On while on: the open connection ends with its proxy.
    remote->setEnableRemoteApps(true);
    EXPECT_TRUE(remote->remoteApps().empty());
    ASSERT_TRUE(pumpUntil([&] { return next->closedByLink(); }));
    EXPECT_TRUE(remote->link().isListening());
}

TEST_F(RemoteAppLinkTest, ConnectsToAFoundPeerByName)
{
    EXPECT_FALSE(remote->connectBonjourDevice("nobody"));
    EXPECT_TRUE(remote->remoteApps().empty());

    // A plain server plays the other application. listen() without a port takes a free one, which
    // the service found below then announces.
    QTcpServer companion;
    ASSERT_TRUE(companion.listen(QHostAddress::LocalHost));
    remote->browser().found(peer("Halvix lab", "127.0.0.1", companion.serverPort()));
    // The same name on a second interface, with an address where the companion does not listen.
    // Connecting must use the first one found.
    remote->browser().found(peer("Halvix lab", "127.0.0.2", 1, 2));
    EXPECT_EQ(remote->bonjourDevices(), std::vector<std::string> {"Halvix lab"});

    // Returns before the connection is complete: the proxy is there at once, though the companion
    // sees a connection only after the loop runs. An outgoing proxy bears the service's name, not
    // the host as an incoming one does.
    ASSERT_TRUE(remote->connectBonjourDevice("Halvix lab"));
    ASSERT_EQ(remote->remoteApps().size(), 1u);
    EXPECT_EQ(remote->remoteApp()->name(), "Halvix lab");
    ASSERT_TRUE(pumpUntil([&] { return companion.hasPendingConnections(); }));
    QTcpSocket* accepted = companion.nextPendingConnection();
    // The whole message is ten bytes: the type letter, "cnct" and "YES", the last two each with a
    // NUL. Waiting for all ten keeps readAll() from taking half of it.
    ASSERT_TRUE(pumpUntil([&] { return accepted->bytesAvailable() >= 10; }));
    EXPECT_EQ(accepted->readAll().toStdString(), "rcnct\0YES\0"s);
    EXPECT_FALSE(dnssd.advertised) << "withdrawn while connected";

    // The companion leaves: the proxy goes.
    accepted->close();
    ASSERT_TRUE(pumpUntil([&] { return remote->remoteApps().empty(); }));
    EXPECT_TRUE(pumpUntil([&] { return dnssd.advertised; }));
}
