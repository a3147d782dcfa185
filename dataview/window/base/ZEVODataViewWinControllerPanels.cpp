// The three side panels (the drawers of the design): signals on the left,
// information on the right, controls at the bottom. The toolbar is in the
// toolbar file.

#include "ZEVODataViewWinController.h"

#include "ZEVOInfoPanel.h"
#include "ZEVOWindowPlacement.h"

#include <QAction>
#include <QDockWidget>
#include <QScrollArea>
#include <QScrollBar>

namespace {

// A panel keeps its distance from the window's corners: `leading` from the
// top (side panels) or the left (bottom panel), `trailing` from the other
// end.
void setOffsets(QDockWidget* drawer, int leading, int trailing)
{
    if (!drawer)
        return;
    // The bottom area among the allowed ones marks the bottom panel. Margins go left, top, right,
    // bottom, so 12 and 12 become (12, 0, 12, 0) there, while 0 and 12 on a side panel become (0,
    // 0, 0, 12).
    if (drawer->allowedAreas() & Qt::BottomDockWidgetArea)
        drawer->setContentsMargins(leading, 0, trailing, 0);
    else
        drawer->setContentsMargins(0, leading, 0, trailing);
}

// A drawer content that opens at its tool's initial size and scrolls the
// controls it cannot show whole.
class DrawerScrollArea : public QScrollArea {
public:
    explicit DrawerScrollArea(QSize initial) : initial_(initial) {}
    // The hint replaces the one QScrollArea works out from its content, so the panel's first size
    // does not depend on how large the controls are.
    QSize sizeHint() const override { return initial_; }

private:
    QSize initial_;
};

} // namespace

// The toolbar comes before the panels because their set-up writes tool tips to the toolbar's
// items, and setDrawerOpen silently passes over an item that is not there.
void ZEVODataViewWinController::setupStandardWindow(const std::string& toolbarIdentifier)
{
    setupToolbarWithIdentifier(toolbarIdentifier);
    setupInfoDrawer();
    setupDataDrawer();
    setupControlsDrawer();
    // An archived size counts only when both sides are above 1, so a size that was never stored
    // leaves the window as it is.
    if (restoredFromArchive_ && contentWidth_ > 1.0f && contentHeight_ > 1.0f)
        resize(ZEVOWindowPlacement::fittedSize(contentWidth_, contentHeight_));
}

// The common end of the three visibility setters. The flag is a reference to the window's own
// member and is the state the toggles go by; it is kept even when there is no panel or no toolbar
// item.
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
        // The read-out panel sets its least size itself, as wide as its
        // widest line; any other content gets this one.
        if (!content->findChild<ZEVOInfoPanel*>())
            content->setMinimumSize(150, 100);
        content->setMaximumSize(800, 400);
    }
    // Passing the flag its own value is not idle: it brings the panel and the tool tip into line
    // with the state the window was given before set-up.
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

// The sizes are only stored here and take effect when setupControlsDrawer runs, so they have to be
// set before setupStandardWindow. A tool that sets none gets controls of a fixed 320 by 200.
void ZEVODataViewWinController::setControlsDrawerContentSizes(QSize initial, QSize minimum, QSize maximum)
{
    controlsDrawerSizes_ = DrawerContentSizes {initial, minimum, maximum};
}

// The panel width at which the controls need no sideways scrolling, or 0 when the controls do not
// sit in the scroll area.
int ZEVODataViewWinController::controlsDrawerFullWidth() const
{
    const auto* scroll = controlsDrawer_ ? qobject_cast<const QScrollArea*>(controlsDrawer_->widget()) : nullptr;
    if (!scroll || scroll->widget() != controlsView_)
        return 0;
    const QMargins offsets = controlsDrawer_->contentsMargins();
    // The vertical bar is counted even if it is not showing. Controls of 300, a bar of 14, no
    // frame and margins of 12 and 12 make 338.
    return controlsView_->minimumSizeHint().width() + scroll->verticalScrollBar()->sizeHint().width()
        + 2 * scroll->frameWidth() + offsets.left() + offsets.right();
}

void ZEVODataViewWinController::setupControlsDrawer()
{
    if (controlsDrawerSizes_ && controlsDrawer_ && controlsView_) {
        auto* scroll = qobject_cast<QScrollArea*>(controlsDrawer_->widget());
        // A second run finds the controls already inside the scroll area and only renews the size
        // limits instead of wrapping them again.
        if (!scroll || scroll->widget() != controlsView_) {
            scroll = new DrawerScrollArea(controlsDrawerSizes_->initial);
            scroll->setObjectName(QStringLiteral("controlsDrawerScroll"));
            scroll->setFrameShape(QFrame::NoFrame);
            // Lets the controls grow with the panel; otherwise they would keep their own size
            // within it.
            scroll->setWidgetResizable(true);
            // The drawer lets go of its content without deleting it.
            controlsDrawer_->setWidget(scroll);
            scroll->setWidget(controlsView_);
        }
        scroll->setMinimumSize(controlsDrawerSizes_->minimum);
        // Only the height is capped. The width of the stored maximum is not used, so the panel can
        // follow a wide window.
        scroll->setMaximumSize(QWIDGETSIZE_MAX, controlsDrawerSizes_->maximum.height());
    } else if (controlsView_) {
        controlsView_->setFixedSize(320, 200);
    }
    setControlsDrawerIsVisible(controlsDrawerIsVisible_);
    setOffsets(controlsDrawer_, 12, 12);
}

// Puts new controls in the panel and deletes the old content with its children, so pointers into
// the old content end here. The new controls sit in the dock directly; until setupControlsDrawer
// runs again they have no scroll area from it.
void ZEVODataViewWinController::setControlsView(QWidget* controls)
{
    // Without a panel the controls are not taken over and still belong to the caller.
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
    // One open panel is enough to make this a closing step: with only the info panel open, the
    // first call closes all three and the next opens all three.
    const bool open = !(infoDrawerIsVisible_ || controlsDrawerIsVisible_ || dataDrawerIsVisible_);
    setInfoDrawerIsVisible(open);
    setControlsDrawerIsVisible(open);
    setDataDrawerIsVisible(open);
}
