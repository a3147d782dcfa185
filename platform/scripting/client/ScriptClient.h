#pragma once
// One call to the application's scripting interface on the session bus,
// with bus failures turned into script errors: -600 when the application
// is not running (no bus, or nobody owns the name), -1712 when it does not
// answer in time.

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <optional>

namespace tsl {

struct ScriptClientReply {
    int errorNumber = 0;
    QString errorText;
    // In ScriptLiteral::plain() form; absent for "no value".
    std::optional<QVariant> result;
};

class ScriptClient {
public:
    ScriptClient(QString serviceName, int timeoutMilliseconds);
    ~ScriptClient();
    ScriptClient(const ScriptClient&) = delete;
    ScriptClient& operator=(const ScriptClient&) = delete;

    ScriptClientReply call(const QString& method, const QVariantList& arguments);

private:
    QString serviceName_;
    int timeout_;
    QString connectionName_;
    QString connectError_;
};

} // namespace tsl
