// The remote application proxy and its tool and device proxies over a
// recording link: which proxies a peer's name makes, what each role takes,
// the setter rule, receipt without echo, the derived lists, and the script
// commands.

#include "RecordingRemoteLink.h"
#include "ScriptCommand.h"
#include "ZVORemoteApp.h"
#include "ZVORemoteTools.h"

#include <gtest/gtest.h>

#include <memory>

using namespace std::string_literals;
using tsl::test::RecordingRemoteLink;
using Kind = ZVOToolKind;

namespace {

// Keeps the argument of each refreshAll() call and then runs the base class's own version, so a
// test can tell which way refresh() went while the real refresh still happens.
struct CountingApp : ZVORemoteApp {
    void refreshAll(bool all) override
    {
        refreshAllCalls.push_back(all);
        ZVORemoteApp::refreshAll(all);
    }
    std::vector<bool> refreshAllCalls;
};

// Every test starts in the remote role with the recording link attached. Messages go in through
// the receivedMsg calls and whatever the application sends is read from link.sent, so no socket or
// event loop is involved.
class RemoteAppTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        app.setIsRemote(true);
        app.setConnection(&link);
    }

    // Hands the application a response as if the link had already parsed it. A nullopt value
    // stands for a message without a value field, which is not the same as an empty text.
    void response(const std::string& code, const std::optional<std::string>& value)
    {
        app.receivedMsgRsp(&link, code, value);
    }

    // The kinds in the order proxies() holds them, so a comparison checks the order as well as
    // which proxies exist.
    std::vector<Kind> present() const
    {
        std::vector<Kind> kinds;
        for (ZVORemoteProxy* p : app.proxies())
            kinds.push_back(p->kind());
        return kinds;
    }

    // Declared before the application, so it is destroyed after it: an application in the local
    // role still sends a message from its destructor, and the link must be there to take it.
    RecordingRemoteLink link;
    CountingApp app;
};

// Bundles a tool, a code and a value for the table of received values. The loop over that table
// reads only these three, so the kind set here does not decide which receiving method is called.
ZVOReceivedMessage toolSet(const std::string& tool, const std::string& code, const std::string& value)
{
    return {ZVOReceivedMessage::Kind::SetForTool, tool, code, value, {}, {}};
}

} // namespace

TEST_F(RemoteAppTest, ThePeersNameMakesItsProxiesOnce)
{
    response("sgnm", "Generator");
    EXPECT_TRUE(app.proxies().empty()) << "a tool name before the application's changes nothing";

    response("name", "Pelmora");
    // The same name again must add nothing: the list below still has each kind once.
    response("name", "Pelmora");
    EXPECT_EQ(present(),
              (std::vector<Kind> {Kind::AudioDevice, Kind::SigGen, Kind::Octave, Kind::Meter, Kind::Dosimeter}));
    ZVORemoteTool* sigGen = app.tool(Kind::SigGen);
    EXPECT_EQ(sigGen->name(), "SigGen");
    EXPECT_EQ(app.tool(Kind::Octave)->name(), "Octave");
    EXPECT_EQ(app.audioDevice()->name(), "AudioDevice");
    EXPECT_EQ(sigGen->container(), &app);
    EXPECT_EQ(sigGen->containerProperty(), "sigGenTools");

    // A second name adds to the proxies already there: DFFT, Room and Scope join the five, making
    // eight. The new ones take fixed places, DFFT and Room before Meter, and are not simply put at
    // the end.
    response("name", "Halvix");
    EXPECT_EQ(present(),
              (std::vector<Kind> {Kind::AudioDevice, Kind::SigGen, Kind::Octave, Kind::DFFT, Kind::Room, Kind::Meter,
                                  Kind::Dosimeter, Kind::Scope}));
    EXPECT_EQ(app.tool(Kind::SigGen), sigGen) << "shared, not made again";
    EXPECT_EQ(app.appName(), "Halvix");
    EXPECT_TRUE(link.sent.empty()) << "a received name is not reported back";

    // The peer names the tools it names itself.
    response("rmnm", "Room 1");
    response("scnm", "Scope A");
    EXPECT_EQ(app.tool(Kind::Room)->name(), "Room 1");
    EXPECT_EQ(app.tool(Kind::Scope)->name(), "Scope A");
    // Scripts reach a proxy through the key it gives as its containerProperty(). The result is the
    // very object tool() returns, and an unknown key gives an empty list.
    EXPECT_EQ(app.scriptingElements("roomTools"), std::vector<tsl::ScriptableObject*> {app.tool(Kind::Room)});
    EXPECT_TRUE(app.scriptingElements("nosuchTools").empty());
}

