// The toy model served by a separate process on a private session bus,
// driven through QtDBus and through the real tessaline-script.

#include "EndsWithTest.h"
#include "FourCharCode.h"
#include "PrivateSessionBus.h"
#include "ScriptBusValue.h"
#include "ScriptingBusServer.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Built on the first call and shared by the tests of this process. The argument count and array
// are static because QCoreApplication keeps referring to them for as long as it lives.
QCoreApplication& application()
{
    static int argc = 1;
    static char name[] = "platform_scripting_bus_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// An exitCode of -1 means that there is no real exit code: the client crashed or did not finish in
// time.
struct ClientRun {
    int exitCode = -1;
    std::string out, err;
};

std::string describe(const ClientRun& r)
{
    return "exit " + std::to_string(r.exitCode) + ", out: " + r.out + ", err: " + r.err;
}

// The wire form of a received value: its D-Bus signature.
std::string signatureOf(const QVariant& v)
{
    // QtDBus hands over arrays and structures still packed in a QDBusArgument, which knows its own
    // signature. Basic values arrive already unpacked, so theirs is derived from the Qt type: a
    // QString gives "s".
    if (v.userType() == qMetaTypeId<QDBusArgument>())
        return qvariant_cast<QDBusArgument>(v).currentSignature().toStdString();
    return QDBusMetaType::typeToSignature(v.metaType());
}

// error and text are the server's own answer. When dbusError is set there was no such answer: text
// then holds the reason and error stays 0, so a zero error alone does not prove success.
struct Reply {
    int error = 0;
    std::string text;
    // The result as received (basic value or QDBusArgument); invalid for none.
    QVariant result;
    bool dbusError = false;
};

// Each test gets its own bus, server process and connection, so changes one test makes to the toy
// model do not reach the next. Tests can therefore rely on the starting values, such as two
// analyzers and 4 averages.
class ScriptingBusTest : public testing::Test {
protected:
    void SetUp() override
    {
        application();
        // The types have to be known to QtDBus before a message carrying them is sent or read.
        tsl::ScriptBusValue::registerTypes();
        // The bus comes first because both the server and this connection need it running.
        // TearDown goes through the same objects in reverse.
        bus_ = std::make_unique<tsl::test::PrivateSessionBus>();
        server_ = startServer();
        ASSERT_TRUE(server_) << "the toy server did not start";
        connection_ = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(QString::fromStdString(bus_->address()), QStringLiteral("test")));
        ASSERT_TRUE(connection_->isConnected());
    }

    void TearDown() override
    {
        // The connection is shared by reference, so our handle and the registered name both have
        // to go. If the name "test" stayed, the next connectToBus would return this old connection
        // instead of opening one to the new bus.
        connection_.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("test"));
        stop(server_);
        bus_.reset();
    }

    // Answers only once the server has printed "serving", so callers need no delay of their own.
    // The result is null if the process does not start, if no output comes within 5 seconds of
    // waiting, or if the first line says something else.
    static std::unique_ptr<QProcess> startServer(const QString& name = QString())
    {
        auto p = std::make_unique<QProcess>();
        // Must be set before start(), because it runs in the child process between fork and exec.
        p->setChildProcessModifier(tsl::test::endWithTest);
        p->start(QStringLiteral(TOY_SERVER), name.isEmpty() ? QStringList() : QStringList {name});
        if (!p->waitForStarted(5000))
            return nullptr;
        // Output can arrive in pieces, so one readiness signal is not enough: the loop goes on
        // until a full line is there.
        while (!p->canReadLine())
            if (!p->waitForReadyRead(5000))
                return nullptr;
        // The move is spelled out because a local inside a conditional expression is not moved
        // implicitly, and a unique_ptr cannot be copied.
        return p->readLine().trimmed() == "serving" ? std::move(p) : nullptr;
    }

    // Asks the process to end, kills it if it is still there after 3 seconds, then waits again to
    // collect it. A null pointer is accepted, so TearDown also works after a SetUp that failed
    // halfway. The caller's pointer is null afterwards.
    static void stop(std::unique_ptr<QProcess>& p)
    {
        if (!p)
            return;
        p->terminate();
        if (!p->waitForFinished(3000))
            p->kill();
        p->waitForFinished(1000);
        p.reset();
    }

    // Runs the client to its end and collects both streams. After 10 seconds it is killed, and the
    // result keeps exitCode -1 with "did not finish" as its error text, so a hanging client fails
    // the caller's comparison instead of blocking the tests.
    static ClientRun script(const QStringList& arguments)
    {
        QProcess p;
        p.start(QStringLiteral(TESSALINE_SCRIPT), arguments);
        ClientRun r;
        if (!p.waitForFinished(10000)) {
            p.kill();
            p.waitForFinished();
            r.err = "did not finish";
            return r;
        }
        // After a crash QProcess has no meaningful exit code, so -1 is reported instead.
        r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = p.readAllStandardOutput().toStdString();
        r.err = p.readAllStandardError().toStdString();
        return r;
    }

    // Runs the client and expects success; answers its output without the
    // final newline.
    static std::string ok(const QStringList& arguments)
    {
        const ClientRun r = script(arguments);
        EXPECT_EQ(r.exitCode, 0) << arguments.join(' ').toStdString() << ": " << describe(r);
        EXPECT_EQ(r.err, "") << arguments.join(' ').toStdString();
        std::string out = r.out;
        // Only one newline is removed. Line breaks between the entries of a list stay, and so does
        // an empty last line.
        if (!out.empty() && out.back() == '\n')
            out.pop_back();
        return out;
    }

    // Sends one method call and blocks for up to 10 seconds. A regular answer has the signature
    // "isav": error number, text, and an array that holds the result or is empty. Leaving the
    // interface out selects the server's own.
    Reply call(const QString& method, const QVariantList& arguments, const QString& interface = QString())
    {
        QDBusMessage m = QDBusMessage::createMethodCall(
            QString::fromLatin1(tsl::ScriptingBusServer::kServiceName),
            QString::fromLatin1(tsl::ScriptingBusServer::kObjectPath),
            interface.isEmpty() ? QString::fromLatin1(tsl::ScriptingBusServer::kInterface) : interface, method);
        m.setArguments(arguments);
        const QDBusMessage answer = connection_->call(m, QDBus::Block, 10000);
        Reply r;
        if (answer.type() != QDBusMessage::ReplyMessage) {
            r.dbusError = true;
            r.text = answer.errorName().toStdString() + ": " + answer.errorMessage().toStdString();
            return r;
        }
        // Checked before the arguments are picked by position, since the code below relies on
        // there being three of exactly these types.
        if (answer.signature() != QLatin1String("isav")) {
            r.dbusError = true;
            r.text = "reply of signature " + answer.signature().toStdString();
            return r;
        }
        r.error = answer.arguments().at(0).toInt();
        r.text = answer.arguments().at(1).toString().toStdString();
        const QDBusArgument results = qvariant_cast<QDBusArgument>(answer.arguments().at(2));
        results.beginArray();
        // An empty array leaves result invalid, which is how callers recognise a call that gave no
        // value. Only the first item is read.
        if (!results.atEnd()) {
            QDBusVariant v;
            results >> v;
            r.result = v.variant();
        }
        results.endArray();
        return r;
    }

    // A plain QVariant argument would travel as the type it contains. The wrapper makes it a D-Bus
    // variant: variant(5) is sent as "v" holding an "i", as the Set method expects for its value.
    static QVariant variant(const QVariant& v) { return QVariant::fromValue(QDBusVariant(v)); }
    static QVariant reference(const char* specifier)
    {
        return QVariant::fromValue(tsl::ScriptBusReference {QString::fromLatin1(specifier)});
    }

    // Checks that the process is alive and that it still answers a request correctly. It expects
    // the first analyzer to have its original name, so it cannot follow a test that renames or
    // deletes that one.
    void expectStillServing()
    {
        ASSERT_TRUE(server_);
        EXPECT_EQ(server_->state(), QProcess::Running);
        const Reply r = call(QStringLiteral("Get"), {QStringLiteral("FFTAnalyzers[1]"), QStringLiteral("name")});
        EXPECT_EQ(r.error, 0) << r.text;
        EXPECT_EQ(r.result.toString(), QStringLiteral("FFT Analyzer 1"));
    }

    std::unique_ptr<tsl::test::PrivateSessionBus> bus_;
    std::unique_ptr<QProcess> server_;
    std::unique_ptr<QDBusConnection> connection_;
};

} // namespace

