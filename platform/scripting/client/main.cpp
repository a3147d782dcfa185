// tessaline-script: scripting a running Tessaline from a shell.

#include "ScriptClient.h"
#include "ScriptLiteral.h"
#include "ScriptSpecifierText.h"
#include "ScriptingBusServer.h"

#include <QCoreApplication>
#include <QDBusVariant>
#include <QVariantMap>

#include <charconv>
#include <cmath>
#include <iostream>
#include <string>
#include <vector>

namespace {

const char* const kUsage = R"(Usage: tessaline-script [--service NAME] [--timeout SECONDS] REQUEST ...

Scripts a running Tessaline over the session bus.

Requests:
  describe [OBJECT]               class, name, id, properties, element lists, commands
  elements [OBJECT]               the element lists and their counts (default: application)
  get OBJECT PROPERTY             print a property
  set OBJECT PROPERTY VALUE       set a property
  count [OBJECT] KEY              the number of elements in a list
  list [OBJECT] KEY               the elements of a list, one per line
  make [OBJECT] KEY [PROPERTY VALUE]...
                                  make a new element and print it
  delete OBJECT                   delete (close) an element
  COMMAND [DIRECT] [NAME VALUE]...
                                  run a command: route, start, capture, export, ...
  command COMMAND [DIRECT] [NAME VALUE]...
                                  the same, for a command named like a request

Objects: application, FFTAnalyzers[1] (the first), FFTAnalyzers[-1] (the last),
  FFTAnalyzers["FFT Analyzer 2"] (by name), FFTAnalyzers{id="ASDV-123-4"} (by id),
  devices[1].inputChannels[2] (an element of an element).
Values: true, 12, 1.5, 'ATxF' (a code), "text", FFTAnalyzers[1] (an object),
  {1, "a", devices[1]} (a list); any other word is text.
A direct parameter comes first; then each parameter name with its value.

Exit status: 0 on success, 1 on a script error (printed as "error N: text"),
2 on a usage error.
)";

constexpr int kUsageError = 2;

// Thrown while arguments are checked, before the request is sent, and caught in main(), which
// prints the text and exits with status 2.
struct UsageError {
    std::string text;
};

QString q(const std::string& s) { return QString::fromStdString(s); }

QVariant value(const std::string& text)
{
    QVariant v;
    std::string error;
    if (!tsl::ScriptLiteral::parse(text, v, error))
        throw UsageError {error};
    return v;
}

// Parses only to reject malformed text early; the server gets the specifier exactly as typed.
std::string specifier(const std::string& text)
{
    tsl::ScriptError error;
    if (!tsl::ScriptSpecifierText::parse(text, error))
        throw UsageError {error.text};
    return text;
}

// NAME VALUE pairs into a record.
QVariantMap pairs(const std::vector<std::string>& args, std::size_t from)
{
    QVariantMap record;
    // Stops before a last name without a value, so callers must pass an even number of remaining
    // arguments. Both work out from the argument count where the pairs start.
    for (std::size_t i = from; i + 1 < args.size(); i += 2) {
        // A misplaced direct parameter shifts the pairs and usually shows up here, as a value such
        // as devices[1] is not a key.
        if (!tsl::ScriptSpecifierText::isKey(args[i]))
            throw UsageError {"\"" + args[i]
                              + "\" is not a parameter name: give the direct parameter first, then"
                                " each parameter name with its value."};
        // If a name is given twice, the later value replaces the earlier one.
        record.insert(q(args[i]), QVariant::fromValue(QDBusVariant(value(args[i + 1]))));
    }
    return record;
}

void need(bool ok, const char* form)
{
    if (!ok)
        throw UsageError {std::string("usage: tessaline-script ") + form};
}

// Holds the client for one request and turns replies into output and an exit status. run() picks
// the request, call() sends it and prints any script error, and show() prints the result.
class Session {
public:
    Session(QString service, int timeout) : client_(std::move(service), timeout) {}

