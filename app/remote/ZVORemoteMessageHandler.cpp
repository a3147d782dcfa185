/*
 * Acts on messages from one connection by calling the application and its proxies, and answers
 * with property reports over the same connection. Callbacks that do anything first check that the
 * message came from link_. A received value is looked up in the parameter table of the proxy's
 * kind before it is stored: single values go through storeParameter, lists through storeList. A
 * refresh sends the application report at once and queues kinds in pending_, which sendNextReport
 * then drains one report per tick of pace_.
 */
#include "ZVORemoteMessageHandler.h"

#include "ZVOBonjourConnection.h"
#include "ZVORemoteDiagnostics.h"
#include "ZVORemoteFraming.h"
#include "ZVORemoteModel.h"

#include <QDesktopServices>

#include <cstdio>

namespace {

// The audio device is absent because refresh() queues it ahead of these.
constexpr ZVOToolKind kToolReportOrder[] = {ZVOToolKind::SigGen, ZVOToolKind::Octave, ZVOToolKind::DFFT,
                                            ZVOToolKind::Room,   ZVOToolKind::Meter,  ZVOToolKind::Dosimeter,
                                            ZVOToolKind::Scope};

} // namespace

ZVORemoteMessageHandler::ZVORemoteMessageHandler(ZVOBonjourConnection& link, ZVORemoteApplication& application,
                                                 UrlOpener opener, QObject* parent)
    : QObject(parent),
      link_(link),
      application_(application),
      opener_(std::move(opener))
{
    // Calling an empty std::function throws, so the default is put in here and launch() can call
    // opener_ without a check.
    if (!opener_)
        opener_ = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    // Single shot, so the chain ends by itself: sendNextReport() starts the timer again only while
    // kinds are left.
    pace_.setSingleShot(true);
    // Never early: the pace is what keeps two reports out of one read.
    pace_.setTimerType(Qt::PreciseTimer);
    pace_.setInterval(FullReportPaceMs);
    connect(&pace_, &QTimer::timeout, this, &ZVORemoteMessageHandler::sendNextReport);
}

void ZVORemoteMessageHandler::connectionWasMade(ZVOBonjourConnection* link)
{
    if (link == &link_)
        application_.connectionWasMade();
}

void ZVORemoteMessageHandler::connectionReadyForOutput(ZVOBonjourConnection* link)
{
    if (link == &link_)
        application_.connectionReadyForOutput();
}

void ZVORemoteMessageHandler::receivedMsgCmd(ZVOBonjourConnection* link, const std::string& code,
                                             const std::optional<std::string>& value)
{
    if (link != &link_)
        return;
    ZVORemoteSay("cmd = %s\n", code);
    if (code == ZVOCommandLaunch)
        launch(value);
    else if (code == ZVOCommandRefresh)
        refresh(value);
    // "strt" and "stop" have no effect here.
}

void ZVORemoteMessageHandler::launch(const std::optional<std::string>& name)
{
    if (!name)
        return;
    // Only the companions' own schemes: a peer never picks what the desktop opens.
    if (!ZVOIsCompanionApplication(*name)) {
        ZVORemoteSay("lnch: not a companion application, ignored: %s\n", *name);
        return;
    }
    opener_(QUrl(QString::fromStdString(*name) + QStringLiteral("://vorlaneappctl")));
}

void ZVORemoteMessageHandler::refresh(const std::optional<std::string>& value)
{
    // A new request replaces what is left of a full report.
    pace_.stop();
    // Cleared before the scope is known, so even a request for a single proxy ends a full report
    // under way.
    pending_.clear();
    std::vector<std::string> names;
    for (ZVORemoteProxy* proxy : application_.proxies())
        names.push_back(proxy->name());
    // The current names are passed in because a proxy's name takes precedence over the word "all".
    const ZVORefreshScope scope = ZVORefreshScopeFor(value, names);
    if (scope.what == ZVORefreshScope::What::OneProxy) {
        if (ZVORemoteProxy* proxy = proxyNamed(scope.proxyName)) {
            proxy->refresh();
            sendReport(*proxy);
        }
        // A single proxy is answered at once, without the queue or the timer.
        return;
    }
    // This goes out immediately and the queued reports follow one interval apart. With all eight
    // kinds present, a full report is nine messages, the last no earlier than 8 * 350 = 2800 ms
    // after this one.
    sendApplicationReport();
    // Queued for both remaining scopes; without a full request it is the only entry.
    pending_.push_back(ZVOToolKind::AudioDevice);
    if (scope.what == ZVORefreshScope::What::Full)
        pending_.insert(pending_.end(), std::begin(kToolReportOrder), std::end(kToolReportOrder));
    // Only the kinds present wait their turn.
    std::erase_if(pending_, [this](ZVOToolKind kind) { return !proxyOfKind(kind); });
    if (!pending_.empty())
        pace_.start();
}

