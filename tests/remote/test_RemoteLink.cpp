// The link on 127.0.0.1: one connection, the advertisement withdrawn and
// restored, the message set answering a peer that writes frames byte by
// byte, the paced full report and the one output queue.

#include "RemoteLinkFixture.h"

#include "DnsSdService.h"
#include "UserDefaults.h"
#include "ZVORemoteFraming.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <cstdlib>

using namespace std::string_literals;
using namespace remotetest;

// Takes the advertisement through a whole cycle: published with the listener's port, withdrawn
// when a peer connects, restored when that peer leaves. The delegate's started count follows it, 1
// after the first publish and 2 after the return, while made counts only the peers that were
// accepted.
TEST_F(RemoteLinkTest, OneConnectionAtATime)
{
    EXPECT_EQ(dnssd.calls.front(), "publish _vorlaneappctl._tcp local " + std::to_string(link->serverPort()));
    EXPECT_TRUE(dnssd.advertised);
    EXPECT_EQ(delegate.started, 1);

    auto first = connectPeer();
    EXPECT_EQ(delegate.made, 1);
    EXPECT_EQ(application.connectionsMade, 1);
    EXPECT_EQ(application.readyForOutput, 1);
    EXPECT_EQ(link->streamOpenCount(), 2u);
    EXPECT_FALSE(dnssd.advertised) << "withdrawn while connected";

    // The second peer is closed, and nobody hears of it.
    tsl::test::RemoteTestPeer second(link->serverPort());
    // The counters below are compared only after the second peer has seen its close. Checked
    // earlier, they would hold simply because the link had not yet dealt with that connection.
    ASSERT_TRUE(pumpUntil([&] { return second.closedByLink(); }));
    EXPECT_EQ(delegate.made, 1);
    EXPECT_EQ(application.connectionsMade, 1);
    EXPECT_FALSE(dnssd.advertised);

    // The first still talks.
    sync(*first);
    // The s suffix keeps the zero bytes inside the literal; a plain C string would end after
    // rname. The last \0 is written out because the terminator the compiler adds is not part of
    // the std::string.
    EXPECT_EQ(first->reads().back().bytes, "rname\0Tessaline\0"s);
    EXPECT_TRUE(second.reads().empty());

    // It leaves: the link is idle and advertised again, ready for the next.
    first->close();
    ASSERT_TRUE(pumpUntil([&] { return delegate.ended == 1; }));
    EXPECT_FALSE(link->isConnected());
    EXPECT_EQ(link->streamOpenCount(), 0u);
    EXPECT_TRUE(dnssd.advertised);
    // The return is a reregister of the service already known, not a second publish call.
    EXPECT_EQ(dnssd.calls.back(), "reregister");
    EXPECT_EQ(delegate.started, 2);
    auto third = connectPeer();
    EXPECT_EQ(delegate.made, 2);
}

