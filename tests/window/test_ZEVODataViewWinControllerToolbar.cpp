// The tool window's toolbar, menu bar and panels: the default and allowed
// items, the items the toolbar is given, the user's set kept per toolbar,
// validation, hiding the toolbar, the panels' offsets; the customise
// dialog and the menu bar read at their sizes.

#include "WindowFixture.h"

#include "ReadabilityCheck.h"
#include "ZEVOSegmentedControl.h"
#include "ZEVOToolbarCustomizeDialog.h"
#include "ZEVOToolbarIcons.h"

#include <QAction>
#include <QDockWidget>
#include <QFrame>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QWidgetAction>

#include <gmock/gmock.h>

using namespace tsl::test;

namespace {

using W = ZEVODataViewWinController;

// A test window with a display frame, recording the display commands.
class CommandWindow : public TestToolWindow {
public:
    using TestToolWindow::TestToolWindow;
    // These three record the call in place of the real work, so no clipboard, printer or dialog is
    // touched. The sender is kept to tell which item asked.
    void copy(QObject* sender) override { calls.push_back({"copy", sender}); }
    void printToolDisplay(QObject* sender) override { calls.push_back({"print", sender}); }
    void runPageLayout(QObject* sender) override { calls.push_back({"pageLayout", sender}); }
    std::vector<std::pair<std::string, QObject*>> calls;

protected:
    void awakeFromNib() override
    {
        // The frame first: the test window's view then goes inside it.
        setViewBorder(new QFrame);
        TestToolWindow::awakeFromNib();
    }
};

// The toolbar's set is kept in the user defaults under the toolbar's name, so it outlives a window
// and a test. The fixture removes it on both sides of each test.
class WindowToolbar : public WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        // Has to happen before a window is made, because a new window takes its items from this
        // key.
        tsl::UserDefaults::standard().removeObjectForKey("Toolbar Configuration TestToolToolbar");
        plugLoop();
    }
    void TearDown() override
    {
        tsl::UserDefaults::standard().removeObjectForKey("Toolbar Configuration TestToolToolbar");
        // One test sets this default both ways; left behind, it would decide whether panels close
        // in later tests.
        tsl::UserDefaults::standard().removeObjectForKey(W::kCloseAllDrawersWithToolbarKey);
        WindowFixture::TearDown();
    }
    CommandWindow* makeCommandWindow()
    {
        // adopt takes the ownership and hands back a pointer to the base kind. The cast back holds
        // because the object was made as a CommandWindow on this very line.
        auto* window = static_cast<CommandWindow*>(adopt(std::make_unique<CommandWindow>("Commands")));
        window->showWindow(nullptr);
        return window;
    }
    static std::vector<std::string> ids(std::initializer_list<const char*> list) { return {list.begin(), list.end()}; }
    static QMenu* menuTitled(QMainWindow* window, const QString& title)
    {
        // Takes out the '&' that marks a shortcut letter, so "&File" is found as "File". Returns
        // null if no menu has the title.
        for (QAction* item : window->menuBar()->actions()) {
            if (item->menu() && item->text().remove('&') == title)
                return item->menu();
        }
        return nullptr;
    }
    static QAction* itemTitled(QMenu* menu, const QString& title)
    {
        // Compares the text as it stands, so the title must include the single "…" character where
        // an item has one. Null means not found.
        for (QAction* item : menu->actions()) {
            if (item->text() == title)
                return item;
        }
        return nullptr;
    }
};

} // namespace

