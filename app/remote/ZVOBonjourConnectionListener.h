#pragma once
// Who receives the parsed messages of the link's connection (the remote
// application). A value that did not arrive is std::nullopt. Main thread;
// the link may be reset or sent to from inside any of these calls.

#include <optional>
#include <string>
#include <vector>

class ZVOBonjourConnection;

class ZVOBonjourConnectionListener {
public:
    virtual ~ZVOBonjourConnectionListener() = default;
    virtual void connectionWasMade(ZVOBonjourConnection* link) = 0;
    // The connection can carry output.
    virtual void connectionReadyForOutput(ZVOBonjourConnection* link) = 0;
    virtual void receivedMsgCmd(ZVOBonjourConnection* link, const std::string& code,
                                const std::optional<std::string>& value) = 0;
    virtual void receivedMsgGet(ZVOBonjourConnection* link, const std::string& code) = 0;
    virtual void receivedMsgSet(ZVOBonjourConnection* link, const std::string& code,
                                const std::optional<std::string>& value) = 0;
    virtual void receivedMsgRsp(ZVOBonjourConnection* link, const std::string& code,
                                const std::optional<std::string>& value) = 0;
    virtual void receivedMsgSetForTool(ZVOBonjourConnection* link, const std::string& tool,
                                       const std::string& parameter, const std::optional<std::string>& value) = 0;
    virtual void receivedMsgRspForTool(ZVOBonjourConnection* link, const std::string& tool,
                                       const std::string& parameter, const std::optional<std::string>& value) = 0;
    virtual void receivedMsgRspForTool(ZVOBonjourConnection* link, const std::string& tool,
                                       const std::string& parameter, const std::vector<std::string>& values) = 0;
    virtual void receivedMsgRspForTool(ZVOBonjourConnection* link, const std::string& tool,
                                       const std::string& parameter, const std::vector<double>& values) = 0;
};

struct ZVOReceivedMessage;

// Hands the calls of one parsed message to a listener, in order.
void ZVODeliverMessage(const ZVOReceivedMessage& message, ZVOBonjourConnectionListener& listener,
                       ZVOBonjourConnection* link);
