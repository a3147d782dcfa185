// The toolbar (a button per panel, export, print, customising and the
// mouse mode, in the order the user chose and the defaults keep), the
// three panels and their open and close rules, the menus (zoom, cursor
// steps, mouse modes, toolbar, panels, export) with their validation, and
// the mouse modes.

#include "ZEVORoomAnalyzerWinController.h"

#include "UserDefaults.h"
#include "ZEVOLinePlot.h"
#include "ZEVOPlotView.h"
#include "ZEVOPlugInHost.h"
#include "ZEVOSegmentedControl.h"
#include "ZEVOToolbarCustomizeDialog.h"
#include "ZEVOToolbarIcons.h"
#include "ZEVOWindowMenus.h"

#include <QAction>
#include <QDockWidget>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QWidgetAction>

#include <algorithm>
#include <array>

namespace {

// Tooltip pair for one panel's toolbar button. Each text names what the next click does, so the
// "open" text is the one that offers to close the panel.
struct DrawerTips {
    const char* open;
    const char* closed;
};

// Compares with case and on the untrimmed title. validateMenuItem picks its rule this way, so
// rewording a menu title can change which rule applies to it.
bool startsWith(const QString& title, const char* prefix) { return title.startsWith(QLatin1String(prefix)); }

// These strings serve as object names, as keys of toolbarItems_ and as the values stored in the
// user defaults. After a change to one, buildToolbar drops the old spelling from a stored order
// and the user loses that button.
constexpr const char* kDataDrawerItem = "Data Drawer Item Identifier";
constexpr const char* kInfoDrawerItem = "Info Drawer Item Identifier";
constexpr const char* kControlsDrawerItem = "Controls Drawer Item Identifier";
constexpr const char* kPrintItem = "Print Item Identifier";
constexpr const char* kExportDataItem = "Export Data Item Identifier";
constexpr const char* kCustomizeItem = "Customize Item Identifier";
constexpr const char* kMouseCursorModeItem = "Mouse Cursor Mode Item Identifier";
constexpr const char* kFlexibleSpaceItem = "Flexible Space Item Identifier";
constexpr const char* kSpaceItem = "Space Item Identifier";
constexpr const char* kSeparatorItem = "Separator Item Identifier";
// The toolbar's spaces and separators are made anew for each fill.
constexpr const char* kMadeForToolbar = "ZEVOMadeForToolbar";

// Spaces and separators have no action in toolbarItems_, so they get fixed names before item is
// looked at. Other entries use the action's icon text, and an identifier without an action shows
// as itself.
QString paletteLabel(const std::string& identifier, const QAction* item)
{
    if (identifier == kFlexibleSpaceItem)
        return QObject::tr("Flexible Space");
    if (identifier == kSpaceItem)
        return QObject::tr("Space");
    if (identifier == kSeparatorItem)
        return QObject::tr("Separator");
    return item ? item->iconText() : QString::fromStdString(identifier);
}

} // namespace

// Order from left to right for a user without a stored one. Print and Customize are left out here
// but can still be added from the palette.
std::vector<std::string> ZEVORoomAnalyzerWinController::toolbarDefaultItemIdentifiers()
{
    // The three flexible spaces share the spare width, which spreads the export button and the
    // mouse mode control between the panel buttons at the two ends.
    return {kDataDrawerItem,    kControlsDrawerItem,  kFlexibleSpaceItem, kExportDataItem,
            kFlexibleSpaceItem, kMouseCursorModeItem, kFlexibleSpaceItem, kInfoDrawerItem};
}

// Works both as the filter for a stored order in buildToolbar and as the list of entries, in this
// order, that the customising dialog offers.
std::vector<std::string> ZEVORoomAnalyzerWinController::toolbarAllowedItemIdentifiers()
{
    return {kDataDrawerItem, kInfoDrawerItem,      kControlsDrawerItem, kPrintItem, kExportDataItem,
            kCustomizeItem,  kMouseCursorModeItem, kFlexibleSpaceItem,  kSpaceItem, kSeparatorItem};
}

std::string ZEVORoomAnalyzerWinController::toolbarConfigurationKey()
{
    return "Toolbar Configuration Room Analyzer Toolbar Identifier";
}

