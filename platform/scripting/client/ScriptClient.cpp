/*
 * Sends one blocking D-Bus method call at a time and folds the outcome into a ScriptClientReply.
 * The constructor opens a named connection and only records a failure; call() then reports that
 * failure without touching the bus. Otherwise call() builds the message, waits, sorts bus errors
 * into script error numbers, checks the reply's signature and unpacks its value.
 */
#include "ScriptClient.h"

#include "ScriptBusValue.h"
#include "ScriptErrors.h"
#include "ScriptLiteral.h"
#include "ScriptingBusServer.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>

namespace tsl {

namespace {
const QString kApplication = QStringLiteral("Tessaline");
}

ScriptClient::ScriptClient(QString serviceName, int timeoutMilliseconds)
    : serviceName_(std::move(serviceName)),
      timeout_(timeoutMilliseconds),
      connectionName_(QStringLiteral("tessaline-script"))
{
    ScriptBusValue::registerTypes();
    const QString address = ScriptBusValue::sessionBusAddress();
    if (address.isEmpty()) {
        connectError_ = kApplication + QStringLiteral(" isn't running: there is no session bus.");
        return;
    }
    QDBusConnection bus = QDBusConnection::connectToBus(address, connectionName_);
    if (!bus.isConnected())
        connectError_ = kApplication + QStringLiteral(" isn't running: can't connect to the session bus (")
            + bus.lastError().message() + QStringLiteral(").");
}

// Qt keeps the connection in a process-wide table under its name, which is the same for each
// client. So a process should hold one client at a time: a second would share the connection, and
// the first destructor to run would remove it.
ScriptClient::~ScriptClient() { QDBusConnection::disconnectFromBus(connectionName_); }

ScriptClientReply ScriptClient::call(const QString& method, const QVariantList& arguments)
{
    if (!connectError_.isEmpty())
        return {kScriptErrorNotRunning, connectError_, std::nullopt};
    QDBusMessage message =
        QDBusMessage::createMethodCall(serviceName_, QString::fromLatin1(ScriptingBusServer::kObjectPath),
                                       QString::fromLatin1(ScriptingBusServer::kInterface), method);
    message.setArguments(arguments);
    // Blocks the thread without running an event loop, for at most timeout_ milliseconds.
    const QDBusMessage reply = QDBusConnection(connectionName_).call(message, QDBus::Block, timeout_);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        const QString name = reply.errorName();
        if (name == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown")
            || name == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner"))
            return {kScriptErrorNotRunning, kApplication + QStringLiteral(" isn't running."), std::nullopt};
        if (name == QLatin1String("org.freedesktop.DBus.Error.NoReply")
            || name == QLatin1String("org.freedesktop.DBus.Error.Timeout"))
            return {kScriptErrorTimedOut, kApplication + QStringLiteral(" didn't answer in time."), std::nullopt};
        return {kScriptErrorFailed,
                kApplication + QStringLiteral(" got a bus error: ") + name + QStringLiteral(": ")
                    + reply.errorMessage(),
                std::nullopt};
    }
    const QVariantList out = reply.arguments();
    // The expected signature is an error number, an error text and an array of variants. Checking
    // it first makes the three at() calls below valid.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.signature() != QLatin1String("isav"))
        return {kScriptErrorFailed,
                kApplication + QStringLiteral(" gave an answer of an unknown form (") + reply.signature()
                    + QStringLiteral(")."),
                std::nullopt};
    ScriptClientReply r {out.at(0).toInt(), out.at(1).toString(), std::nullopt};
    const QVariantList results = ScriptLiteral::plain(out.at(2)).toList();
    // An empty array stands for "no value" and leaves result absent; otherwise only the first
    // element counts.
    if (!results.isEmpty())
        r.result = results.front();
    return r;
}

} // namespace tsl
