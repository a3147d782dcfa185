#pragma once
// A link on 127.0.0.1 with a stand-in for DNS-SD, its message handler over
// the application double (an audio device and three tools), a recording
// delegate and desktop.

#include "RecordingDnsSdService.h"
#include "RemoteApplicationDouble.h"
#include "RemoteLinkDoubles.h"
#include "RemoteTestPeer.h"
#include "ZVOBonjourConnection.h"
#include "ZVORemoteMessageHandler.h"

#include <QUrl>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace remotetest {

using tsl::test::pumpFor;
using tsl::test::pumpUntil;
using RecordingDelegate = tsl::test::RecordingLinkDelegate;

class RemoteLinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        link = std::make_unique<ZVOBonjourConnection>(std::make_unique<tsl::test::RecordingDnsSdService>(dnssd));
        handler = std::make_unique<ZVORemoteMessageHandler>(*link, application, [this](const QUrl& url) {
            opened.push_back(url);
            return true;
        });
        link->setDelegate(&delegate);
        link->setListener(handler.get());
        application.name = "Tessaline";
        ASSERT_TRUE(link->initialize());
        ASSERT_NE(link->serverPort(), 0);
    }

    // A peer the link has taken as its connection.
    std::unique_ptr<tsl::test::RemoteTestPeer> connectPeer()
    {
        const int before = delegate.made;
        auto peer = std::make_unique<tsl::test::RemoteTestPeer>(link->serverPort());
        EXPECT_TRUE(peer->connected());
        EXPECT_TRUE(pumpUntil([&] { return delegate.made > before; }));
        return peer;
    }

    // Sends one message, then gives the link time to take it alone.
    void send(tsl::test::RemoteTestPeer& peer, const std::string& bytes)
    {
        ASSERT_TRUE(peer.send(bytes));
        pumpFor(30);
    }

    // Everything sent before has been handled once the answer to a 'g' "name" is in.
    void sync(tsl::test::RemoteTestPeer& peer)
    {
        const std::size_t before = peer.readCount();
        send(peer, std::string("gname\0", 6));
        ASSERT_TRUE(pumpUntil([&] { return peer.readCount() > before; }));
    }

    tsl::test::RecordingDnsSdService::Log dnssd;
    tsl::test::RemoteApplicationDouble application {
        {ZVOToolKind::AudioDevice, ZVOToolKind::SigGen, ZVOToolKind::Octave, ZVOToolKind::DFFT}};
    RecordingDelegate delegate;
    std::vector<QUrl> opened;
    std::unique_ptr<ZVOBonjourConnection> link;
    std::unique_ptr<ZVORemoteMessageHandler> handler;
};

} // namespace remotetest
