/*
 * Answers scripting calls on the session bus and manages the connection they arrive on. The server
 * opens its own named connection, registers a virtual object and then a service name, and undoes
 * this when destroyed. A method call reaches the virtual object, which moves it to its own thread
 * if needed; Request then checks name and signature, decodes the arguments and hands them to
 * ScriptRequests. Scripting failures travel in an ordinary reply as a number and a text, not as
 * D-Bus errors. A server that can't start keeps an error text and stays not serving.
 */
#include "ScriptingBusServer.h"

#include "ScriptBusValue.h"
#include "ScriptRequests.h"
#include "ScriptSpecifierText.h"
#include "ScriptingApplication.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QThread>

#include <atomic>
#include <exception>
#include <functional>

namespace tsl {

namespace {

// Must agree with kMethods: callers read the signatures here, but calls are checked against the
// table. The three outputs are the ones replyArguments() builds.
const char* const kIntrospection = R"(  <interface name="org.tessaline.Tessaline.Scripting">
    <method name="Get">
      <arg name="specifier" type="s" direction="in"/><arg name="property" type="s" direction="in"/>
      <arg name="error" type="i" direction="out"/><arg name="message" type="s" direction="out"/><arg name="result" type="av" direction="out"/>
    </method>
    <method name="Set">
      <arg name="specifier" type="s" direction="in"/><arg name="property" type="s" direction="in"/><arg name="value" type="v" direction="in"/>
      <arg name="error" type="i" direction="out"/><arg name="message" type="s" direction="out"/><arg name="result" type="av" direction="out"/>
    </method>
    <method name="Count">
      <arg name="specifier" type="s" direction="in"/><arg name="key" type="s" direction="in"/>
      <arg name="error" type="i" direction="out"/><arg name="message" type="s" direction="out"/><arg name="result" type="av" direction="out"/>
    </method>
    <method name="List">
      <arg name="specifier" type="s" direction="in"/><arg name="key" type="s" direction="in"/>
      <arg name="error" type="i" direction="out"/><arg name="message" type="s" direction="out"/><arg name="result" type="av" direction="out"/>
    </method>
    <method name="Make">
      <arg name="specifier" type="s" direction="in"/><arg name="key" type="s" direction="in"/><arg name="properties" type="a{sv}" direction="in"/>
      <arg name="error" type="i" direction="out"/><arg name="message" type="s" direction="out"/><arg name="result" type="av" direction="out"/>
    </method>
    <method name="Delete">
      <arg name="specifier" type="s" direction="in"/>
      <arg name="error" type="i" direction="out"/><arg name="message" type="s" direction="out"/><arg name="result" type="av" direction="out"/>
    </method>
    <method name="Command">
      <arg name="name" type="s" direction="in"/><arg name="direct" type="av" direction="in"/><arg name="arguments" type="a{sv}" direction="in"/>
      <arg name="error" type="i" direction="out"/><arg name="message" type="s" direction="out"/><arg name="result" type="av" direction="out"/>
    </method>
    <method name="Describe">
      <arg name="specifier" type="s" direction="in"/>
      <arg name="error" type="i" direction="out"/><arg name="message" type="s" direction="out"/><arg name="result" type="av" direction="out"/>
    </method>
  </interface>
)";

// The signature is the input types run together, as QDBusMessage::signature() reports them: two
// strings and a record give ssa{sv}.
struct Method {
    const char* name;
    const char* signature;
};

// A new entry also needs its own branch in Request::run(), because a listed name that no branch
// tests for would be handled as Make.
constexpr Method kMethods[] = {{"Get", "ss"},       {"Set", "ssv"},  {"Count", "ss"},         {"List", "ss"},
                               {"Make", "ssa{sv}"}, {"Delete", "s"}, {"Command", "sava{sv}"}, {"Describe", "s"}};

QVariantList replyArguments(const ScriptReply& reply)
{
    QVariantList result;
    // A successful reply without a result must give an empty list. Without this test encode()
    // would turn the missing value into an empty list, and the caller would receive one element
    // instead of none.
    const bool none = !reply.result.isObject() && !reply.result.isList() && reply.result.value().isNone();
    if (reply.ok() && !none)
        result.append(ScriptBusValue::encode(reply.result, reply.resultType));
    return {QVariant(reply.errorNumber), QString::fromStdString(reply.errorText), QVariant(result)};
}

ScriptReply failure(int number, const std::string& text) { return ScriptReply::failure({number, text}); }

// Handles a single call. It keeps a reference to the message, which must therefore outlive it;
// answer() uses it as a temporary within one expression.
class Request {
public:
    explicit Request(const QDBusMessage& message) : message_(message), arguments_(message.arguments()) {}

