#pragma once
// A remote-control link that sends nothing: it records every framed
// message and says it is connected, for tests of the proxies that need no
// socket. Its DNS-SD side advertises nothing.

#include "RecordingDnsSdService.h"
#include "ZVOBonjourConnection.h"
#include "ZVORemoteFraming.h"

#include <memory>
#include <string>
#include <vector>

namespace tsl::test {

// Made before the link, which hands its advertiser this log.
struct RecordingRemoteLinkLog {
    RecordingDnsSdService::Log dnssd;
};

class RecordingRemoteLink : private RecordingRemoteLinkLog, public ZVOBonjourConnection {
public:
    RecordingRemoteLink() : ZVOBonjourConnection(std::make_unique<RecordingDnsSdService>(dnssd)) {}

    bool isConnected() const override { return connected; }
    void sendMessage(std::string message) override { sent.push_back(std::move(message)); }

    // The calls each sent message makes at the receiver, in order.
    std::vector<ZVOReceivedMessage> received() const
    {
        std::vector<ZVOReceivedMessage> calls;
        for (const std::string& m : sent)
            for (ZVOReceivedMessage& call : ZVOParseMessage(m.data(), m.size()))
                calls.push_back(std::move(call));
        return calls;
    }

    bool connected = true;
    std::vector<std::string> sent;
};

} // namespace tsl::test
