// The Display page's Apply across 40 open tool windows (target: under
// 50 ms): 40 FFT analyzer windows of the application, and 40 shown windows
// whose trace view takes every setting, with and without the repaints Apply
// asks for. The loopback audio device only, in-memory user defaults with the
// application's registered values; QT_QPA_PLATFORM=offscreen when there is
// no display.

#include "DisplayPrefsDoubles.h"
#include "LoopbackOnlyProcess.h"
#include "SilentPresenter.h"
#include "UserDefaults.h"
#include "ZEVOApplicationDefaults.h"
#include "ZEVOApplicationDelegate.h"
#include "ZEVOOpenGLDataView.h"
#include "ZEVOPreferencesWindowController.h"
#include "ZEVOSystemActivity.h"
#include "ZEVOToolRegistry.h"

#include <QApplication>
#include <QDBusConnection>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

constexpr int kTools = 40;

// A tool window that hands every display setting to its trace view, as the
// tool-window base does.
class TraceViewTool : public QWidget, public DisplayPrefsToolBase, public ZEVODisplaySettingsClient {
public:
    explicit TraceViewTool(std::string name) : DisplayPrefsToolBase(std::move(name))
    {
        setWindowFlag(Qt::Window);
        view_ = new ZEVOOpenGLDataView;
        auto* layout = new QVBoxLayout(this);
        // Adding the view to the layout makes this window its Qt parent, so the window deletes it
        // and view_ is only a borrowed pointer.
        layout->addWidget(view_);
        resize(320, 240);
    }
    void showWindow(QObject*) override { show(); }

    void setGridWidth(float w) override { view_->setGridWidth(w); }
    void setCursorWidth(float w) override { view_->setCursorWidth(w); }
    void setTrWidth(float w) override { view_->setTraceWidth(w); }
    void setTraceDecimationType(std::uint32_t t) override { view_->setTraceDecimationType(t); }
    void setTraceDecimationThreshold(float t) override { view_->setDecimationThreshold(t); }
    void setBackgroundColor(const tsl::Color& c) override { view_->setBackgroundColor(c); }
    void setSelectionColor(const tsl::Color& c) override { view_->setSelectionColor(c); }
    void setTextColor(const tsl::Color& c) override { view_->setTextColor(c); }
    void setTextBackgroundColor(const tsl::Color& c) override { view_->setTextBackgroundColor(c); }
    void setGridColor(const tsl::Color& c) override { view_->setGridColor(c); }
    // The two bar settings stop here and cost only the virtual call; the other colours and the
    // widths all reach the view.
    void setBarColorType(const std::string&) override {}
    void setCustomBarColor(const tsl::Color&) override {}
    void setCursorColor(const tsl::Color& c, std::uint32_t cursor) override { view_->setCursorColor(c, cursor); }
    void setPrefColor(const tsl::Color& c, std::uint32_t trace) override { view_->setPrefColor(c, trace); }
    // The qualifier is needed: this override hides QWidget::setFont, and a plain setFont would
    // call itself without end. Qt passes the font on to child widgets that have not set their own.
    void setFont(const QFont& font) override { QWidget::setFont(font); }
    void setNeedsDisplayFST(bool flag) override { view_->setNeedsDisplay(flag); }

private:
    ZEVOOpenGLDataView* view_ = nullptr;
};

class BenchKind : public ZEVOPlugInClass {
public:
    std::string plugInPreferredName() const override { return "Bench Tool"; }
    bool isLiveTool() const override { return true; }
    bool supportsDataExport() const override { return false; }
    bool supportsDataCapture() const override { return false; }
    bool hasSavePanelAccessoryView() const override { return false; }
    bool hasPreferencesPane() const override { return false; }
    ZVOPreferencesPane* preferencesPane() override { return nullptr; }
    std::unique_ptr<ZEVOPlugIn> initWithWindowName(const std::string& name) override
    {
        return std::make_unique<TraceViewTool>(name);
    }
};

// Members are destroyed in reverse order: the preferences window goes first, then the registry it
// was given, then the kind the registry was given. Keep the declarations in this order, or a
// pointer could outlive its target.
struct FortyTools {
    FortyTools()
    {
        ZEVOApplicationDefaults::registerDefaults(tsl::UserDefaults::standard());
        registry.addTool("Bench Tool", &kind, "", {});
        for (int i = 0; i < kTools; ++i)
            registry.createModule("Bench Tool");
        window.setModuleInstanceArrays(&registry);
        // Runs the events left over from building the windows, so the first timed Apply does not
        // pay for them.
        QCoreApplication::processEvents();
    }
    BenchKind kind;
    ZEVOToolRegistry registry;
    ZEVOPreferencesWindowController window;
};

void BM_ApplyDisplayPrefs40Tools(benchmark::State& state)
{
    // Built before the loop, so creating the windows is not timed. The library may call this
    // function several times with growing iteration counts, and each call builds a fresh set.
    FortyTools tools;
    // The redraws it asks for merge until the event loop runs them.
    for (auto _ : state)
        tools.window.applyButtonAction();
    // Timing stopped when the loop ended, so the merged redraws run here uncounted, while the
    // windows still exist.
    QCoreApplication::processEvents();
}
BENCHMARK(BM_ApplyDisplayPrefs40Tools)->Unit(benchmark::kMillisecond);

// Apply and the redraws of all 40 windows it asks for.
void BM_ApplyDisplayPrefs40ToolsAndRepaint(benchmark::State& state)
{
    FortyTools tools;
    for (auto _ : state) {
        tools.window.applyButtonAction();
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_ApplyDisplayPrefs40ToolsAndRepaint)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_ApplyDisplayPrefs40FFTAnalyzers(benchmark::State& state)
{
    tsl::UserDefaults::standard().setInteger(3, "OpenRecentProjectKey");
    ZEVOLaunchOptions options;
    options.plugInFolders = {TESSALINE_PLUGIN_BUILD_DIR};
    options.presenter = std::make_unique<SilentPresenter>();
    // No connection of this name has been opened, so the object is a disconnected one and the
    // activity reaches no real bus.
    options.activity = std::make_unique<ZEVOSystemActivity>(QDBusConnection(QStringLiteral("no bus")));
    options.installSignalHandlers = false;
    ZEVOApplicationDelegate delegate(std::move(options));
    delegate.applicationWillFinishLaunching();
    for (int i = 0; i < kTools; ++i)
        if (!delegate.createModule("FFT Analyzer")) {
            // SkipWithError marks the run as failed but does not leave the function, hence the
            // return before the timed loop.
            state.SkipWithError("the FFT Analyzer plug-in did not load");
            return;
        }
    QCoreApplication::processEvents();
    for (auto _ : state)
        delegate.preferencesWindow().applyButtonAction();
    QCoreApplication::processEvents();
    // Closing is untimed, and the events it posts are run while the delegate is still alive.
    delegate.closeProject();
    QCoreApplication::processEvents();
}
BENCHMARK(BM_ApplyDisplayPrefs40FFTAnalyzers)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform when QApplication is constructed, so the variable must be set before
    // that.
    if (!std::getenv("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    tsl::test::useLoopbackOnlyProcess();
    QApplication app(argc, argv);
    // Otherwise closing the last window of one benchmark could make Qt ask the application to quit
    // while others are still to run.
    QApplication::setQuitOnLastWindowClosed(false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
