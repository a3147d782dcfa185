#pragma once
// How scripting values travel on the bus, for the server and the
// command-line client. Qt-typed: used only by the implementation files of
// the bus server and by the client, never by model code.

#include "ScriptCommand.h"
#include "ScriptErrors.h"
#include "ScriptType.h"

#include <QDBusArgument>
#include <QMetaType>
#include <QString>
#include <QVariant>

#include <map>
#include <optional>
#include <string>

namespace tsl {

// An object reference: a D-Bus structure (s) holding a specifier's text.
struct ScriptBusReference {
    QString specifier;
};

QDBusArgument& operator<<(QDBusArgument& argument, const ScriptBusReference& reference);
const QDBusArgument& operator>>(const QDBusArgument& argument, ScriptBusReference& reference);

class ScriptBusValue {
public:
    // Limits on what one request may carry.
    static constexpr int kMaxDepth = 16;
    static constexpr int kMaxItems = 100000;
    static constexpr qsizetype kMaxTextBytes = 1 << 20;
    static constexpr qsizetype kMaxNameBytes = 256;

    // Once per process, before the first message.
    static void registerTypes();

    // A value for an av element or a variant; a code travels as u when the
    // type says so. A nested missing value becomes an empty list.
    static QVariant encode(const ScriptParameter& parameter, ScriptType type = ScriptType::Any);
    // A received variant (or a QDBusArgument holding one value); none with
    // error -1708 for what cannot be read or exceeds the limits.
    static std::optional<ScriptParameter> decode(const QVariant& value, ScriptError& error);
    // A received a{sv}.
    static std::optional<std::map<std::string, ScriptParameter>> decodeRecord(const QVariant& value,
                                                                              ScriptError& error);
    // A received av of zero or one value.
    static std::optional<std::optional<ScriptParameter>> decodeOptional(const QVariant& value, ScriptError& error);

    // The session bus address as libdbus finds it, without starting a bus:
    // DBUS_SESSION_BUS_ADDRESS, else $XDG_RUNTIME_DIR/bus when that socket
    // exists; empty when there is none.
    static QString sessionBusAddress();
};

} // namespace tsl

Q_DECLARE_METATYPE(tsl::ScriptBusReference)