TEST_F(RemoteAppTest, AnotherNameMakesOnlyTheDevice)
{
    response("name", "Something Else");
    EXPECT_EQ(present(), std::vector<Kind> {Kind::AudioDevice});
    EXPECT_TRUE(app.scriptingElements("sigGenTools").empty());
    EXPECT_EQ(app.scriptingElements("audioDevices").size(), 1u);
}

TEST_F(RemoteAppTest, TheLocalRoleTakesOnlyTheConnectedFlag)
{
    // In the local role the name is not even stored, so it makes no proxies, and the tool name
    // after it has nothing to land on.
    app.setIsRemote(false);
    response("name", "Halvix");
    response("tool", "Scope");
    response("rnng", "YES");
    response("sgnm", "Generator");
    EXPECT_TRUE(app.proxies().empty());
    EXPECT_EQ(app.appName(), std::nullopt);
    EXPECT_EQ(app.selectedTool(), std::nullopt);
    EXPECT_FALSE(app.running());

    // The flag is taken in both roles. The order of the two matters: the loop leaves the
    // application in the remote role, which is why the same "tool" and "rnng" responses ignored
    // above are stored below.
    for (bool remote : {false, true}) {
        app.setIsRemote(remote);
        response("cnct", "YES");
        EXPECT_TRUE(app.connected()) << remote;
        response("cnct", "NO");
        EXPECT_FALSE(app.connected()) << remote;
    }
    response("tool", "Scope");
    response("rnng", "YES");
    EXPECT_EQ(app.selectedTool(), "Scope");
    EXPECT_TRUE(app.running());
}

TEST_F(RemoteAppTest, ConnectedIsSaidOncePerConnection)
{
    // Three calls and one message: once the flag is sent, further reports of room for output stay
    // silent.
    app.connectionWasMade(&link);
    app.connectionReadyForOutput(&link);
    app.connectionReadyForOutput(&link);
    EXPECT_EQ(link.sent, std::vector<std::string> {"rcnct\0YES\0"s});
    EXPECT_TRUE(app.connected());

    // Without room for output yet, the first space says it.
    link.sent.clear();
    // The double now stands for a link that cannot take output yet. connected() was still true
    // from the first half, so finding it false after connectionWasMade() shows that a new
    // connection starts the flag afresh.
    link.connected = false;
    app.connectionWasMade(&link);
    EXPECT_FALSE(app.connected());
    EXPECT_TRUE(link.sent.empty());
    link.connected = true;
    app.connectionReadyForOutput(&link);
    EXPECT_EQ(link.sent, std::vector<std::string> {"rcnct\0YES\0"s});

    // Another link's calls are not ours.
    RecordingRemoteLink other;
    link.sent.clear();
    // With the flag cleared the application has something to say again. Otherwise the silence
    // after the other link's call would prove nothing.
    app.setConnected(false);
    app.connectionReadyForOutput(&other);
    EXPECT_TRUE(link.sent.empty());
    EXPECT_TRUE(other.sent.empty());
}