// Asks for everything at once and checks three things: the order of the five reports, the least
// time between request and each report, and that the event loop kept turning in between.
TEST_F(RemoteLinkTest, FullReportIsPacedWithoutStallingTheLoop)
{
    auto peer = connectPeer();
    // A 10 ms timer measures how long the event loop is ever kept.
    QTimer ticker;
    QElapsedTimer sinceTick;
    qint64 longestGap = 0;
    // Qt's default coarse timer may shift its ticks to save wakeups, which would blur the gaps
    // being measured.
    ticker.setTimerType(Qt::PreciseTimer);
    // restart() returns the milliseconds since the previous tick and begins the next measurement
    // in the same call, so the largest result is the longest time the loop was held.
    QObject::connect(&ticker, &QTimer::timeout, [&] { longestGap = std::max(longestGap, sinceTick.restart()); });
    // Started before the ticker, so the first tick already has a valid starting point to measure
    // from.
    sinceTick.start();
    ticker.start(10);

    // Taken before the request is written, so the measured times can only come out longer than the
    // pacing, never shorter.
    const auto asked = std::chrono::steady_clock::now();
    send(*peer, "crfrs\0ALL\0"s);
    ASSERT_TRUE(pumpUntil([&] { return peer->readCount() >= 5; }));
    // Longer than one pace, so a sixth report, if one were queued, would arrive and fail the size
    // check.
    pumpFor(500);
    ticker.stop();
    const auto reads = peer->reads();
    ASSERT_EQ(reads.size(), 5u) << "the application, the device, then each tool";

    EXPECT_EQ(reads[0].bytes, "raprp\0name\0Tessaline\0tool\0\0rnng\0NO\0sgnm\0SigGen\0ocnm\0Octave\0dfnm\0DFFT\0"s);
    // Only the head is compared: 18 bytes are the R with the proxy's name, tprp and their two zero
    // bytes. The values behind it are left to the message set's own tests.
    EXPECT_EQ(reads[1].bytes.substr(0, 18), "RAudioDevice\0tprp\0"s);
    EXPECT_EQ(reads[2].bytes.substr(0, 13), "RSigGen\0tprp\0"s);
    EXPECT_EQ(reads[3].bytes.substr(0, 13), "ROctave\0tprp\0"s);
    EXPECT_EQ(reads[4].bytes.substr(0, 11), "RDFFT\0tprp\0"s);
    // The pace's timer never fires early, so report i cannot arrive before
    // i paces after the request, however late any of them is delivered.
    for (std::size_t i = 1; i < reads.size(); ++i) {
        const auto after = std::chrono::duration_cast<std::chrono::milliseconds>(reads[i].at - asked);
        // The cast cuts off fractions of a millisecond, hence the allowance of 1. With a pace of
        // 350 ms, report 2 must come at least 699 ms after the request.
        EXPECT_GE(after.count(), static_cast<long>(i) * ZVORemoteMessageHandler::FullReportPaceMs - 1)
            << "report " << i;
    }
    for (ZVOToolKind kind : {ZVOToolKind::AudioDevice, ZVOToolKind::SigGen, ZVOToolKind::DFFT})
        EXPECT_EQ(application.proxy(kind)->refreshes, 1);
    // Sleeping through a pace would hold the loop 350 ms; a loaded machine
    // may hold it for a while, never for a report's pace.
    EXPECT_LT(longestGap, 300) << "the loop stalled";
    // Goes into the test's XML output, so a passing run still shows how close it came to the
    // limit.
    RecordProperty("longest_loop_gap_ms", static_cast<int>(longestGap));
}

// Read counts are cumulative over the connection: two reports for the bare request, a third for
// the single tool, a fourth from the full report and a fifth from the request that cuts it short.
TEST_F(RemoteLinkTest, RefreshScopes)
{
    auto peer = connectPeer();
    // No value: the application and the device.
    send(*peer, "crfrs\0"s);
    ASSERT_TRUE(pumpUntil([&] { return peer->readCount() >= 2; }));
    // One tool: only its report, refreshed, at once.
    send(*peer, "crfrs\0DFFT\0"s);
    ASSERT_TRUE(pumpUntil([&] { return peer->readCount() >= 3; }));
    auto reads = peer->reads();
    EXPECT_EQ(reads[0].bytes.substr(0, 6), "raprp\0"s);
    EXPECT_EQ(reads[1].bytes.substr(0, 18), "RAudioDevice\0tprp\0"s);
    EXPECT_EQ(reads[2].bytes.substr(0, 11), "RDFFT\0tprp\0"s);

    // A request during a full report replaces what is left of it.
    send(*peer, "crfrs\0all\0"s);
    // Waiting for the first message of the full report proves that it is under way. Its other
    // reports are still held back by the pace when the next request goes out.
    ASSERT_TRUE(pumpUntil([&] { return peer->readCount() >= 4; }));
    send(*peer, "crfrs\0SigGen\0"s);
    ASSERT_TRUE(pumpUntil([&] { return peer->readCount() >= 5; }));
    // 900 ms spans two further paces of 350 ms. Anything left of the replaced report would show up
    // in that time and raise the count above five.
    pumpFor(900);
    reads = peer->reads();
    ASSERT_EQ(reads.size(), 5u);
    EXPECT_EQ(reads[4].bytes.substr(0, 13), "RSigGen\0tprp\0"s);
    EXPECT_FALSE(handler->reporting());
}