TEST_F(WindowToolbar, ANewToolbarShowsTheDefaultItemsInOrder)
{
    TestToolWindow* window = makeWindow();
    // The flexible space stands here three times, so the identifiers in a set are not unique. The
    // allowed list further down names it once.
    const auto defaults = ids({W::kDataDrawerItem, W::kControlsDrawerItem, W::kFlexibleSpaceItem, W::kStartAnalyzerItem,
                               W::kCaptureDataItem, W::kExportDataItem, W::kFlexibleSpaceItem, W::kMouseCursorModeItem,
                               W::kFlexibleSpaceItem, W::kInfoDrawerItem});
    EXPECT_EQ(window->toolbarDefaultItemIdentifiers(), defaults);
    EXPECT_EQ(window->toolbarItemIdentifiers(), defaults);
    EXPECT_EQ(window->toolbarAllowedItemIdentifiers(),
              ids({W::kInfoDrawerItem, W::kDataDrawerItem, W::kControlsDrawerItem, W::kPrintItem, W::kStartAnalyzerItem,
                   W::kCaptureDataItem, W::kExportDataItem, W::kCustomizeItem, W::kDisplayPrefsItem,
                   W::kMouseCursorModeItem, W::kFlexibleSpaceItem, W::kSpaceItem, W::kSeparatorItem}));

    // The standard items: label, palette label, tip and image.
    struct Case {
        const char* identifier;
        const char* label;
        const char* palette;
        const char* image;
    };
    const Case cases[] = {
        {W::kInfoDrawerItem, "Info", "Info Drawer", "TeSlInfoDrawerIcon"},
        {W::kDataDrawerItem, "Signals", "Signals Drawer", "TeSlSignalsDrawerIcon"},
        {W::kControlsDrawerItem, "Controls", "Controls Drawer", "TeSlControlsDrawerIcon"},
        {W::kDisplayPrefsItem, "Display", "Display Prefs", "TeSlDisplayPrefsIcon"},
        {W::kStartAnalyzerItem, "Start", "Start Analyzer", "TeSlStartIcon"},
        {W::kCaptureDataItem, "Capture", "Capture Data", "TeSlCaptureIcon"},
        {W::kExportDataItem, "Export", "Export Data", "TeSlExportIcon"},
    };
    // The short label is the action's text and the longer palette label its icon text, as the
    // toolbar and the customise dialog show different ones.
    for (const Case& c : cases) {
        QAction* item = window->toolbarItemForIdentifier(c.identifier, true);
        ASSERT_NE(item, nullptr) << c.identifier;
        EXPECT_EQ(item->text(), c.label);
        EXPECT_EQ(item->iconText(), c.palette);
        EXPECT_FALSE(item->icon().isNull()) << c.identifier;
        // The item's own icon only proves that some image was found; this looks up the expected
        // one by its name.
        EXPECT_FALSE(ZEVOToolbarIcons::named(QLatin1String(c.image)).isNull()) << c.image;
        EXPECT_TRUE(window->validateToolbarItem(item)) << c.identifier;
    }
    // The mode item is the window's mode control.
    auto* mode = qobject_cast<QWidgetAction*>(window->toolbarItemForIdentifier(W::kMouseCursorModeItem, true));
    ASSERT_NE(mode, nullptr);
    // The control belongs to the window and is wrapped by the action, not copied, so there is one
    // mode control to keep in step.
    EXPECT_EQ(mode->defaultWidget(), window->mouseCursorModeControl());
    EXPECT_EQ(mode->iconText(), "Select  Pan  Zoom");
    EXPECT_EQ(mode->toolTip(), "Select, Pan, or Zoom with the mouse cursor.");
    EXPECT_TRUE(window->mouseCursorModeControl()->isVisible());
}