// Runs on each timeout and sends at most one report. Kinds whose proxy has gone are skipped within
// the same tick, so they cost no extra wait. The queue holds kinds rather than proxy pointers, so
// a proxy removed between ticks leaves nothing dangling here.
void ZVORemoteMessageHandler::sendNextReport()
{
    while (!pending_.empty()) {
        const ZVOToolKind kind = pending_.front();
        pending_.pop_front();
        // A proxy dropped since the request is passed over.
        if (ZVORemoteProxy* proxy = proxyOfKind(kind)) {
            // Refresh comes first, since sendReport() reads the proxy's values as they stand.
            proxy->refresh();
            sendReport(*proxy);
            break;
        }
    }
    if (!pending_.empty())
        pace_.start();
}

void ZVORemoteMessageHandler::sendApplicationReport()
{
    ZVOApplicationReport report;
    report.name = application_.applicationName();
    report.selectedTool = application_.selectedTool();
    report.running = application_.running();
    // The device has no name code in the application report, so it is left out. The order of the
    // proxies does not matter here, because the builder sorts the names by kind.
    for (ZVORemoteProxy* proxy : application_.proxies())
        if (proxy->kind() != ZVOToolKind::AudioDevice)
            report.tools.push_back({proxy->kind(), proxy->name()});
    link_.sendMessage(ZVOBuildApplicationReport(report));
}

void ZVORemoteMessageHandler::sendReport(ZVORemoteProxy& proxy)
{
    // The lambda holds the proxy by reference; the builder calls it only while building, so the
    // reference does not outlive this statement.
    link_.sendMessage(ZVOBuildToolReport(proxy.name(), ZVOToolKindSpecFor(proxy.kind()),
                                         [&proxy](const ZVOParameterSpec& p) { return proxy.value(p); }));
}

void ZVORemoteMessageHandler::receivedMsgGet(ZVOBonjourConnection* link, const std::string& code)
{
    if (link != &link_)
        return;
    // Only these two codes get an answer; a request for another code is dropped silently.
    if (code == ZVOCodeName)
        link_.sendMsgRsp(ZVOCodeName, application_.applicationName());
    else if (code == ZVOCodeTool)
        link_.sendMsgRsp(ZVOCodeTool, application_.selectedTool());
}

void ZVORemoteMessageHandler::receivedMsgSet(ZVOBonjourConnection*, const std::string&,
                                             const std::optional<std::string>&)
{
    // No application-level code can be set by the peer.
}

void ZVORemoteMessageHandler::receivedMsgRsp(ZVOBonjourConnection* link, const std::string& code,
                                             const std::optional<std::string>& value)
{
    if (link != &link_)
        return;
    // Handled ahead of the role check because it applies in either role. A missing value counts as
    // not connected.
    if (code == ZVOCodeConnected) {
        application_.receivedConnected(ZVOReceiveBoolean(value));
        return;
    }
    // The remaining responses describe the peer, so they must not overwrite the state of an
    // application that stands for itself.
    if (!application_.remoteRole() || !value)
        return;
    // The name may create the proxies that later tool names are meant for, which is why the
    // application report carries it first.
    if (code == ZVOCodeName) {
        application_.receivedApplicationName(*value);
    } else if (code == ZVOCodeTool) {
        application_.receivedSelectedTool(*value);
    } else if (code == ZVOCodeRunning) {
        application_.receivedRunning(ZVOReceiveBoolean(value));
    } else if (const ZVOToolKindSpec* kind = ZVOToolKindForNameCode(code)) {
        // Found by kind, since the name is the very thing being changed. From here on, tool
        // messages reach this proxy under its new name.
        if (ZVORemoteProxy* proxy = proxyOfKind(kind->kind))
            proxy->setName(*value);
    }
}