TEST_F(ScriptingBusTest, ClientReadsAndSetsProperties)
{
    EXPECT_EQ(ok({"get", "FFTAnalyzers[1]", "averagingType"}), "AvgN");
    // A code is accepted bare, as here, and in single quotes, as in the next change. Both are read
    // back bare.
    EXPECT_EQ(ok({"set", "FFTAnalyzers[1]", "averagingType", "AvgL"}), "");
    EXPECT_EQ(ok({"get", "FFTAnalyzers[1]", "averagingType"}), "AvgL");
    EXPECT_EQ(ok({"set", "FFTAnalyzers[1]", "averagingType", "'AvgP'"}), "");
    EXPECT_EQ(ok({"get", "FFTAnalyzers[1]", "averagingType"}), "AvgP");
    // Index -1 counts from the end, so with two analyzers it means the second. The reads below
    // confirm it: 16 averages there, still 4 on the first.
    ok({"set", "FFTAnalyzers[-1]", "numberOfAverages", "16"});
    ok({"set", "FFTAnalyzers[\"FFT Analyzer 2\"]", "overlapPercentage", "62.5"});
    ok({"set", "FFTAnalyzers[2]", "guardbanding", "true"});
    // The rename has to come after the line that finds this analyzer by its old name. The double
    // quotes make 12 a text; the table below then uses it as a name, in FFTAnalyzers["12"].
    ok({"set", "FFTAnalyzers[2]", "name", "\"12\""});
    const struct {
        QStringList arguments;
        std::string expected;
    } reads[] = {
        {{"get", "FFTAnalyzers[2]", "numberOfAverages"}, "16"},
        {{"get", "FFTAnalyzers[2]", "overlapPercentage"}, "62.5"},
        {{"get", "FFTAnalyzers[2]", "guardbanding"}, "true"},
        {{"get", "FFTAnalyzers[2]", "name"}, "12"},
        {{"get", "FFTAnalyzers[\"12\"]", "fftLength"}, "1024"},
        {{"get", "FFTAnalyzers[1]", "numberOfAverages"}, "4"},
        {{"get", "FFTAnalyzers[1]", "cursorValues"}, "{1.5, -3}"},
        {{"get", "FFTAnalyzers[1]", "inputChannel"}, ""},
        {{"get", "devices[2].inputChannels[2]", "name"}, "Input 2"},
        {{"get", "application", "projectName"}, "lab"},
    };
    for (const auto& r : reads)
        EXPECT_EQ(ok(r.arguments), r.expected) << r.arguments.join(' ').toStdString();

    ok({"set", "FFTAnalyzers[1]", "inputChannel", "devices[2].inputChannels[1]"});
    const std::string device = ok({"get", "devices[2]", "id"});
    const std::string channel = ok({"get", "devices[2].inputChannels[1]", "id"});
    // A reference read from a property comes back by id, not by the index it was set with, so the
    // ids are fetched first to build the expected text.
    EXPECT_EQ(ok({"get", "FFTAnalyzers[1]", "inputChannel"}),
              "devices{id=\"" + device + "\"}.inputChannels{id=\"" + channel + "\"}");
    const std::string analyzer = ok({"get", "FFTAnalyzers[1]", "id"});
    // This property has a value only because the input channel was set above. Without a channel
    // the same request is refused with -1708, as the error test shows.
    EXPECT_EQ(ok({"get", QString::fromStdString("FFTAnalyzers{id=\"" + analyzer + "\"}"), "timeResolution"}), "0.25");
}

