// The guide's example tool, loaded from its plug-in file: a working live
// tool through the base's protected interface alone (sources, one channel
// per input, start, capture, export, archive).

#include "WindowFixture.h"

#include "KeyedArchiver.h"
#include "KeyedUnarchiver.h"
#include "ScriptCommand.h"
#include "ZEVOPlugIn.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QPluginLoader>
#include <QTemporaryDir>

using namespace tsl::test;

namespace {

class TestScopePlugIn : public WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        loop = plugLoop();
        ASSERT_NE(loop, nullptr);
        loader.setFileName(TEST_SCOPE_PLUGIN);
        kind = qobject_cast<ZEVOPlugInClass*>(loader.instance());
        ASSERT_NE(kind, nullptr) << loader.errorString().toStdString();
    }
    void TearDown() override
    {
        for (auto& window : scopes)
            window->closeModule(&delegate);
        scopes.clear();
        WindowFixture::TearDown();
    }

    ZEVODataViewWinController* show(std::unique_ptr<ZEVOPlugIn> made)
    {
        auto* window = dynamic_cast<ZEVODataViewWinController*>(made.get());
        if (!window)
            return nullptr;
        made.release();
        scopes.emplace_back(window);
        window->setContainer(nullptr, "testScopes");
        delegate.add(window);
        window->showWindow(nullptr);
        return window;
    }

    QPluginLoader loader;
    ZEVOPlugInClass* kind = nullptr;
    ZEVODeviceChannelSetup* loop = nullptr;
    std::vector<std::unique_ptr<ZEVODataViewWinController>> scopes;
};

} // namespace

TEST_F(TestScopePlugIn, IsAWorkingLiveTool)
{
    EXPECT_EQ(kind->plugInPreferredName(), "Test Scope");
    ZEVODataViewWinController* scope = show(kind->initWithWindowName("Scope 1"));
    ASSERT_NE(scope, nullptr);
    EXPECT_EQ(scope->plugInPreferredName(), "Test Scope");

    // A tool on a device listens to its first input; ticking the second adds
    // a trace, unticking it takes the trace away.
    scope->setSelectedDevice(loop);
    const std::vector<ZEVODeviceChannel*> all = loop->allChannels();
    ASSERT_EQ(scope->selectedChannels(), (std::vector<ZEVODeviceChannel*> {all[0]}));
    scope->updateDataSourceSelectionWithItem(all[1]);
    EXPECT_EQ(scope->selectedChannels(), (std::vector<ZEVODeviceChannel*> {all[0], all[1]}));
    scope->updateDataSourceSelectionWithItem(all[1]);
    ASSERT_EQ(scope->numSelectedLiveSources(), 1u);

    // Started by the user, the device starts too and the sine arrives.
    playSine(loop, 1);
    tsl::UserDefaults::standard().setInteger(0, ZEVODataViewWinController::kModuleStartDeviceKey);
    scope->runAnalyzerToolbarItem()->trigger();
    ASSERT_TRUE(scope->toolIsRunning());
    ZEVODataChannel* live = scope->dataChannel(0);
    live->setLabel("Left");
    ASSERT_TRUE(waitFor([&] { return live->isReadyForDisplay() && live->displayBufferLength() > 0; }));

    scope->captureCurrentData(nullptr);
    EXPECT_TRUE(scope->toolIsRunning()) << "a capture leaves the tool running";
    ASSERT_EQ(scope->numberOfCapturedDataStores(), 1u);
    ZEVODataChannel* capture = scope->capturedDataStore(0);
    EXPECT_FALSE(capture->isLive());
    capture->setLabel("Kept");
    scope->runAnalyzerToolbarItem()->trigger();
    EXPECT_FALSE(scope->toolIsRunning());

    // Exported by the base's script command: one file per channel.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    tsl::ScriptCommand exportCommand("export");
    exportCommand.setDirectParameter(tsl::ScriptParameter(static_cast<tsl::ScriptableObject*>(scope)));
    exportCommand.setArgument("ToDirectory", tsl::Value(folder.path().toStdString() + "/run.txt"));
    EXPECT_TRUE(scope->handleExportScriptCommand(exportCommand));
    for (const char* file : {"/run/Left.txt", "/run/Kept.txt"}) {
        QFile text(folder.path() + file);
        ASSERT_TRUE(text.open(QIODevice::ReadOnly)) << file;
        EXPECT_TRUE(text.readAll().contains("Time\tSignal")) << file;
    }

    // Archived and reopened: the same input, the capture kept.
    tsl::KeyedArchiver project;
    project.encodeObject("Scope", scope);
    const tsl::Data bytes = project.encodedData();
    tsl::KeyedUnarchiver unarchiver(bytes);
    auto decoded = unarchiver.decodeOwnedObject<ZEVODataViewWinController>("Scope");
    ASSERT_NE(decoded, nullptr);
    ZEVODataViewWinController* reopened = show(std::unique_ptr<ZEVOPlugIn>(decoded.release()));
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->plugInPreferredName(), "Test Scope");
    EXPECT_EQ(reopened->moduleName(), "Scope 1");
    EXPECT_EQ(reopened->selectedDevice(), loop);
    EXPECT_EQ(reopened->selectedChannels(), (std::vector<ZEVODeviceChannel*> {all[0]}));
    ASSERT_EQ(reopened->numberOfCapturedDataStores(), 1u);
    EXPECT_EQ(reopened->capturedDataStore(0)->label(), "Kept");
    EXPECT_EQ(reopened->capturedDataStore(0)->displayBufferLength(), capture->displayBufferLength());
}

