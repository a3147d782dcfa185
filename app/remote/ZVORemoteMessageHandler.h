#pragma once
// The message set behind the listener interface: what each received
// command, request, response and tool parameter does to the application
// and its proxies, and the property reports sent in answer. A full report
// ('c' "rfrs" "all") goes one message at a time, 350 ms apart, on a timer;
// a refresh asked for during it replaces the rest. "lnch" opens
// "<name>://vorlaneappctl" only for the companion applications. Every
// received command is printed as "cmd = <code>". Main thread.

#include "ZVOBonjourConnectionListener.h"
#include "ZVORemoteMessageSet.h"

#include <QObject>
#include <QTimer>
#include <QUrl>

#include <deque>
#include <functional>

class ZVOBonjourConnection;
class ZVORemoteApplication;
class ZVORemoteProxy;

class ZVORemoteMessageHandler : public QObject, public ZVOBonjourConnectionListener {
    Q_OBJECT

public:
    static constexpr int FullReportPaceMs = 350;

    // Opens a URL on the desktop; QDesktopServices::openUrl by default.
    using UrlOpener = std::function<bool(const QUrl&)>;

    ZVORemoteMessageHandler(ZVOBonjourConnection& link, ZVORemoteApplication& application, UrlOpener opener = {},
                            QObject* parent = nullptr);

    // Reports still to be sent of a full report.
    bool reporting() const { return !pending_.empty(); }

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

private:
    void launch(const std::optional<std::string>& name);
    void refresh(const std::optional<std::string>& scope);
    void sendApplicationReport();
    void sendReport(ZVORemoteProxy& proxy);
    void sendNextReport();
    void storeParameter(const std::string& tool, const std::string& parameter, const std::optional<std::string>& value);
    void storeList(const std::string& tool, const std::string& parameter, ZVOReceipt receipt, ZVOValue values);
    ZVORemoteProxy* proxyNamed(const std::string& name) const;
    ZVORemoteProxy* proxyOfKind(ZVOToolKind kind) const;

    ZVOBonjourConnection& link_;
    ZVORemoteApplication& application_;
    UrlOpener opener_;
    QTimer pace_;
    std::deque<ZVOToolKind> pending_;
};
