// The toolbar (a button per panel, export, print and the mouse mode), the
// three panels and their open and close rules, menu validation and the
// mouse modes.

#include "ZEVORoomAnalyzerWinController.h"

#include "ZEVOLinePlot.h"
#include "ZEVOPlotView.h"
#include "ZEVOPlugInHost.h"
#include "ZEVOSegmentedControl.h"
#include "ZEVOToolbarIcons.h"

#include <QAction>
#include <QDockWidget>
#include <QToolBar>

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
