#include "ShellFixture.h"

#include "AudioHardware.h"
#include "UIStrings.h"
#include "ZEVOApplicationDefaults.h"
#include "ZEVODeviceChannelSetup.h"
#include "ZEVODeviceSetupWindowController.h"
#include "ZEVOProjectWindow.h"
#include "ZEVOToolRunner.h"

#include <QAction>
#include <QMenu>

#include <thread>

namespace {

class Runner : public ShellFixture {
protected:
    ZEVODeviceChannelSetup* device(const std::string& uid)
    {
        for (ZEVODeviceChannelSetup* d : delegate->getDeviceSetupWinController()->getDeviceList())
            if (d->deviceUID() == uid)
                return d;
        ADD_FAILURE() << "no device " << uid;
        return nullptr;
    }
    ZEVODeviceChannelSetup* loopback() { return device(tsl::kLoopbackDeviceUID); }

    ZEVOPlugIn* meterOn(const std::string& uid)
    {
        ZEVOPlugIn* tool = create("Test Meter");
        asObject(tool)->setProperty("deviceUID", QString::fromStdString(uid));
        return tool;
    }
    static bool running(ZEVOPlugIn* tool) { return asObject(tool)->property("running").toBool(); }
    QAction* startItem() { return delegate->projectWindow().action(ZEVOStartToolsItemIdentifier); }
};

TEST_F(Runner, StartAllFollowsTheDeviceStartPolicy)
{
    const struct {
        int policy;
        const char* answer; // nullptr: no alert expected
        bool deviceStarts;
        bool toolsStart;
    } cases[] = {
        {0, nullptr, true, true}, {1, nullptr, false, true},   {2, "Yes", true, true},
        {2, "No", false, true},   {2, "Cancel", false, false}, {7, nullptr, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.policy) + " " + (c.answer ? c.answer : "-"));
        launch();
        tsl::UserDefaults::standard().setInteger(c.policy, ZEVOModuleStartDeviceKey);
        ZEVOPlugIn* tool = meterOn(tsl::kLoopbackDeviceUID);
        ZEVOPlugIn* viewer = create("Test Viewer");
        delegate->setProjectNeedsSave(false);
        if (c.answer)
            presenter->answer(c.answer);

        delegate->startAllTools(startItem());

        EXPECT_EQ(presenter->alerts.size(), c.answer ? 1u : 0u);
        if (c.answer) {
            EXPECT_EQ(presenter->alerts[0].title, tsl::uiString("DeviceNotActive"));
            EXPECT_EQ(presenter->alerts[0].message, tsl::uiString("ActivateDeviceNow"));
        }
        EXPECT_EQ(loopback()->deviceIsRunning(), c.deviceStarts);
        EXPECT_EQ(running(tool), c.toolsStart);
        EXPECT_EQ(delegate->projectNeedsSave(), c.toolsStart);
        // A tool that is not live is never started.
        EXPECT_FALSE(callsOf(viewer).contains("startTool"));
        delegate.reset();
        presenter = nullptr;
    }
}

TEST_F(Runner, WithNoDeviceNeededTheAskingPolicyStillAsks)
{
    launch();
    tsl::UserDefaults::standard().setInteger(2, ZEVOModuleStartDeviceKey);
    ZEVOPlugIn* tool = create("Test Meter");
    presenter->answer("No");
    delegate->startAllTools(nullptr);
    EXPECT_EQ(presenter->alerts.size(), 1u);
    EXPECT_TRUE(running(tool));
}