TEST_F(ScriptingBusTest, ClientCountsListsMakesAndDeletesElements)
{
    const std::string elements = ok({"elements"});
    for (const char* line : {"FFTAnalyzers\t2", "devices\t2", "meterBridges\t0"})
        EXPECT_NE(elements.find(line), std::string::npos) << elements;
    // With one argument the elements of the application are counted; with two, the first names the
    // container.
    EXPECT_EQ(ok({"count", "FFTAnalyzers"}), "2");
    EXPECT_EQ(ok({"count", "devices[2]", "inputChannels"}), "2");

    const std::string listed = ok({"list", "FFTAnalyzers"});
    const std::string first = listed.substr(0, listed.find('\n'));
    EXPECT_EQ(first, "FFTAnalyzers{id=\"" + ok({"get", "FFTAnalyzers[1]", "id"}) + "\"}");
    EXPECT_EQ(ok({"get", QString::fromStdString(first), "name"}), "FFT Analyzer 1")
        << "listed specifiers work as input";
    // Two entries are separated by one line break, because ok() has already removed the final one.
    EXPECT_EQ(std::count(listed.begin(), listed.end(), '\n'), 1);
    EXPECT_EQ(ok({"list", "meterBridges"}), "");

    const std::string made = ok({"make", "FFTAnalyzers", "name", "Mine", "numberOfAverages", "8"});
    EXPECT_EQ(made.rfind("FFTAnalyzers{id=\"ASDV-", 0), 0u) << made;
    EXPECT_EQ(ok({"get", QString::fromStdString(made), "numberOfAverages"}), "8");
    EXPECT_EQ(ok({"get", "FFTAnalyzers[3]", "name"}), "Mine");
    // Naming the application as the container is the same as leaving it out. This makes the fourth
    // analyzer.
    EXPECT_EQ(ok({"make", "application", "FFTAnalyzers"}).rfind("FFTAnalyzers{id=", 0), 0u);
    EXPECT_EQ(ok({"count", "application", "FFTAnalyzers"}), "4");
    // Deleting "Mine", the third of four, moves the unnamed one up to third place. Index -1 then
    // removes that one, and the two original analyzers remain.
    ok({"delete", "FFTAnalyzers[\"Mine\"]"});
    ok({"delete", "FFTAnalyzers[-1]"});
    EXPECT_EQ(ok({"count", "FFTAnalyzers"}), "2");

    const std::string description = ok({"describe", "FFTAnalyzers[1]"});
    for (const char* part :
         {"class: FFT analyzer\n", "name: FFT Analyzer 1\n", "specifier: FFTAnalyzers{id=", "  averagingType (code)\n",
          "  fftLength (integer, read-only)\n", "  inputChannel (object)\n", "commands:\n  capture\n  start\n  stop"})
        EXPECT_NE(description.find(part), std::string::npos) << part << " in\n" << description;
}