    // Runs one request; answers the exit status.
    int run(const std::vector<std::string>& a)
    {
        // The caller must pass at least the request word; n counts what follows it.
        const std::string& verb = a[0];
        const std::size_t n = a.size() - 1;
        if (verb == "get") {
            need(n == 2, "get OBJECT PROPERTY");
            return show(call("Get", {q(specifier(a[1])), q(a[2])}));
        }
        if (verb == "set") {
            need(n == 3, "set OBJECT PROPERTY VALUE");
            // The QDBusVariant wrapper sends the value as a bus variant whatever its own type is,
            // so the method's signature stays the same for a number, a text or a list.
            return show(call("Set", {q(specifier(a[1])), q(a[2]), QVariant::fromValue(QDBusVariant(value(a[3])))}));
        }
        if (verb == "count" || verb == "list") {
            need(n == 1 || n == 2, verb == "count" ? "count [OBJECT] KEY" : "list [OBJECT] KEY");
            // The key is the last argument either way. count devices has n = 1 and asks the
            // application for a[1]; count devices[1] inputChannels has n = 2 and asks the first
            // device for a[2].
            const std::string object = n == 2 ? specifier(a[1]) : "application";
            const auto reply = call(verb == "count" ? "Count" : "List", {q(object), q(a[n])});
            if (verb == "count" || !reply)
                return show(reply);
            // Each element is printed as a top-level value, so texts and references appear bare,
            // one to a line.
            for (const QVariant& e : reply->toList())
                std::cout << tsl::ScriptLiteral::print(e) << '\n';
            return 0;
        }
        if (verb == "make") {
            need(n >= 1, "make [OBJECT] KEY [PROPERTY VALUE]...");
            // Properties come in pairs, so the parity of n tells whether a container was given.
            // make FFTAnalyzers name X has n = 3, odd: the key is a[1] and the pairs start at
            // a[2]. make devices[1] inputChannels has n = 2, even: the container is a[1] and the
            // key a[2].
            const bool container = n % 2 == 0;
            const std::string object = container ? specifier(a[1]) : "application";
            const std::size_t key = container ? 2 : 1;
            return show(call("Make", {q(object), q(a[key]), pairs(a, key + 1)}));
        }
        if (verb == "delete") {
            need(n == 1, "delete OBJECT");
            return show(call("Delete", {q(specifier(a[1]))}));
        }
        if (verb == "describe" || verb == "elements") {
            need(n <= 1, verb == "describe" ? "describe [OBJECT]" : "elements [OBJECT]");
            // Both requests use the same bus method; elements prints only a part of the answer.
            const auto reply = call("Describe", {q(n == 1 ? specifier(a[1]) : "application")});
            if (!reply)
                return 1;
            verb == "describe" ? describe(reply->toMap()) : elements(reply->toMap());
            return 0;
        }
        // Any word not matched above is sent as a command name. The prefix form moves that name to
        // a[1], which lets a command share its name with a request.
        const bool explicitCommand = verb == "command";
        need(!explicitCommand || n >= 1, "command COMMAND [DIRECT] [NAME VALUE]...");
        const std::size_t name = explicitCommand ? 1 : 0;
        const std::size_t rest = a.size() - name - 1;
        QVariantList direct;
        // An odd number of remaining arguments means that the first is the direct parameter. route
        // X to Y leaves 3 after the name, so X is direct and the pairs start at a[2]. The list
        // stays empty when there is none, which keeps "not given" apart from an empty value.
        if (rest % 2 == 1)
            direct.append(QVariant::fromValue(QDBusVariant(value(a[name + 1]))));
        return show(call("Command", {q(a[name]), direct, pairs(a, name + 1 + rest % 2)}));
    }

private:
    // The result, or none after printing the error.
    std::optional<QVariant> call(const char* method, const QVariantList& arguments)
    {
        const tsl::ScriptClientReply reply = client_.call(QString::fromLatin1(method), arguments);
        if (reply.errorNumber != 0) {
            std::cerr << "error " << reply.errorNumber << ": " << reply.errorText.toStdString() << '\n';
            failed_ = true;
            return std::nullopt;
        }
        failed_ = false;
        // Success without a value becomes an invalid QVariant, so an empty optional means failure
        // and nothing else.
        return reply.result ? reply.result : std::optional<QVariant>(QVariant());
    }

    // Relies on failed_ from the call() that produced the result, so the call has to come first.
    // An invalid value prints nothing and still counts as success.
    int show(const std::optional<QVariant>& result)
    {
        if (failed_)
            return 1;
        if (result && result->isValid())
            std::cout << tsl::ScriptLiteral::print(*result) << '\n';
        return 0;
    }

