// The three side panels (the drawers of the design): signals on the left,
// information on the right, controls at the bottom. The toolbar is in the
// toolbar file.

#include "ZEVODataViewWinController.h"

#include "ZEVOWindowPlacement.h"

#include <QAction>
#include <QDockWidget>

namespace {

// A panel keeps its distance from the window's corners: `leading` from the
// top (side panels) or the left (bottom panel), `trailing` from the other
// end.
void setOffsets(QDockWidget* drawer, int leading, int trailing)
{
    // A panel this window does not have is skipped.
    if (!drawer)
        return;
    // Qt's margin order is left, top, right, bottom. A dock that may sit at the bottom gets side
    // margins, any other dock gets top and bottom ones. The test reads the allowed areas and not
    // the present position, so a side panel must not allow the bottom area.
    if (drawer->allowedAreas() & Qt::BottomDockWidgetArea)
        drawer->setContentsMargins(leading, 0, trailing, 0);
    else
        drawer->setContentsMargins(0, leading, 0, trailing);
}

} // namespace

// The toolbar comes first because each panel setup writes a tool tip to its toolbar item, and an
// item that is still null is skipped. The saved size is applied last, and only to a restored
// window whose width and height are both above 1.
void ZEVODataViewWinController::setupStandardWindow(const std::string& toolbarIdentifier)
{
    setupToolbarWithIdentifier(toolbarIdentifier);
    setupInfoDrawer();
    setupDataDrawer();
    setupControlsDrawer();
    if (restoredFromArchive_ && contentWidth_ > 1.0f && contentHeight_ > 1.0f)
        resize(ZEVOWindowPlacement::fittedSize(contentWidth_, contentHeight_));
}

// The flag is the state that the toggles read, and it is set even when there is no dock. The tool
// tip names what a click would do next, so an open panel gets closeTip. The project is marked as
// changed on each call, even if the state stays the same.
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
    // Passing the flag to its own setter brings the dock and the tool tip in line with the stored
    // state.
    setInfoDrawerIsVisible(infoDrawerIsVisible_);
    setOffsets(infoDrawer_, 0, 12);
}

void ZEVODataViewWinController::setupDataDrawer()
{
    if (QWidget* content = dataDrawer_ ? dataDrawer_->widget() : nullptr) {
        content->setMinimumSize(150, 100);
        content->setMaximumSize(400, 400);
    }
    setDataDrawerIsVisible(dataDrawerIsVisible_);
    setOffsets(dataDrawer_, 0, 12);
}

void ZEVODataViewWinController::setupControlsDrawer()
{
    if (controlsView_)
        controlsView_->setFixedSize(320, 200);
    setControlsDrawerIsVisible(controlsDrawerIsVisible_);
    setOffsets(controlsDrawer_, 12, 12);
}

void ZEVODataViewWinController::setControlsView(QWidget* controls)
{
    if (!controlsDrawer_ || !controls)
        return;
    // The old widget is fetched before setWidget replaces it, because the dock does not delete a
    // widget it gives up. controlsView_ points to the new widget before the old one is deleted.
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
    // One open panel is enough to close all three. With only the info panel open, the first call
    // closes everything and the next call opens all three.
    const bool open = !(infoDrawerIsVisible_ || controlsDrawerIsVisible_ || dataDrawerIsVisible_);
    setInfoDrawerIsVisible(open);
    setControlsDrawerIsVisible(open);
    setDataDrawerIsVisible(open);
}