TEST_F(ScriptingBusTest, ClientRunsCommandsWithDirectParameterAndArguments)
{
    EXPECT_EQ(ok({"route", "FFTAnalyzers[1]", "FromChannel", "devices[1].inputChannels[1]"}), "true");
    // The routing is checked from the channel's side as well, so a command that only answered
    // "true" would not pass.
    EXPECT_EQ(ok({"get", "devices[1].inputChannels[1]", "destinationCount"}), "1");
    EXPECT_EQ(ok({"export", "FFTAnalyzers[1]", "ToDirectory", "/tmp/run", "Format", "ATxF"}), "true");
    EXPECT_EQ(ok({"get", "application", "lastCommand"}), "export 1 to /tmp/run as ATxF");
    // A list in braces is a single direct parameter with two objects, which lastCommand reports as
    // 2.
    ok({"export", "{FFTAnalyzers[1], FFTAnalyzers[\"FFT Analyzer 2\"]}", "ToDirectory", "/tmp/set", "Format",
        "'ATxF'"});
    EXPECT_EQ(ok({"get", "application", "lastCommand"}), "export 2 to /tmp/set as ATxF");
    // The first word after the command is already a parameter name, so no object is passed: the
    // count is 0. The format, also left out, becomes "mat".
    ok({"export", "ToDirectory", "/tmp/all"});
    EXPECT_EQ(ok({"get", "application", "lastCommand"}), "export 0 to /tmp/all as mat") << "no direct parameter";

    ok({"start", "FFTAnalyzers[2]"});
    EXPECT_EQ(ok({"get", "FFTAnalyzers[2]", "running"}), "true");
    EXPECT_EQ(ok({"get", "FFTAnalyzers[1]", "running"}), "false");
    // One object gives a bare number, a list of objects gives a list.
    EXPECT_EQ(ok({"capture", "FFTAnalyzers[2]"}), "1");
    EXPECT_EQ(ok({"capture", "{FFTAnalyzers[1], FFTAnalyzers[2]}"}), "{1, 2}");
    ok({"newProject"});
    EXPECT_EQ(ok({"get", "application", "projectName"}), "untitled");
    EXPECT_EQ(ok({"command", "onMainThread"}), "true") << "requests run on the server's main thread";

    EXPECT_EQ(ok({"echoCode", "ATxF"}), "ATxF");
    // The same code as a number: the bytes of A, T, x and F are 41, 54, 78 and 46 in hexadecimal,
    // and 0x41547846 is 1096054854.
    EXPECT_EQ(ok({"echoCode", "1096054854"}), "ATxF");
    // The comma and brace inside the quoted id must not end the list or the reference. The error
    // text repeats the specifier whole, which shows that it was parsed as one.
    const ClientRun unresolved = script({"echo", "{devices[2], {\"y\", FFTAnalyzers{id=\"x,}\"}}}"});
    EXPECT_EQ(unresolved.exitCode, 1) << describe(unresolved);
    EXPECT_EQ(unresolved.err, "error -1728: Can't get FFTAnalyzers{id=\"x,}\"}: no such object.\n")
        << "a reference inside a list that names nothing is refused";
}