TEST_F(Runner, ARunningRequiredDeviceMeansNoDeviceIsStarted)
{
    const tsl::AudioObjectID second =
        tsl::AudioHardware::instance().addLoopbackDevice("Second Loopback", "SecondLoopbackUID", 2, 2);
    launch();
    ZEVOPlugIn* a = meterOn(tsl::kLoopbackDeviceUID);
    ZEVOPlugIn* b = meterOn("SecondLoopbackUID");
    ASSERT_TRUE(loopback()->StartIO());

    delegate->startAllTools(nullptr);
    EXPECT_TRUE(running(a));
    EXPECT_TRUE(running(b));
    EXPECT_FALSE(device("SecondLoopbackUID")->deviceIsRunning());

    delegate.reset();
    tsl::AudioHardware::instance().removeLoopbackDevice(second);
}

TEST_F(Runner, StoppingAllLeavesTheDevicesAlone)
{
    launch();
    ZEVOPlugIn* tool = meterOn(tsl::kLoopbackDeviceUID);
    ZEVOPlugIn* disarmed = meterOn(tsl::kLoopbackDeviceUID);
    asObject(disarmed)->setProperty("armed", false);

    delegate->startAllTools(nullptr);
    ASSERT_TRUE(loopback()->deviceIsRunning());
    EXPECT_TRUE(running(tool));
    EXPECT_FALSE(running(disarmed));

    delegate->startAllTools(nullptr);
    EXPECT_FALSE(running(tool));
    EXPECT_TRUE(loopback()->deviceIsRunning());
}

TEST_F(Runner, TheRunningStateShowsOnTheStartItemMenuAndActivity)
{
    launch();
    tsl::UserDefaults::standard().setInteger(1, ZEVOModuleStartDeviceKey);
    create("Test Meter");
    QAction* menuItem = delegate->projectWindow().findChild<QAction*>(QStringLiteral("Start All Menu Item"));
    ASSERT_NE(menuItem, nullptr);
    EXPECT_TRUE(startItem()->isEnabled());
    EXPECT_EQ(startItem()->text(), QStringLiteral("Start"));

    delegate->startAllTools(nullptr);
    EXPECT_EQ(startItem()->text(), QStringLiteral("Stop"));
    EXPECT_EQ(startItem()->toolTip(), QStringLiteral("Stop all running tools"));
    EXPECT_EQ(startItem()->property(ZEVOPaletteLabelProperty).toString(), QStringLiteral("Stop All Tools"));
    EXPECT_EQ(menuItem->text(), QStringLiteral("Stop All Tools"));
    EXPECT_TRUE(delegate->runner().activity().isHeld());

    delegate->startAllTools(nullptr);
    EXPECT_EQ(startItem()->text(), QStringLiteral("Start"));
    EXPECT_EQ(menuItem->text(), QStringLiteral("Start All Tools"));
    EXPECT_FALSE(delegate->runner().activity().isHeld());
}

TEST_F(Runner, StartingOneKindTouchesOnlyItsTools)
{
    launch();
    tsl::UserDefaults::standard().setInteger(1, ZEVOModuleStartDeviceKey);
    ZEVOPlugIn* meter = create("Test Meter");
    delegate->startTools(true, "Test Meter");
    EXPECT_TRUE(running(meter));
    EXPECT_FALSE(delegate->noToolsRunningWithPlugInName("Test Meter"));
    EXPECT_TRUE(delegate->noToolsRunningWithPlugInName("Test Viewer"));
    EXPECT_TRUE(delegate->noToolsRunningWithPlugInName("Oscilloscope"));
    delegate->startTools(false, "Test Meter");
    EXPECT_FALSE(running(meter));
}

TEST_F(Runner, DeviceNoticesReachOnlyLiveToolsAndMarkTheProject)
{
    launch();
    ZEVOPlugIn* meter = create("Test Meter");
    ZEVOPlugIn* viewer = create("Test Viewer");
    clearCalls(meter);
    clearCalls(viewer);
    delegate->setProjectNeedsSave(false);

    delegate->notifyModulesOfDevicePropertiesChange();
    delegate->notifyModulesOfDeviceParametersChange();
    delegate->notifyOfCapturedDataRemoval(nullptr);
    delegate->synchronizePreferencesOfPlugIn("Test Viewer");
    EXPECT_EQ(callsOf(meter),
              (QStringList {"devicePropertiesChanged", "deviceParametersChanged", "capturedDataWasRemoved"}));
    EXPECT_EQ(callsOf(viewer), (QStringList {"capturedDataWasRemoved", "synchWithPreferences"}));
    EXPECT_TRUE(delegate->projectNeedsSave());
}

