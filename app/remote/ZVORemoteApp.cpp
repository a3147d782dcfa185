/*
 * Keeps the application name, the selected tool and at most one proxy per tool kind, and turns
 * changes to them into messages on the link. The role decides the form: with isRemote_ set, a
 * selected tool or tool value goes out as a Set, otherwise as a Rsp. setConnection ties a message
 * handler to the link, and the link's listener calls are forwarded to it. A received application
 * name decides which proxies come into being. Scripts reach the same state and methods through the
 * table built in the constructor; without a link, sends are skipped.
 */
#include "ZVORemoteApp.h"

#include "ScriptCommand.h"
#include "ZVOBonjourConnection.h"
#include "ZVORemoteFraming.h"
#include "ZVORemoteTools.h"

#include <algorithm>

namespace {

// Indexed by slot(), so the order must follow the values of ZVOToolKind; proxies_ is indexed the
// same way.
constexpr const char* kElementKeys[] = {"audioDevices", "sigGenTools", "octaveTools",    "dfftTools",
                                        "roomTools",    "meterTools",  "dosimeterTools", "scopeTools"};

constexpr ZVOToolKind kPelmoraTools[] = {ZVOToolKind::SigGen, ZVOToolKind::Octave, ZVOToolKind::Meter,
                                         ZVOToolKind::Dosimeter};
constexpr ZVOToolKind kHalvixTools[] = {ZVOToolKind::SigGen, ZVOToolKind::DFFT, ZVOToolKind::Room, ZVOToolKind::Scope};

std::size_t slot(ZVOToolKind kind) { return static_cast<std::size_t>(kind); }

// An absent argument and one that is not text both give std::nullopt, which launchRemoteApp and
// refresh take as no name given.
std::optional<std::string> textArgument(const tsl::ScriptCommand& command, const char* key)
{
    if (!command.argument(key))
        return std::nullopt;
    const tsl::Value value = command.valueArgument(key);
    if (const std::string* text = value.string())
        return *text;
    return std::nullopt;
}

// Compares byte by byte. The size check comes first because std::equal is given no end for b, and
// the casts are needed because std::tolower is undefined for negative char values.
bool equalsIgnoringCase(const std::string& a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

} // namespace

ZVORemoteApp::ZVORemoteApp(UrlOpener opener) : opener_(std::move(opener)) { declareScriptProperties(); }

ZVORemoteApp::~ZVORemoteApp()
{
    // In the local role the peer hears that this application is gone.
    setAppName(std::nullopt);
    handler_.reset();
}

const char* ZVORemoteApp::elementKey(ZVOToolKind kind) { return kElementKeys[slot(kind)]; }

// Setting the same link again keeps its handler. For another link the old handler goes before the
// new one is made, and a null link leaves none, so incoming messages are then dropped.
void ZVORemoteApp::setConnection(ZVOBonjourConnection* link)
{
    if (link == connection_)
        return;
    connection_ = link;
    handler_.reset();
    if (link)
        handler_ = std::make_unique<ZVORemoteMessageHandler>(*link, *this, opener_);
}

// Stores the name and, in the local role, reports it to the peer; std::nullopt sends the response
// without a value. It makes no proxies; receivedApplicationName does that.
void ZVORemoteApp::setAppName(const std::optional<std::string>& name)
{
    appName_ = name;
    if (!isRemote_ && connection_)
        connection_->sendMsgRsp(ZVOCodeName, name);
}

// The choice is stored even without a link, but it is not sent later when one is set.
void ZVORemoteApp::setSelectedTool(const std::optional<std::string>& tool)
{
    selectedTool_ = tool;
    if (!connection_)
        return;
    if (isRemote_)
        connection_->sendMsgSet(ZVOCodeTool, tool);
    else
        connection_->sendMsgRsp(ZVOCodeTool, tool);
}

// With a link this only asks, and appName_ keeps its old value until an answer is handled. Without
// one nobody can answer, so the name is cleared.
void ZVORemoteApp::getAppProperties()
{
    if (connection_)
        connection_->sendMsgGet(ZVOCodeName);
    else
        setAppName(std::nullopt);
}

ZVORemoteProxyElement* ZVORemoteApp::proxy(ZVOToolKind kind) const { return proxies_[slot(kind)].get(); }

// The cast holds because create() puts only a ZVORemoteAudioDevice in this slot; an empty slot
// gives null.
ZVORemoteAudioDevice* ZVORemoteApp::audioDevice() const
{
    return static_cast<ZVORemoteAudioDevice*>(proxy(ZVOToolKind::AudioDevice));
}

// The audio device has a slot but is no ZVORemoteTool, so it must be turned away before the cast.
ZVORemoteTool* ZVORemoteApp::tool(ZVOToolKind kind) const
{
    return kind == ZVOToolKind::AudioDevice ? nullptr : static_cast<ZVORemoteTool*>(proxy(kind));
}

ZVORemoteProxyElement* ZVORemoteApp::proxyNamed(const std::string& name) const
{
    for (const auto& p : proxies_)
        if (p && p->name() == name)
            return p.get();
    return nullptr;
}

// The pointers are borrowed, in slot order; proxies_ keeps ownership.
std::vector<ZVORemoteProxy*> ZVORemoteApp::proxies() const
{
    std::vector<ZVORemoteProxy*> present;
    for (const auto& p : proxies_)
        if (p)
            present.push_back(p.get());
    return present;
}

// Does nothing for a filled slot, so a repeated application name leaves existing proxies, and
// pointers to them, intact.
void ZVORemoteApp::create(ZVOToolKind kind)
{
    std::unique_ptr<ZVORemoteProxyElement>& held = proxies_[slot(kind)];
    if (held)
        return;
    if (kind == ZVOToolKind::AudioDevice)
        held = std::make_unique<ZVORemoteAudioDevice>(this);
    else
        held = ZVOMakeRemoteTool(kind, this);
    held->setContainer(this, elementKey(kind));
}

// Sets appName_ directly, since setAppName would send the name back in the local role. The match
// is case-sensitive, and an unknown name yields just the audio device. Proxies are only added:
// "Pelmora" gives five, and a later "Halvix" adds DFFT, Room and Scope for eight, with SigGen
// shared.
void ZVORemoteApp::receivedApplicationName(const std::string& name)
{
    appName_ = name;
    create(ZVOToolKind::AudioDevice);
    if (name == "Pelmora")
        for (ZVOToolKind kind : kPelmoraTools)
            create(kind);
    else if (name == "Halvix")
        for (ZVOToolKind kind : kHalvixTools)
            create(kind);
}

// Callers must have checked connection_. The flag is set before the send, so a
// connectionReadyForOutput arriving meanwhile does not announce a second time.
void ZVORemoteApp::sendConnected()
{
    connected_ = true;
    connection_->sendMsgRsp(ZVOCodeConnected, std::string("YES"));
}

// Announces at once if the link is already connected, even when connected_ is still true from
// before. Otherwise it clears the flag, which leaves the announcement to connectionReadyForOutput.
void ZVORemoteApp::connectionWasMade()
{
    if (connection_ && connection_->isConnected())
        sendConnected();
    else
        connected_ = false;
}

void ZVORemoteApp::connectionReadyForOutput()
{
    if (!connected_ && connection_)
        sendConnected();
}

void ZVORemoteApp::launchRemoteApp(const std::optional<std::string>& name)
{
    if (name && connection_)
        connection_->sendMsgCmd(ZVOCommandLaunch, name);
}

// Answers true in every case, also when nothing was done. In the remote role a proxy's name
// refreshes that proxy and "all", in any case, refreshes each one; another name refreshes none
// here. The command goes to the peer for all three, with the name as given.
bool ZVORemoteApp::refresh(const std::optional<std::string>& toolName)
{
    if (!isRemote_ || !toolName)
        return true;
    if (ZVORemoteProxyElement* named = proxyNamed(*toolName))
        named->refresh();
    else
        refreshAll(equalsIgnoringCase(*toolName, "all"));
    if (connection_)
        connection_->sendMsgCmd(ZVOCommandRefresh, toolName);
    return true;
}

void ZVORemoteApp::refreshAll(bool all)
{
    if (!all)
        return;
    for (const auto& p : proxies_)
        if (p)
            p->refresh();
}

void ZVORemoteApp::startTool()
{
    if (connection_)
        connection_->sendMsgCmd(ZVOCommandStart, std::nullopt);
}

void ZVORemoteApp::stopTool()
{
    if (connection_)
        connection_->sendMsgCmd(ZVOCommandStop, std::nullopt);
}

// The peer's side of the exchange follows from the role: a remote asks for a change, the local
// application reports a value. Without a link the value is dropped, not queued.
void ZVORemoteApp::sendToolValue(const std::string& tool, std::string_view code,
                                 const std::optional<std::string>& value)
{
    if (!connection_)
        return;
    if (isRemote_)
        connection_->sendMsgSetToTool(tool, code, value);
    else
        connection_->sendMsgRspToTool(tool, code, value);
}

std::vector<tsl::ScriptableObject*> ZVORemoteApp::scriptingElements(const std::string& key) const
{
    return scriptProperties_.elements(key);
}

// The callbacks capture this and read the fields when called, so scripts see current values and
// the table must not outlive the object.
void ZVORemoteApp::declareScriptProperties()
{
    tsl::ScriptProperties& p = scriptProperties_;
    // A missing name reads as empty text. Writing goes through setAppName, so a script's change
    // also reaches the peer in the local role.
    p.addText(
        "appName", [this] { return appName_.value_or(std::string()); },
        [this](const std::string& name) { setAppName(name); });
    p.addText(
        "selectedTool", [this] { return selectedTool_.value_or(std::string()); },
        [this](const std::string& tool) { setSelectedTool(tool); });
    // These three get a getter and no setter, unlike the texts above.
    p.addBoolean("connected", [this] { return connected_; });
    p.addBoolean("running", [this] { return running_; });
    p.addBoolean("isRemote", [this] { return isRemote_; });
    for (const ZVOToolKindSpec& spec : ZVOToolKindSpecs()) {
        const ZVOToolKind kind = spec.kind;
        // Every kind is declared up front, though its proxy may come later: the list is empty
        // until create() fills the slot, then holds that one proxy. kind is captured by value
        // because it ends with the loop pass.
        p.addElements(elementKey(kind),
                      {[this, kind] {
                           ZVORemoteProxyElement* held = proxy(kind);
                           return held ? std::vector<tsl::ScriptableObject*> {held}
                                       : std::vector<tsl::ScriptableObject*> {};
                       },
                       {},
                       {}});
    }
    const tsl::ScriptArgumentDefinition text {tsl::ScriptType::Text, false};
    p.addCommand("launch",
                 {[this](tsl::ScriptCommand& c) {
                      launchRemoteApp(textArgument(c, "RemoteAppName"));
                      c.setResult({});
                  },
                  tsl::ScriptArgumentDefinition {},
                  {{"RemoteAppName", text}},
                  tsl::ScriptType::Any});
    p.addCommand(
        "refresh",
        {[this](tsl::ScriptCommand& c) { c.setResult(tsl::Value(refresh(textArgument(c, "RemoteToolName")))); },
         tsl::ScriptArgumentDefinition {},
         {{"RemoteToolName", text}},
         tsl::ScriptType::Boolean});
    // Calls refreshAll directly, so unlike "refresh" with "all" it works in either role and sends
    // no command to the peer.
    p.addCommand("refresh all",
                 {[this](tsl::ScriptCommand& c) {
                      refreshAll(true);
                      c.setResult(tsl::Value(true));
                  },
                  tsl::ScriptArgumentDefinition {},
                  {},
                  tsl::ScriptType::Boolean});
    // The result is true even without a link, when startTool sends nothing; "stop" answers the
    // same way.
    p.addCommand("start",
                 {[this](tsl::ScriptCommand& c) {
                      startTool();
                      c.setResult(tsl::Value(true));
                  },
                  tsl::ScriptArgumentDefinition {},
                  {},
                  tsl::ScriptType::Boolean});
    p.addCommand("stop",
                 {[this](tsl::ScriptCommand& c) {
                      stopTool();
                      c.setResult(tsl::Value(true));
                  },
                  tsl::ScriptArgumentDefinition {},
                  {},
                  tsl::ScriptType::Boolean});
}

// This and the listener calls below pass their arguments on unchanged. handler_ is null while no
// link is set, hence the check in each.
void ZVORemoteApp::connectionWasMade(ZVOBonjourConnection* link)
{
    if (handler_)
        handler_->connectionWasMade(link);
}

void ZVORemoteApp::connectionReadyForOutput(ZVOBonjourConnection* link)
{
    if (handler_)
        handler_->connectionReadyForOutput(link);
}

void ZVORemoteApp::receivedMsgCmd(ZVOBonjourConnection* link, const std::string& code,
                                  const std::optional<std::string>& value)
{
    if (handler_)
        handler_->receivedMsgCmd(link, code, value);
}

void ZVORemoteApp::receivedMsgGet(ZVOBonjourConnection* link, const std::string& code)
{
    if (handler_)
        handler_->receivedMsgGet(link, code);
}

void ZVORemoteApp::receivedMsgSet(ZVOBonjourConnection* link, const std::string& code,
                                  const std::optional<std::string>& value)
{
    if (handler_)
        handler_->receivedMsgSet(link, code, value);
}

void ZVORemoteApp::receivedMsgRsp(ZVOBonjourConnection* link, const std::string& code,
                                  const std::optional<std::string>& value)
{
    if (handler_)
        handler_->receivedMsgRsp(link, code, value);
}

void ZVORemoteApp::receivedMsgSetForTool(ZVOBonjourConnection* link, const std::string& tool,
                                         const std::string& parameter, const std::optional<std::string>& value)
{
    if (handler_)
        handler_->receivedMsgSetForTool(link, tool, parameter, value);
}

void ZVORemoteApp::receivedMsgRspForTool(ZVOBonjourConnection* link, const std::string& tool,
                                         const std::string& parameter, const std::optional<std::string>& value)
{
    if (handler_)
        handler_->receivedMsgRspForTool(link, tool, parameter, value);
}

void ZVORemoteApp::receivedMsgRspForTool(ZVOBonjourConnection* link, const std::string& tool,
                                         const std::string& parameter, const std::vector<std::string>& values)
{
    if (handler_)
        handler_->receivedMsgRspForTool(link, tool, parameter, values);
}

void ZVORemoteApp::receivedMsgRspForTool(ZVOBonjourConnection* link, const std::string& tool,
                                         const std::string& parameter, const std::vector<double>& values)
{
    if (handler_)
        handler_->receivedMsgRspForTool(link, tool, parameter, values);
}