void ZVORemoteMessageHandler::receivedMsgSetForTool(ZVOBonjourConnection* link, const std::string& tool,
                                                    const std::string& parameter,
                                                    const std::optional<std::string>& value)
{
    if (link == &link_)
        storeParameter(tool, parameter, value);
}

void ZVORemoteMessageHandler::receivedMsgRspForTool(ZVOBonjourConnection* link, const std::string& tool,
                                                    const std::string& parameter,
                                                    const std::optional<std::string>& value)
{
    if (link == &link_)
        storeParameter(tool, parameter, value);
}

// Shared by set and response messages, and in both roles. An unknown tool, an unknown code or a
// missing value leaves the proxy unchanged.
void ZVORemoteMessageHandler::storeParameter(const std::string& tool, const std::string& parameter,
                                             const std::optional<std::string>& value)
{
    ZVORemoteProxy* proxy = proxyNamed(tool);
    if (!proxy)
        return;
    // The code is searched in the table of this proxy's kind, since codes such as "BdWd" occur in
    // more than one table.
    const ZVOParameterSpec* spec = ZVOFindParameter(ZVOToolKindSpecFor(proxy->kind()), parameter);
    // List parameters have no single-value conversion; letting one through would store an empty
    // value over the list.
    if (!spec || spec->receipt == ZVOReceipt::NumberList || spec->receipt == ZVOReceipt::StringList)
        return;
    if (!value) {
        if (proxy->kind() == ZVOToolKind::Room)
            ZVORemoteSay("roomTool (%s): no valid value\n", parameter);
        return;
    }
    ZVOValue stored = ZVOReceiveValue(*spec, *value);
    // Printed before the store because the value is moved away there.
    if (proxy->kind() == ZVOToolKind::Room && spec->code == "RmPV")
        ZVORemoteSay("paramVal = %s\n", ZVOFormatNumber(std::get<double>(stored), 3));
    proxy->store(*spec, std::move(stored));
}

void ZVORemoteMessageHandler::receivedMsgRspForTool(ZVOBonjourConnection* link, const std::string& tool,
                                                    const std::string& parameter,
                                                    const std::vector<std::string>& values)
{
    if (link == &link_)
        storeList(tool, parameter, ZVOReceipt::StringList, values);
}

void ZVORemoteMessageHandler::receivedMsgRspForTool(ZVOBonjourConnection* link, const std::string& tool,
                                                    const std::string& parameter, const std::vector<double>& values)
{
    if (link == &link_)
        storeList(tool, parameter, ZVOReceipt::NumberList, values);
}

// The receipt says which element type arrived, and it must match the table: a list of numbers sent
// for "FrBd", which takes strings, is dropped.
void ZVORemoteMessageHandler::storeList(const std::string& tool, const std::string& parameter, ZVOReceipt receipt,
                                        ZVOValue values)
{
    // Lists only mirror the peer's tools.
    if (!application_.remoteRole())
        return;
    // The octave and the room analyzer take lists, each on its own when
    // both bear the name.
    for (ZVORemoteProxy* proxy : application_.proxies()) {
        if (proxy->name() != tool || (proxy->kind() != ZVOToolKind::Octave && proxy->kind() != ZVOToolKind::Room))
            continue;
        const ZVOParameterSpec* spec = ZVOFindParameter(ZVOToolKindSpecFor(proxy->kind()), parameter);
        // Passed as a copy, since a second proxy of the same name may need the values too.
        if (spec && spec->receipt == receipt)
            proxy->store(*spec, values);
    }
}

// The first match wins when names repeat; callers must handle null, as the name comes from the
// peer.
ZVORemoteProxy* ZVORemoteMessageHandler::proxyNamed(const std::string& name) const
{
    for (ZVORemoteProxy* proxy : application_.proxies())
        if (proxy->name() == name)
            return proxy;
    return nullptr;
}

// Null when no proxy of the kind is present, which refresh() uses to trim its queue.
ZVORemoteProxy* ZVORemoteMessageHandler::proxyOfKind(ZVOToolKind kind) const
{
    for (ZVORemoteProxy* proxy : application_.proxies())
        if (proxy->kind() == kind)
            return proxy;
    return nullptr;
}