TEST_F(WindowToolbar, KeptItemsComeBackAndOthersAreFreshCopies)
{
    TestToolWindow* window = makeWindow();
    // Asked twice, the start item is the same object, and its title
    // follows the running state.
    QAction* start = window->toolbarItemForIdentifier(W::kStartAnalyzerItem, true);
    // The start item must be one object, because the window rewrites its text and icon when the
    // tool starts or stops. A copy would go on saying "Start".
    EXPECT_EQ(window->toolbarItemForIdentifier(W::kStartAnalyzerItem, true), start);
    EXPECT_EQ(start, window->runAnalyzerToolbarItem());
    EXPECT_EQ(start->toolTip(), "Start the analyzer");
    // QIcon has no comparison of its own, so both icons are drawn at 24 by 24 and their pixels
    // compared.
    const auto image = [](const QIcon& icon) { return icon.pixmap(QSize(24, 24)).toImage(); };
    EXPECT_EQ(image(start->icon()), image(ZEVOToolbarIcons::named("TeSlStartIcon")));
    window->startTool();
    EXPECT_EQ(start->text(), "Stop");
    EXPECT_EQ(start->iconText(), "Stop Analyzer");
    EXPECT_EQ(image(start->icon()), image(ZEVOToolbarIcons::named("TeSlStopIcon")));
    window->stopTool();
    EXPECT_EQ(start->text(), "Start");
    EXPECT_EQ(image(start->icon()), image(ZEVOToolbarIcons::named("TeSlStartIcon")));
    for (const char* panel : {W::kInfoDrawerItem, W::kDataDrawerItem, W::kControlsDrawerItem})
        EXPECT_EQ(window->toolbarItemForIdentifier(panel, true), window->toolbarItemForIdentifier(panel, true));

    // A copy acts as its template.
    QAction* exportCopy = window->toolbarItemForIdentifier(W::kExportDataItem, true);
    // toolbarItem gives the template that the window keeps; toolbarItemForIdentifier made a new
    // action from it.
    EXPECT_NE(exportCopy, window->toolbarItem(W::kExportDataItem));
    EXPECT_EQ(exportCopy->toolTip(), "Export data to a file for use in another program");
    // The copy must carry the template's connection too, not just its text: triggering it has to
    // reach the delegate once.
    exportCopy->trigger();
    EXPECT_EQ(delegate.count("exportDataFromModule"), 1);

    // An unknown identifier: an empty item, disabled.
    QAction* unknown = window->toolbarItemForIdentifier("Nobody's Item", true);
    ASSERT_NE(unknown, nullptr);
    EXPECT_TRUE(unknown->text().isEmpty());
    EXPECT_TRUE(unknown->icon().isNull());
    EXPECT_FALSE(window->validateToolbarItem(unknown));
    // Neither of these was put in a toolbar, so the test frees them. The start and panel items
    // above are the window's own and must not be deleted here.
    delete unknown;
    delete exportCopy;
}

TEST_F(WindowToolbar, ThePrintItemPrintsWhereTheWindowCan)
{
    TestToolWindow* window = makeWindow();
    window->setToolbarItemIdentifiers(ids({W::kPrintItem, W::kCustomizeItem, W::kSpaceItem, W::kSeparatorItem}));
    // value(0) gives null for an empty list where operator[] would not be allowed, so the next
    // line can report it.
    QAction* print = window->toolbar()->actions().value(0);
    ASSERT_NE(print, nullptr);
    // The identifier travels as the action's object name, which is how an item in the toolbar is
    // known again.
    EXPECT_EQ(print->objectName(), W::kPrintItem);
    EXPECT_EQ(print->toolTip(), "Print Your Document");
    // The plain test window has no display frame to print: the item is off.
    EXPECT_FALSE(window->validateToolbarItem(print));
    // Validation also sets the item's enabled state, besides returning it.
    EXPECT_FALSE(print->isEnabled());
    EXPECT_TRUE(window->validateToolbarItem(window->toolbar()->actions().value(1)));

    CommandWindow* printing = makeCommandWindow();
    printing->setToolbarItemIdentifiers(ids({W::kPrintItem}));
    QAction* item = printing->toolbar()->actions().value(0);
    ASSERT_NE(item, nullptr);
    // Nothing in this test validated the item: the window did so when it put the item into its
    // toolbar or later by itself.
    EXPECT_TRUE(item->isEnabled());
    item->trigger();
    ASSERT_EQ(printing->calls.size(), 1u);
    // The sender is the action in the toolbar, so the window can tell a toolbar click from a menu
    // choice.
    EXPECT_EQ(printing->calls[0], std::make_pair(std::string("print"), static_cast<QObject*>(item)));
}