// Makes the actions first and fills the toolbar afterwards, because fillToolbar finds them through
// toolbarItems_. The three docks must exist by now, since their signals are connected at the end.
void ZEVORoomAnalyzerWinController::buildToolbar()
{
    toolbar_ = new QToolBar(tr("Room Analyzer Toolbar"), this);
    toolbar_->setObjectName(QStringLiteral("Room Analyzer Toolbar Identifier"));
    toolbar_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    addToolBar(toolbar_);
    // The window, not the toolbar, is the parent of these actions. That lets fillToolbar take a
    // button off and put it back later without making it again.
    const auto item = [this](const char* identifier, const char* icon, const QString& label, const QString& tip,
                             auto action) {
        auto* a = new QAction(ZEVOToolbarIcons::named(QLatin1String(icon)), label, this);
        a->setObjectName(QLatin1String(identifier));
        a->setToolTip(tip);
        connect(a, &QAction::triggered, this, action);
        toolbarItems_[identifier] = a;
        return a;
    };
    // Passing isHidden() as the wanted state makes the click a toggle: a hidden dock gives true
    // and opens, a shown one gives false and closes.
    dataDrawerItem_ = item(kDataDrawerItem, "TeSlSignalsDrawerIcon", tr("Data"), tr("Open the data drawer"),
                           [this] { setDrawerVisible(dataDrawer_, dataDrawer_->isHidden()); });
    controlsDrawerItem_ =
        item(kControlsDrawerItem, "TeSlControlsDrawerIcon", tr("Controls"), tr("Open the controls drawer"),
             [this] { setDrawerVisible(controlsDrawer_, controlsDrawer_->isHidden()); });
    item(kExportDataItem, "TeSlExportIcon", tr("Export"), tr("Export data to a file for use in another program"),
         [this] { exportData(this); });
    item(kPrintItem, "TeSlPrintIcon", tr("Print"), tr("Print Your Document"), [this] { printToolDisplay(this); });
    item(kCustomizeItem, "TeSlCustomizeIcon", tr("Customize"), tr("Customize the toolbar"),
         [this] { runToolbarCustomizationPalette(); });
    infoDrawerItem_ = item(kInfoDrawerItem, "TeSlInfoDrawerIcon", tr("Info"), tr("Open the info drawer"),
                           [this] { setDrawerVisible(infoDrawer_, infoDrawer_->isHidden()); });
    mouseCursorModeControl_ = new ZEVOSegmentedControl(toolbar_);
    // Segment numbers equal the mouse modes 0, 1 and 2, so the signal's value goes to
    // setMouseCursorMode unchanged. Mode 3 has no segment.
    mouseCursorModeControl_->setSegmentCount(3);
    mouseCursorModeControl_->setLabel(tr("Select"), 0);
    mouseCursorModeControl_->setLabel(tr("Pan"), 1);
    mouseCursorModeControl_->setLabel(tr("Zoom"), 2);
    mouseCursorModeControl_->QWidget::setToolTip(tr("Select, Pan, or Zoom with the mouse cursor."));
    // Chosen before the signal is connected, so this first selection does not run
    // setMouseCursorMode while the window is still being built.
    mouseCursorModeControl_->setSelectedSegment(0);
    connect(mouseCursorModeControl_, &ZEVOSegmentedControl::segmentSelected, this,
            [this](int mode) { setMouseCursorMode(mode); });
    // Wrapping the control in an action lets it be placed, removed and reordered like the buttons.
    // The wrapper takes ownership of the control, and its icon text is the label shown in the
    // palette.
    auto* mode = new QWidgetAction(this);
    mode->setDefaultWidget(mouseCursorModeControl_);
    mode->setObjectName(QLatin1String(kMouseCursorModeItem));
    mode->setIconText(tr("Select  Pan  Zoom"));
    toolbarItems_[kMouseCursorModeItem] = mode;

    std::vector<std::string> shown;
    const std::vector<std::string> allowed = toolbarAllowedItemIdentifiers();
    for (const tsl::Value& stored : tsl::UserDefaults::standard().arrayForKey(toolbarConfigurationKey())) {
        // Only what this toolbar may hold: the stored list may be older.
        const std::string identifier = stored.toString();
        if (std::find(allowed.begin(), allowed.end(), identifier) != allowed.end())
            shown.push_back(identifier);
    }
    // An empty list means that nothing was stored or that nothing stored passed the filter. Both
    // cases give the default order.
    fillToolbar(shown.empty() ? toolbarDefaultItemIdentifiers() : shown);
    // The panels' own close buttons go through the same rule.
    for (QDockWidget* drawer : {dataDrawer_, infoDrawer_, controlsDrawer_})
        connect(drawer, &QDockWidget::visibilityChanged, this, [this, drawer](bool) {
            // visibilityChanged also fires when a dock's tab is covered or the whole window is
            // hidden. isHidden() is true just for a dock that was itself hidden, and isVisible()
            // leaves out a window that is not on screen, so those cases do not change the saved
            // state.
            if (drawer->isHidden() && isVisible())
                setDrawerVisible(drawer, false);
        });
}

