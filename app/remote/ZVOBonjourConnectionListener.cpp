/*
 * Turns one parsed message into exactly one listener call, chosen by the message's kind, and
 * passes only the fields that kind carries.
 */
#include "ZVOBonjourConnectionListener.h"

#include "ZVORemoteFraming.h"

void ZVODeliverMessage(const ZVOReceivedMessage& m, ZVOBonjourConnectionListener& listener, ZVOBonjourConnection* link)
{
    using Kind = ZVOReceivedMessage::Kind;
    switch (m.kind) {
    case Kind::Command: listener.receivedMsgCmd(link, m.code, m.value); break;
    case Kind::Get: listener.receivedMsgGet(link, m.code); break;
    case Kind::Set: listener.receivedMsgSet(link, m.code, m.value); break;
    case Kind::Response: listener.receivedMsgRsp(link, m.code, m.value); break;
    case Kind::SetForTool: listener.receivedMsgSetForTool(link, m.tool, m.code, m.value); break;
    case Kind::RspForTool: listener.receivedMsgRspForTool(link, m.tool, m.code, m.value); break;
    // All three tool responses go to receivedMsgRspForTool; the type of the field passed, optional
    // text, strings or numbers, picks the overload.
    case Kind::StringsForTool: listener.receivedMsgRspForTool(link, m.tool, m.code, m.strings); break;
    case Kind::DoublesForTool: listener.receivedMsgRspForTool(link, m.tool, m.code, m.numbers); break;
    }
}
