// The tray icon's menu: the project window's start command, validated like
// the Tools menu's as it opens; the icon itself only where the desktop has
// a tray (told here, since the test display has none).
#include "ZEVOProjectValidation.h"
#include "ZEVOProjectWindow.h"
#include "ZEVOTrayIcon.h"

#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QSystemTrayIcon>

#include <gtest/gtest.h>

namespace {

TEST(TrayMenu, TheStartItemFollowsTheToolsAsItOpens)
{
    ZEVOProjectWindow window;
    ZEVOValidationState state {true, 0, false, {}};
    window.validationState = [&state] { return state; };
    QMenu* menu = window.applicationDockMenu();
    ASSERT_EQ(menu->actions().size(), 1);
    QAction* start = menu->actions().front();
    EXPECT_FALSE(window.menuBar()->actions().contains(menu->menuAction()));

    struct Case {
        std::size_t armed;
        bool running;
        const char* title;
        bool enabled;
    };
    for (const Case& c : {Case {0, false, "Start All Tools", false}, Case {2, false, "Start All Tools", true},
                          Case {2, true, "Stop All Tools", true}, Case {0, false, "Start All Tools", false}}) {
        state.totalToolCount = c.armed;
        state.anyToolRunning = c.running;
        emit menu->aboutToShow();
        EXPECT_EQ(start->text(), c.title) << c.armed << c.running;
        EXPECT_EQ(start->isEnabled(), c.enabled) << c.armed << c.running;
    }

    // A change of the running state retitles it before the menu opens again.
    window.showRunningState(true);
    EXPECT_EQ(start->text(), "Stop All Tools");

    QSignalSpy starts(&window, &ZEVOProjectWindow::startAllToolsRequested);
    state.totalToolCount = 1;
    window.validateItems();
    start->trigger();
    ASSERT_EQ(starts.count(), 1);
    EXPECT_EQ(starts.front().front().value<QObject*>(), start);
}

TEST(TrayMenu, TheIconCarriesTheMenuOnlyWhereThereIsATray)
{
    ZEVOProjectWindow window;
    EXPECT_EQ(ZEVOTrayIcon(window.applicationDockMenu(), false).trayIcon(), nullptr);

    ZEVOTrayIcon tray(window.applicationDockMenu(), true);
    ASSERT_NE(tray.trayIcon(), nullptr);
    EXPECT_EQ(tray.trayIcon()->contextMenu(), window.applicationDockMenu());
    const qint64 stopped = tray.trayIcon()->icon().cacheKey();
    tray.showRunningState(true);
    EXPECT_NE(tray.trayIcon()->icon().cacheKey(), stopped);
    EXPECT_FALSE(tray.trayIcon()->icon().isNull());

    int clicks = 0;
    tray.activated = [&clicks] { ++clicks; };
    emit tray.trayIcon()->activated(QSystemTrayIcon::Trigger);
    emit tray.trayIcon()->activated(QSystemTrayIcon::Context);
    EXPECT_EQ(clicks, 1);
}

} // namespace