TEST_F(RemoteLinkTest, LaunchOpensOnlyTheCompanions)
{
    auto peer = connectPeer();
    testing::internal::CaptureStdout();
    // The name has to match exactly: another case, a trailing blank, a path or a shell command is
    // refused, and so is the empty value. Of this list only Halvix gets through.
    for (const std::string name : {"Halvix", "http", "x; rm -rf ~", "../Pelmora", "halvix", "Pelmora ", ""})
        send(*peer, "clnch\0"s + name + '\0');
    // No value field at all, unlike the empty name above, which still sends its own zero byte.
    send(*peer, "clnch\0"s);
    // A good request at the end shows that the refused ones have not stopped the handling of later
    // messages.
    send(*peer, "clnch\0Pelmora\0"s);
    sync(*peer);
    const std::string out = testing::internal::GetCapturedStdout();
    // QUrl writes a scheme, which is not case-sensitive, in lower case.
    EXPECT_EQ(opened, (std::vector<QUrl> {QUrl("Halvix://vorlaneappctl"), QUrl("Pelmora://vorlaneappctl")}));
    EXPECT_NE(out.find("cmd = lnch\n"), std::string::npos);
    EXPECT_NE(out.find("ignored: x; rm -rf ~\n"), std::string::npos);
}

// Sends single setters, a tool report, a list and the application's report over one connection,
// then looks at what the proxies hold. sync comes before the checks because the messages are
// handled in the event loop, after send has returned.
TEST_F(RemoteLinkTest, ReceivedParametersAreStoredConverted)
{
    auto peer = connectPeer();
    // The literal is broken before each digit because \0 followed by 5 would be read as the single
    // octal escape \05, and the separator would be lost.
    send(*peer,
         "SSigGen\0ptyp\0"
         "5\0"s);
    send(*peer,
         "ROctave\0AScl\0"
         "7\0"s);
    send(*peer, "SDFFT\0Xinc\0abc\0"s);
    send(*peer, "SSigGen\0enbl\0Yes\0"s);
    // A report carries several code and value pairs after tprp, and each is stored as if it had
    // come in a setter of its own.
    send(*peer,
         "RSigGen\0tprp\0slvl\0"
         "0.25\0styp\0"
         "3\0"s);
    // A list starts with its count: 3, then the three levels. The count is not stored as a level.
    send(*peer,
         "ROctave\0OcLv\0"
         "3\0"
         "60\0"
         "61.5\0"
         "62\0"s);
    // Dropped: no such proxy, no such code, no value, a list where none goes.
    send(*peer,
         "SNoSuchTool\0slvl\0"
         "1\0"s);
    send(*peer,
         "SSigGen\0Xinc\0"
         "1\0"s);
    send(*peer, "SSigGen\0swdr\0"s);
    send(*peer,
         "RSigGen\0OcLv\0"
         "1\0"
         "1\0"s);
    // The application's own codes.
    send(*peer, "raprp\0name\0Halvix\0tool\0Octave\0rnng\0YES\0dfnm\0Dual\0"s);
    send(*peer, "rcnct\0YES\0"s);
    sync(*peer);

    auto* sigGen = application.proxy(ZVOToolKind::SigGen);
    auto* octave = application.proxy(ZVOToolKind::Octave);
    auto* dfft = application.proxy(ZVOToolKind::DFFT);
    // 5 is above the range of ptyp and is stored as its upper limit, 1. In the same way the 7 sent
    // for AScl becomes 3.
    EXPECT_EQ(sigGen->values["ptyp"], ZVOValue(1LL));
    EXPECT_EQ(octave->values["AScl"], ZVOValue(3LL));
    EXPECT_EQ(dfft->values["Xinc"], ZVOValue(0LL));
    // Only YES in capitals counts as true, so Yes is stored as false.
    EXPECT_EQ(sigGen->values["enbl"], ZVOValue(false));
    EXPECT_EQ(sigGen->values["slvl"], ZVOValue(0.25));
    EXPECT_EQ(sigGen->values["styp"], ZVOValue(3LL));
    EXPECT_EQ(octave->values["OcLv"], ZVOValue(std::vector<double> {60.0, 61.5, 62.0}));
    // ptyp, enbl, slvl and styp make four stores. The dropped Xinc, swdr and OcLv messages for
    // SigGen must not add to them.
    EXPECT_EQ(sigGen->stores, 4);
    EXPECT_EQ(application.name, "Halvix");
    EXPECT_EQ(application.tool, "Octave");
    EXPECT_TRUE(application.isRunning);
    EXPECT_TRUE(application.connected);
    // The dfnm pair of the application's report renames the DFFT proxy.
    EXPECT_EQ(dfft->name(), "Dual");

    send(*peer, "rcnct\0NO\0"s);
    sync(*peer);
    EXPECT_FALSE(application.connected);
}

