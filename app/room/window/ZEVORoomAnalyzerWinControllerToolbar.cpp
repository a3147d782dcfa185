// The toolbar (a button per panel, export, print and the mouse mode), the
// three panels and their open and close rules, the menus (zoom, cursor
// steps, mouse modes, panels, export) with their validation, and the mouse
// modes.

#include "ZEVORoomAnalyzerWinController.h"

#include "ZEVOLinePlot.h"
#include "ZEVOPlotView.h"
#include "ZEVOPlugInHost.h"
#include "ZEVOSegmentedControl.h"
#include "ZEVOToolbarIcons.h"
#include "ZEVOWindowMenus.h"

#include <QAction>
#include <QDockWidget>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

#include <array>

namespace {

struct DrawerTips {
    const char* open;
    const char* closed;
};

bool startsWith(const QString& title, const char* prefix) { return title.startsWith(QLatin1String(prefix)); }

} // namespace

std::vector<std::string> ZEVORoomAnalyzerWinController::toolbarDefaultItemIdentifiers()
{
    return {"Data Drawer Item Identifier", "Controls Drawer Item Identifier", "Export Data Item Identifier",
            "Mouse Cursor Mode Item Identifier", "Info Drawer Item Identifier"};
}

void ZEVORoomAnalyzerWinController::buildToolbar()
{
    toolbar_ = new QToolBar(tr("Room Analyzer Toolbar"), this);
    toolbar_->setObjectName(QStringLiteral("Room Analyzer Toolbar Identifier"));
    toolbar_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    addToolBar(toolbar_);
    const auto item = [this](const char* icon, const QString& label, const QString& tip, auto action) {
        QAction* a = toolbar_->addAction(ZEVOToolbarIcons::named(QLatin1String(icon)), label);
        a->setToolTip(tip);
        connect(a, &QAction::triggered, this, action);
        return a;
    };
    const auto spacer = [this] {
        auto* space = new QWidget(toolbar_);
        space->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        toolbar_->addWidget(space);
    };
    dataDrawerItem_ = item("TeSlSignalsDrawerIcon", tr("Data"), tr("Open the data drawer"),
                           [this] { setDrawerVisible(dataDrawer_, dataDrawer_->isHidden()); });
    controlsDrawerItem_ = item("TeSlControlsDrawerIcon", tr("Controls"), tr("Open the controls drawer"),
                               [this] { setDrawerVisible(controlsDrawer_, controlsDrawer_->isHidden()); });
    spacer();
    item("TeSlExportIcon", tr("Export"), tr("Export data to a file for use in another program"),
         [this] { exportData(this); });
    item("TeSlPrintIcon", tr("Print"), tr("Print Your Document"), [this] { printToolDisplay(this); });
    spacer();
    mouseCursorModeControl_ = new ZEVOSegmentedControl(toolbar_);
    mouseCursorModeControl_->setSegmentCount(3);
    mouseCursorModeControl_->setLabel(tr("Select"), 0);
    mouseCursorModeControl_->setLabel(tr("Pan"), 1);
    mouseCursorModeControl_->setLabel(tr("Zoom"), 2);
    mouseCursorModeControl_->QWidget::setToolTip(tr("Select, Pan, or Zoom with the mouse cursor."));
    mouseCursorModeControl_->setSelectedSegment(0);
    toolbar_->addWidget(mouseCursorModeControl_);
    connect(mouseCursorModeControl_, &ZEVOSegmentedControl::segmentSelected, this,
            [this](int mode) { setMouseCursorMode(mode); });
    spacer();
    infoDrawerItem_ = item("TeSlInfoDrawerIcon", tr("Info"), tr("Open the info drawer"),
                           [this] { setDrawerVisible(infoDrawer_, infoDrawer_->isHidden()); });
    // The panels' own close buttons go through the same rule.
    for (QDockWidget* drawer : {dataDrawer_, infoDrawer_, controlsDrawer_})
        connect(drawer, &QDockWidget::visibilityChanged, this, [this, drawer](bool) {
            if (drawer->isHidden() && isVisible())
                setDrawerVisible(drawer, false);
        });
}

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
    bool& flag = drawer == infoDrawer_ ? settings_.infoDrawer
        : drawer == dataDrawer_        ? settings_.dataDrawer
                                       : settings_.controlsDrawer;
    const bool changed = flag != visible || drawer->isHidden() == visible;
    flag = visible;
    drawer->setVisible(visible);
    if (item)
        item->setToolTip(tr(visible ? tips.open : tips.closed));
    if (changed)
        markProjectChanged();
}