TEST_F(WindowToolbar, TheUsersSetIsKeptForEveryWindowOfTheToolbar)
{
    TestToolWindow* first = makeWindow("First");
    TestToolWindow* second = makeWindow("Second");
    // Mixes default items with a separator and the display item, which the default set lacks, so a
    // window that fell back on its defaults would not match.
    const auto chosen = ids({W::kStartAnalyzerItem, W::kSeparatorItem, W::kDisplayPrefsItem, W::kFlexibleSpaceItem,
                             W::kMouseCursorModeItem});
    first->setToolbarItemIdentifiers(chosen);
    EXPECT_EQ(first->toolbarItemIdentifiers(), chosen);
    EXPECT_EQ(second->toolbarItemIdentifiers(), chosen) << "open windows of the toolbar follow";
    // Following the change means moving the second window's one mode control into its rebuilt
    // toolbar. It may be shown a little later, hence the wait.
    EXPECT_TRUE(waitFor([&] { return second->mouseCursorModeControl()->isVisible(); }));
    // Opened after the change, this one gets the set from the stored defaults and not from a
    // message to open windows.
    TestToolWindow* third = makeWindow("Third");
    EXPECT_EQ(third->toolbarItemIdentifiers(), chosen);

    // A stored set with items this toolbar does not allow keeps the rest;
    // one with none of them falls back on the default set.
    tsl::Array stored {tsl::Value(std::string("Gone Item")), tsl::Value(std::string(W::kExportDataItem))};
    // Written past the windows, as an older stored set would be. "Gone Item" is skipped and the
    // export item stays.
    tsl::UserDefaults::standard().setObject(tsl::Value(stored), "Toolbar Configuration TestToolToolbar");
    EXPECT_EQ(makeWindow("Fourth")->toolbarItemIdentifiers(), ids({W::kExportDataItem}));
    tsl::UserDefaults::standard().setObject(tsl::Value(tsl::Array {tsl::Value(std::string("Gone"))}),
                                            "Toolbar Configuration TestToolToolbar");
    // With the one unknown item dropped nothing would be left, and an empty toolbar is not
    // accepted: the default set is used.
    EXPECT_EQ(makeWindow("Fifth")->toolbarItemIdentifiers(), first->toolbarDefaultItemIdentifiers());
}

TEST_F(WindowToolbar, TheCustomizeDialogEditsAListOfAllowedItems)
{
    TestToolWindow* window = makeWindow();
    std::vector<ZEVOToolbarCustomizeDialog::Entry> entries;
    for (const std::string& id : window->toolbarAllowedItemIdentifiers())
        entries.push_back({id, QString::fromStdString(id), QIcon()});
    // "Not Allowed" is not among the entries, so the dialog leaves it out from the start.
    ZEVOToolbarCustomizeDialog dialog(entries, ids({W::kStartAnalyzerItem, W::kExportDataItem, "Not Allowed"}),
                                      window->toolbarDefaultItemIdentifiers(), window);
    EXPECT_EQ(dialog.identifiers(), ids({W::kStartAnalyzerItem, W::kExportDataItem}));
    // New items go in after the chosen row and become the choice. From row 0 the two spaces land
    // on rows 1 and 2. Spaces may repeat, but the export item may not, so adding it again just
    // moves the choice to row 3.
    dialog.toolbarList()->setCurrentRow(0);
    dialog.addIdentifier(W::kSpaceItem);
    dialog.addIdentifier(W::kSpaceItem);
    dialog.addIdentifier(W::kExportDataItem); // there already: only chosen
    EXPECT_EQ(dialog.identifiers(), ids({W::kStartAnalyzerItem, W::kSpaceItem, W::kSpaceItem, W::kExportDataItem}));
    EXPECT_EQ(dialog.toolbarList()->currentRow(), 3);
    // Export moves from row 3 to row 2. The next call would take it to row -3; it is ignored and
    // not cut to 0, so the item stays on row 2.
    dialog.moveSelected(-1);
    dialog.moveSelected(-5); // not past the top
    EXPECT_EQ(dialog.identifiers(), ids({W::kStartAnalyzerItem, W::kSpaceItem, W::kExportDataItem, W::kSpaceItem}));
    // The choice has followed the moved item, so this removes the export item and leaves both
    // spaces.
    dialog.removeSelected();
    EXPECT_EQ(dialog.identifiers(), ids({W::kStartAnalyzerItem, W::kSpaceItem, W::kSpaceItem}));
    dialog.useDefaultSet();
    EXPECT_EQ(dialog.identifiers(), window->toolbarDefaultItemIdentifiers());

    EXPECT_THAT(readabilityProblemsWhenShown(&dialog), ::testing::IsEmpty());
}

