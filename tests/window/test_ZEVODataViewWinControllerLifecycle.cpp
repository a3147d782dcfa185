// A tool window's identity and life: names and identifiers, the save prompt
// of a user close, hiding, the side panels, the toolbar's start item and the
// menu titles.

#include "WindowFixture.h"

#include "UIStrings.h"

#include <QAction>
#include <QDockWidget>
#include <QToolBar>

#include <unistd.h>

using namespace tsl::test;

namespace {

class WindowLife : public WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        makeController();
    }
};

// Gives the number after a known prefix, so "Untitled 7" with "Untitled " gives 7. A wrong prefix
// is reported without stopping the test; text with no number after the prefix makes stol throw,
// which fails it.
long counterOf(const std::string& text, const std::string& prefix)
{
    EXPECT_EQ(text.compare(0, prefix.size(), prefix), 0) << text;
    return std::stol(text.substr(prefix.size()));
}

} // namespace

TEST_F(WindowLife, NamesAndIdentifiersOfNewTools)
{
    TestToolWindow* first = makeWindow("Scope: Left");
    TestToolWindow* second = makeWindow("Scope: Right");
    EXPECT_EQ(first->moduleName(), "Scope: Left");
    EXPECT_EQ(first->name(), "Scope: Left") << "scripts read the module name";
    EXPECT_EQ(first->windowTitle(), "Scope: Left");
    // The stored name counts new tools; the identifier counts every tool.
    EXPECT_EQ(counterOf(second->storedName(), "Untitled ") - counterOf(first->storedName(), "Untitled "), 1);
    // The process number is part of the prefix, so it has to be asked for at run time.
    const std::string idPrefix = "ASDV-" + std::to_string(getpid()) + "-";
    EXPECT_EQ(counterOf(second->uniqueID(), idPrefix) - counterOf(first->uniqueID(), idPrefix), 1);

    second->setName("Renamed");
    EXPECT_EQ(second->moduleName(), "Renamed");
    EXPECT_EQ(second->storedName(), "Renamed");
    EXPECT_EQ(second->windowTitle(), "Renamed");
    // Renaming changes the module name, the stored name and the title, while a script's reference
    // to the window goes by its identifier.
    EXPECT_EQ(second->objectSpecifier().uniqueID(), second->uniqueID());
    EXPECT_EQ(second->objectSpecifier().key(), "testTools");
    EXPECT_TRUE(first->isArmed());
    EXPECT_FALSE(first->toolIsRunning());
}

TEST_F(WindowLife, UserCloseAsksAndTheAnswerDecides)
{
    struct Case {
        // The index of the button pressed, in the order the alert lists them: 0 is Yes, 1 is No
        // and 2 is Cancel.
        int answer;
        bool saveSucceeds;
        bool closes;
        bool savesFirst;
    };
    const Case cases[] = {
        {2, true, false, false}, // Cancel keeps the window
        {1, true, true, false}, // No closes without saving
        {0, true, true, true}, // Yes saves, then closes
        {0, false, false, true}, // Yes with a failed save keeps the window
    };
    // Every case opens a window of its own, since a window that has closed cannot be asked again.
    // The call list, the alerts and the save flag are shared, so they are reset each time round.
    for (const Case& c : cases) {
        SCOPED_TRACE("answer " + std::to_string(c.answer) + (c.saveSucceeds ? "" : ", save fails"));
        TestToolWindow* window = makeWindow();
        ZEVODeviceChannel* source = window->selectedChannels().at(0);
        // Counted once this window is already listening, so closing it must lower the number by
        // exactly one, whatever other listeners there are.
        const std::uint32_t listeners = source->numDestinations();
        delegate.calls.clear();
        delegate.saveSucceeds = c.saveSucceeds;
        delegate.projectNeedsSave = true;
        presenter.alerts.clear();
        presenter.answers = {c.answer};

        // The window as its own sender stands for a close by the user, which asks first. With the
        // delegate as sender the same call asks nothing.
        window->closeModule(window);

        // This stops the test if no alert came, since the next line reads the first one.
        ASSERT_EQ(presenter.alerts.size(), 1u);
        const ZEVOWindowAlert& alert = presenter.alerts[0];
        EXPECT_EQ(alert.title, tsl::uiString("DataMayBeLost"));
        EXPECT_EQ(alert.message, tsl::uiString("PromptToSaveProject"));
        EXPECT_EQ(alert.buttons,
                  (std::vector<std::string> {tsl::uiString("YES"), tsl::uiString("NO"), tsl::uiString("Cancel")}));
        EXPECT_EQ(delegate.count("saveProjectForClosingModule"), c.savesFirst ? 1 : 0);
        EXPECT_EQ(delegate.count("removeModule"), c.closes ? 1 : 0);
        // The project is clean only when a save succeeded and the window closed. After No the
        // window is gone but the flag stays set, and a failed save leaves it set as well.
        EXPECT_EQ(delegate.projectNeedsSave, !(c.closes && c.savesFirst));
        // Closing empties the window's channel list but does not destroy the window, which is why
        // it can still be read here.
        EXPECT_EQ(window->dataChannelCount(), c.closes ? 0u : 1u);
        // A closed window no longer listens to its device channel.
        EXPECT_EQ(source->numDestinations(), c.closes ? listeners - 1 : listeners);
    }
}

TEST_F(WindowLife, TheApplicationClosesWithoutAsking)
{
    TestToolWindow* window = makeWindow();
    // The sender alone makes the difference: the delegate closes the window with no alert, and the
    // window still leaves the delegate's list.
    window->closeModule(&delegate);
    EXPECT_TRUE(presenter.alerts.empty());
    EXPECT_EQ(delegate.count("removeModule"), 1);
    EXPECT_TRUE(delegate.windows.empty());
}

