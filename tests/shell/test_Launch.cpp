#include "ShellFixture.h"

#include "EndsWithTest.h"
#include "UIStrings.h"
#include "ZEVODocumentCenterWinController.h"
#include "ZEVOProjectWindow.h"
#include "ZEVORecentProjects.h"

#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QToolBar>

#include <csignal>

namespace {

using Launch = ShellFixture;

QStringList toolbarIdentifiers(QToolBar* toolbar)
{
    QStringList ids;
    for (QAction* a : toolbar->actions())
        if (!a->objectName().isEmpty())
            ids << a->objectName();
    return ids;
}

TEST_F(Launch, ANewProjectShowsTheProjectWindowWithItsToolbar)
{
    launch({TEST_PLUGIN_DIR}, 0);
    ZEVOProjectWindow& w = delegate->projectWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_FALSE(delegate->startWindow().isVisible());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("untitled[*]"));
    EXPECT_FALSE(w.isWindowModified());

    QToolBar* toolbar = w.mainToolbar();
    EXPECT_TRUE(toolbar->isVisible());
    EXPECT_EQ(toolbar->objectName(), QStringLiteral("Quadrel Toolbar Identifier"));
    EXPECT_EQ(
        toolbarIdentifiers(toolbar),
        (QStringList {"Device IO Item Identifier", "Flexible Space Item Identifier", "Start Tools Item Identifier",
                      "Capture All Data Item Identifier", "Export All Data Item Identifier",
                      "Flexible Space Item Identifier", "New Tools Item Identifier"}));
    for (const QString& id : toolbarIdentifiers(toolbar))
        EXPECT_TRUE(toolbar->widgetForAction(w.action(id))->isVisible()) << id.toStdString();
    // Start waits for an armed live tool; without a device window Device IO
    // is unavailable.
    EXPECT_FALSE(w.action(ZEVOStartToolsItemIdentifier)->isEnabled());
    EXPECT_FALSE(w.action(ZEVODeviceIOItemIdentifier)->isEnabled());
    EXPECT_EQ(toolbarIdentifiers(w.toolKindToolbar()),
              (QStringList {"Test Meter", "Test Viewer", "Noise Dosimeter", "Room Analyzer"}));

    create("Test Meter");
    EXPECT_TRUE(w.action(ZEVOStartToolsItemIdentifier)->isEnabled());
    EXPECT_TRUE(w.isWindowModified());
}

TEST_F(Launch, TheOpenRecentDefaultChoosesTheFirstWindow)
{
    const struct {
        int value;
        bool withRecent;
        bool projectWindow;
        bool startWindow;
    } cases[] = {{2, false, false, true}, {1, false, false, true}, {1, true, true, false}, {3, false, false, false}};
    std::string recent;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.value) + (c.withRecent ? " with a recent project" : ""));
        if (c.withRecent) {
            launch();
            create("Test Viewer");
            recent = path("recent.teslproj");
            ASSERT_TRUE(delegate->saveProjectFile(recent));
            delegate.reset();
        } else {
            tsl::UserDefaults::useStorageForTesting(std::make_unique<tsl::MemoryDefaultsStorage>());
        }
        launch({TEST_PLUGIN_DIR}, c.value);
        EXPECT_EQ(delegate->projectWindow().isVisible(), c.projectWindow);
        EXPECT_EQ(delegate->startWindow().isVisible(), c.startWindow);
        if (c.withRecent) {
            EXPECT_EQ(delegate->projectFilename(), recent);
            EXPECT_EQ(registry().getModuleArrayForPlugIn("Test Viewer")->size(), 1u);
        }
        delegate.reset();
    }
}

TEST_F(Launch, TheStartWindowCreatesAndOpensProjects)
{
    launch({TEST_PLUGIN_DIR}, 2);
    ZEVODocumentCenterWinController& start = delegate->startWindow();
    EXPECT_EQ(start.openSelectedProjectButton()->text(), QStringLiteral("New"));

    // With no recent project the open-selected button creates one.
    start.openSelectedProjectButton()->click();
    EXPECT_TRUE(delegate->projectWindow().isVisible());
    EXPECT_FALSE(start.isVisible());
    create("Test Meter");
    const std::string file = path("start.teslproj");
    ASSERT_TRUE(delegate->saveProjectFile(file));

    // Closing the project window brings the start window back, listing it.
    delegate->projectWindow().close();
    EXPECT_TRUE(start.isVisible());
    EXPECT_EQ(start.openSelectedProjectButton()->text(), QStringLiteral("Open"));
    EXPECT_EQ(delegate->projectFilename(), "untitled.teslproj");
    EXPECT_TRUE(waitUntil([&] { return registry().allModuleInstances().empty(); }));

    start.openSelectedProjectButton()->click();
    EXPECT_TRUE(delegate->projectWindow().isVisible());
    EXPECT_FALSE(start.isVisible());
    EXPECT_EQ(delegate->projectFilename(), file);
    EXPECT_EQ(registry().getModuleArrayForPlugIn("Test Meter")->size(), 1u);
}

