// DNS-SD through a real Avahi daemon, inside namespaces of the test's own
// (see PrivateDnsSdNetwork): the service as avahi-browse sees it, renamed
// on a collision, withdrawn while a peer is connected, and found again by
// our own browser.

#include "ChildProcess.h"
#include "ConditionWait.h"
#include "DnsSdBrowser.h"
#include "DnsSdService.h"
#include "PrivateDnsSdNetwork.h"
#include "RemoteLinkDoubles.h"
#include "RemoteTestPeer.h"
#include "ShellCommand.h"
#include "ZVOBonjourConnection.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

namespace {

using tsl::test::PrivateDnsSdNetwork;
using tsl::test::pumpUntil;
using Delegate = tsl::test::RecordingLinkDelegate;

// The resolved lines of avahi-browse for our type: "name;address;port".
std::vector<std::string> browsed()
{
    // With -t avahi-browse exits once it has listed what the daemon knows, so the call returns. -p
    // gives the semicolon-separated lines split below, and -r adds the "=" lines that carry
    // address and port.
    const auto result = tsl::test::runCommand("avahi-browse -rpt _vorlaneappctl._tcp 2>/dev/null");
    std::vector<std::string> found;
    std::size_t start = 0;
    while (start < result.output.size()) {
        const std::size_t end = result.output.find('\n', start);
        const std::string line = result.output.substr(start, end - start);
        // A last line without a newline leaves end at npos: substr stops at the end of the text,
        // and start goes to the size so that the loop ends.
        start = end == std::string::npos ? result.output.size() : end + 1;
        // =;interface;protocol;name;type;domain;host;address;port;txt
        std::vector<std::string> fields;
        std::size_t f = 0;
        // With <= a line that ends in a semicolon still gives its last, empty field: "a;" becomes
        // "a" and "".
        while (f <= line.size()) {
            const std::size_t semi = line.find(';', f);
            fields.push_back(line.substr(f, semi == std::string::npos ? std::string::npos : semi - f));
            if (semi == std::string::npos)
                break;
            f = semi + 1;
        }
        // Lines that start with "+" announce a service without its address. The size test keeps
        // fields[8] in range; a semicolon in the txt part only adds fields behind it.
        if (fields.size() >= 9 && fields[0] == "=")
            found.push_back(fields[3] + ";" + fields[7] + ";" + fields[8]);
    }
    return found;
}

bool browsedAs(const std::string& entry)
{
    // The same service may be listed more than once, so one equal entry is enough. Name, address
    // and port must all match.
    for (const std::string& e : browsed())
        if (e == entry)
            return true;
    return false;
}

// avahi-browse asks the daemon afresh each time: wait for what it shows.
bool eventuallyBrowsed(const std::string& entry, bool present)
{
    // An empty listing also counts as absent, so the tests look for an entry as present before
    // they wait for it to go.
    return testsupport::waitFor([&] { return browsedAs(entry) == present; });
}

class DnsSdTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // GTEST_SKIP returns from SetUp, and the test body does not run, so no test sees a null
        // network.
        if (!PrivateDnsSdNetwork::entered())
            GTEST_SKIP() << "DNS-SD tests need namespaces of their own: " << PrivateDnsSdNetwork::whyNot();
        network = std::make_unique<PrivateDnsSdNetwork>();
    }

    // Made anew for each test and destroyed with the fixture, after the services and links local
    // to the test body.
    std::unique_ptr<PrivateDnsSdNetwork> network;
};

} // namespace

TEST_F(DnsSdTest, ServiceIsPublishedWithdrawnAndPublishedAgain)
{
    std::unique_ptr<tsl::DnsSdService> service = tsl::makeAvahiDnsSdService();
    std::vector<std::string> names;
    service->setEvents({[&](const std::string& name) { names.push_back(name); },
                        [](const std::string& message) { ADD_FAILURE() << message; }});
    service->publish("_vorlaneappctl._tcp", "local", 4321);
    // The name comes through the callback, so nothing can be read from names until one has
    // arrived.
    ASSERT_TRUE(pumpUntil([&] { return names.size() == 1; }));
    EXPECT_EQ(names[0], PrivateDnsSdNetwork::hostName) << "under the host's name";
    EXPECT_EQ(service->registeredName(), names[0]);
    const std::string entry = std::string(PrivateDnsSdNetwork::hostName) + ";127.0.0.1;4321";
    EXPECT_TRUE(eventuallyBrowsed(entry, true));

    service->deregister();
    // The service's own state changes at once, without pumping; the daemon's listing is waited
    // for.
    EXPECT_TRUE(service->isDeregistered());
    EXPECT_EQ(service->registeredName(), std::nullopt);
    EXPECT_TRUE(eventuallyBrowsed(entry, false));

    // Takes no arguments: the type and port given to publish must come back, so the same entry
    // with port 4321 is expected, and the name is reported a second time.
    service->reregister();
    ASSERT_TRUE(pumpUntil([&] { return names.size() == 2; }));
    EXPECT_FALSE(service->isDeregistered());
    EXPECT_TRUE(eventuallyBrowsed(entry, true));
}