    ScriptReply run()
    {
        const QString member = message_.member();
        const std::string name = member.toStdString();
        const Method* method = nullptr;
        for (const Method& m : kMethods)
            if (member == QLatin1String(m.name))
                method = &m;
        // The name comes from the caller and may be long, so just its first 64 bytes are echoed.
        if (!method)
            return failure(kScriptErrorNotUnderstood,
                           ScriptingApplication::shared().scriptingName() + " doesn't understand the \""
                               + name.substr(0, 64) + "\" message.");
        // The reads below depend on this check: an exact match guarantees the number and types of
        // arguments that the at() calls expect. Index 2, for example, is read for Set, Make and
        // Command, and their signatures all have three arguments.
        if (message_.signature() != QLatin1String(method->signature))
            return failure(kScriptErrorInvalidValue,
                           "Invalid value for the parameters of " + name + ": expected (" + method->signature
                               + "), got (" + message_.signature().left(64).toStdString() + ").");
        // Branches off before the specifier is parsed, because the first argument of Command is a
        // command name.
        if (member == QLatin1String("Command"))
            return command();
        ObjectSpecifier object;
        if (!specifier(0, object))
            return failure(error_.number, error_.text);
        // Delete and Describe take one argument, so they must return before text(1, key) reads a
        // second.
        if (member == QLatin1String("Delete"))
            return ScriptRequests::remove(object);
        if (member == QLatin1String("Describe"))
            return ScriptRequests::describe(object);
        std::string key;
        if (!text(1, key))
            return failure(error_.number, error_.text);
        if (member == QLatin1String("Get"))
            return ScriptRequests::get(object, key);
        if (member == QLatin1String("Count"))
            return ScriptRequests::count(object, key);
        if (member == QLatin1String("List"))
            return ScriptRequests::list(object, key);
        if (member == QLatin1String("Set")) {
            const auto value = ScriptBusValue::decode(arguments_.at(2), error_);
            return value ? ScriptRequests::set(object, key, *value) : failure(error_.number, error_.text);
        }
        // Make is the one name left at this point, which is why it isn't tested for.
        const auto properties = ScriptBusValue::decodeRecord(arguments_.at(2), error_);
        return properties ? ScriptRequests::make(object, key, *properties) : failure(error_.number, error_.text);
    }

private:
    ScriptReply command()
    {
        std::string name;
        if (!text(0, name))
            return failure(error_.number, error_.text);
        const auto direct = ScriptBusValue::decodeOptional(arguments_.at(1), error_);
        // Just the outer optional signals failure. An empty inner one means that no direct
        // parameter was sent, and it is passed on like that.
        if (!direct)
            return failure(error_.number, error_.text);
        const auto arguments = ScriptBusValue::decodeRecord(arguments_.at(2), error_);
        if (!arguments)
            return failure(error_.number, error_.text);
        return ScriptRequests::command(name, *direct, *arguments);
    }

    bool text(int index, std::string& out)
    {
        out = arguments_.at(index).toString().toStdString();
        if (out.empty() || static_cast<qsizetype>(out.size()) > ScriptBusValue::kMaxNameBytes) {
            error_ = {kScriptErrorInvalidValue,
                      "Invalid value: a name that is empty or longer than "
                          + std::to_string(ScriptBusValue::kMaxNameBytes) + " bytes."};
            return false;
        }
        return true;
    }

    bool specifier(int index, ObjectSpecifier& out)
    {
        const QString s = arguments_.at(index).toString();
        // Tested before conversion and parsing, so an overlong text costs neither. An empty text
        // is left to parse().
        if (s.size() > static_cast<qsizetype>(ScriptSpecifierText::kMaxLength)) {
            error_ = {kScriptErrorInvalidValue,
                      "Invalid value for object specifier: longer than "
                          + std::to_string(ScriptSpecifierText::kMaxLength) + " characters."};
            return false;
        }
        auto parsed = ScriptSpecifierText::parse(s.toStdString(), error_);
        if (!parsed)
            return false;
        out = std::move(*parsed);
        return true;
    }