TEST_F(Runner, NoticesFromAnotherThreadAreHandledOnTheMainThread)
{
    launch();
    ZEVOPlugIn* meter = create("Test Meter");
    clearCalls(meter);
    std::thread hardware([this] {
        delegate->notifyModulesOfDevicePropertiesChange();
        delegate->refreshProjectOutlineView();
    });
    hardware.join();
    EXPECT_TRUE(callsOf(meter).isEmpty());
    EXPECT_TRUE(waitUntil([&] { return callsOf(meter).size() == 2; }));
    EXPECT_EQ(callsOf(meter), (QStringList {"devicePropertiesChanged", "projectOutlineChanged"}));
}

// The runner on its own, over a host whose loading flag the test sets and
// whose outline reload can re-enter the runner.
class RunnerHost : public ZEVOToolRunner::Host {
public:
    bool loading = false;
    int reloads = 0;
    int marks = 0;
    std::function<void()> onReload;
    bool isLoadingProjectFile() const override { return loading; }
    void setProjectNeedsSave(bool needsSave) override { marks += needsSave ? 1 : 0; }
    void reloadProjectOutline() override
    {
        ++reloads;
        if (onReload)
            onReload();
    }
    void showRunningState(bool) override {}
    void enableToolActions(bool) override {}
    ZEVODeviceSetupWindowController* deviceSetupController() override { return nullptr; }
};

class RunnerAlone : public Runner {
protected:
    void SetUp() override
    {
        Runner::SetUp();
        launch();
        meter = create("Test Meter");
        clearCalls(meter);
        runner = std::make_unique<ZEVOToolRunner>(
            registry(), *presenter, host,
            std::make_unique<ZEVOSystemActivity>(QDBusConnection(QStringLiteral("none"))));
    }
    void TearDown() override
    {
        runner.reset();
        Runner::TearDown();
    }
    RunnerHost host;
    std::unique_ptr<ZEVOToolRunner> runner;
    ZEVOPlugIn* meter = nullptr;
};

TEST_F(RunnerAlone, WhileAProjectLoadsOnlyCapturedDataRemovalsAreForwarded)
{
    host.loading = true;
    runner->notifyModulesOfDevicePropertiesChange();
    runner->notifyModulesOfDeviceParametersChange();
    runner->notifyOfDeviceParametersChange();
    runner->refreshProjectOutlineView();
    runner->notifyOfCapturedDataRemoval(nullptr);
    EXPECT_EQ(callsOf(meter), (QStringList {"capturedDataWasRemoved"}));
    EXPECT_EQ(host.marks, 1);
}

TEST_F(RunnerAlone, ANoticeThatArrivesWhileItsKindIsHandledIsDropped)
{
    host.onReload = [this] {
        runner->refreshProjectOutlineView();
        runner->notifyModulesOfDevicePropertiesChange();
    };
    runner->refreshProjectOutlineView();
    EXPECT_EQ(host.reloads, 1);
    EXPECT_EQ(callsOf(meter), (QStringList {"projectOutlineChanged"}));

    host.onReload = [this] { runner->notifyOfModuleStart(); };
    runner->notifyOfModuleStart();
    EXPECT_EQ(host.reloads, 2);
    // Free again afterwards.
    host.onReload = nullptr;
    runner->notifyModulesOfDevicePropertiesChange();
    EXPECT_EQ(callsOf(meter), (QStringList {"projectOutlineChanged", "devicePropertiesChanged"}));
}

} // namespace