TEST_F(ScriptingBusTest, LiteralsTravelAndComeBackInTheSameForm)
{
    const std::string analyzer = ok({"get", "FFTAnalyzers[2]", "id"});
    // Mixes the literal forms with nesting, an empty list and texts containing separators. "12"
    // must keep its quotes, or it would come back as a number. Unlike a reference read from a
    // property, devices[2] returns as it was written.
    const QString list =
        QString::fromStdString("{devices[2], \"a,b\", 3, -1.5, true, {}, \"{x}\", \"12\", {\"y\", FFTAnalyzers{id=\""
                               + analyzer + "\"}}, \"word\"}");
    EXPECT_EQ(ok({"echo", list}), list.toStdString());
    EXPECT_EQ(ok({"echo", "plain text with spaces"}), "plain text with spaces");
    // The doubled backslash leaves \n for the client to interpret. The result is a single text, so
    // it is printed raw, with a real line break and no quotes.
    EXPECT_EQ(ok({"echo", "\"line\\nbreak\""}), "line\nbreak");
    EXPECT_EQ(ok({"echo", "application"}), "application");
}

TEST_F(ScriptingBusTest, ClientReportsErrorsAndExitsNonZero)
{
    // Exit code 1 goes with a numbered scripting error, 2 with a command line the client itself
    // turns down. err is only the beginning of the expected output, so an entry such as "error
    // -1728: " leaves the wording open.
    const struct {
        QStringList arguments;
        int exitCode;
        std::string err;
    } cases[] = {
        {{"get", "FFTAnalyzers[3]", "name"},
         1,
         "error -1719: Can't get FFTAnalyzers[3]: invalid index; there are 2 elements.\n"},
        {{"get", "FFTAnalyzers[\"Nope\"]", "name"},
         1,
         "error -1728: Can't get FFTAnalyzers[\"Nope\"]: no such object.\n"},
        {{"get", "oscilloscopes[1]", "name"}, 1, "error -1728: "},
        {{"get", "FFTAnalyzers[1]", "colour"},
         1,
         "error -1728: Can't get colour of FFTAnalyzers[1]: no such property.\n"},
        {{"set", "FFTAnalyzers[1]", "numberOfAverages", "abc"},
         1,
         "error -1700: Can't set numberOfAverages of FFTAnalyzers[1]: can't make \"abc\" into type integer.\n"},
        {{"set", "FFTAnalyzers[1]", "averagingType", "Nope"}, 1, "error -1708: Invalid value for averaging type.\n"},
        {{"set", "FFTAnalyzers[1]", "fftLength", "1"}, 1, "error -10006: "},
        {{"get", "FFTAnalyzers[1]", "timeResolution"},
         1,
         "error -1708: The FFT analyzer tool has no selected input channel.\n"},
        {{"make", "devices"}, 1, "error -1708: "},
        {{"delete", "devices[1]"}, 1, "error -1708: "},
        {{"export", "FFTAnalyzers[1]"}, 1, "error -1715: The 'to' parameter was invalid.\n"},
        {{"export", "FFTAnalyzers[1]", "ToDirectory", "run"},
         1,
         "error -1708: The 'to' parameter was not an absolute path.\n"},
        {{"export", "devices[1]", "ToDirectory", "/tmp/x"},
         1,
         "error -1731: An unknown object was passed in the direct parameter.\n"},
        {{"route"}, 1, "error -1715: "},
        {{"route", "FFTAnalyzers[1]", "FromChannel", "devices[1].inputChannels[9]"}, 1, "error -1719: "},
        {{"frobnicate", "1"}, 1, "error -1708: Tessaline doesn't understand the \"frobnicate\" message.\n"},
        {{"explode"}, 1, "error -10000: Tessaline got an error: toy failure\n"},
        {{"get", "FFTAnalyzers[1", "name"}, 2, "tessaline-script: Invalid value for object specifier"},
        {{"get", "FFTAnalyzers[0]", "name"}, 2, "tessaline-script: Invalid index 0"},
        {{"get", "FFTAnalyzers[1]"}, 2, "tessaline-script: usage: tessaline-script get OBJECT PROPERTY"},
        {{"export", "FFTAnalyzers[1]", "ToDirectory"},
         2,
         "tessaline-script: \"FFTAnalyzers[1]\" is not a parameter name"},
        {{"set", "FFTAnalyzers[1]", "name", "{1, 2"},
         2,
         "tessaline-script: Malformed value \"{1, 2\": a list without its closing \"}\"."},
        {{"--timeout", "0", "get", "application", "name"}, 2, "tessaline-script: --timeout takes seconds"},
        {{"--bogus"}, 2, "tessaline-script: unknown option --bogus"},
        {{}, 2, "Usage: tessaline-script"},
        {{"--service", "org.tessaline.Nobody", "get", "application", "name"},
         1,
         "error -600: Tessaline isn't running.\n"},
    };
    for (const auto& c : cases) {
        const ClientRun r = script(c.arguments);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.arguments.join(' ').toStdString() << ": " << describe(r);
        // Searching backwards from position 0 can match only at the very start, so 0 means that
        // the output begins with the expected text.
        EXPECT_EQ(r.err.rfind(c.err, 0), 0u) << c.arguments.join(' ').toStdString() << ": " << r.err;
        EXPECT_EQ(r.out, "") << c.arguments.join(' ').toStdString();
    }
    // One of the cases tried to set this property to "abc"; the starting value 4 must have
    // survived.
    EXPECT_EQ(ok({"get", "FFTAnalyzers[1]", "numberOfAverages"}), "4") << "nothing changed";
    expectStillServing();
}

