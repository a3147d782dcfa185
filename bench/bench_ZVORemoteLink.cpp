// The remote-control link's answer to a 'g' "name" on 127.0.0.1 (the peer
// writes the frame, the link parses it, the message set answers through
// the output queue), against a bare echo of the same bytes over a socket
// pair served by the same event loop, in the same run: the round trips
// alternate and each side's median is taken. Requests come further apart
// than the link's minimum gap between outgoing messages, as a peer's
// requests do, so the answer never waits for the gap. Goal: vs_echo (the
// ratio of the medians) at most 2; vs_tcp_echo gives the link's share over
// a TCP echo of the same bytes, TCP's own cost over the socket pair aside.

#include "RecordingDnsSdService.h"
#include "RemoteApplicationDouble.h"
#include "UserDefaults.h"
#include "ZVOBonjourConnection.h"
#include "ZVORemoteMessageHandler.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

const std::string kRequest("gname\0", 6);
const std::string kAnswer("rname\0Tessaline\0", 16);

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// Writes the request on fd, then runs the event loop until the answer's
// bytes are back; answers the seconds it took, or a negative number.
double roundTrip(int fd, std::size_t answerSize)
{
    const auto start = std::chrono::steady_clock::now();
    if (send(fd, kRequest.data(), kRequest.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(kRequest.size()))
        return -1.0;
    std::size_t got = 0;
    char buffer[64];
    while (got < answerSize) {
        const ssize_t n = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n > 0)
            got += static_cast<std::size_t>(n);
        else if (n == 0)
            return -1.0;
        else
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (std::chrono::steady_clock::now() - start > std::chrono::seconds(10))
            return -1.0;
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_RemoteNameAnswer(benchmark::State& state)
{
    static int argc = 1;
    static char name[] = "bench_ZVORemoteLink";
    static char* argv[] = {name, nullptr};
    tsl::UserDefaults::useStorageForTesting(std::make_unique<tsl::MemoryDefaultsStorage>());
    QCoreApplication app(argc, argv);

    tsl::test::RecordingDnsSdService::Log dnssd;
    ZVOBonjourConnection link(std::make_unique<tsl::test::RecordingDnsSdService>(dnssd));
    tsl::test::RemoteApplicationDouble application({ZVOToolKind::AudioDevice, ZVOToolKind::SigGen});
    application.name = "Tessaline";
    ZVORemoteMessageHandler handler(link, application, [](const QUrl&) { return false; });
    link.setListener(&handler);
    if (!link.initialize()) {
        state.SkipWithError("the link cannot listen");
        return;
    }
    const int peer = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(link.serverPort());
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const int one = 1;
    setsockopt(peer, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    if (::connect(peer, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        state.SkipWithError("cannot connect to the link");
        return;
    }
    while (!link.isConnected())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);

    // The bare echo: what arrives on one end goes straight back, from the
    // same event loop. Over a socket pair (the goal's reference), and for
    // comparison over TCP on 127.0.0.1 as the link's bytes go.
    int pair[2];
    socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair);
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in echoAddress {};
    echoAddress.sin_family = AF_INET;
    echoAddress.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof echoAddress;
    bind(listener, reinterpret_cast<const sockaddr*>(&echoAddress), sizeof echoAddress);
    listen(listener, 1);
    getsockname(listener, reinterpret_cast<sockaddr*>(&echoAddress), &length);
    const int tcpPeer = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    setsockopt(tcpPeer, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    ::connect(tcpPeer, reinterpret_cast<const sockaddr*>(&echoAddress), sizeof echoAddress);
    const int tcpEcho = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    setsockopt(tcpEcho, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    const auto echoOn = [](int fd) {
        auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read);
        QObject::connect(notifier, &QSocketNotifier::activated, [fd] {
            char buffer[4096];
            const ssize_t n = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n > 0)
                send(fd, buffer, static_cast<std::size_t>(n), MSG_NOSIGNAL);
        });
        return std::unique_ptr<QSocketNotifier>(notifier);
    };
    const auto pairEcho = echoOn(pair[1]);
    const auto tcpEchoNotifier = echoOn(tcpEcho);

    const auto pause = std::chrono::milliseconds(ZVORemoteControlDefaultGapMs + 5);
    std::vector<double> linkTimes;
    std::vector<double> echoTimes;
    std::vector<double> tcpTimes;
    for (auto _ : state) {
        // Each after the same pause, so that neither finds the other's caches.
        const double l = roundTrip(peer, kAnswer.size());
        std::this_thread::sleep_for(pause);
        const double e = roundTrip(pair[0], kRequest.size());
        std::this_thread::sleep_for(pause);
        const double t = roundTrip(tcpPeer, kRequest.size());
        if (l < 0 || e < 0 || t < 0) {
            state.SkipWithError("a round trip failed");
            break;
        }
        linkTimes.push_back(l);
        echoTimes.push_back(e);
        tcpTimes.push_back(t);
        state.SetIterationTime(l);
        std::this_thread::sleep_for(pause);
    }
    const double linkMedian = median(linkTimes);
    const double echoMedian = median(echoTimes);
    state.counters["link_us"] = linkMedian * 1e6;
    state.counters["echo_us"] = echoMedian * 1e6;
    state.counters["tcp_echo_us"] = median(tcpTimes) * 1e6;
    state.counters["vs_echo"] = echoMedian > 0 ? linkMedian / echoMedian : 0.0;
    // The link's own share, TCP's cost over a socket pair taken out.
    const double tcpMedian = median(tcpTimes);
    state.counters["vs_tcp_echo"] = tcpMedian > 0 ? linkMedian / tcpMedian : 0.0;
    ::close(peer);
    ::close(pair[0]);
    ::close(pair[1]);
    ::close(tcpPeer);
    ::close(tcpEcho);
    ::close(listener);
}

} // namespace

BENCHMARK(BM_RemoteNameAnswer)->UseManualTime()->Iterations(300)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