// Replaces the toolbar's content with the given order. Identifiers may repeat for spaces and
// separators, and one without a known action is skipped.
void ZEVORoomAnalyzerWinController::fillToolbar(const std::vector<std::string>& identifiers)
{
    // actions() returns a copy of the list, so removing entries inside the loop does not disturb
    // it.
    for (QAction* a : toolbar_->actions()) {
        toolbar_->removeAction(a);
        // Spaces and separators carry the mark and are deleted, or they would pile up with each
        // fill. The lasting actions lack it and must survive, because toolbarItems_ still points
        // to them.
        if (a->property(kMadeForToolbar).toBool())
            a->deleteLater();
    }
    for (const std::string& identifier : identifiers) {
        QAction* a = nullptr;
        if (identifier == kSeparatorItem) {
            a = toolbar_->addSeparator();
        } else if (identifier == kFlexibleSpaceItem || identifier == kSpaceItem) {
            // An expanding space takes a share of the free width, while the plain one stays 16
            // pixels wide.
            auto* space = new QWidget(toolbar_);
            if (identifier == kFlexibleSpaceItem)
                space->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
            else
                space->setFixedWidth(16);
            a = toolbar_->addWidget(space);
        } else if (const auto it = toolbarItems_.find(identifier); it != toolbarItems_.end()) {
            // Skips the marking below: a lasting action already has its name, and the mark would
            // have it deleted at the next fill.
            toolbar_->addAction(it->second);
            continue;
        } else {
            continue;
        }
        // The name lets toolbarItemIdentifiers read the order back from the toolbar, and the mark
        // tells the next fill to delete this action.
        a->setObjectName(QString::fromStdString(identifier));
        a->setProperty(kMadeForToolbar, true);
    }
}

// Reads the order from the toolbar itself, so no second list has to be kept in step. It depends on
// fillToolbar having named what it added.
std::vector<std::string> ZEVORoomAnalyzerWinController::toolbarItemIdentifiers() const
{
    std::vector<std::string> identifiers;
    for (const QAction* a : toolbar_->actions())
        identifiers.push_back(a->objectName().toStdString());
    return identifiers;
}

void ZEVORoomAnalyzerWinController::runToolbarCustomizationPalette()
{
    std::vector<ZEVOToolbarCustomizeDialog::Entry> entries;
    for (const std::string& identifier : toolbarAllowedItemIdentifiers()) {
        const auto it = toolbarItems_.find(identifier);
        // Spaces and separators are not in toolbarItems_. Their null action makes paletteLabel use
        // its fixed names and leaves the icon empty.
        const QAction* a = it == toolbarItems_.end() ? nullptr : it->second;
        entries.push_back({identifier, paletteLabel(identifier, a), a ? a->icon() : QIcon()});
    }
    ZEVOToolbarCustomizeDialog dialog(std::move(entries), toolbarItemIdentifiers(), toolbarDefaultItemIdentifiers(),
                                      this);
    // Nothing is stored or refilled unless the user accepts.
    if (dialog.exec() != QDialog::Accepted)
        return;
    const std::vector<std::string> chosen = dialog.identifiers();
    tsl::Array stored;
    for (const std::string& identifier : chosen)
        stored.push_back(tsl::Value(identifier));
    // Written as an array of strings, the form buildToolbar reads. The order belongs to the user's
    // defaults and not to the project, so the project is not marked changed.
    tsl::UserDefaults::standard().setObject(tsl::Value(stored), toolbarConfigurationKey());
    fillToolbar(chosen);
}

void ZEVORoomAnalyzerWinController::toggleToolbar()
{
    const bool show = toolbar_->isHidden();
    toolbar_->setVisible(show);
    settings_.toolbar = show;
    markProjectChanged();
    // Works in one direction: hiding the toolbar can close the panels, but showing it again does
    // not reopen them. The registered default is "NO".
    if (!show && tsl::UserDefaults::standard().boolForKey("CloseAllDrawersWithToolbarKey"))
        for (QDockWidget* drawer : {controlsDrawer_, infoDrawer_, dataDrawer_})
            setDrawerVisible(drawer, false);
}