TEST_F(ScriptingBusTest, ClientGivesUpOnASlowAnswerAndTheServerCarriesOn)
{
    // The client may wait 0.2 seconds for a command that is meant to take longer. The check at the
    // end allows 10 seconds for its own call, so it can wait out whatever is left of the sleep.
    const ClientRun r = script({"--timeout", "0.2", "sleep", "700"});
    EXPECT_EQ(r.exitCode, 1) << describe(r);
    EXPECT_EQ(r.err, "error -1712: Tessaline didn't answer in time.\n");
    expectStillServing();
}

TEST_F(ScriptingBusTest, ResultsTravelWithTheirTypes)
{
    // An analyzer without a channel answers with no value at all, and there would be no signature
    // to compare. The reply is not looked at here; a failure would show in the inputChannel case
    // below.
    call(QStringLiteral("Set"),
         {QStringLiteral("FFTAnalyzers[1]"), QStringLiteral("inputChannel"),
          variant(reference("devices[1].inputChannels[2]"))});
    const struct {
        const char* specifier;
        const char* property;
        const char* signature;
    } cases[] = {
        {"FFTAnalyzers[1]", "averagingType", "u"},
        {"FFTAnalyzers[1]", "numberOfAverages", "x"},
        {"FFTAnalyzers[1]", "overlapPercentage", "d"},
        {"FFTAnalyzers[1]", "guardbanding", "b"},
        {"FFTAnalyzers[1]", "name", "s"},
        {"FFTAnalyzers[1]", "cursorValues", "av"},
        {"FFTAnalyzers[1]", "inputChannel", "(s)"},
    };
    for (const auto& c : cases) {
        const Reply r =
            call(QStringLiteral("Get"), {QString::fromLatin1(c.specifier), QString::fromLatin1(c.property)});
        ASSERT_EQ(r.error, 0) << c.property << ": " << r.text;
        EXPECT_EQ(signatureOf(r.result), c.signature) << c.property;
    }
    // A code travels as an unsigned number, not as text, so it is compared with the packed form of
    // the four characters.
    EXPECT_EQ(call(QStringLiteral("Get"), {QStringLiteral("FFTAnalyzers[1]"), QStringLiteral("averagingType")})
                  .result.toUInt(),
              tsl::fourCharCode("AvgN"));

    const Reply listed = call(QStringLiteral("List"), {QStringLiteral("devices[1]"), QStringLiteral("inputChannels")});
    ASSERT_EQ(listed.error, 0) << listed.text;
    EXPECT_EQ(signatureOf(listed.result), "av");
    const Reply none = call(QStringLiteral("Get"), {QStringLiteral("FFTAnalyzers[2]"), QStringLiteral("inputChannel")});
    EXPECT_EQ(none.error, 0);
    EXPECT_FALSE(none.result.isValid()) << "no value is an empty result list";

    QVariantMap properties;
    properties.insert(QStringLiteral("inputChannel"), variant(reference("devices[2].inputChannels[1]")));
    // 0x4176674c holds the characters A, v, g, L as the bytes 41, 76, 67, 4c, which the client
    // prints as AvgL below. The u suffix matters: a signed number would be sent as another D-Bus
    // type.
    properties.insert(QStringLiteral("averagingType"), variant(QVariant::fromValue(0x4176674cu)));
    const Reply made =
        call(QStringLiteral("Make"), {QStringLiteral("application"), QStringLiteral("FFTAnalyzers"), properties});
    ASSERT_EQ(made.error, 0) << made.text;
    EXPECT_EQ(signatureOf(made.result), "(s)");
    EXPECT_EQ(ok({"get", "FFTAnalyzers[3]", "averagingType"}), "AvgL");
    EXPECT_EQ(ok({"get", "FFTAnalyzers[3]", "inputChannel"}),
              "devices{id=\"" + ok({"get", "devices[2]", "id"}) + "\"}.inputChannels{id=\""
                  + ok({"get", "devices[2].inputChannels[1]", "id"}) + "\"}");

    const Reply described = call(QStringLiteral("Describe"), {QStringLiteral("application")});
    ASSERT_EQ(described.error, 0) << described.text;
    EXPECT_EQ(signatureOf(described.result), "a{sv}");
}

