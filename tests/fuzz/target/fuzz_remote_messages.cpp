// One input: one read of the remote-control link, as a peer may send it.
// It is parsed as one message and handed through the message set to an
// application double holding every kind of proxy, and to a real
// remote-role application proxy with every proxy, with no socket. The
// parser must stay within the read, and whatever it delivers must frame
// and parse back to the same calls. A crash, a sanitizer report or an
// abort is a finding.
#include "RecordingDnsSdService.h"
#include "RemoteApplicationDouble.h"
#include "UserDefaults.h"
#include "ZVOBonjourConnection.h"
#include "ZVOBonjourConnectionListener.h"
#include "ZVORemoteApp.h"
#include "ZVORemoteFraming.h"
#include "ZVORemoteMessageHandler.h"

#include <QCoreApplication>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

struct Harness {
    Harness()
    {
        // The handler's lines and the link's "no connection" lines are noise here.
        std::freopen("/dev/null", "w", stdout);
        tsl::UserDefaults::useStorageForTesting(std::make_unique<tsl::MemoryDefaultsStorage>());
        static int argc = 1;
        static char name[] = "fuzz_remote_messages";
        static char* argv[] = {name, nullptr};
        app = std::make_unique<QCoreApplication>(argc, argv);
        link = std::make_unique<ZVOBonjourConnection>(std::make_unique<tsl::test::RecordingDnsSdService>(dnssd));
        application = std::make_unique<tsl::test::RemoteApplicationDouble>(std::vector<ZVOToolKind> {
            ZVOToolKind::AudioDevice, ZVOToolKind::SigGen, ZVOToolKind::Octave, ZVOToolKind::DFFT, ZVOToolKind::Room,
            ZVOToolKind::Meter, ZVOToolKind::Dosimeter, ZVOToolKind::Scope});
        // A "lnch" never reaches the desktop.
        handler = std::make_unique<ZVORemoteMessageHandler>(*link, *application, [](const QUrl& url) {
            // QUrl keeps a scheme in lower case.
            const QString scheme = url.scheme();
            if (scheme != QLatin1String("halvix") && scheme != QLatin1String("pelmora"))
                std::abort();
            return true;
        });
        remote = std::make_unique<ZVORemoteApp>([](const QUrl& url) {
            const QString scheme = url.scheme();
            if (scheme != QLatin1String("halvix") && scheme != QLatin1String("pelmora"))
                std::abort();
            return true;
        });
        remote->setIsRemote(true);
        remote->setConnection(link.get());
        // Both companions' names: every proxy, each named by the peer.
        remote->receivedMsgRsp(link.get(), "name", std::string("Pelmora"));
        remote->receivedMsgRsp(link.get(), "name", std::string("Halvix"));
        for (const char* code : {"rmnm", "mtnm", "dsnm", "scnm"})
            remote->receivedMsgRsp(link.get(), code, std::string(code));
        if (remote->proxies().size() != 8)
            std::abort();
    }

    tsl::test::RecordingDnsSdService::Log dnssd;
    std::unique_ptr<QCoreApplication> app;
    std::unique_ptr<ZVOBonjourConnection> link;
    std::unique_ptr<tsl::test::RemoteApplicationDouble> application;
    std::unique_ptr<ZVORemoteMessageHandler> handler;
    std::unique_ptr<ZVORemoteApp> remote;
};

// Frames a delivered call again as the peer would have sent it alone.
std::string reframe(const ZVOReceivedMessage& m)
{
    using Kind = ZVOReceivedMessage::Kind;
    switch (m.kind) {
    case Kind::Command: return ZVOFrameMessage(ZVOMsgCmd, m.code, m.value);
    case Kind::Get: return ZVOFrameMessage(ZVOMsgGet, m.code, std::nullopt);
    case Kind::Set: return ZVOFrameMessage(ZVOMsgSet, m.code, m.value);
    case Kind::Response: return ZVOFrameMessage(ZVOMsgRsp, m.code, m.value);
    case Kind::SetForTool: return ZVOFrameToolMessage(ZVOMsgSetForTool, m.tool, m.code, m.value);
    case Kind::RspForTool: return ZVOFrameToolMessage(ZVOMsgRspForTool, m.tool, m.code, m.value);
    case Kind::StringsForTool:
    case Kind::DoublesForTool: break;
    }
    return {};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Harness harness;
    // One read holds at most this much; a copy of exactly that size, so
    // that AddressSanitizer sees any byte read beyond it.
    const std::size_t n = std::min(size, ZVOMessageCapacity);
    const std::unique_ptr<char[]> read(new char[n ? n : 1]);
    std::copy(data, data + n, read.get());
    const std::vector<ZVOReceivedMessage> messages = ZVOParseMessage(read.get(), n);
    for (const ZVOReceivedMessage& m : messages) {
        // A single value that is code-like and not "aprp"/"tprp" or a list
        // code comes back the same through a writer and the parser.
        const std::string again = reframe(m);
        const bool pairList = m.code == ZVOApplicationPropertiesCode || m.code == ZVOToolPropertiesCode
            || ZVOIsNumberListCode(m.code) || ZVOIsStringListCode(m.code);
        if (!again.empty() && !pairList && again.size() < ZVOMessageCapacity) {
            const std::vector<ZVOReceivedMessage> back = ZVOParseMessage(again.data(), again.size());
            if (back.size() != 1 || !(back[0] == m))
                std::abort();
        }
        ZVODeliverMessage(m, *harness.handler, harness.link.get());
        ZVODeliverMessage(m, *harness.remote, harness.link.get());
    }
    return 0;
}