// With remote set to false, a name and a list from the peer leave the application and its proxies
// as they were, while the peer's rcnct is still taken.
TEST_F(RemoteLinkTest, TheLocalRoleTakesNoMirrorValues)
{
    application.remote = false;
    auto peer = connectPeer();
    send(*peer, "rname\0Halvix\0"s);
    send(*peer,
         "ROctave\0OcLv\0"
         "1\0"
         "60\0"s);
    send(*peer, "rcnct\0YES\0"s);
    sync(*peer);
    EXPECT_EQ(application.name, "Tessaline");
    EXPECT_EQ(application.proxy(ZVOToolKind::Octave)->stores, 0);
    EXPECT_TRUE(application.connected) << "either role";
}

TEST_F(RemoteLinkTest, QueuedMessagesNeverShareARead)
{
    // A gap of 150 ms is long enough to tell separate sends from one joined read. The defaults are
    // shared by the whole process, so the key is removed below, or later tests would run with this
    // gap too.
    tsl::UserDefaults::standard().setInteger(150, ZVORemoteControlMessageGapKey);
    auto peer = connectPeer();
    const auto sent = std::chrono::steady_clock::now();
    for (int i = 0; i < 4; ++i)
        link->sendMsgRsp("rnng", i % 2 ? "YES" : "NO");
    EXPECT_GT(link->queuedMessages(), 0u) << "waiting, not dropped";
    ASSERT_TRUE(pumpUntil([&] { return peer->readCount() >= 4; }));
    // Two gaps' time for a repeated message to arrive before the count is checked.
    pumpFor(300);
    tsl::UserDefaults::standard().removeObjectForKey(ZVORemoteControlMessageGapKey);
    const auto reads = peer->reads();
    ASSERT_EQ(reads.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        // sendMsgRsp puts an r before the code, so rnng arrives as rrnng. The alternating values
        // show that the order is kept.
        EXPECT_EQ(reads[i].bytes, i % 2 ? "rrnng\0YES\0"s : "rrnng\0NO\0"s);
        // Message i leaves no sooner than i gaps after the first, however
        // late any of them is delivered.
        EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(reads[i].at - sent).count(), i * 145);
    }
}

TEST_F(RemoteLinkTest, WithoutAConnectionNothingIsSent)
{
    testing::internal::CaptureStdout();
    link->sendMsgCmd("rfrs", "all");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "No space available in output stream. c\n");
    // The message is dropped and not kept, so a peer that connects later does not receive an old
    // request.
    EXPECT_EQ(link->queuedMessages(), 0u);
}

TEST_F(RemoteLinkTest, OpensOneConnectionToAPeer)
{
    // The peer's own listener, found by the browser in the application.
    QTcpServer peerServer;
    // No port is given, so the system picks a free one, and the test reads it back for
    // connectToService.
    ASSERT_TRUE(peerServer.listen(QHostAddress::LocalHost));
    ASSERT_TRUE(link->connectToService(QStringLiteral("127.0.0.1"), peerServer.serverPort()));
    ASSERT_TRUE(pumpUntil([&] { return peerServer.hasPendingConnections(); }));
    // The socket belongs to peerServer and is deleted along with it.
    QTcpSocket* peerSide = peerServer.nextPendingConnection();
    ASSERT_TRUE(pumpUntil([&] { return link->isConnected() && application.readyForOutput == 1; }));
    EXPECT_EQ(link->streamOpenCount(), 2u);
    EXPECT_FALSE(dnssd.advertised);

    // The length is given because write() without it would stop at the zero byte, which here ends
    // the field and has to be sent.
    peerSide->write("gname\0", 6);
    // Each try blocks for 5 ms at most, so that the loop gets its turn again and the link can read
    // the request and answer.
    ASSERT_TRUE(pumpUntil([&] { return peerSide->bytesAvailable() > 0 || peerSide->waitForReadyRead(5); }));
    EXPECT_EQ(peerSide->readAll(), QByteArray("rname\0Tessaline\0", 16));

    peerSide->close();
    ASSERT_TRUE(pumpUntil([&] { return delegate.ended == 1; }));
    EXPECT_TRUE(dnssd.advertised);
    EXPECT_FALSE(link->connectToService(QString(), 1));
}

