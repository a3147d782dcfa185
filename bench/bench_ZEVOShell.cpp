// The application shell: launch to an idle event loop, and saving and
// opening a project of 20 tool windows (time, and the file's size).
// The loopback audio device only, in-memory user defaults, the two built-in
// tool kinds; QT_QPA_PLATFORM=offscreen when there is no display.

#include "LoopbackOnlyProcess.h"
#include "SilentPresenter.h"
#include "UserDefaults.h"
#include "ZEVOApplicationDelegate.h"
#include "ZEVOSystemActivity.h"
#include "ZEVOToolRegistry.h"

#include <QApplication>
#include <QDBusConnection>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

std::unique_ptr<ZEVOApplicationDelegate> makeDelegate()
{
    // Written again before each delegate is made, so a value an earlier one left under this key
    // does not carry over.
    tsl::UserDefaults::standard().setInteger(0, "OpenRecentProjectKey");
    ZEVOLaunchOptions options;
    options.plugInFolders = {};
    options.presenter = std::make_unique<SilentPresenter>();
    // No connection was ever registered under this name, so Qt hands back a disconnected one and
    // no real bus is involved.
    options.activity = std::make_unique<ZEVOSystemActivity>(QDBusConnection(QStringLiteral("no bus")));
    options.installSignalHandlers = false;
    // The options hold unique_ptr members and cannot be copied, hence the move.
    return std::make_unique<ZEVOApplicationDelegate>(std::move(options));
}

// Handling an event can post further ones, so the queue is run three times. It does not wait for
// timers that are not yet due.
void runUntilIdle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void BM_LaunchToIdle(benchmark::State& state)
{
    for (auto _ : state) {
        std::unique_ptr<ZEVOApplicationDelegate> delegate = makeDelegate();
        delegate->applicationWillFinishLaunching();
        runUntilIdle();
        // Teardown is kept out of the launch time. The second drain handles events left by the
        // destructor, which would otherwise be charged to the next launch.
        state.PauseTiming();
        delegate.reset();
        runUntilIdle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LaunchToIdle)->Unit(benchmark::kMillisecond);

// Twenty windows, alternating between the two built-in kinds.
std::unique_ptr<ZEVOApplicationDelegate> makeTwentyToolProject()
{
    std::unique_ptr<ZEVOApplicationDelegate> delegate = makeDelegate();
    delegate->applicationWillFinishLaunching();
    // Window 0 is a Noise Dosimeter and window 19 a Room Analyzer, ten of each.
    for (int i = 0; i < 20; ++i)
        delegate->createModule(i % 2 ? "Room Analyzer" : "Noise Dosimeter");
    return delegate;
}

void BM_SaveProject20Tools(benchmark::State& state)
{
    // Declared before the delegate and so destroyed after it: the directory still exists while the
    // delegate shuts down.
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("twenty.teslproj")).toStdString();
    std::unique_ptr<ZEVOApplicationDelegate> delegate = makeTwentyToolProject();
    for (auto _ : state)
        if (!delegate->saveProjectFile(path))
            state.SkipWithError("the project could not be saved");
    state.counters["file_bytes"] = double(QFileInfo(QString::fromStdString(path)).size());
}
BENCHMARK(BM_SaveProject20Tools)->Unit(benchmark::kMillisecond);

void BM_OpenProject20Tools(benchmark::State& state)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("twenty.teslproj")).toStdString();
    std::unique_ptr<ZEVOApplicationDelegate> delegate = makeTwentyToolProject();
    if (!delegate->saveProjectFile(path)) {
        state.SkipWithError("the project could not be saved");
        return;
    }
    for (auto _ : state) {
        if (!delegate->loadProjectFile(path))
            state.SkipWithError("the project could not be opened");
        // The wait runs the event loop, so the delayed deletions really happen. Without it, closed
        // windows would pile up and their freeing would land inside a later timed load.
        state.PauseTiming();
        // The windows the load closed are freed half a second later.
        QTest::qWait(ZEVOToolRegistry::kDeleteDelayMilliseconds + 100);
        state.ResumeTiming();
    }
    state.counters["file_bytes"] = double(QFileInfo(QString::fromStdString(path)).size());
    state.counters["tools"] = double(delegate->registry().allModuleInstances().size());
}
// The count is fixed because each pass also waits about 600 ms untimed, roughly 6 s for ten.
BENCHMARK(BM_OpenProject20Tools)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform plugin when QApplication is constructed, so the variable must be set
    // before that.
    if (!std::getenv("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    tsl::test::useLoopbackOnlyProcess();
    QApplication app(argc, argv);
    // Windows close between and during the benchmarks, and by default Qt would ask the application
    // to quit when the last one goes.
    QApplication::setQuitOnLastWindowClosed(false);
    // QApplication has by now removed the arguments it recognises, leaving the rest for the
    // benchmark library.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