TEST_F(RemoteAppTest, SettersStoreAndSendAsTheRoleSays)
{
    // Both names are needed, as this test uses the octave and the room proxy side by side.
    response("name", "Pelmora");
    response("name", "Halvix");
    ZVORemoteTool& sigGen = *app.tool(Kind::SigGen);
    ZVORemoteTool& octave = *app.tool(Kind::Octave);
    ZVORemoteTool& room = *app.tool(Kind::Room);
    // The room proxy's name goes into its messages, so it is set before the table expects "SRoom".
    response("rmnm", "Room");

    // One setter call: the value given, the value the field holds afterwards and the exact bytes
    // sent. The last two are kept apart because a limit applies to the stored value only.
    struct Case {
        ZVORemoteProxyElement* proxy;
        const char* code;
        ZVOValue given;
        ZVOValue stored;
        std::optional<std::string> sent; // none: nothing sent
    };
    // For ptyp, 5 is stored as 1 but sent as 5, and -3 is stored as 0 but sent as -3. AScl keeps
    // its 7. Decimals depend on the field: slvl sends 0.500, span -0.2, dpfs 48000.00. OvLv stays
    // without a value and sends nothing, while RmPV and dafs are stored but not sent. In the
    // literals "\0005" is a NUL followed by the digit 5, since an octal escape takes at most three
    // digits.
    const Case cases[] = {
        {&sigGen, "ptyp", 5LL, 1LL, "SSigGen\0ptyp\0005\0"s},
        {&sigGen, "ptyp", -3LL, 0LL, "SSigGen\0ptyp\0-3\0"s},
        {&sigGen, "slvl", 0.5, 0.5, "SSigGen\0slvl\0000.500\0"s},
        {&sigGen, "span", -0.25, -0.25, "SSigGen\0span\0-0.2\0"s},
        {&sigGen, "enbl", true, true, "SSigGen\0enbl\0YES\0"s},
        {&octave, "BdWd", -2LL, 0LL, "SOctave\0BdWd\0-2\0"s},
        {&octave, "AScl", 7LL, 7LL, "SOctave\0AScl\0007\0"s},
        {&octave, "OvLv", 3.0, ZVOValue {}, std::nullopt},
        {&room, "IRsc", 9LL, 2LL, "SRoom\0IRsc\0009\0"s},
        {&room, "RmPm", "T30"s, "T30"s, "SRoom\0RmPm\0T30\0"s},
        {&room, "RmPV", 1.5, 1.5, std::nullopt},
        {app.audioDevice(), "dpfs", 48000.0, 48000.0, "SAudioDevice\0dpfs\00048000.00\0"s},
        {app.audioDevice(), "dafs", 44100.0, 44100.0, std::nullopt},
    };
    for (const Case& c : cases) {
        // Cleared before each call, so the comparison below also proves that one set() sends no
        // more than one message.
        link.sent.clear();
        c.proxy->set(c.code, c.given);
        EXPECT_EQ(c.proxy->fieldValue(c.code), c.stored) << c.code;
        if (c.sent) {
            EXPECT_EQ(link.sent, std::vector<std::string> {*c.sent}) << c.code;
        } else {
            EXPECT_TRUE(link.sent.empty()) << c.code;
        }
    }

    // The local role reports the same change.
    app.setIsRemote(false);
    // The bytes are the same as in the remote role except for the type letter, R in place of S,
    // and the 5 again goes out without the limit applied.
    link.sent.clear();
    sigGen.set("ptyp", 5LL);
    EXPECT_EQ(link.sent, std::vector<std::string> {"RSigGen\0ptyp\0005\0"s});

    // A proxy without an application stores and sends nothing.
    ZVORemoteToolSigGen alone(nullptr);
    link.sent.clear();
    // The limit does not depend on the application: 5 is still stored as 1.
    alone.set("ptyp", 5LL);
    EXPECT_EQ(alone.integer("ptyp"), 1);
    EXPECT_TRUE(link.sent.empty());
}

TEST_F(RemoteAppTest, ScriptSettersFollowTheSetterRule)
{
    response("name", "Halvix");
    ZVORemoteTool& sigGen = *app.tool(Kind::SigGen);
    const tsl::ScriptPropertyDefinition* panType = sigGen.scriptProperties().property("panType");
    ASSERT_NE(panType, nullptr);
    // The script setter takes the same path as set(): get() gives the limited 1 while the message
    // carries the 5 as written.
    panType->set(tsl::ScriptParameter(tsl::Value(5)));
    EXPECT_EQ(panType->get().value().toInt(), 1);
    EXPECT_EQ(link.sent.back(), "SSigGen\0ptyp\0005\0"s);
    // A read-only property has an empty setter, so these two lines test whether there is one and
    // do not call it.
    EXPECT_FALSE(app.tool(Kind::Room)->scriptProperties().property("parameterUnits")->set) << "read-only";
    EXPECT_TRUE(app.tool(Kind::Room)->scriptProperties().property("parameterValue")->set) << "plain";
}