TEST(RemoteLinkWithoutDaemon, RunsUnadvertised)
{
    // A system bus that is not there: Avahi's client fails at once, and
    // nothing is sent anywhere.
    const char* previous = std::getenv("DBUS_SYSTEM_BUS_ADDRESS");
    // Copied before setenv, since the pointer from getenv may no longer be valid once the variable
    // changes. Later, previous is only compared with null.
    const std::string saved = previous ? previous : "";
    setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/tessaline-no-bus", 1);
    testing::internal::CaptureStdout();
    ZVOBonjourConnection link(tsl::makeAvahiDnsSdService());
    RecordingDelegate delegate;
    link.setDelegate(&delegate);
    EXPECT_TRUE(link.initialize());
    const std::string out = testing::internal::GetCapturedStdout();
    // Restored before the checks, so the rest of the process sees its own bus again whatever their
    // outcome. A variable that was not set is removed, not left empty.
    if (previous)
        setenv("DBUS_SYSTEM_BUS_ADDRESS", saved.c_str(), 1);
    else
        unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
    EXPECT_NE(out.find("Remote control is not advertised: no DNS-SD daemon: "), std::string::npos) << out;
    EXPECT_TRUE(link.isListening()) << "reachable at its port";
    EXPECT_EQ(link.registeredName(), std::nullopt);
    // started reports the advertisement, not the listener: it stays 0 here although a peer can
    // connect, as made shows below.
    EXPECT_EQ(delegate.started, 0);
    tsl::test::RemoteTestPeer peer(link.serverPort());
    EXPECT_TRUE(peer.connected());
    EXPECT_TRUE(pumpUntil([&] { return delegate.made == 1; }));
}

// Calls the handler directly, with no peer involved. The second link exists only to be passed as a
// sender that the handler does not belong to.
TEST(RemoteMessageHandler, RoomValuesSayWhatArrived)
{
    tsl::test::RecordingDnsSdService::Log dnssd;
    ZVOBonjourConnection link(std::make_unique<tsl::test::RecordingDnsSdService>(dnssd));
    ZVOBonjourConnection other(std::make_unique<tsl::test::RecordingDnsSdService>(dnssd));
    tsl::test::RemoteApplicationDouble application({ZVOToolKind::Room});
    ZVORemoteMessageHandler handler(link, application, [](const QUrl&) { return true; });
    auto* room = application.proxy(ZVOToolKind::Room);

    testing::internal::CaptureStdout();
    // Printed with three decimals, 12.346, but stored unrounded as 12.34567.
    handler.receivedMsgRspForTool(&link, "Room", "RmPV", std::string("12.34567"));
    handler.receivedMsgRspForTool(&link, "Room", "ETCt", std::nullopt);
    // Calls about another link are not ours.
    handler.receivedMsgRspForTool(&other, "Room", "RmPm", std::string("EDT"));
    handler.receivedMsgCmd(&other, "rfrs", std::string("all"));
    const std::string out = testing::internal::GetCapturedStdout();
    // Comparing the whole output also proves that the calls about the other link printed nothing.
    EXPECT_EQ(out, "paramVal = 12.346\nroomTool (ETCt): no valid value\n");
    EXPECT_EQ(room->values["RmPV"], ZVOValue(12.34567));
    EXPECT_EQ(room->stores, 1);
    // A request for all from the handler's own link would have started a paced full report.
    EXPECT_FALSE(handler.reporting());
}

TEST(RemoteLinkListener, AMistypedAddressListensNowhere)
{
    // Not every interface instead: the user asked for one.
    tsl::UserDefaults& defaults = tsl::UserDefaults::standard();
    tsl::test::RecordingDnsSdService::Log dnssd;
    ZVOBonjourConnection link(std::make_unique<tsl::test::RecordingDnsSdService>(dnssd));
    // 256 does not fit into one part of an IPv4 address, so the text cannot be parsed. It has to
    // be set before initialize(), which reads it.
    defaults.setString("127.0.0.256", ZVORemoteControlAddressKey);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(link.initialize());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Remote control address is not an address: 127.0.0.256\n");
    defaults.removeObjectForKey(ZVORemoteControlAddressKey);
    EXPECT_FALSE(link.isListening());
    EXPECT_TRUE(dnssd.calls.empty()) << "nothing advertised";
}