void ZEVORoomAnalyzerWinController::toggleAllDrawers()
{
    const bool open = !settings_.infoDrawer && !settings_.dataDrawer;
    for (QDockWidget* drawer : {controlsDrawer_, infoDrawer_, dataDrawer_})
        setDrawerVisible(drawer, open);
}

int ZEVORoomAnalyzerWinController::mouseCursorMode() const
{
    return mouseCursorModeControl_ ? mouseCursorModeControl_->selectedSegment() : 0;
}

void ZEVORoomAnalyzerWinController::setMouseCursorMode(int mode)
{
    if (mode < 0 || mode > 3)
        return;
    if (mode < 3)
        mouseCursorModeControl_->setSelectedSegment(mode);
    if (ZEVOPlugInHost* host = ZEVOPlugInHost::shared()) {
        QAction* items[] = {host->mouseDataCursorMenuItem(), host->mousePanCursorMenuItem(),
                            host->mouseZoomCursorMenuItem(), host->mouseTrackballCursorMenuItem()};
        for (int i = 0; i < 4; ++i)
            if (items[i])
                items[i]->setChecked(i == mode);
    }
    plot_->setMouseCursorMode(mode);
}

bool ZEVORoomAnalyzerWinController::validateMenuItem(QAction* item)
{
    const QString title = item->text();
    if (startsWith(title, "Capture") || startsWith(title, "Export"))
        return true;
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
    if (startsWith(title, "Zoom Dis")) {
        item->setChecked(mode == 2);
        return true;
    }
    if (startsWith(title, "3D Track")) {
        item->setChecked(false);
        return false;
    }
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
    std::array<QAction*, 4> modes {};
    if (ZEVOPlugInHost* host = ZEVOPlugInHost::shared())
        modes = {host->mouseDataCursorMenuItem(), host->mousePanCursorMenuItem(), host->mouseZoomCursorMenuItem(),
                 host->mouseTrackballCursorMenuItem()};
    ZEVOAddMouseModeMenu(
        view, this, modes, [this](QAction* item) { mouseCursorModeAction(item); }, validate);
    view->addSeparator();
    ZEVOAddMenuItem(view, tr("Toggle All Panels"), QKeySequence(), this, [this](QAction*) { toggleAllDrawers(); });
    ZEVOValidateOnShow(view, this, validate);

    QMenu* tool = menuBar()->addMenu(tr("&Tool"));
    ZEVOAddMenuItem(tool, tr("Export Data…"), QKeySequence(), this, [this](QAction*) { exportData(this); });
    ZEVOValidateOnShow(tool, this, validate);
}

void ZEVORoomAnalyzerWinController::mouseCursorModeAction(QAction* item)
{
    const int mode = item ? ZEVOMouseModeForTitle(item->text()) : -1;
    if (mode >= 0)
        setMouseCursorMode(mode);
}

void ZEVORoomAnalyzerWinController::zoomIn(QAction* sender) { zoomBy(sender, true); }

void ZEVORoomAnalyzerWinController::zoomOut(QAction* sender) { zoomBy(sender, false); }

void ZEVORoomAnalyzerWinController::zoomBy(const QAction* sender, bool in)
{
    const ZEVOZoomChoice choice = ZEVOZoomChoiceFor(sender);
    if (choice.horizontal)
        plot_->linePlot()->zoomInHorizontally(in);
    if (choice.vertical)
        plot_->linePlot()->zoomInVertically(in);
}

void ZEVORoomAnalyzerWinController::stepCursor(std::size_t cursor, std::ptrdiff_t steps)
{
    plot_->moveCursor(cursor, steps);
    markProjectChanged();
}

void ZEVORoomAnalyzerWinController::cursorLeft() { stepCursor(0, -1); }
void ZEVORoomAnalyzerWinController::cursorRight() { stepCursor(0, 1); }
void ZEVORoomAnalyzerWinController::cursor2Left() { stepCursor(1, -1); }
void ZEVORoomAnalyzerWinController::cursor2Right() { stepCursor(1, 1); }
