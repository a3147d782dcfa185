// The toolbar and the three side panels (the drawers of the design): signals
// on the left, information on the right, controls at the bottom.

#include "ZEVODataViewWinController.h"

#include "ZEVOPlugInHost.h"
#include "ZEVOWindowPlacement.h"

#include <QAction>
#include <QDockWidget>
#include <QSizePolicy>
#include <QToolBar>

namespace {

QWidget* flexibleSpace(QWidget* parent)
{
    auto* space = new QWidget(parent);
    space->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    return space;
}

} // namespace

void ZEVODataViewWinController::setupStandardWindow(const std::string& toolbarIdentifier)
{
    setupToolbarWithIdentifier(toolbarIdentifier);
    setupInfoDrawer();
    setupDataDrawer();
    setupControlsDrawer();
    if (restoredFromArchive_ && contentWidth_ > 1.0f && contentHeight_ > 1.0f)
        resize(ZEVOWindowPlacement::fittedSize(contentWidth_, contentHeight_));
}

QAction* ZEVODataViewWinController::addToolbarItem(const std::string& identifier, const std::string& label,
                                                   const std::string& paletteLabel, const std::string& toolTip,
                                                   std::function<void()> action)
{
    auto* item = new QAction(QString::fromStdString(label), this);
    item->setObjectName(QString::fromStdString(identifier));
    item->setIconText(QString::fromStdString(paletteLabel));
    item->setToolTip(QString::fromStdString(toolTip));
    if (action)
        connect(item, &QAction::triggered, this, [action = std::move(action)] { action(); });
    toolbarItems_[identifier] = item;
    return item;
}

QAction* ZEVODataViewWinController::toolbarItem(const std::string& identifier) const
{
    const auto it = toolbarItems_.find(identifier);
    return it == toolbarItems_.end() ? nullptr : it->second;
}

void ZEVODataViewWinController::setupToolbarWithIdentifier(const std::string& identifier)
{
    openInfoDrawerToolbarItem_ =
        addToolbarItem(kInfoDrawerItem, "Info", "Info Drawer", "Open the info drawer", [this] { toggleInfoDrawer(); });
    openDataDrawerToolbarItem_ = addToolbarItem(kDataDrawerItem, "Signals", "Signals Drawer", "Open the signals drawer",
                                                [this] { toggleDataDrawer(); });
    openControlsDrawerToolbarItem_ = addToolbarItem(kControlsDrawerItem, "Controls", "Controls Drawer",
                                                    "Open the controls drawer", [this] { toggleControlsDrawer(); });
    addToolbarItem(kDisplayPrefsItem, "Display", "Display Prefs", "Open the display preferences", [] {
        if (ZEVOPlugInHost* application = ZEVOPlugInHost::shared())
            application->openPreferencesWindowWithDisplay();
    });
    const bool running = toolIsRunning();
    runAnalyzerToolbarItem_ =
        addToolbarItem(kStartAnalyzerItem, running ? "Stop" : "Start", running ? "Stop Analyzer" : "Start Analyzer",
                       running ? "Stop the analyzer" : "Start the analyzer", {});
    // The action is the sender, so the start counts as the user's.
    connect(runAnalyzerToolbarItem_, &QAction::triggered, this, [this] { toggleAnalyzer(runAnalyzerToolbarItem_); });
    addToolbarItem(kCaptureDataItem, "Capture", "Capture Data", "Capture current data into the project",
                   [this] { captureCurrentData(this); });
    addToolbarItem(kExportDataItem, "Export", "Export Data", "Export data to a file for use in another program",
                   [this] { exportData(this); });

    delete toolbar_;
    toolbar_ = new QToolBar(this);
    toolbar_->setObjectName(QString::fromStdString(identifier));
    toolbar_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    toolbar_->addAction(openDataDrawerToolbarItem_);
    toolbar_->addAction(openControlsDrawerToolbarItem_);
    toolbar_->addWidget(flexibleSpace(toolbar_));
    toolbar_->addAction(runAnalyzerToolbarItem_);
    toolbar_->addAction(toolbarItem(kCaptureDataItem));
    toolbar_->addAction(toolbarItem(kExportDataItem));
    toolbar_->addWidget(flexibleSpace(toolbar_));
    toolbar_->addAction(openInfoDrawerToolbarItem_);
    addToolBar(Qt::TopToolBarArea, toolbar_);
    if (restoredFromArchive_)
        toolbar_->setVisible(toolbarIsVisible_);
}