TEST_F(RemoteAppTest, ReceivedValuesAreStoredWithoutEcho)
{
    response("name", "Halvix");
    // Tool messages find their proxy by name, so the room proxy needs its name before "Room" can
    // reach it.
    response("rmnm", "Room");
    link.sent.clear();
    // Limits hold for received values too, at both ends: ptyp 5 becomes 1, IRsc 7 becomes 2, and
    // Xinc -4 and AvTp -1 become 0. "Nobody" matches no proxy and must pass without effect.
    const std::vector<ZVOReceivedMessage> messages = {
        toolSet("SigGen", "ptyp", "5"),
        toolSet("DFFT", "Xinc", "-4"),
        toolSet("DFFT", "AvTp", "-1"),
        toolSet("Room", "IRsc", "7"),
        toolSet("AudioDevice", "dinp", "Line In"),
        toolSet("Nobody", "ptyp", "1"),
    };
    for (const ZVOReceivedMessage& m : messages)
        app.receivedMsgRspForTool(&link, m.tool, m.code, m.value);
    EXPECT_EQ(app.tool(Kind::SigGen)->integer("ptyp"), 1);
    EXPECT_EQ(app.tool(Kind::DFFT)->integer("Xinc"), 0);
    EXPECT_EQ(app.tool(Kind::DFFT)->integer("AvTp"), 0);
    EXPECT_EQ(app.tool(Kind::Room)->integer("IRsc"), 2);
    EXPECT_EQ(app.audioDevice()->text("dinp"), "Line In");
    // A set from the peer is stored just as a response is, again without an answer.
    app.receivedMsgSetForTool(&link, "SigGen", "slvl", "0.25");
    EXPECT_DOUBLE_EQ(app.tool(Kind::SigGen)->real("slvl"), 0.25);
    EXPECT_TRUE(link.sent.empty()) << "nothing goes back";

    // Lists, in the remote role only.
    app.receivedMsgRspForTool(&link, "Room", "PVls", std::vector<double> {1.5, 2.5});
    app.receivedMsgRspForTool(&link, "Room", "FrBd", std::vector<std::string> {"125 ", "250 "});
    EXPECT_EQ(app.tool(Kind::Room)->reals("PVls"), (std::vector<double> {1.5, 2.5}));
    EXPECT_EQ(app.tool(Kind::Room)->texts("FrBd"), (std::vector<std::string> {"125 ", "250 "}));
}

TEST_F(RemoteAppTest, TheLocalRoleDerivesItsListsAndIgnoresReceivedOnes)
{
    response("name", "Pelmora");
    response("name", "Halvix");
    response("rmnm", "Room");
    ZVORemoteTool& octave = *app.tool(Kind::Octave);
    ZVORemoteTool& room = *app.tool(Kind::Room);
    EXPECT_TRUE(octave.texts("FrBd").empty()) << "absent in the remote role until received";

    app.setIsRemote(false);
    app.receivedMsgRspForTool(&link, "Octave", "OcLv", std::vector<double> {60.0, 61.0});
    EXPECT_TRUE(octave.reals("OcLv").empty()) << "ignored in the local role";

    // BdWd chooses which labels are derived: 1 gives 31 third-octave bands and 0, set on the room
    // proxy below, gives ten octaves. Thirds go ten to a decade, so index 10 is 200 and index 17
    // is 1 k. Labels below 1000 end in a space where the others have a k.
    octave.set("BdWd", 1LL);
    const std::vector<std::string> thirds = octave.texts("FrBd");
    ASSERT_EQ(thirds.size(), 31u);
    EXPECT_EQ(thirds.front(), "20 ");
    EXPECT_EQ(thirds[17], "1 k");
    EXPECT_EQ(thirds.back(), "20 k");
    room.set("BdWd", 0LL);
    const std::vector<std::string> octaves = room.texts("FrBd");
    ASSERT_EQ(octaves.size(), 10u);
    EXPECT_EQ(octaves.front(), "31.5 ");
    EXPECT_EQ(octaves.back(), "16 k");
    const std::vector<std::string> parameters = room.texts("RmPs");
    ASSERT_EQ(parameters.size(), 15u);
    EXPECT_EQ(parameters.front(), "T20");

    // Refresh clears the measured values before a report, in the local role.
    room.set("ETCt", 0.08);
    room.set("RmPV", 2.0);
    // In the local role refresh() puts ETCt back to 0. The derived lists do not become empty but
    // hold a single 0.0.
    room.refresh();
    EXPECT_EQ(room.real("ETCt"), 0.0);
    EXPECT_EQ(room.reals("aPVs"), std::vector<double> {0.0});
    octave.refresh();
    EXPECT_EQ(octave.reals("OcLv"), std::vector<double> {0.0});
    app.setIsRemote(true);
    // Set again because the local refresh above has put it to 0. Without this the last check could
    // not tell a kept value from a cleared one.
    room.set("ETCt", 0.08);
    room.refresh();
    EXPECT_DOUBLE_EQ(room.real("ETCt"), 0.08) << "the remote role keeps what the peer said";
}

