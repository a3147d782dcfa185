// Remote control through the real application on a private bus: a test
// peer on 127.0.0.1 plays the companion "Halvix" at the port the test set,
// and scripts reach the proxies the application makes for it.

#include "ConditionWait.h"
#include "RemoteTestPeer.h"
#include "ScriptedApplication.h"

#include <QTcpServer>

using namespace std::string_literals;

namespace {

std::uint16_t freeLoopbackPort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost) ? probe.serverPort() : 0;
}

class RemoteControlScripting : public ScriptedApplication {
protected:
    void SetUp() override
    {
        port_ = freeLoopbackPort();
        ASSERT_NE(port_, 0);
        tsl::Dictionary settings;
        settings["RemoteControlPort"] = tsl::Value(static_cast<int>(port_));
        settings["RemoteControlAddress"] = tsl::Value("127.0.0.1");
        ASSERT_NO_FATAL_FAILURE(writeSettingsFile(settings));
        ScriptedApplication::SetUp();
    }

    // A peer the application took: it has said "cnct".
    std::unique_ptr<tsl::test::RemoteTestPeer> connectPeer() const
    {
        auto peer = std::make_unique<tsl::test::RemoteTestPeer>(port_);
        EXPECT_TRUE(peer->connected());
        EXPECT_TRUE(testsupport::waitFor([&] { return peer->readCount() > 0; }));
        return peer;
    }

    // One message, then time for the application to read it alone.
    static void send(const tsl::test::RemoteTestPeer& peer, const std::string& bytes)
    {
        ASSERT_TRUE(peer.send(bytes));
        QThread::msleep(150);
    }

    // The peer has read exactly these bytes in one of its reads.
    static bool heard(const tsl::test::RemoteTestPeer& peer, const std::string& bytes)
    {
        return testsupport::waitFor([&] {
            for (const auto& read : peer.reads())
                if (read.bytes == bytes)
                    return true;
            return false;
        });
    }

    // A script answer is a process each time: asked every 100 ms.
    static bool countIs(const char* expected)
    {
        return testsupport::waitFor([&] {
            if (script({"count", "remoteApps"}).out == expected)
                return true;
            QThread::msleep(100);
            return false;
        });
    }

    std::uint16_t port_ = 0;
};

} // namespace

TEST_F(RemoteControlScripting, ScriptsDriveTheConnectedCompanion)
{
    EXPECT_EQ(ok({"get", "application", "enableRemoteApps"}), "true\n");
    auto peer = connectPeer();
    QThread::msleep(200);
    ASSERT_EQ(peer->reads().size(), 1u) << "said once";
    EXPECT_EQ(peer->reads().front().bytes, "rcnct\0YES\0"s);
    EXPECT_TRUE(countIs("1\n"));

    send(*peer, "rname\0Halvix\0"s);
    const std::string listed = ok({"list", "remoteApps"});
    EXPECT_EQ(std::count(listed.begin(), listed.end(), '\n'), 1) << listed;
    EXPECT_EQ(ok({"get", "remoteApps[1]", "appName"}), "Halvix\n");
    const std::string elements = ok({"elements", "remoteApps[1]"});
    for (const char* key :
         {"sigGenTools\t1", "dfftTools\t1", "roomTools\t1", "scopeTools\t1", "audioDevices\t1", "octaveTools\t0"})
        EXPECT_NE(elements.find(key), std::string::npos) << key << " in " << elements;

    ok({"set", "remoteApps[1].sigGenTools[1]", "panType", "5"});
    EXPECT_TRUE(heard(*peer, "SSigGen\0ptyp\0005\0"s));
    EXPECT_EQ(ok({"get", "remoteApps[1].sigGenTools[1]", "panType"}), "1\n");

    EXPECT_EQ(ok({"refresh", "remoteApps[1]", "RemoteToolName", "all"}), "true\n");
    EXPECT_TRUE(heard(*peer, "crfrs\0all\0"s));
    // The companion's reports, one message per read.
    send(*peer, "raprp\0name\0Halvix\0tool\0Room\0rnng\0YES\0sgnm\0SigGen\0rmnm\0Room\0scnm\0Scope\0"s);
    send(*peer,
         "RRoom\0tprp\0BdWd\0"s + "1\0RmPm\0T30\0FrBd\0"s + "3\0"s + "125 \0"s + "250 \0"s + "500 \0PVls\0"s + "3\0"s
             + "1.100\0"s + "1.200\0"s + "1.300\0"s);
    EXPECT_EQ(ok({"get", "remoteApps[1].roomTools[1]", "name"}), "Room\n");
    EXPECT_EQ(ok({"get", "remoteApps[1].roomTools[1]", "parameter"}), "T30\n");
    const std::string bands = ok({"get", "remoteApps[1].roomTools[1]", "frequencyBands"});
    for (const char* band : {"125 ", "250 ", "500 "})
        EXPECT_NE(bands.find(band), std::string::npos) << bands;
    EXPECT_EQ(ok({"get", "remoteApps[1]", "running"}), "true\n");

    // A second peer is refused; the first keeps its proxy.
    tsl::test::RemoteTestPeer second(port_);
    EXPECT_TRUE(testsupport::waitFor([&] { return second.closedByLink(); }));
    EXPECT_EQ(ok({"get", "remoteApps[1]", "appName"}), "Halvix\n");

    peer->close();
    EXPECT_TRUE(countIs("0\n"));

    // Switched off, an open connection is closed.
    auto third = connectPeer();
    EXPECT_TRUE(countIs("1\n"));
    ok({"set", "application", "enableRemoteApps", "false"});
    EXPECT_TRUE(testsupport::waitFor([&] { return third->closedByLink(); }));
    EXPECT_EQ(ok({"count", "remoteApps"}), "0\n");
    EXPECT_EQ(ok({"connect remote device", "nobody"}), "false\n");
    EXPECT_TRUE(applicationIsServing());
}