void ZEVODataViewWinController::setDrawerOpen(QDockWidget* drawer, bool& flag, QAction* item, bool open,
                                              const char* closeTip, const char* openTip)
{
    if (drawer)
        drawer->setVisible(open);
    flag = open;
    if (item)
        item->setToolTip(QString::fromUtf8(open ? closeTip : openTip));
    markProjectChanged();
}

void ZEVODataViewWinController::setupInfoDrawer()
{
    if (QWidget* content = infoDrawer_ ? infoDrawer_->widget() : nullptr) {
        content->setMinimumSize(150, 100);
        content->setMaximumSize(800, 400);
    }
    setInfoDrawerIsVisible(infoDrawerIsVisible_);
}

void ZEVODataViewWinController::setupDataDrawer()
{
    if (QWidget* content = dataDrawer_ ? dataDrawer_->widget() : nullptr) {
        content->setMinimumSize(150, 100);
        content->setMaximumSize(400, 400);
    }
    setDataDrawerIsVisible(dataDrawerIsVisible_);
}

void ZEVODataViewWinController::setupControlsDrawer()
{
    if (controlsView_)
        controlsView_->setFixedSize(320, 200);
    setControlsDrawerIsVisible(controlsDrawerIsVisible_);
}

void ZEVODataViewWinController::setControlsView(QWidget* controls)
{
    if (!controlsDrawer_ || !controls)
        return;
    QWidget* previous = controlsDrawer_->widget();
    controlsDrawer_->setWidget(controls);
    controlsView_ = controls;
    delete previous;
}

void ZEVODataViewWinController::setInfoDrawerIsVisible(bool visible)
{
    setDrawerOpen(infoDrawer_, infoDrawerIsVisible_, openInfoDrawerToolbarItem_, visible, "Close the Info Drawer",
                  "Open the Info Drawer");
}

void ZEVODataViewWinController::setDataDrawerIsVisible(bool visible)
{
    setDrawerOpen(dataDrawer_, dataDrawerIsVisible_, openDataDrawerToolbarItem_, visible, "Close the Signal Drawer",
                  "Open the Signal Drawer");
}

void ZEVODataViewWinController::setControlsDrawerIsVisible(bool visible)
{
    setDrawerOpen(controlsDrawer_, controlsDrawerIsVisible_, openControlsDrawerToolbarItem_, visible,
                  "Close the Controls Drawer", "Open the Controls Drawer");
}

void ZEVODataViewWinController::openInfoDrawer() { setInfoDrawerIsVisible(true); }
void ZEVODataViewWinController::closeInfoDrawer() { setInfoDrawerIsVisible(false); }
void ZEVODataViewWinController::toggleInfoDrawer() { setInfoDrawerIsVisible(!infoDrawerIsVisible_); }
void ZEVODataViewWinController::openDataDrawer() { setDataDrawerIsVisible(true); }
void ZEVODataViewWinController::closeDataDrawer() { setDataDrawerIsVisible(false); }
void ZEVODataViewWinController::toggleDataDrawer() { setDataDrawerIsVisible(!dataDrawerIsVisible_); }
void ZEVODataViewWinController::openControlsDrawer() { setControlsDrawerIsVisible(true); }
void ZEVODataViewWinController::closeControlsDrawer() { setControlsDrawerIsVisible(false); }
void ZEVODataViewWinController::toggleControlsDrawer() { setControlsDrawerIsVisible(!controlsDrawerIsVisible_); }

void ZEVODataViewWinController::toggleAllDrawers()
{
    const bool open = !(infoDrawerIsVisible_ || controlsDrawerIsVisible_ || dataDrawerIsVisible_);
    setInfoDrawerIsVisible(open);
    setControlsDrawerIsVisible(open);
    setDataDrawerIsVisible(open);
}
