#pragma once
// The scriptable mirror of the companion application at the other end of
// the link, and the link's listener: every parsed message comes to it, and
// the message set (ZVORemoteMessageHandler) turns it into stored values,
// answers and reports. On the peer's name it makes the proxies of that
// application's audio device and tools, each once: "Pelmora" a signal
// generator, octave analyzer, meter and dosimeter, "Halvix" a signal
// generator, dual FFT analyzer, room analyzer and scope.
//
// Remote role: mirrors the peer, a change is a request to it. Local role:
// stands for this application, a change is a report. Either role sends
// 'r' "cnct" "YES" once per connection, as soon as output is possible.
// Scripts see the proxies as the element lists "audioDevices",
// "sigGenTools", "octaveTools", "dfftTools", "roomTools", "meterTools",
// "dosimeterTools" and "scopeTools", and drive the peer with the commands
// "launch" (RemoteAppName), "refresh" (RemoteToolName), "refresh all",
// "start" and "stop". Main thread.

#include "OVRAElement.h"
#include "ScriptProperties.h"
#include "ZVOBonjourConnectionListener.h"
#include "ZVORemoteMessageHandler.h"
#include "ZVORemoteModel.h"

#include <memory>
#include <optional>
#include <string>

class ZVOBonjourConnection;
class ZVORemoteAudioDevice;
class ZVORemoteProxyElement;
class ZVORemoteTool;

class ZVORemoteApp : public OVRAElement,
                     public ZVORemoteApplication,
                     public ZVOBonjourConnectionListener,
                     public tsl::ScriptPropertyOwner {
public:
    using UrlOpener = ZVORemoteMessageHandler::UrlOpener;

    // A new proxy: local role, no link, no name, no proxies. The opener
    // stands in for the desktop's in tests.
    explicit ZVORemoteApp(UrlOpener opener = {});
    ~ZVORemoteApp() override;

    bool isRemote() const { return isRemote_; }
    void setIsRemote(bool remote) { isRemote_ = remote; }
    // The link it listens to and sends through (not owned); callbacks of
    // any other link are ignored.
    ZVOBonjourConnection* connection() const { return connection_; }
    void setConnection(ZVOBonjourConnection* link);

    const std::optional<std::string>& appName() const { return appName_; }
    // In the local role, with a link, reports the name ('r' "name").
    void setAppName(const std::optional<std::string>& name);
    // With a link: 's' "tool" (remote role) or 'r' "tool" (local role).
    void setSelectedTool(const std::optional<std::string>& tool);
    bool connected() const { return connected_; }
    void setConnected(bool connected) { connected_ = connected; }
    void setRunning(bool running) { running_ = running; }
    // With a link, asks the peer's name; without one, forgets the name.
    void getAppProperties();

    ZVORemoteAudioDevice* audioDevice() const;
    // The tool proxy of that kind, when present.
    ZVORemoteTool* tool(ZVOToolKind kind) const;

    // Script commands. launch: 'c' "lnch" with the name, nothing without
    // one. refresh (remote role, with a name): refreshes the proxy of that
    // name, or all of them for "all" in any case, then sends 'c' "rfrs"
    // with the name as given; answers true. start and stop: 'c' "strt" and
    // 'c' "stop".
    void launchRemoteApp(const std::optional<std::string>& name);
    bool refresh(const std::optional<std::string>& toolName);
    // Refreshes every proxy present, in look-up order, when all is true.
    virtual void refreshAll(bool all);
    void startTool();
    void stopTool();

    // Sends one tool message: 'S' in the remote role, 'R' in the local one.
    void sendToolValue(const std::string& tool, std::string_view code, const std::optional<std::string>& value);
    // The message set answering for this proxy (present with a link).
    ZVORemoteMessageHandler* messageHandler() const { return handler_.get(); }

    // ZVORemoteApplication
    bool remoteRole() const override { return isRemote_; }
    std::optional<std::string> applicationName() const override { return appName_; }
    std::optional<std::string> selectedTool() const override { return selectedTool_; }
    bool running() const override { return running_; }
    // In the order proxies are looked up by name: the audio device, then
    // the tools in report order.
    std::vector<ZVORemoteProxy*> proxies() const override;
    void receivedApplicationName(const std::string& name) override;
    void receivedSelectedTool(const std::string& tool) override { selectedTool_ = tool; }
    void receivedRunning(bool running) override { running_ = running; }
    void receivedConnected(bool connected) override { connected_ = connected; }
    void connectionWasMade() override;
    void connectionReadyForOutput() override;

    // ZVOBonjourConnectionListener: handed to the message set.
    void connectionWasMade(ZVOBonjourConnection* link) override;
    void connectionReadyForOutput(ZVOBonjourConnection* link) override;
    void receivedMsgCmd(ZVOBonjourConnection* link, const std::string& code,
                        const std::optional<std::string>& value) override;
    void receivedMsgGet(ZVOBonjourConnection* link, const std::string& code) override;
    void receivedMsgSet(ZVOBonjourConnection* link, const std::string& code,
                        const std::optional<std::string>& value) override;
    void receivedMsgRsp(ZVOBonjourConnection* link, const std::string& code,
                        const std::optional<std::string>& value) override;
    void receivedMsgSetForTool(ZVOBonjourConnection* link, const std::string& tool, const std::string& parameter,
                               const std::optional<std::string>& value) override;
    void receivedMsgRspForTool(ZVOBonjourConnection* link, const std::string& tool, const std::string& parameter,
                               const std::optional<std::string>& value) override;
    void receivedMsgRspForTool(ZVOBonjourConnection* link, const std::string& tool, const std::string& parameter,
                               const std::vector<std::string>& values) override;
    void receivedMsgRspForTool(ZVOBonjourConnection* link, const std::string& tool, const std::string& parameter,
                               const std::vector<double>& values) override;

    std::string scriptingClassName() const override { return "remote application"; }
    const tsl::ScriptProperties& scriptProperties() const override { return scriptProperties_; }
    std::vector<tsl::ScriptableObject*> scriptingElements(const std::string& key) const override;

    // The element key of each kind's list ("audioDevices", "sigGenTools", ...).
    static const char* elementKey(ZVOToolKind kind);

private:
    void declareScriptProperties();
    void create(ZVOToolKind kind);
    ZVORemoteProxyElement* proxy(ZVOToolKind kind) const;
    // The proxy bearing that name, in look-up order.
    ZVORemoteProxyElement* proxyNamed(const std::string& name) const;
    void sendConnected();

    UrlOpener opener_;
    bool isRemote_ = false;
    ZVOBonjourConnection* connection_ = nullptr;
    std::unique_ptr<ZVORemoteMessageHandler> handler_;
    std::optional<std::string> appName_;
    std::optional<std::string> selectedTool_;
    bool connected_ = false;
    bool running_ = false;
    // One slot per kind, in look-up order.
    std::unique_ptr<ZVORemoteProxyElement> proxies_[8];
    tsl::ScriptProperties scriptProperties_;
};