TEST_F(DnsSdTest, ATakenNameIsReplaced)
{
    // Another program holds the host's name for our type.
    pid_t publisher = tsl::test::spawnChild(
        {"avahi-publish", "-s", PrivateDnsSdNetwork::hostName, "_vorlaneappctl._tcp", "1234"}, -1, -1);
    ASSERT_GT(publisher, 0);
    // The other program must hold the name before the link asks for it, or the link could get the
    // name itself and there would be no collision.
    ASSERT_TRUE(eventuallyBrowsed(std::string(PrivateDnsSdNetwork::hostName) + ";127.0.0.1;1234", true));

    ZVOBonjourConnection link(tsl::makeAvahiDnsSdService());
    Delegate delegate;
    link.setDelegate(&delegate);
    testing::internal::CaptureStdout();
    ASSERT_TRUE(link.initialize());
    // Kept in a variable and asserted later, so that a timeout still ends the capture and stops
    // the publisher.
    const bool started = pumpUntil([&] { return delegate.started == 1; });
    const std::string out = testing::internal::GetCapturedStdout();
    tsl::test::stopChild(publisher);
    ASSERT_TRUE(started) << out;
    // Avahi's alternative for a taken service name adds a number: "host" becomes "host #2".
    const std::string renamed = std::string(PrivateDnsSdNetwork::hostName) + " #2";
    EXPECT_EQ(link.registeredName(), renamed);
    EXPECT_NE(out.find("Remote control advertised as \"" + renamed + "\""), std::string::npos) << out;
}

TEST_F(DnsSdTest, LinkIsNotAdvertisedWhileConnected)
{
    ZVOBonjourConnection link(tsl::makeAvahiDnsSdService());
    Delegate delegate;
    link.setDelegate(&delegate);
    ASSERT_TRUE(link.initialize());
    ASSERT_TRUE(pumpUntil([&] { return delegate.started == 1; }));
    // Built after initialize, when the link has its port.
    const std::string entry =
        std::string(PrivateDnsSdNetwork::hostName) + ";127.0.0.1;" + std::to_string(link.serverPort());
    EXPECT_TRUE(eventuallyBrowsed(entry, true));

    auto peer = std::make_unique<tsl::test::RemoteTestPeer>(link.serverPort());
    ASSERT_TRUE(pumpUntil([&] { return delegate.made == 1; }));
    EXPECT_TRUE(eventuallyBrowsed(entry, false));

    peer->close();
    // started was 1 from the first advertisement, so 2 means the link was advertised again after
    // the peer left.
    ASSERT_TRUE(pumpUntil([&] { return delegate.ended == 1 && delegate.started == 2; }));
    EXPECT_TRUE(eventuallyBrowsed(entry, true));
}

TEST_F(DnsSdTest, BrowserResolvesTheServices)
{
    std::unique_ptr<tsl::DnsSdService> service = tsl::makeAvahiDnsSdService();
    bool registered = false;
    service->setEvents({[&](const std::string&) { registered = true; }, {}});
    service->publish("_vorlaneappctl._tcp", "local", 5555);
    // The service is registered before the browser starts, so the browser has to find one that is
    // already there.
    ASSERT_TRUE(pumpUntil([&] { return registered; }));

    std::vector<tsl::DnsSdPeer> found;
    std::vector<std::string> removed;
    tsl::DnsSdBrowser browser("_vorlaneappctl._tcp", "local",
                              {[&](const tsl::DnsSdPeer& peer) { found.push_back(peer); },
                               [&](const std::string& name, int) { removed.push_back(name); },
                               [](const std::string& message) { ADD_FAILURE() << message; }});
    ASSERT_TRUE(browser.start());
    ASSERT_TRUE(pumpUntil([&] { return !found.empty(); }));
    EXPECT_EQ(found[0].name, PrivateDnsSdNetwork::hostName);
    EXPECT_EQ(found[0].type, "_vorlaneappctl._tcp");
    EXPECT_EQ(found[0].port, 5555);
    EXPECT_EQ(found[0].address, "127.0.0.1");
    // Publisher and browser use the same daemon, so the peer is expected to be marked local.
    EXPECT_TRUE(found[0].local);

    // Destroying the service, without a call to deregister, must withdraw it; the browser is still
    // running and reports the removal by name.
    service.reset();
    ASSERT_TRUE(pumpUntil([&] { return !removed.empty(); }));
    EXPECT_EQ(removed[0], PrivateDnsSdNetwork::hostName);
}