// Its one setting is a value the table archives and scripts and the check
// box shows: a script's change shows in the box, a click changes the
// script property and the archive, a reopened project shows what was
// saved, and a window never shown saves what it read.
TEST_F(TestScopePlugIn, ItsSettingIsOneValueShownByItsControl)
{
    ZEVODataViewWinController* scope = show(kind->initWithWindowName("Scope 1"));
    ASSERT_NE(scope, nullptr);
    auto* box = scope->findChild<QCheckBox*>(QStringLiteral("frozenCheckbox"));
    ASSERT_NE(box, nullptr);
    const auto frozen = [](ZEVODataViewWinController* w) {
        tsl::ScriptCommand command("get");
        tsl::ScriptCommand::Execution running(command);
        return w->scriptProperties().property("frozen")->get().value().toBool();
    };
    const auto archived = [](const ZEVODataViewWinController* w) {
        tsl::KeyedArchiver project;
        project.encodeObject("Scope", w);
        return project.encodedData();
    };
    EXPECT_FALSE(box->isChecked());
    {
        tsl::ScriptCommand command("set");
        tsl::ScriptCommand::Execution running(command);
        scope->scriptProperties().property("frozen")->set(tsl::ScriptParameter(tsl::Value(true)));
    }
    EXPECT_TRUE(box->isChecked());
    ASSERT_NE(scope->dataChannel(0), nullptr);
    EXPECT_TRUE(scope->dataChannel(0)->freezeDisplay());
    box->click();
    EXPECT_FALSE(frozen(scope));
    EXPECT_FALSE(scope->dataChannel(0)->freezeDisplay());
    box->click();
    ASSERT_TRUE(frozen(scope));

    const tsl::Data bytes = archived(scope);
    tsl::KeyedUnarchiver unarchiver(bytes);
    auto decoded = unarchiver.decodeOwnedObject<ZEVODataViewWinController>("Scope");
    ASSERT_NE(decoded, nullptr);
    EXPECT_TRUE(frozen(decoded.get())) << "read before the window is shown";
    const tsl::Data unshown = archived(decoded.get());
    tsl::KeyedUnarchiver again(unshown);
    auto reread = again.decodeOwnedObject<ZEVODataViewWinController>("Scope");
    ASSERT_NE(reread, nullptr);
    EXPECT_TRUE(frozen(reread.get()));
    ZEVODataViewWinController* reopened = show(std::unique_ptr<ZEVOPlugIn>(decoded.release()));
    auto* reopenedBox = reopened->findChild<QCheckBox*>(QStringLiteral("frozenCheckbox"));
    ASSERT_NE(reopenedBox, nullptr);
    EXPECT_TRUE(reopenedBox->isChecked());
}
