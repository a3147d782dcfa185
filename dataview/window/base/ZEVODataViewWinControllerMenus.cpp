// The menu bar every tool window carries: printing and page set-up, copy,
// zoom, cursor steps, the application's mouse modes, the toolbar, and the
// tool's start, capture and export. Items are validated each time their
// menu opens.

#include "ZEVODataViewWinController.h"

#include "ZEVOPlugInHost.h"
#include "ZEVOWindowMenus.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

#include <array>
#include <functional>
#include <utility>

// Fills the menu bar and decides, each time a menu opens, what its items say and whether they can
// be chosen. buildMenus ties the items to methods of this window and hands validateMenuItem to
// each menu, while the mouse mode items come ready made from the application. validateMenuItem
// knows an item only by the start of its text, so a title changed in buildMenus must be changed
// there too. Its tests run from top to bottom and the first match decides.
std::array<QAction*, 4> ZEVODataViewWinController::applicationModeItems()
{
    ZEVOPlugInHost* application = ZEVOPlugInHost::shared();
    // Without an application object the braces give four null actions, not an empty list.
    if (!application)
        return {};
    return {application->mouseDataCursorMenuItem(), application->mousePanCursorMenuItem(),
            application->mouseZoomCursorMenuItem(), application->mouseTrackballCursorMenuItem()};
}

void ZEVODataViewWinController::buildMenus()
{
    const auto addItem = [this](QMenu* menu, const QString& title, const QKeySequence& shortcut,
                                std::function<void(QAction*)> action) {
        return ZEVOAddMenuItem(menu, title, shortcut, this, std::move(action));
    };
    const auto validateOnShow = [this](QMenu* menu) {
        ZEVOValidateOnShow(menu, this, [this](QAction* item) { return validateMenuItem(item); });
    };

    QMenu* file = menuBar()->addMenu(tr("&File"));
    addItem(file, tr("Page Setup…"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P),
            [this](QAction* item) { runPageLayout(item); });
    addItem(file, tr("Print…"), QKeySequence::Print, [this](QAction* item) { printToolDisplay(item); });
    validateOnShow(file);

    QMenu* edit = menuBar()->addMenu(tr("&Edit"));
    addItem(edit, tr("Copy"), QKeySequence::Copy, [this](QAction* item) { copy(item); });
    validateOnShow(edit);

    QMenu* view = menuBar()->addMenu(tr("&View"));
    ZEVOAddZoomItems(
        view, this, [this](QAction* item) { zoomIn(item); }, [this](QAction* item) { zoomOut(item); });
    view->addSeparator();
    addItem(view, tr("Cursor Left"), QKeySequence(Qt::CTRL | Qt::Key_Left), [this](QAction*) { cursorLeft(); });
    addItem(view, tr("Cursor Right"), QKeySequence(Qt::CTRL | Qt::Key_Right), [this](QAction*) { cursorRight(); });
    view->addSeparator();
    ZEVOAddMouseModeMenu(
        view, this, applicationModeItems(), [this](QAction* item) { mouseCursorModeAction(item); },
        [this](QAction* item) { return validateMenuItem(item); });
    view->addSeparator();
    // This is only the first title; validateMenuItem swaps it for "Show Toolbar" while the toolbar
    // is hidden.
    addItem(view, tr("Hide Toolbar"), QKeySequence(), [this](QAction* item) { toolbarToggled(item); });
    addItem(view, tr("Customize Toolbar…"), QKeySequence(), [this](QAction*) { runToolbarCustomizationPalette(); });
    addItem(view, tr("Toggle All Panels"), QKeySequence(), [this](QAction*) { toggleAllDrawers(); });
    validateOnShow(view);

    QMenu* tool = menuBar()->addMenu(tr("&Tool"));
    // The item goes along as the sender because toggleAnalyzer takes a QAction as the sign of a
    // user's start, and only such a start may also start the device.
    addItem(tool, tr("Start Analyzer"), QKeySequence(Qt::CTRL | Qt::Key_R),
            [this](QAction* item) { toggleAnalyzer(item); });
    addItem(tool, tr("Capture Data"), QKeySequence(), [this](QAction*) { captureCurrentData(this); });
    addItem(tool, tr("Export Data…"), QKeySequence(), [this](QAction*) { exportData(this); });
    validateOnShow(tool);
}

bool ZEVODataViewWinController::validateMenuItem(QAction* item)
{
    if (!item)
        return false;
    const QString title = item->text();
    const auto enable = [item](bool enabled) {
        item->setEnabled(enabled);
        return enabled;
    };
    // Both words are tested because the item changes its own text: once it reads "Stop Analyzer"
    // it must still be found here at the next opening. Titles with "Start All" or "Stop All" are
    // kept out, or they would be renamed as well.
    if ((title.startsWith("Start") && !title.startsWith("Start All"))
        || (title.startsWith("Stop") && !title.startsWith("Stop All"))) {
        item->setText(toolIsRunning() ? QStringLiteral("Stop Analyzer") : QStringLiteral("Start Analyzer"));
        return enable(true);
    }
    const int mode = mouseCursorMode();
    // "Zoom Dis" is longer than it looks necessary so that the plain zoom commands pass on to the
    // "Zoom " test below. With mode 1 the "Pan" item is ticked and the other two are not; with
    // firstMouseCursorMode_ at 1, "Select" (0) is disabled.
    for (auto [prefix, value] : {std::pair {"Select", 0}, std::pair {"Pan", 1}, std::pair {"Zoom Dis", 2}}) {
        if (title.startsWith(prefix)) {
            item->setCheckable(true);
            item->setChecked(mode == value);
            // A mode the window's control does not offer cannot be chosen.
            return enable(value >= firstMouseCursorMode_);
        }
    }
    if (title.startsWith("3D Track")) {
        item->setChecked(false);
        return enable(false);
    }
    // Printing, its page set-up and copying need a display frame to give away.
    if (title.startsWith("Page Setup") || title.startsWith("Print") || title == QLatin1String("Copy"))
        return enable(viewBorder_ != nullptr);
    if (title.startsWith("Cursor ") || title.startsWith("Zoom "))
        return enable(openGLDataView_ != nullptr);
    if (title == QLatin1String("Hide Toolbar") || title == QLatin1String("Show Toolbar")) {
        // isHidden tells whether the toolbar itself was hidden; isVisible would also be false
        // while the whole window is not on screen.
        const bool shown = toolbar_ && !toolbar_->isHidden();
        item->setText(shown ? QStringLiteral("Hide Toolbar") : QStringLiteral("Show Toolbar"));
        return enable(toolbar_ != nullptr);
    }
    if (title.startsWith("Customize Toolbar"))
        return enable(toolbar_ != nullptr);
    // Items without a rule of their own, such as "Capture Data" or "Toggle All Panels", can be
    // chosen at any time.
    return enable(true);
}
