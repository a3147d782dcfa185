/*
 * Tests the registry of tool kinds through the launched application, from loading plug-ins to
 * freeing closed windows. Each test calls launch() before it reads registry(), since launching
 * fills it: two plug-ins first, then two built-in kinds. That order is shared by the menus, the
 * Ctrl+number shortcuts and the outline's rows. Windows made afterwards join the list of their
 * kind, which moduleNames() reads out for comparison. A closed window leaves that list at once but
 * stays held by the registry until it is freed.
 */
#include "ShellFixture.h"

#include "ZEVOPlugInLoader.h"
#include "ZEVOProjectOutlineView.h"
#include "ZEVOProjectWindow.h"
#include "ZEVOUnavailableTool.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QToolBar>
#include <QTreeWidgetItem>

namespace {

using Registry = ShellFixture;

// Gives the names by index, which is the order of registration, so comparing the result checks the
// order as well as the content.
std::vector<std::string> kindNames(const ZEVOToolRegistry& registry)
{
    std::vector<std::string> names;
    for (std::size_t k = 0; k < registry.kindCount(); ++k)
        names.push_back(registry.kind(k).name);
    return names;
}

// The kind must be registered: for an unknown one the registry returns nullptr, which is
// dereferenced here. The names come in the order of the list, not sorted.
std::vector<std::string> moduleNames(const ZEVOToolRegistry& registry, const std::string& kind)
{
    std::vector<std::string> names;
    for (ZEVOPlugIn* module : *registry.getModuleArrayForPlugIn(kind))
        names.push_back(module->moduleName());
    return names;
}

// Compares the whole text and does not enter submenus; nullptr when no item matches.
QAction* menuItem(QMenu* menu, const QString& title)
{
    for (QAction* a : menu->actions())
        if (a->text() == title)
            return a;
    return nullptr;
}

TEST_F(Registry, PlugInsRegisterFirstThenTheBuiltInKinds)
{
    launch();
    EXPECT_EQ(kindNames(registry()),
              (std::vector<std::string> {"Test Meter", "Test Viewer", "Noise Dosimeter", "Room Analyzer"}));

    const ZEVOToolKind& meter = registry().kind(0);
    EXPECT_EQ(meter.bundleName, "Test Meter");
    EXPECT_EQ(meter.label, "Meter");
    EXPECT_TRUE(meter.hasIcon);
    EXPECT_FALSE(meter.icon.pixmap(4, 4).isNull());

    // Neither short name nor icon: labelled by its file name, blank icon.
    const ZEVOToolKind& viewer = registry().kind(1);
    EXPECT_EQ(viewer.label, "Test Viewer");
    EXPECT_FALSE(viewer.hasIcon);
    // The blank icon is a single pixmap of 1 by 1, so it still has a size although hasIcon is
    // false.
    EXPECT_EQ(viewer.icon.availableSizes(), (QList<QSize> {QSize(1, 1)}));

    EXPECT_NE(registry().getPrincipalClassOfPlugIn("Room Analyzer"), nullptr);
    EXPECT_EQ(registry().getPrincipalClassOfPlugIn("Oscilloscope"), nullptr);
    // An unknown kind gives nullptr, whereas a known kind without windows gives an empty list.
    EXPECT_EQ(registry().getModuleArrayForPlugIn("Oscilloscope"), nullptr);
}

TEST_F(Registry, FilesThatAreNoToolPlugInsAndRepeatedKindsAreSkipped)
{
    // Two folders: the second holds a copy of one plug-in, a file that only
    // looks like one, and a real plug-in in a subfolder.
    QDir other(dir.path());
    ASSERT_TRUE(other.mkpath(QStringLiteral("extra/sub")));
    ASSERT_TRUE(QFile::copy(QStringLiteral(TEST_PLUGIN_DIR "/Test Meter.so"), dir.filePath("extra/Test Meter.so")));
    ASSERT_TRUE(
        QFile::copy(QStringLiteral(TEST_PLUGIN_DIR "/Test Viewer.so"), dir.filePath("extra/sub/Test Viewer.so")));
    QFile broken(dir.filePath("extra/Broken.so"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a library");
    // Closing writes the buffered bytes out, so the scan finds a file with content that is no
    // library.
    broken.close();

    const std::string extra = dir.filePath("extra").toStdString();
    // The search goes by the look of the file and enters subfolders, so all three are found: both
    // copies and Broken.so. Only load() finds out that the last is no plug-in.
    const std::vector<std::string> found = ZEVOPlugInLoader::allBundles({extra});
    EXPECT_EQ(found.size(), 3u);
    EXPECT_FALSE(ZEVOPlugInLoader::load(extra + "/Broken.so").has_value());

    // This folder adds nothing: both copies repeat the names of kinds already registered and the
    // broken file does not load, so the list stays at four.
    launch({extra});
    EXPECT_EQ(kindNames(registry()),
              (std::vector<std::string> {"Test Meter", "Test Viewer", "Noise Dosimeter", "Room Analyzer"}));
}

TEST_F(Registry, EachKindGetsItsMenuPullDownAndToolbarItems)
{
    launch();
    ZEVOProjectWindow& w = delegate->projectWindow();

    QAction* newMeter = menuItem(w.toolsMenu(), QStringLiteral("New Test Meter"));
    ASSERT_NE(newMeter, nullptr);
    // The number is the kind's position counted from 1: Test Meter at index 0 has Ctrl+1, Room
    // Analyzer at index 3 has Ctrl+4.
    EXPECT_EQ(newMeter->shortcut(), QKeySequence(QStringLiteral("Ctrl+1")));
    QAction* newRoom = menuItem(w.toolsMenu(), QStringLiteral("New Room Analyzer"));
    ASSERT_NE(newRoom, nullptr);
    EXPECT_EQ(newRoom->shortcut(), QKeySequence(QStringLiteral("Ctrl+4")));

    QStringList pullDown;
    for (QAction* a : w.newToolMenu()->actions())
        pullDown << a->text();
    EXPECT_EQ(pullDown, (QStringList {"Test Meter", "Test Viewer", "Noise Dosimeter", "Room Analyzer"}));

    // Toolbar actions are looked up by the kind's full name, although the text they show is the
    // short label.
    QAction* item = w.action(QStringLiteral("Test Meter"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), QStringLiteral("Meter"));
    EXPECT_EQ(item->property(ZEVOPaletteLabelProperty).toString(), QStringLiteral("Test Meter"));
    EXPECT_EQ(item->toolTip(), QStringLiteral("Add a new Test Meter to the project quadrel"));
    EXPECT_FALSE(item->icon().isNull());
    // The registry's blank icon is not passed on: the action of a kind without an icon has none at
    // all.
    EXPECT_TRUE(w.action(QStringLiteral("Test Viewer"))->icon().isNull());
}

TEST_F(Registry, OnlyTheFirstNineKindsHaveKeyEquivalents)
{
    launch();
    // Launching brings four kinds, so numbering from 5 makes each name equal to its position, and
    // "Kind 9" is the last to get a shortcut. The kinds are added after the launch, so the menu
    // has to follow later registrations too.
    for (int i = 5; i <= 11; ++i)
        ASSERT_TRUE(registry().addBuiltInTool(std::make_unique<ZEVOUnavailableToolClass>("Kind " + std::to_string(i)),
                                              "Kind " + std::to_string(i), {}));
    QMenu* tools = delegate->projectWindow().toolsMenu();
    EXPECT_EQ(menuItem(tools, QStringLiteral("New Kind 9"))->shortcut(), QKeySequence(QStringLiteral("Ctrl+9")));
    EXPECT_TRUE(menuItem(tools, QStringLiteral("New Kind 10"))->shortcut().isEmpty());
    EXPECT_TRUE(menuItem(tools, QStringLiteral("New Kind 11"))->shortcut().isEmpty());
}

TEST_F(Registry, WindowNamesCountTheOpenWindowsOfTheKind)
{
    // The second argument is the number of windows already open. None gives the bare name, and n
    // gives the number n + 1, so 9 leads to "Test Meter 10".
    EXPECT_EQ(ZEVOToolRegistry::windowName("Test Meter", 0), "Test Meter");
    EXPECT_EQ(ZEVOToolRegistry::windowName("Test Meter", 1), "Test Meter 2");
    EXPECT_EQ(ZEVOToolRegistry::windowName("Test Meter", 9), "Test Meter 10");

    launch();
    ZEVOPlugIn* first = create("Test Meter");
    create("Test Meter");
    create("Test Meter");
    create("Test Viewer");
    EXPECT_EQ(moduleNames(registry(), "Test Meter"),
              (std::vector<std::string> {"Test Meter", "Test Meter 2", "Test Meter 3"}));
    EXPECT_EQ(moduleNames(registry(), "Test Viewer"), (std::vector<std::string> {"Test Viewer"}));

    // Names repeat once a window has closed.
    first->closeModule(delegate.get());
    // Two windows are left after the close, so the count of 2 gives "Test Meter 3" although a
    // window of that name is still open. Names are therefore no unique keys.
    create("Test Meter");
    EXPECT_EQ(moduleNames(registry(), "Test Meter"),
              (std::vector<std::string> {"Test Meter 2", "Test Meter 3", "Test Meter 3"}));
}

TEST_F(Registry, ANewWindowIsListedShownAndScriptable)
{
    launch();
    ZEVOPlugIn* tool = create("Test Meter");
    ASSERT_NE(tool, nullptr);
    EXPECT_TRUE(registry().holdsModule(tool));
    // ZEVOPlugIn itself is no widget; the cast crosses over to the widget side of the same window.
    EXPECT_TRUE(dynamic_cast<QWidget*>(tool)->isVisible());
    EXPECT_TRUE(callsOf(tool).contains("showWindow"));
    EXPECT_TRUE(asObject(tool)->property("hasContainer").toBool());
    EXPECT_TRUE(delegate->projectNeedsSave());

    const QAbstractItemModel* outline = delegate->projectWindow().outline()->model();
    // The top rows are the four kinds, and the windows are children of their kind's row. Row 0 is
    // Test Meter.
    ASSERT_EQ(outline->rowCount(), 4);
    ASSERT_EQ(outline->rowCount(outline->index(0, 0)), 1);
    EXPECT_EQ(outline->index(0, 0, outline->index(0, 0)).data().toString(), QStringLiteral("Test Meter"));

    // An unknown kind is refused with a false result.
    EXPECT_FALSE(delegate->createModule("Oscilloscope"));
}

TEST_F(Registry, EveryNewToolSenderNamesItsKind)
{
    launch();
    ZEVOProjectWindow& w = delegate->projectWindow();
    // The menu item reads "New Test Meter", the pull-down item just the kind's name and the
    // toolbar item its label, yet each must lead to the right kind. The last call passes the name
    // itself. One window per kind at the end shows that none was mixed up.
    delegate->newTool(menuItem(w.toolsMenu(), QStringLiteral("New Test Meter")));
    delegate->newTool(w.newToolMenu()->actions().at(1));
    delegate->newTool(w.action(QStringLiteral("Room Analyzer")));
    delegate->newTool(std::string("Noise Dosimeter"));
    for (const char* kind : {"Test Meter", "Test Viewer", "Room Analyzer", "Noise Dosimeter"})
        EXPECT_EQ(registry().getModuleArrayForPlugIn(kind)->size(), 1u) << kind;
}

TEST_F(Registry, AClosedWindowLeavesItsKindAtOnceAndIsFreedHalfASecondLater)
{
    launch();
    ZEVOPlugIn* tool = create("Test Meter");
    // Becomes null when the object is destroyed, which lets the test notice the freeing without
    // owning the window.
    QPointer<QObject> watch(asObject(tool));
    delegate->projectWindow().validateItems();

    tool->closeModule(delegate.get());
    EXPECT_TRUE(registry().getModuleArrayForPlugIn("Test Meter")->empty());
    const QAbstractItemModel* outline = delegate->projectWindow().outline()->model();
    EXPECT_EQ(outline->rowCount(outline->index(0, 0)), 0);
    // Leaving the kind's list is not the end of the window: the registry holds it until it is
    // freed, so code still running in the closed window does not lose its object.
    EXPECT_TRUE(registry().holdsModule(tool));
    // The last armed live tool is gone: Start is disabled.
    EXPECT_FALSE(delegate->projectWindow().action(ZEVOStartToolsItemIdentifier)->isEnabled());

    // 200 ms is well inside the half second, so the window must still exist; after that up to 2 s
    // are allowed for it to go.
    QTest::qWait(200);
    EXPECT_FALSE(watch.isNull());
    EXPECT_TRUE(waitUntil([&] { return watch.isNull(); }, 2000));
    // The window no longer exists here. The pointer serves only as an address to look up and must
    // not be dereferenced.
    EXPECT_FALSE(registry().holdsModule(tool));
}

TEST_F(Registry, HidingAKindHidesItsWindowsAndMarksTheProject)
{
    launch();
    ZEVOPlugIn* a = create("Test Viewer");
    ZEVOPlugIn* b = create("Test Viewer");
    ZEVOPlugIn* meter = create("Test Meter");
    // Creating the windows has marked the project already. The mark is cleared so that the one
    // checked below can come only from the hiding.
    delegate->setProjectNeedsSave(false);

    delegate->hideModules(true, "Test Viewer");
    EXPECT_TRUE(a->isModuleHidden());
    EXPECT_TRUE(b->isModuleHidden());
    EXPECT_FALSE(meter->isModuleHidden());
    EXPECT_TRUE(delegate->projectNeedsSave());

    // Showing all skips the hidden ones and places the live ones.
    clearCalls(a);
    clearCalls(meter);
    // Creating a window records a showWindow call of its own, so the records had to be emptied
    // before this for the checks to see only what showAllModules() does.
    registry().showAllModules();
    EXPECT_FALSE(callsOf(a).contains("showWindow"));
    // The whole record is compared, so the order counts too: the window is shown first and placed
    // afterwards.
    EXPECT_EQ(callsOf(meter), (QStringList {"showWindow", "refreshModuleWindowPosition"}));
}

TEST_F(Registry, ClosingAllClosesLastFirstWithoutAsking)
{
    launch();
    create("Test Meter");
    create("Test Meter");
    create("Noise Dosimeter");
    registry().closeAllModules(delegate.get());
    // The kinds' lists are empty as soon as the call returns, but allModuleInstances() still
    // includes closed windows until they are freed, hence the waiting below.
    for (const char* kind : {"Test Meter", "Noise Dosimeter"})
        EXPECT_TRUE(registry().getModuleArrayForPlugIn(kind)->empty()) << kind;
    EXPECT_TRUE(waitUntil([&] { return registry().allModuleInstances().empty(); }));
}

TEST_F(Registry, WindowsReadFromAProjectGoToTheirKinds)
{
    launch();
    // Makes windows straight from the kind's class, as reading a project would, so they are in no
    // list of the registry yet. The caller owns them until replaceAllModules() takes them over.
    // The kind has to be registered, as its class is dereferenced.
    const auto windows = [this](const std::string& kind, const std::vector<std::string>& names) {
        std::vector<std::unique_ptr<ZEVOPlugIn>> list;
        for (const std::string& name : names)
            list.push_back(registry().getPrincipalClassOfPlugIn(kind)->initWithWindowName(name));
        return list;
    };
    ZEVOPlugIn* kept = create("Room Analyzer");

    // By name: saved order does not matter, unknown names are reported in
    // saved order, kinds the file does not name keep their windows.
    std::vector<std::vector<std::unique_ptr<ZEVOPlugIn>>> lists;
    lists.push_back(windows("Test Viewer", {"V"}));
    lists.push_back(windows("Test Meter", {"M1", "M2"}));
    // No class exists for the two unknown kinds, so Test Meter windows fill their places; what
    // counts is the position in the list.
    lists.push_back(windows("Test Meter", {"lost"}));
    lists.push_back(windows("Test Meter", {"lost too"}));
    // Runs parallel to the lists: the list at index i belongs to the name at index i. So "V" goes
    // to Test Viewer, "M1" and "M2" go to Test Meter, and the two "lost" windows belong to kinds
    // that are not registered.
    const std::vector<std::string> names {"Test Viewer", "Test Meter", "Oscilloscope", "Spectrogram"};
    EXPECT_EQ(registry().replaceAllModules(std::move(lists), &names),
              (std::vector<std::string> {"Oscilloscope", "Spectrogram"}));
    EXPECT_EQ(moduleNames(registry(), "Test Meter"), (std::vector<std::string> {"M1", "M2"}));
    EXPECT_EQ(moduleNames(registry(), "Test Viewer"), (std::vector<std::string> {"V"}));
    EXPECT_EQ(registry().getModuleArrayForPlugIn("Room Analyzer")->front(), kept);
    // Counts V, M1, M2 and the Room Analyzer window that was kept; the two windows of the unknown
    // kinds are not taken in.
    EXPECT_EQ(registry().allModuleInstances().size(), 4u);

    // Without names (older projects) by position; lists beyond the kinds
    // are dropped.
    lists.clear();
    lists.push_back(windows("Test Meter", {"A"}));
    // Going by position, a kind without windows still needs its empty list, or the lists after it
    // would move to the wrong kinds. Here it takes the window "V" away from Test Viewer.
    lists.push_back({});
    lists.push_back(windows("Noise Dosimeter", {"D"}));
    lists.push_back(windows("Room Analyzer", {"R"}));
    lists.push_back(windows("Room Analyzer", {"extra"}));
    // Without names there is nothing that could be unknown, so the result is empty even though the
    // fifth list finds no kind.
    EXPECT_TRUE(registry().replaceAllModules(std::move(lists), nullptr).empty());
    EXPECT_EQ(moduleNames(registry(), "Test Meter"), (std::vector<std::string> {"A"}));
    EXPECT_TRUE(registry().getModuleArrayForPlugIn("Test Viewer")->empty());
    EXPECT_EQ(moduleNames(registry(), "Noise Dosimeter"), (std::vector<std::string> {"D"}));
    EXPECT_EQ(moduleNames(registry(), "Room Analyzer"), (std::vector<std::string> {"R"}));
    // Only A, D and R are left. The Room Analyzer window kept before is replaced this time, since
    // its position has a list. Replaced windows are out of the count at once, without the delay of
    // a closed one.
    EXPECT_EQ(registry().allModuleInstances().size(), 3u);
}

// Both built-in kinds are their real windows, not the stand-in that says
// a tool is not available.
TEST_F(Registry, TheBuiltInKindsAreTheirRealWindows)
{
    launch();
    ZEVOPlugIn* analyzer = create("Room Analyzer");
    ASSERT_NE(analyzer, nullptr);
    // Room Analyzer is not a live tool while Noise Dosimeter is, so the two kinds must differ in
    // this answer.
    EXPECT_FALSE(analyzer->isLiveTool());
    EXPECT_EQ(analyzer->plugInPreferredName(), "Room Analyzer");

    ZEVOPlugIn* dosimeter = create("Noise Dosimeter");
    ASSERT_NE(dosimeter, nullptr);
    EXPECT_TRUE(dosimeter->isLiveTool());
    EXPECT_TRUE(dosimeter->supportsDataCapture());
    EXPECT_EQ(dosimeter->plugInPreferredName(), "Noise Dosimeter");

    for (ZEVOPlugIn* tool : {analyzer, dosimeter})
        for (const QLabel* label : dynamic_cast<QWidget*>(tool)->findChildren<QLabel*>())
            EXPECT_FALSE(label->text().contains(QStringLiteral("not available"))) << tool->plugInPreferredName();
}

} // namespace