TEST_F(WindowToolbar, HidingTheToolbarClosesThePanelsWhenTheDefaultSaysSo)
{
    TestToolWindow* window = makeWindow();
    QMenu* view = menuTitled(window, "View");
    ASSERT_NE(view, nullptr);
    // The same action serves both ways and changes its title, so the pointer stays good after the
    // text reads "Show Toolbar".
    QAction* toggle = itemTitled(view, "Hide Toolbar");
    ASSERT_NE(toggle, nullptr);

    tsl::UserDefaults::standard().setBool(false, W::kCloseAllDrawersWithToolbarKey);
    toggle->trigger();
    EXPECT_TRUE(window->toolbar()->isHidden());
    EXPECT_EQ(toggle->text(), "Show Toolbar");
    EXPECT_TRUE(window->infoDrawerIsVisible());
    toggle->trigger();
    EXPECT_FALSE(window->toolbar()->isHidden());

    tsl::UserDefaults::standard().setBool(true, W::kCloseAllDrawersWithToolbarKey);
    // With the info panel open already, this makes two open panels, so closing just one of them
    // would be noticed.
    window->openDataDrawer();
    // Opening the panel may have set the flag. It is cleared here so that the check below speaks
    // for the hiding alone.
    delegate.projectNeedsSave = false;
    toggle->trigger();
    EXPECT_TRUE(window->toolbar()->isHidden());
    EXPECT_FALSE(window->infoDrawerIsVisible() || window->dataDrawerIsVisible() || window->controlsDrawerIsVisible());
    EXPECT_TRUE(delegate.projectNeedsSave);
    // Showing it again opens nothing.
    toggle->trigger();
    EXPECT_FALSE(window->toolbar()->isHidden());
    EXPECT_FALSE(window->infoDrawerIsVisible());

    // The toolbar's context menu: customise and hide, and no panel toggles
    // that would leave the panels' stored state behind.
    std::unique_ptr<QMenu> context(window->createPopupMenu());
    QStringList titles;
    for (const QAction* item : context->actions())
        titles << item->text();
    EXPECT_EQ(titles, (QStringList {"Customize Toolbar…", "Hide Toolbar"}));
    // The second entry must do the same as the item in the View menu.
    context->actions()[1]->trigger();
    EXPECT_TRUE(window->toolbar()->isHidden());
}

TEST_F(WindowToolbar, PanelsKeepTheirOffsetsFromTheWindowsCorners)
{
    TestToolWindow* window = makeWindow();
    // The order is left, top, right, bottom: the side panels stand 12 off at their lower end, and
    // the bottom panel 12 off at its left and right.
    EXPECT_EQ(window->infoDrawer()->contentsMargins(), QMargins(0, 0, 0, 12));
    EXPECT_EQ(window->dataDrawer()->contentsMargins(), QMargins(0, 0, 0, 12));
    EXPECT_EQ(window->controlsDrawer()->contentsMargins(), QMargins(12, 0, 12, 0));
    // The bottom panel's content stands 12 in from both ends.
    const QRect content = window->controlsDrawer()->widget()->geometry();
    EXPECT_GE(content.left(), 12);
    // QRect::right() is the last column inside the rectangle. In a panel 400 wide, content with a
    // margin of 12 ends at 387, within the limit of 388.
    EXPECT_LE(content.right(), window->controlsDrawer()->width() - 12);
}