TEST_F(RemoteAppTest, CommandsAskThePeer)
{
    response("name", "Halvix");
    link.sent.clear();
    app.launchRemoteApp(std::nullopt);
    EXPECT_TRUE(link.sent.empty());
    app.launchRemoteApp("Pelmora"s);
    EXPECT_EQ(link.sent, std::vector<std::string> {"clnch\0Pelmora\0"s});

    link.sent.clear();
    // "ALL" is matched without regard to case, giving refreshAll(true), but goes out as it was
    // typed.
    EXPECT_TRUE(app.refresh("ALL"s));
    EXPECT_EQ(app.refreshAllCalls, std::vector<bool> {true});
    EXPECT_EQ(link.sent, std::vector<std::string> {"crfrs\0ALL\0"s}) << "the argument as written";
    link.sent.clear();
    // refreshAllCalls is not cleared between the steps. It still holds one entry after "SigGen",
    // whose proxy is refreshed alone, and gains a false after "nobody", which matches no proxy.
    // Both names are sent to the peer all the same.
    EXPECT_TRUE(app.refresh("SigGen"s));
    EXPECT_EQ(app.refreshAllCalls, std::vector<bool> {true}) << "a proxy of that name is refreshed alone";
    EXPECT_TRUE(app.refresh("nobody"s));
    EXPECT_EQ(app.refreshAllCalls, (std::vector<bool> {true, false}));
    EXPECT_EQ(link.sent, (std::vector<std::string> {"crfrs\0SigGen\0"s, "crfrs\0nobody\0"s}));
    link.sent.clear();
    EXPECT_TRUE(app.refresh(std::nullopt));
    app.setIsRemote(false);
    EXPECT_TRUE(app.refresh("all"s));
    EXPECT_TRUE(link.sent.empty()) << "nothing without the argument or in the local role";

    // Unlike refresh(), start and stop are sent in the local role too, which the application is in
    // by now. They carry a code and no value.
    app.startTool();
    app.stopTool();
    EXPECT_EQ(link.sent, (std::vector<std::string> {"cstrt\0"s, "cstop\0"s}));
}

TEST_F(RemoteAppTest, ScriptCommandsReadTheirArguments)
{
    const tsl::ScriptCommandDefinition* refresh = app.scriptProperties().command("refresh");
    const tsl::ScriptCommandDefinition* launch = app.scriptProperties().command("launch");
    ASSERT_TRUE(refresh && launch);
    // The handler is called directly with a command built by hand. It looks its argument up by the
    // key "RemoteToolName" and leaves what refresh() returned in the command's result.
    tsl::ScriptCommand command("refresh");
    command.setArgument("RemoteToolName", tsl::ScriptParameter(tsl::Value("all")));
    refresh->handler(command);
    EXPECT_TRUE(command.result().value().toBool());
    EXPECT_EQ(link.sent, std::vector<std::string> {"crfrs\0all\0"s});

    // link.sent still holds the refresh message, so a size of one means that launch added nothing.
    tsl::ScriptCommand bare("launch");
    launch->handler(bare);
    EXPECT_EQ(link.sent.size(), 1u) << "no name, no launch";
    for (const char* name : {"refresh all", "start", "stop"})
        EXPECT_NE(app.scriptProperties().command(name), nullptr) << name;
}

TEST_F(RemoteAppTest, AListGoesToTheOctaveAndTheRoomAnalyzerEachBearingTheName)
{
    response("name", "Pelmora");
    response("name", "Halvix");
    // The room proxy now bears the octave proxy's name, so one list has two takers. Delivery must
    // not stop at the first match.
    response("rmnm", "Octave");
    const std::vector<std::string> bands {"125 ", "250 "};
    app.receivedMsgRspForTool(&link, "Octave", "FrBd", bands);
    EXPECT_EQ(app.tool(Kind::Octave)->texts("FrBd"), bands);
    EXPECT_EQ(app.tool(Kind::Room)->texts("FrBd"), bands);
    app.receivedMsgRspForTool(&link, "SigGen", "OcLv", std::vector<double> {1.0});
    EXPECT_TRUE(app.tool(Kind::SigGen)->reals("OcLv").empty()) << "lists for other proxies are dropped";
}

TEST(RemoteAppLocalRole, TellsThePeerItsNameAndThatItIsGone)
{
    // Stands outside the inner block so that it outlives the application. The third message is
    // sent when the block ends and the application is destroyed: a name response without a value
    // field, not one with an empty text.
    RecordingRemoteLink link;
    {
        ZVORemoteApp local;
        local.setConnection(&link);
        local.setAppName("Tessaline"s);
        local.setSelectedTool("Quadrel"s);
    }
    EXPECT_EQ(link.sent, (std::vector<std::string> {"rname\0Tessaline\0"s, "rtool\0Quadrel\0"s, "rname\0"s}));
}