TEST_F(WindowLife, HidingKeepsTheToolAndShowingBringsItBack)
{
    TestToolWindow* window = makeWindow();
    window->setModuleHidden(true);
    EXPECT_TRUE(window->isModuleHidden());
    EXPECT_FALSE(window->isVisible());
    window->setModuleHidden(false);
    EXPECT_FALSE(window->isModuleHidden());
    EXPECT_TRUE(window->isVisible());
    // Hiding must not pass for closing, so the delegate is never told to remove the tool.
    EXPECT_EQ(delegate.count("removeModule"), 0);
}

TEST_F(WindowLife, PanelsOpenCloseAndKeepTheirSizes)
{
    TestToolWindow* window = makeWindow();
    // A new tool: signals closed, information and controls open.
    EXPECT_FALSE(window->dataDrawerIsVisible());
    EXPECT_TRUE(window->infoDrawerIsVisible());
    EXPECT_TRUE(window->controlsDrawerIsVisible());
    // The window's own flags and the docks' real visibility are checked separately, as one could
    // change without the other.
    EXPECT_FALSE(window->dataDrawer()->isVisible());
    EXPECT_TRUE(window->infoDrawer()->isVisible());
    EXPECT_EQ(window->dockWidgetArea(window->dataDrawer()), Qt::LeftDockWidgetArea);
    EXPECT_EQ(window->dockWidgetArea(window->infoDrawer()), Qt::RightDockWidgetArea);
    EXPECT_EQ(window->dockWidgetArea(window->controlsDrawer()), Qt::BottomDockWidgetArea);
    // At least 150 x 100, wider when the read-out's lines are.
    const QSize leastInfo = window->infoDrawer()->widget()->minimumSizeHint();
    EXPECT_GE(leastInfo.width(), 150);
    EXPECT_GE(leastInfo.height(), 100);
    EXPECT_EQ(window->infoDrawer()->widget()->maximumSize(), QSize(800, 400));
    EXPECT_EQ(window->dataDrawer()->widget()->maximumSize(), QSize(400, 400));
    // Least and greatest size are equal, which fixes this panel at 320 x 200, whereas the other
    // two can be resized up to their limits.
    EXPECT_EQ(window->controlsDrawer()->widget()->minimumSize(), QSize(320, 200));
    EXPECT_EQ(window->controlsDrawer()->widget()->maximumSize(), QSize(320, 200));

    QAction* info = window->toolbarItem(ZEVODataViewWinController::kInfoDrawerItem);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->toolTip(), "Close the Info Drawer");
    // Cleared first, so that the flag seen below comes from the toolbar item: opening or closing a
    // panel is a change to the project.
    delegate.projectNeedsSave = false;
    info->trigger();
    EXPECT_FALSE(window->infoDrawerIsVisible());
    EXPECT_FALSE(window->infoDrawer()->isVisible());
    EXPECT_EQ(info->toolTip(), "Open the Info Drawer");
    EXPECT_TRUE(delegate.projectNeedsSave);

    // With any panel open all three close; with none open all three open.
    window->openDataDrawer();
    window->closeControlsDrawer();
    window->toggleAllDrawers();
    EXPECT_FALSE(window->dataDrawerIsVisible() || window->infoDrawerIsVisible() || window->controlsDrawerIsVisible());
    window->toggleAllDrawers();
    EXPECT_TRUE(window->dataDrawerIsVisible() && window->infoDrawerIsVisible() && window->controlsDrawerIsVisible());
    // The tooltip follows the panel's state even when the toggle for all panels changed it, and
    // not the panel's own item.
    EXPECT_EQ(window->toolbarItem(ZEVODataViewWinController::kDataDrawerItem)->toolTip(), "Close the Signal Drawer");
}

TEST_F(WindowLife, StartItemAndMenuTitlesFollowTheRunningState)
{
    TestToolWindow* window = makeWindow();
    QAction* start = window->runAnalyzerToolbarItem();
    ASSERT_NE(start, nullptr);
    // Both ways of asking must lead to the same item, or its text could change on one that the
    // toolbar does not show.
    EXPECT_EQ(start, window->toolbarItem(ZEVODataViewWinController::kStartAnalyzerItem));
    EXPECT_EQ(start->text(), "Start");
    EXPECT_TRUE(window->toolbar()->actions().contains(start));
    window->startTool();
    EXPECT_EQ(start->text(), "Stop");
    EXPECT_EQ(start->toolTip(), "Stop the Analyzer");
    EXPECT_EQ(start->iconText(), "Stop Analyzer");

    // These items stand for menu items: validation goes by their titles and may rewrite the title,
    // the check or the enabled state.
    QAction item("Start Analyzer");
    QAction all("Start All Tools");
    QAction track("3D Track");
    QAction pan("Pan");
    EXPECT_TRUE(window->validateMenuItem(&item));
    EXPECT_EQ(item.text(), "Stop Analyzer");
    EXPECT_TRUE(window->validateMenuItem(&all));
    // This title also begins with "Start" but concerns every tool, so one running window must
    // leave it as it is.
    EXPECT_EQ(all.text(), "Start All Tools");
    EXPECT_FALSE(window->validateMenuItem(&track));
    // A refused item is disabled as well as answered with false, so the menu can go by either.
    EXPECT_FALSE(track.isEnabled());
    EXPECT_TRUE(window->validateMenuItem(&pan));
    EXPECT_FALSE(pan.isChecked()) << "a tool without a mouse-mode control checks no mode";

    window->stopTool();
    EXPECT_EQ(start->text(), "Start");
    // The item still reads "Stop Analyzer" from the earlier validation, so this shows that the
    // title is recognised in that form too and turned back.
    window->validateMenuItem(&item);
    EXPECT_EQ(item.text(), "Start Analyzer");
}