    static void describe(const QVariantMap& d)
    {
        // Entries that are missing or empty are left out, such as the name of an object that has
        // none.
        for (const char* key : {"class", "name", "id", "specifier"})
            if (!d.value(QLatin1String(key)).toString().isEmpty())
                std::cout << key << ": " << d.value(QLatin1String(key)).toString().toStdString() << '\n';
        std::cout << "properties:\n";
        for (const QVariant& p : d.value(QStringLiteral("properties")).toList()) {
            const QVariantMap m = p.toMap();
            // Codes follow the type inside the parentheses, giving a line like mode (code: 'ABCD',
            // 'EFGH', read-only). A property without a writable entry is shown as read-only.
            QStringList codes;
            for (const QVariant& code : m.value(QStringLiteral("codes")).toList())
                codes << QLatin1Char('\'') + code.toString() + QLatin1Char('\'');
            std::cout << "  " << m.value(QStringLiteral("name")).toString().toStdString() << " ("
                      << m.value(QStringLiteral("type")).toString().toStdString()
                      << (codes.isEmpty() ? std::string() : ": " + codes.join(QStringLiteral(", ")).toStdString())
                      << (m.value(QStringLiteral("writable")).toBool() ? "" : ", read-only") << ")\n";
        }
        std::cout << "elements:\n";
        for (const QVariant& e : d.value(QStringLiteral("elements")).toList())
            std::cout << "  " << e.toMap().value(QStringLiteral("key")).toString().toStdString() << " ("
                      << e.toMap().value(QStringLiteral("count")).toLongLong() << ")\n";
        std::cout << "commands:\n";
        for (const QVariant& c : d.value(QStringLiteral("commands")).toList())
            std::cout << "  " << c.toString().toStdString() << '\n';
    }

    // Prints a key, a tab and the count on each line, without the headings and indents of
    // describe().
    static void elements(const QVariantMap& d)
    {
        for (const QVariant& e : d.value(QStringLiteral("elements")).toList())
            std::cout << e.toMap().value(QStringLiteral("key")).toString().toStdString() << '\t'
                      << e.toMap().value(QStringLiteral("count")).toLongLong() << '\n';
    }

    tsl::ScriptClient client_;
    bool failed_ = false;
};

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    std::vector<std::string> args(argv + 1, argv + argc);
    QString service = QString::fromLatin1(tsl::ScriptingBusServer::kServiceName);
    double timeout = 120;
    std::size_t i = 0;
    try {
        // Options end at the first argument that does not start with a dash, or at a lone dash.
        // Later arguments are left to the request, so a value such as -3 is not taken for an
        // option.
        for (; i < args.size() && args[i].rfind("-", 0) == 0 && args[i] != "-"; ++i) {
            const std::string& option = args[i];
            if (option == "-h" || option == "--help") {
                std::cout << kUsage;
                return 0;
            }
            // Accepts both --timeout=5 and --timeout 5. Without an equals sign the name is the
            // whole option, and the value is taken from the next argument, which the increment
            // then skips.
            const auto eq = option.find('=');
            const std::string name = option.substr(0, eq);
            std::string argument;
            if (eq != std::string::npos)
                argument = option.substr(eq + 1);
            else if (i + 1 < args.size() && (name == "--service" || name == "--timeout"))
                argument = args[++i];
            else
                throw UsageError {"unknown option " + option};
            if (name == "--service") {
                service = q(argument);
            } else if (name == "--timeout") {
                const auto [end, ec] = std::from_chars(argument.data(), argument.data() + argument.size(), timeout);
                // The whole argument must be a number, so 5s is refused. Writing the test as
                // !(timeout > 0) also refuses nan, for which every ordered comparison is false.
                // The upper limit of 86400 seconds gives 86400000 milliseconds, which fits the int
                // used below.
                if (ec != std::errc() || end != argument.data() + argument.size() || !(timeout > 0) || timeout > 86400)
                    throw UsageError {"--timeout takes seconds, more than 0"};
            } else {
                throw UsageError {"unknown option " + option};
            }
        }
        // Answered before a Session exists, so help works without a bus. A command of that name
        // can still be run as command help.
        if (i < args.size() && args[i] == "help") {
            std::cout << kUsage;
            return 0;
        }
        if (i >= args.size()) {
            // Help that was asked for goes to standard output with status 0; a missing request is
            // an error, so the same text goes to standard error with status 2.
            std::cerr << kUsage;
            return kUsageError;
        }
        // Connecting happens here, but a failure surfaces only at the first call, as a script
        // error with status 1. Seconds become whole milliseconds: 0.5 gives 500.
        Session session(service, static_cast<int>(std::lround(timeout * 1000)));
        return session.run(std::vector<std::string>(args.begin() + static_cast<std::ptrdiff_t>(i), args.end()));
    } catch (const UsageError& e) {
        std::cerr << "tessaline-script: " << e.text << '\n';
        return kUsageError;
    }
}
