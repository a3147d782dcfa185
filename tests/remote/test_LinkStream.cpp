// The link's stream on a socket pair: what the kernel does not take at
// once leaves later, whole and in order, with one drained report; the
// peer's end and a failed write are each reported once, from the loop.

#include "ConditionWait.h"
#include "ZVOLinkStream.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>

#include <sys/socket.h>
#include <unistd.h>

namespace {

struct StreamPair {
    StreamPair()
    {
        int fds[2];
        EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
        // A small send buffer, so a large write cannot go at once.
        const int small = 4096;
        ::setsockopt(fds[0], SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
        stream = std::make_unique<ZVOLinkStream>(fds[0]);
        peer = fds[1];
        QObject::connect(stream.get(), &ZVOLinkStream::drained, [this] { ++drained; });
        QObject::connect(stream.get(), &ZVOLinkStream::ended, [this] { ++ended; });
    }
    ~StreamPair()
    {
        if (peer >= 0)
            ::close(peer);
    }

    std::unique_ptr<ZVOLinkStream> stream;
    int peer = -1;
    int drained = 0;
    int ended = 0;
};

// Runs the loop until done() holds once; done() may consume what it reads.
bool pumpUntil(const std::function<bool()>& done)
{
    bool held = false;
    return testsupport::waitFor([&] {
        if (!held) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            held = done();
        }
        return held;
    });
}

} // namespace

TEST(LinkStream, WhatTheKernelDoesNotTakeLeavesLaterWholeAndInOrder)
{
    StreamPair pair;
    std::string message(1 << 20, '\0');
    for (std::size_t i = 0; i < message.size(); ++i)
        message[i] = static_cast<char>(i * 7 + i / 4096);
    ASSERT_TRUE(pair.stream->write(message.data(), message.size()));
    ASSERT_GT(pair.stream->bytesToWrite(), 0u) << "the kernel took a megabyte at once; the test shows nothing";
    // A second write while the first waits goes after it.
    ASSERT_TRUE(pair.stream->write("tail", 4));
    EXPECT_EQ(pair.drained, 0);

    std::string received;
    std::array<char, 65536> buffer;
    ASSERT_TRUE(pumpUntil([&] {
        for (;;) {
            const ssize_t n = ::recv(pair.peer, buffer.data(), buffer.size(), MSG_DONTWAIT);
            if (n <= 0)
                break;
            received.append(buffer.data(), static_cast<std::size_t>(n));
        }
        return received.size() == message.size() + 4 && pair.drained > 0;
    }));
    EXPECT_EQ(received, message + "tail");
    EXPECT_EQ(pair.drained, 1);
    EXPECT_EQ(pair.stream->bytesToWrite(), 0u);
    EXPECT_EQ(pair.ended, 0);
}

TEST(LinkStream, ThePeersEndIsReportedOnceFromTheLoop)
{
    StreamPair pair;
    ASSERT_EQ(::send(pair.peer, "gname", 6, MSG_NOSIGNAL), 6);
    std::array<char, 64> buffer;
    ASSERT_TRUE(pumpUntil([&] { return pair.stream->read(buffer.data(), buffer.size()) == 6; }));
    EXPECT_EQ(std::string(buffer.data()), "gname");
    EXPECT_EQ(pair.stream->read(buffer.data(), buffer.size()), 0) << "nothing more has arrived";

    ::close(pair.peer);
    pair.peer = -1;
    ASSERT_TRUE(pumpUntil([&] { return pair.stream->read(buffer.data(), buffer.size()) < 0; }));
    EXPECT_EQ(pair.ended, 0) << "reported from the loop, not inside the read";
    ASSERT_TRUE(pumpUntil([&] { return pair.ended > 0; }));
    EXPECT_FALSE(pair.stream->write("x", 1)) << "a write after the end fails";
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(pair.ended, 1);
}

TEST(LinkStream, AWriteToAClosedPeerFailsAndEndsTheStream)
{
    StreamPair pair;
    ::close(pair.peer);
    pair.peer = -1;
    EXPECT_FALSE(pair.stream->write("gname", 6));
    ASSERT_TRUE(pumpUntil([&] { return pair.ended > 0; }));
    EXPECT_EQ(pair.ended, 1);
}
