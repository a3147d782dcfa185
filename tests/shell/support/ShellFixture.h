#pragma once
// A delegate over the test plug-ins, fresh user defaults, the loopback
// audio device only, scripted dialogs and no signal handlers or session
// bus. Tools are reached through their Qt properties (see TestToolWindow).

#include "ScriptedPresenter.h"

#include "UserDefaults.h"
#include "ZEVOApplicationDelegate.h"
#include "ZEVOPlugIn.h"
#include "ZEVOSystemActivity.h"
#include "ZEVOToolRegistry.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QElapsedTimer>
#include <QObject>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

inline ZEVOLaunchOptions shellTestOptions(ScriptedPresenter*& presenter,
                                          std::vector<std::string> folders = {TEST_PLUGIN_DIR})
{
    ZEVOLaunchOptions options;
    options.plugInFolders = std::move(folders);
    auto scripted = std::make_unique<ScriptedPresenter>();
    presenter = scripted.get();
    options.presenter = std::move(scripted);
    options.activity = std::make_unique<ZEVOSystemActivity>(QDBusConnection(QStringLiteral("no bus")));
    options.installSignalHandlers = false;
    return options;
}

// Runs the event loop until the condition holds or the time is up.
inline bool waitUntil(const std::function<bool()>& condition, int milliseconds = 3000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > milliseconds)
            return false;
        QTest::qWait(10);
    }
    return true;
}

inline QObject* asObject(ZEVOPlugIn* tool) { return dynamic_cast<QObject*>(tool); }

inline QStringList callsOf(ZEVOPlugIn* tool) { return asObject(tool)->property("calls").toStringList(); }

inline void clearCalls(ZEVOPlugIn* tool) { asObject(tool)->setProperty("calls", QStringList()); }

class ShellFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        tsl::UserDefaults::useStorageForTesting(std::make_unique<tsl::MemoryDefaultsStorage>());
        ASSERT_TRUE(dir.isValid());
    }

    void TearDown() override
    {
        // The presenter goes with its delegate, which a test may have ended.
        if (delegate && presenter) {
            EXPECT_TRUE(presenter->scriptDone()) << "scripted answers left over";
        }
        delegate.reset();
        // Let deferred deletions and hand-offs of the last delegate run out.
        QCoreApplication::processEvents();
    }

    // Construct (and launch) the delegate; OpenRecentProjectKey 3 opens no
    // window unless a test sets it first.
    void launch(std::vector<std::string> folders = {TEST_PLUGIN_DIR}, int openRecent = 3)
    {
        tsl::UserDefaults::standard().setInteger(openRecent, "OpenRecentProjectKey");
        delegate = std::make_unique<ZEVOApplicationDelegate>(shellTestOptions(presenter, std::move(folders)));
        delegate->applicationWillFinishLaunching();
    }

    ZEVOToolRegistry& registry() { return delegate->registry(); }

    ZEVOPlugIn* create(const std::string& kind)
    {
        EXPECT_TRUE(delegate->createModule(kind));
        const auto* modules = registry().getModuleArrayForPlugIn(kind);
        return modules && !modules->empty() ? modules->back() : nullptr;
    }

    std::string path(const std::string& name) const { return (dir.path() + QLatin1Char('/')).toStdString() + name; }

    QTemporaryDir dir;
    ScriptedPresenter* presenter = nullptr;
    std::unique_ptr<ZEVOApplicationDelegate> delegate;
};