TEST_F(WindowToolbar, MenuItemsAreValidatedWhenTheirMenuOpensAndTheMenuBarReads)
{
    TestToolWindow* window = makeWindow();
    QMenu* file = menuTitled(window, "File");
    QMenu* edit = menuTitled(window, "Edit");
    QMenu* view = menuTitled(window, "View");
    QMenu* tool = menuTitled(window, "Tool");
    ASSERT_TRUE(file && edit && view && tool);
    for (const char* title : {"Page Setup…", "Print…"})
        EXPECT_NE(itemTitled(file, title), nullptr) << title;
    EXPECT_NE(itemTitled(edit, "Copy"), nullptr);
    for (const char* title : {"Zoom In", "Zoom Out", "Cursor Left", "Cursor Right", "Customize Toolbar…"})
        EXPECT_NE(itemTitled(view, title), nullptr) << title;
    // The application's four mode items are in the window's menu.
    QMenu* modes = nullptr;
    for (QAction* item : view->actions())
        if (item->menu() && item->text() == "Mouse Mode")
            modes = item->menu();
    ASSERT_NE(modes, nullptr);
    ASSERT_EQ(modes->actions().size(), 4);
    // These are the delegate's own actions, not copies, so the checks below can read their state
    // from delegate.modeItems.
    EXPECT_EQ(modes->actions()[0], &delegate.modeItems[0]);

    // Opening a menu validates its items: the plain test window has no
    // display frame to copy, print or set up pages for; it has no trace
    // view for cursor steps; its mode is "Select".
    QMetaObject::invokeMethod(file, "aboutToShow");
    // Sends the signal by its name, without opening the menu on screen. The handlers run within
    // the call, so the states can be read straight after.
    QMetaObject::invokeMethod(edit, "aboutToShow");
    QMetaObject::invokeMethod(view, "aboutToShow");
    QMetaObject::invokeMethod(modes, "aboutToShow");
    QMetaObject::invokeMethod(tool, "aboutToShow");
    EXPECT_FALSE(itemTitled(file, "Print…")->isEnabled());
    EXPECT_FALSE(itemTitled(file, "Page Setup…")->isEnabled());
    EXPECT_FALSE(itemTitled(edit, "Copy")->isEnabled());
    EXPECT_FALSE(itemTitled(view, "Cursor Left")->isEnabled());
    EXPECT_TRUE(delegate.modeItems[0].isEnabled());
    // The tick follows this window's mode, though the actions are shared through the delegate.
    EXPECT_TRUE(delegate.modeItems[0].isChecked());
    EXPECT_FALSE(delegate.modeItems[3].isEnabled());
    window->startTool();
    // The title is brought up to date when the menu opens, so after starting the tool the signal
    // has to be sent again.
    QMetaObject::invokeMethod(tool, "aboutToShow");
    EXPECT_NE(itemTitled(tool, "Stop Analyzer"), nullptr);
    window->stopTool();

    // A window that answers the display commands gets them from its menus.
    CommandWindow* commands = makeCommandWindow();
    QMenu* commandFile = menuTitled(commands, "File");
    QMenu* commandEdit = menuTitled(commands, "Edit");
    // The items are validated first, as they would be for a user who opens the menu; this is what
    // the enabled checks below read.
    QMetaObject::invokeMethod(commandFile, "aboutToShow");
    QMetaObject::invokeMethod(commandEdit, "aboutToShow");
    for (QAction* item :
         {itemTitled(commandEdit, "Copy"), itemTitled(commandFile, "Print…"), itemTitled(commandFile, "Page Setup…")}) {
        EXPECT_TRUE(item->isEnabled()) << item->text().toStdString();
        item->trigger();
    }
    const std::vector<std::string> expected {"copy", "print", "pageLayout"};
    // Stops here on a wrong count, as the loop indexes the calls by the expected names.
    ASSERT_EQ(commands->calls.size(), 3u);
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(commands->calls[i].first, expected[i]);

    // The window with its menu bar, toolbar and mode control reads at its
    // size, and so does each menu.
    EXPECT_THAT(readabilityProblemsWhenShown(window), ::testing::IsEmpty());
    // popup returns at once, unlike exec, which would block the test. The menu is therefore waited
    // for before it is measured.
    view->popup(window->mapToGlobal(QPoint(20, 20)));
    ASSERT_TRUE(waitFor([&] { return view->isVisible(); }));
    EXPECT_THAT(readabilityProblems(view), ::testing::IsEmpty());
    view->close();
}