    const QDBusMessage& message_;
    const QVariantList arguments_;
    ScriptError error_;
};

// Turns exceptions into failure replies, so the caller still gets an answer and nothing is thrown
// into the Qt code that delivered the message.
ScriptReply answer(const QDBusMessage& message)
{
    try {
        return Request(message).run();
    } catch (const std::exception& e) {
        return failure(kScriptErrorFailed,
                       ScriptingApplication::shared().scriptingName() + " got an error: " + e.what());
    } catch (...) {
        return failure(kScriptErrorFailed, ScriptingApplication::shared().scriptingName() + " got an error.");
    }
}

class ScriptingBusObject final : public QDBusVirtualObject {
public:
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        // A call without an interface is ours too: the path has no other.
        if (message.type() != QDBusMessage::MethodCallMessage
            || (!message.interface().isEmpty() && message.interface() != QLatin1String(ScriptingBusServer::kInterface)))
            return false;
        // Scripting belongs to the main thread; QtDBus may hand messages
        // over on its own.
        if (QThread::currentThread() == thread()) {
            connection.send(message.createReply(replyArguments(answer(message))));
            return true;
        }
        // Tells QtDBus that the reply comes later; it must be set before this function returns.
        message.setDelayedReply(true);
        // The call is queued to the thread this object lives in. The lambda copies message and
        // connection because it runs after handleMessage() has returned and its reference
        // parameters may be gone.
        QMetaObject::invokeMethod(
            this, [message, connection] { connection.send(message.createReply(replyArguments(answer(message)))); },
            Qt::QueuedConnection);
        return true;
    }

    QString introspect(const QString&) const override { return QString::fromLatin1(kIntrospection); }
};

// Gives each server its own connection name. QtDBus looks connections up by name, so two servers
// with the same one would share a connection, and destroying one would cut off the other.
std::atomic<int> connectionCounter {0};

} // namespace

// Held through a pointer, so the address of object stays fixed while the bus connection refers to
// it.
struct ScriptingBusServer::Impl {
    QString connectionName;
    QString serviceName;
    ScriptingBusObject object;
    bool serving = false;
    // Means that connectionName was handed to QtDBus and has to be released, not that the bus was
    // reached; serving stands for full success.
    bool connected = false;
    std::string error;
};

ScriptingBusServer::ScriptingBusServer(const std::string& serviceName) : impl_(std::make_unique<Impl>())
{
    Impl& d = *impl_;
    d.serviceName = QString::fromStdString(serviceName);
    QCoreApplication* app = QCoreApplication::instance();
    // The object belongs to the thread that creates it, and handleMessage() runs scripting there,
    // so that has to be the main thread.
    if (!app || QThread::currentThread() != app->thread()) {
        d.error = "The scripting server needs the application object and the main thread.";
        return;
    }
    ScriptBusValue::registerTypes();
    const QString address = ScriptBusValue::sessionBusAddress();
    if (address.isEmpty()) {
        d.error = "There is no session bus.";
        return;
    }
    d.connectionName = QStringLiteral("tessaline-scripting-%1").arg(++connectionCounter);
    QDBusConnection bus = QDBusConnection::connectToBus(address, d.connectionName);
    // Set before the result is checked, so the destructor releases the connection name even after
    // a failed attempt.
    d.connected = true;
    if (!bus.isConnected()) {
        d.error = "Can't connect to the session bus: " + bus.lastError().message().toStdString();
        return;
    }
    // The object is registered before the service name, so a client that sees the name already
    // finds something to answer it. SingleNode limits it to this exact path.
    if (!bus.registerVirtualObject(QString::fromLatin1(kObjectPath), &d.object, QDBusConnection::SingleNode)) {
        d.error = "Can't register the scripting object on the session bus.";
        return;
    }
    if (!bus.registerService(d.serviceName)) {
        d.error = "The name " + serviceName + " is already taken on the session bus.";
        // The destructor unregisters the object only when serving is set, so this path has to undo
        // it here.
        bus.unregisterObject(QString::fromLatin1(kObjectPath));
        return;
    }
    d.serving = true;
}

ScriptingBusServer::~ScriptingBusServer()
{
    Impl& d = *impl_;
    if (!d.connected)
        return;
    {
        // The inner scope ends this handle before disconnectFromBus(). Connections are reference
        // counted, and a live handle would keep this one open.
        QDBusConnection bus(d.connectionName);
        if (d.serving) {
            // Reverses the order of the constructor: the name goes first, so new callers stop
            // finding the service before its object disappears.
            bus.unregisterService(d.serviceName);
            bus.unregisterObject(QString::fromLatin1(kObjectPath));
        }
    }
    QDBusConnection::disconnectFromBus(d.connectionName);
}

bool ScriptingBusServer::isServing() const { return impl_->serving; }

const std::string& ScriptingBusServer::errorString() const { return impl_->error; }

} // namespace tsl