TEST_F(ScriptingBusTest, MalformedCallsGetAnErrorAnswerAndTheServerCarriesOn)
{
    QVariant deep = 1;
    // Wraps the number in 20 variants, one inside the other, which is beyond the 16 levels the
    // server accepts.
    for (int i = 0; i < 20; ++i)
        deep = variant(deep);
    QVariantList many;
    // The <= is deliberate: it appends kMaxItems + 1 numbers, one more than is allowed.
    for (int i = 0; i <= tsl::ScriptBusValue::kMaxItems; ++i)
        many.append(i);
    // A structure of two integers, "(ii)". The structure the server knows is a reference, "(s)".
    QDBusArgument strangeStruct;
    strangeStruct.beginStructure();
    strangeStruct << 1 << 2;
    strangeStruct.endStructure();
    QMap<int, QDBusVariant> intKeys;
    intKeys.insert(1, QDBusVariant(2));
    const QString spec = QStringLiteral("FFTAnalyzers[1]");
    const QString name = QStringLiteral("name");

    // part is looked for anywhere in the answer's text, so each case fixes the reason for the
    // refusal and not the full wording. The sizes go past their limits: 5000 characters against
    // 4096, 300 against 256.
    const struct {
        const char* what;
        QString method;
        QVariantList arguments;
        int error;
        const char* part;
    } cases[] = {
        {"wrong signature", QStringLiteral("Get"), {1}, -1708, "expected (ss), got (i)"},
        {"missing arguments", QStringLiteral("Set"), {spec, name}, -1708, "expected (ssv)"},
        {"unknown method", QStringLiteral("Frob"), {}, -1708, "doesn't understand the \"Frob\" message"},
        {"malformed specifier",
         QStringLiteral("Get"),
         {QStringLiteral("FFTAnalyzers[[1]"), name},
         -1708,
         "object specifier"},
        {"specifier too long",
         QStringLiteral("Get"),
         {QString(5000, QLatin1Char('a')), name},
         -1708,
         "longer than 4096"},
        {"empty property name", QStringLiteral("Get"), {spec, QString()}, -1708, "empty or longer than 256"},
        {"property name too long",
         QStringLiteral("Get"),
         {spec, QString(300, QLatin1Char('p'))},
         -1708,
         "longer than 256"},
        {"nested too deep", QStringLiteral("Set"), {spec, name, deep}, -1708, "nested deeper than 16"},
        {"too many items", QStringLiteral("Set"), {spec, name, variant(many)}, -1708, "more than 100000 items"},
        {"text too long",
         QStringLiteral("Set"),
         {spec, name, variant(QString(1 << 21, QLatin1Char('t')))},
         -1708,
         "text longer than"},
        {"unknown structure",
         QStringLiteral("Set"),
         {spec, name, variant(QVariant::fromValue(strangeStruct))},
         -1708,
         "structure other than"},
        {"malformed reference",
         QStringLiteral("Set"),
         {spec, QStringLiteral("inputChannel"), variant(reference("devices["))},
         -1708,
         "object specifier"},
        {"record with number keys",
         QStringLiteral("Set"),
         {spec, name, variant(QVariant::fromValue(intKeys))},
         -1708,
         "keys are not text"},
        {"two direct parameters",
         QStringLiteral("Command"),
         {QStringLiteral("echo"), QVariantList {1, 2}, QVariantMap()},
         -1708,
         "at most one"},
        {"empty command name", QStringLiteral("Command"), {QString(), QVariantList(), QVariantMap()}, -1708, "empty"},
        {"throwing handler",
         QStringLiteral("Command"),
         {QStringLiteral("explode"), QVariantList(), QVariantMap()},
         -10000,
         "toy failure"},
    };
    // QtDBus can send this map only once its type is registered, so this has to come before the
    // loop that makes the calls.
    qDBusRegisterMetaType<QMap<int, QDBusVariant>>();
    for (const auto& c : cases) {
        const Reply r = call(c.method, c.arguments);
        // Malformed calls to our interface still get the regular "isav" answer, with the error
        // number inside it. A D-Bus error here would mean that the server's own checks were
        // bypassed.
        EXPECT_FALSE(r.dbusError) << c.what << ": " << r.text;
        EXPECT_EQ(r.error, c.error) << c.what << ": " << r.text;
        EXPECT_NE(r.text.find(c.part), std::string::npos) << c.what << ": " << r.text;
        EXPECT_FALSE(r.result.isValid()) << c.what;
    }
    EXPECT_EQ(ok({"get", "FFTAnalyzers[1]", "name"}), "FFT Analyzer 1");
    expectStillServing();

    const Reply other = call(QStringLiteral("Get"), {spec, name}, QStringLiteral("org.example.Other"));
    EXPECT_TRUE(other.dbusError) << "other interfaces are not ours to answer";
    // D-Bus lets a method call leave its interface out. call() cannot produce such a message,
    // since it replaces an empty interface with the default, so this one is built by hand.
    QDBusMessage bare = QDBusMessage::createMethodCall(QString::fromLatin1(tsl::ScriptingBusServer::kServiceName),
                                                       QString::fromLatin1(tsl::ScriptingBusServer::kObjectPath),
                                                       QString(), QStringLiteral("Get"));
    bare.setArguments({spec, name});
    const QDBusMessage answered = connection_->call(bare, QDBus::Block, 5000);
    EXPECT_EQ(answered.signature(), QStringLiteral("isav")) << "a call without an interface is answered too";
    QDBusMessage introspect = QDBusMessage::createMethodCall(QString::fromLatin1(tsl::ScriptingBusServer::kServiceName),
                                                             QString::fromLatin1(tsl::ScriptingBusServer::kObjectPath),
                                                             QStringLiteral("org.freedesktop.DBus.Introspectable"),
                                                             QStringLiteral("Introspect"));
    // value(0) gives an invalid QVariant when the reply has no arguments. The text is then empty
    // and the checks below fail, where at(0) would read out of range.
    const QString xml = connection_->call(introspect, QDBus::Block, 5000).arguments().value(0).toString();
    EXPECT_TRUE(xml.contains(QLatin1String("org.tessaline.Tessaline.Scripting"))) << xml.toStdString();
    EXPECT_TRUE(xml.contains(QLatin1String("<method name=\"Command\">")));
}

TEST_F(ScriptingBusTest, ASecondServerDoesNotTakeTheName)
{
    QProcess second;
    second.setChildProcessModifier(tsl::test::endWithTest);
    // Started directly and not through startServer(), which waits for "serving": this process is
    // expected to give up and exit by itself.
    second.start(QStringLiteral(TOY_SERVER));
    ASSERT_TRUE(second.waitForFinished(5000));
    EXPECT_EQ(second.exitCode(), 1);
    EXPECT_TRUE(second.readAllStandardError().contains("already taken"));
    // The refused second server must leave the first one running and still answering under the
    // name.
    expectStillServing();
    EXPECT_EQ(ok({"get", "application", "name"}), "Tessaline");
}