// The one place that keeps a panel's saved flag, its dock and its button's tooltip in agreement.
// Buttons, the docks' close buttons and the toggles come through here. A dock that is neither info
// nor data counts as the controls panel.
void ZEVORoomAnalyzerWinController::setDrawerVisible(QDockWidget* drawer, bool visible)
{
    if (!drawer)
        return;
    QAction* item = drawer == infoDrawer_ ? infoDrawerItem_
        : drawer == dataDrawer_           ? dataDrawerItem_
                                          : controlsDrawerItem_;
    const DrawerTips tips = drawer == infoDrawer_ ? DrawerTips {"Close the Info Drawer", "Open the Info Drawer"}
        : drawer == dataDrawer_                   ? DrawerTips {"Close the Data Drawer", "Open the Data Drawer"}
                                : DrawerTips {"Close the Controls Drawer", "Open the Controls Drawer"};
    // A reference, so the assignment further down writes straight into settings_.
    bool& flag = drawer == infoDrawer_ ? settings_.infoDrawer
        : drawer == dataDrawer_        ? settings_.dataDrawer
                                       : settings_.controlsDrawer;
    // Worked out before anything is altered. When a close button has already hidden the dock, the
    // flag is still true and visible is false, so the project is marked changed.
    const bool changed = flag != visible || drawer->isHidden() == visible;
    // Set before setVisible(), whose signal can call this method again. That inner call then finds
    // the flag false and the dock hidden, sees no change, and the project is marked once.
    flag = visible;
    drawer->setVisible(visible);
    if (item)
        item->setToolTip(tr(visible ? tips.open : tips.closed));
    if (changed)
        markProjectChanged();
}

void ZEVORoomAnalyzerWinController::toggleAllDrawers()
{
    // The controls panel has no say here. With info and data closed the three panels open, even if
    // controls was open already; with either of those two open, the three close.
    const bool open = !settings_.infoDrawer && !settings_.dataDrawer;
    for (QDockWidget* drawer : {controlsDrawer_, infoDrawer_, dataDrawer_})
        setDrawerVisible(drawer, open);
}

int ZEVORoomAnalyzerWinController::mouseCursorMode() const
{
    return mouseCursorModeControl_ ? mouseCursorModeControl_->selectedSegment() : 0;
}

// Sends one mode to the toolbar control, the shared menu items and the plot. Values outside 0 to 3
// are ignored.
void ZEVORoomAnalyzerWinController::setMouseCursorMode(int mode)
{
    if (mode < 0 || mode > 3)
        return;
    // Mode 3 has no segment, so the control keeps the one it had.
    if (mode < 3)
        mouseCursorModeControl_->setSelectedSegment(mode);
    if (ZEVOPlugInHost* host = ZEVOPlugInHost::shared()) {
        // The array order must follow the mode numbers, because the tick goes to the entry whose
        // index equals mode. Entries may be null.
        QAction* items[] = {host->mouseDataCursorMenuItem(), host->mousePanCursorMenuItem(),
                            host->mouseZoomCursorMenuItem(), host->mouseTrackballCursorMenuItem()};
        for (int i = 0; i < 4; ++i)
            if (items[i])
                items[i]->setChecked(i == mode);
    }
    plot_->setMouseCursorMode(mode);
}

// Returns whether the item is enabled, and on the way sets its tick or title. The first matching
// prefix decides, so the order of the tests matters.
bool ZEVORoomAnalyzerWinController::validateMenuItem(QAction* item)
{
    const QString title = item->text();
    if (startsWith(title, "Capture") || startsWith(title, "Export"))
        return true;
    // Turns off the items for a single tool, while titles such as "Start All" pass on to the tests
    // below.
    if ((startsWith(title, "Start") && !startsWith(title, "Start All"))
        || (startsWith(title, "Stop") && !startsWith(title, "Stop All")))
        return false;
    const int mode = mouseCursorMode();
    if (startsWith(title, "Select")) {
        item->setChecked(mode == 0);
        return true;
    }
    if (startsWith(title, "Pan")) {
        item->setChecked(mode == 1);
        return true;
    }
    // The longer prefix keeps titles such as "Zoom In" from being treated as the mouse mode.
    if (startsWith(title, "Zoom Dis")) {
        item->setChecked(mode == 2);
        return true;
    }
    if (startsWith(title, "3D Track")) {
        item->setChecked(false);
        return false;
    }
    // The title names what a click would do, so it is taken from the toolbar's present state.
    if (title == QLatin1String("Hide Toolbar") || title == QLatin1String("Show Toolbar"))
        item->setText(toolbar_->isHidden() ? QStringLiteral("Show Toolbar") : QStringLiteral("Hide Toolbar"));
    return true;
}