TEST_F(Launch, QuittingWithUnsavedChangesAsksFirst)
{
    launch({TEST_PLUGIN_DIR}, 0);
    create("Test Meter");

    presenter->answer("Cancel");
    EXPECT_FALSE(delegate->applicationShouldTerminate());

    // "Yes", then a cancelled save panel: the quit is cancelled.
    presenter->answer("Yes");
    presenter->choose(std::nullopt);
    EXPECT_FALSE(delegate->applicationShouldTerminate());
    EXPECT_TRUE(delegate->projectNeedsSave());

    presenter->answer("Yes");
    presenter->choose(path("quit.teslproj"));
    EXPECT_TRUE(delegate->applicationShouldTerminate());
    EXPECT_TRUE(QFile::exists(QString::fromStdString(path("quit.teslproj"))));

    create("Test Meter");
    presenter->answer("No");
    EXPECT_TRUE(delegate->applicationShouldTerminate());
    EXPECT_FALSE(delegate->projectNeedsSave());

    ASSERT_EQ(presenter->alerts.size(), 4u);
    EXPECT_EQ(presenter->alerts[0].title, tsl::uiString("ProjectNotSaved"));
    EXPECT_EQ(presenter->alerts[0].message, tsl::uiString("PromptToSaveProject"));
}

TEST_F(Launch, ClosingTheProjectWindowWithoutSavingShowsAnUntitledStart)
{
    launch({TEST_PLUGIN_DIR}, 0);
    create("Test Meter");
    presenter->answer("Cancel");
    EXPECT_FALSE(delegate->projectWindow().close());
    EXPECT_TRUE(delegate->projectWindow().isVisible());

    presenter->answer("No");
    EXPECT_TRUE(delegate->projectWindow().close());
    EXPECT_TRUE(delegate->startWindow().isVisible());
    EXPECT_FALSE(delegate->projectNeedsSave());
    EXPECT_EQ(delegate->projectName(), "untitled");
    EXPECT_TRUE(registry().getModuleArrayForPlugIn("Test Meter")->empty());
}

TEST_F(Launch, OpeningOverUnsavedChangesGoesOnOnlyWhenSavedOrDeclined)
{
    launch({TEST_PLUGIN_DIR}, 0);
    create("Test Viewer");
    const std::string other = path("other.teslproj");
    ASSERT_TRUE(delegate->saveProjectFile(other));
    delegate->newProject(nullptr);
    EXPECT_EQ(delegate->projectName(), "untitled");
    create("Test Meter");

    presenter->answer("Cancel");
    delegate->openProject(nullptr);
    EXPECT_TRUE(presenter->panels.empty());

    // "Yes" with a cancelled save panel: no open panel follows.
    presenter->answer("Yes");
    presenter->choose(std::nullopt);
    delegate->openProject(nullptr);
    ASSERT_EQ(presenter->panels.size(), 1u);
    EXPECT_TRUE(presenter->panels[0].save);
    EXPECT_EQ(registry().getModuleArrayForPlugIn("Test Meter")->size(), 1u);

    presenter->answer("No");
    presenter->choose(other);
    delegate->openProject(nullptr);
    ASSERT_EQ(presenter->panels.size(), 2u);
    EXPECT_FALSE(presenter->panels[1].save);
    // As a sheet on the visible project window, any file may be chosen.
    EXPECT_TRUE(presenter->panels[1].panel.extensions.empty());
    EXPECT_TRUE(registry().getModuleArrayForPlugIn("Test Meter")->empty());
    EXPECT_EQ(registry().getModuleArrayForPlugIn("Test Viewer")->size(), 1u);
    EXPECT_EQ(delegate->projectFilename(), other);

    create("Test Meter");
    presenter->answer("Cancel");
    EXPECT_FALSE(delegate->applicationOpenFile(other));
    EXPECT_EQ(registry().getModuleArrayForPlugIn("Test Meter")->size(), 1u);
}

// The program itself: it launches to its event loop with its signal
// dispositions in place, and an interrupt ends it normally.
TEST(Program, LaunchesAndQuitsNormallyOnAnInterrupt)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/config"));
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    if (!env.contains(QStringLiteral("DISPLAY")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess app;
    app.setProcessEnvironment(env);
    app.setProcessChannelMode(QProcess::SeparateChannels);
    app.setChildProcessModifier(tsl::test::endWithTest);
    app.start(QStringLiteral(TESSALINE_EXECUTABLE), {});
    ASSERT_TRUE(app.waitForStarted(5000));
    QByteArray out;
    ASSERT_TRUE(waitUntil(
        [&] {
            app.waitForReadyRead(10);
            out += app.readAllStandardOutput();
            return out.contains("windowFrameAutosaveName: ");
        },
        20000))
        << app.readAllStandardError().toStdString();

    QFile status(QStringLiteral("/proc/%1/status").arg(app.processId()));
    ASSERT_TRUE(status.open(QIODevice::ReadOnly));
    quint64 ignored = 0;
    quint64 caught = 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("SigIgn:"))
            ignored = line.mid(7).trimmed().toULongLong(nullptr, 16);
        if (line.startsWith("SigCgt:"))
            caught = line.mid(7).trimmed().toULongLong(nullptr, 16);
    }
    const auto bit = [](int signal) { return quint64(1) << (signal - 1); };
    EXPECT_TRUE(ignored & bit(SIGPIPE));
    for (int s : {SIGILL, SIGBUS, SIGTRAP, SIGFPE, SIGSEGV, SIGSYS, SIGINT})
        EXPECT_TRUE(caught & bit(s)) << s;

    ASSERT_EQ(::kill(pid_t(app.processId()), SIGINT), 0);
    ASSERT_TRUE(app.waitForFinished(15000));
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 0);
}

} // namespace
