/*
 * Holds at most one screen saver inhibition through blocking D-Bus calls. begin() asks for it and
 * keeps the returned cookie, and end() hands that cookie back. held_ records the request and
 * cookie_ the grant, so the two can differ when the service is absent or refuses. The destructor
 * calls end().
 */
#include "ZEVOSystemActivity.h"

#include "Version.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QFileInfo>
#include <QString>

#include <cstdio>

namespace {

const QString kService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kPath = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString kInterface = QStringLiteral("org.freedesktop.ScreenSaver");

// The session bus only when the environment names one, so that asking never
// launches a bus daemon.
QDBusConnection sessionBusIfAny()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const bool named = !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")
        || (!runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus")));
    // A connection made from a name that was never registered is not connected, so
    // serviceAvailable() then answers false.
    return named ? QDBusConnection::sessionBus() : QDBusConnection(QStringLiteral("tessaline-no-bus"));
}

} // namespace

ZEVOSystemActivity::ZEVOSystemActivity() : bus_(sessionBusIfAny()) {}

ZEVOSystemActivity::ZEVOSystemActivity(const QDBusConnection& bus) : bus_(bus) {}

ZEVOSystemActivity::~ZEVOSystemActivity() { end(); }

bool ZEVOSystemActivity::serviceAvailable() const
{
    // interface() is null without a connection and must be checked before it is used below.
    if (!bus_.isConnected() || !bus_.interface())
        return false;
    return bus_.interface()->isServiceRegistered(kService).value();
}

void ZEVOSystemActivity::begin(const std::string& reason)
{
    if (held_)
        return;
    // Set before the service is checked, so a failed attempt still counts as held and is not
    // repeated until end() has been called.
    held_ = true;
    if (!serviceAvailable()) {
        if (!reportedUnavailable_)
            std::fprintf(stderr, "No screen saver service on the session bus: the system may sleep while tools run\n");
        reportedUnavailable_ = true;
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Inhibit"));
    call << QString::fromStdString(tsl::applicationName()) << QString::fromStdString(reason);
    // Waits up to 2000 ms in the calling thread. On an error cookie_ stays 0.
    const QDBusReply<uint> reply = bus_.call(call, QDBus::Block, 2000);
    if (reply.isValid())
        cookie_ = reply.value();
    else
        std::fprintf(stderr, "Inhibit on the session bus failed: %s\n",
                     reply.error().message().toLocal8Bit().constData());
}

void ZEVOSystemActivity::end()
{
    if (!held_)
        return;
    held_ = false;
    // No cookie means nothing was granted, so there is nothing to release.
    if (cookie_ == 0)
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("UnInhibit"));
    call << cookie_;
    bus_.call(call, QDBus::Block, 2000);
    // Cleared whatever the service answers, so that a later begin() starts without an old cookie.
    cookie_ = 0;
}
