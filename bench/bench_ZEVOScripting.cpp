// Round trip of one property get from a script: straight through QtDBus
// (median of 1000 calls) and through the tessaline-script binary, process
// start included (median of 50 runs). The toy object model is served by
// its own process on a private session bus started for the benchmark.

#include "PrivateSessionBus.h"
#include "ScriptingBusServer.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace {

// The bus and the server, shared by both benchmarks.
class Served {
public:
    // The function-local static is built on the first call and destroyed at process exit. A failed
    // start is therefore not retried: ready() stays false for both benchmarks.
    static Served& get()
    {
        static Served served;
        return served;
    }

    bool ready() const { return ready_; }

private:
    Served()
    {
        // QCoreApplication keeps references to argc and argv, so they are static and outlive it.
        static int argc = 1;
        static char name[] = "bench_ZEVOScripting";
        static char* argv[] = {name, nullptr};
        app_ = std::make_unique<QCoreApplication>(argc, argv);
        // The bus comes before the server because a child process inherits the environment as it
        // stands when it is started.
        bus_ = std::make_unique<tsl::test::PrivateSessionBus>();
        server_.start(QStringLiteral(TOY_SERVER), {});
        // No event loop runs here, so the blocking waits drive the process. The tests stop at the
        // first failure, and only a first line of "serving" makes the fixture ready.
        ready_ =
            server_.waitForStarted(5000) && server_.waitForReadyRead(5000) && server_.readLine().trimmed() == "serving";
    }
    ~Served()
    {
        // This runs before the members are destroyed, so the bus is still up while the server
        // shuts down. A server still running after 3 s is killed.
        server_.terminate();
        if (!server_.waitForFinished(3000))
            server_.kill();
    }

    // Members are destroyed in reverse order: the process object, then the bus, then the
    // application.
    std::unique_ptr<QCoreApplication> app_;
    std::unique_ptr<tsl::test::PrivateSessionBus> bus_;
    QProcess server_;
    bool ready_ = false;
};

// The vector is taken by value, so sorting leaves the caller's samples in order. With an even
// count the upper middle value is returned: index 500 of 1000.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

QDBusMessage getName()
{
    QDBusMessage m =
        QDBusMessage::createMethodCall(QString::fromLatin1(tsl::ScriptingBusServer::kServiceName),
                                       QString::fromLatin1(tsl::ScriptingBusServer::kObjectPath),
                                       QString::fromLatin1(tsl::ScriptingBusServer::kInterface), QStringLiteral("Get"));
    m.setArguments({QStringLiteral("FFTAnalyzers[1]"), QStringLiteral("numberOfAverages")});
    return m;
}

void BM_PropertyGetThroughTheBus(benchmark::State& state)
{
    if (!Served::get().ready())
        return state.SkipWithError("the toy server did not start");
    // The address is read only after Served::get() has brought up the bus. The name "bench" is
    // what disconnectFromBus() later uses to drop the connection.
    QDBusConnection bus =
        QDBusConnection::connectToBus(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("bench"));
    const QDBusMessage message = getName();
    std::vector<double> microseconds;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // A timeout or a D-Bus error comes back as a message of another type, which the check
        // below catches. That check lies outside the measured interval.
        const QDBusMessage reply = bus.call(message, QDBus::Block, 5000);
        const auto end = std::chrono::steady_clock::now();
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().value(0).toInt() != 0)
            return state.SkipWithError("the get failed");
        microseconds.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    }
    state.counters["median_us"] = median(microseconds);
    QDBusConnection::disconnectFromBus(QStringLiteral("bench"));
}
BENCHMARK(BM_PropertyGetThroughTheBus)->Iterations(1000)->Unit(benchmark::kMicrosecond);

void BM_PropertyGetThroughTheClient(benchmark::State& state)
{
    if (!Served::get().ready())
        return state.SkipWithError("the toy server did not start");
    std::vector<double> milliseconds;
    for (auto _ : state) {
        QProcess client;
        const auto start = std::chrono::steady_clock::now();
        // The clock covers process start, the get and process exit. The output is read and
        // compared after the end time is taken.
        client.start(QStringLiteral(TESSALINE_SCRIPT), {"get", "FFTAnalyzers[1]", "numberOfAverages"});
        client.waitForFinished(10000);
        const auto end = std::chrono::steady_clock::now();
        if (client.exitCode() != 0 || client.readAllStandardOutput().trimmed() != "4")
            return state.SkipWithError("tessaline-script failed");
        milliseconds.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
    state.counters["median_ms"] = median(milliseconds);
}
BENCHMARK(BM_PropertyGetThroughTheClient)->Iterations(50)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