void ZEVORoomAnalyzerWinController::buildMenus()
{
    const auto validate = [this](QAction* item) { return validateMenuItem(item); };
    QMenu* view = menuBar()->addMenu(tr("&View"));
    ZEVOAddZoomItems(
        view, this, [this](QAction* item) { zoomIn(item); }, [this](QAction* item) { zoomOut(item); });
    view->addSeparator();
    ZEVOAddMenuItem(view, tr("Cursor Left"), QKeySequence(Qt::CTRL | Qt::Key_Left), this,
                    [this](QAction*) { cursorLeft(); });
    ZEVOAddMenuItem(view, tr("Cursor Right"), QKeySequence(Qt::CTRL | Qt::Key_Right), this,
                    [this](QAction*) { cursorRight(); });
    ZEVOAddMenuItem(view, tr("Cursor 2 Left"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Left), this,
                    [this](QAction*) { cursor2Left(); });
    ZEVOAddMenuItem(view, tr("Cursor 2 Right"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Right), this,
                    [this](QAction*) { cursor2Right(); });
    view->addSeparator();
    // Listed in mode order, as in setMouseCursorMode. The pointers stay null when there is no
    // shared host.
    std::array<QAction*, 4> modes {};
    if (ZEVOPlugInHost* host = ZEVOPlugInHost::shared())
        modes = {host->mouseDataCursorMenuItem(), host->mousePanCursorMenuItem(), host->mouseZoomCursorMenuItem(),
                 host->mouseTrackballCursorMenuItem()};
    ZEVOAddMouseModeMenu(
        view, this, modes, [this](QAction* item) { mouseCursorModeAction(item); }, validate);
    view->addSeparator();
    // The title has to flip at once after the toggle, so the item is validated again in its own
    // handler.
    ZEVOAddMenuItem(view, tr("Hide Toolbar"), QKeySequence(), this, [this](QAction* item) {
        toggleToolbar();
        validateMenuItem(item);
    });
    ZEVOAddMenuItem(view, tr("Customize Toolbar…"), QKeySequence(), this,
                    [this](QAction*) { runToolbarCustomizationPalette(); });
    ZEVOAddMenuItem(view, tr("Toggle All Panels"), QKeySequence(), this, [this](QAction*) { toggleAllDrawers(); });
    ZEVOValidateOnShow(view, this, validate);

    QMenu* tool = menuBar()->addMenu(tr("&Tool"));
    ZEVOAddMenuItem(tool, tr("Export Data…"), QKeySequence(), this, [this](QAction*) { exportData(this); });
    ZEVOValidateOnShow(tool, this, validate);
}

void ZEVORoomAnalyzerWinController::mouseCursorModeAction(QAction* item)
{
    // A missing item, or a title that gives a negative mode, leaves the mode as it is.
    const int mode = item ? ZEVOMouseModeForTitle(item->text()) : -1;
    if (mode >= 0)
        setMouseCursorMode(mode);
}

void ZEVORoomAnalyzerWinController::zoomIn(QAction* sender) { zoomBy(sender, true); }

void ZEVORoomAnalyzerWinController::zoomOut(QAction* sender) { zoomBy(sender, false); }

// The sender decides the axes, and both may apply to one click. The flag in is true to zoom in and
// false to zoom out.
void ZEVORoomAnalyzerWinController::zoomBy(const QAction* sender, bool in)
{
    const ZEVOZoomChoice choice = ZEVOZoomChoiceFor(sender);
    if (choice.horizontal)
        plot_->linePlot()->zoomInHorizontally(in);
    if (choice.vertical)
        plot_->linePlot()->zoomInVertically(in);
}

// Cursor 0 is the first and 1 the second; a negative step goes left. A step marks the project
// changed.
void ZEVORoomAnalyzerWinController::stepCursor(std::size_t cursor, std::ptrdiff_t steps)
{
    plot_->moveCursor(cursor, steps);
    markProjectChanged();
}

void ZEVORoomAnalyzerWinController::cursorLeft() { stepCursor(0, -1); }
void ZEVORoomAnalyzerWinController::cursorRight() { stepCursor(0, 1); }
void ZEVORoomAnalyzerWinController::cursor2Left() { stepCursor(1, -1); }
void ZEVORoomAnalyzerWinController::cursor2Right() { stepCursor(1, 1); }
