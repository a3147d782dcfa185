// The window's side of its plot: the mouse mode, the cursors and the traces
// of their horizontal bars, zoom by menu, trace colours and the display
// settings of the preferences window. The pan bars are in the views file.

#include "ZEVODataViewWinController.h"

#include "ColorDefaults.h"
#include "ZEVOOpenGLDataView.h"
#include "ZEVOPlugInHost.h"
#include "ZEVOQuartzAxisView.h"
#include "ZEVOSegmentedControl.h"
#include "ZEVOWindowMenus.h"

#include <QAction>
#include <QComboBox>
#include <QKeySequence>

#include <algorithm>
#include <array>

// ---- mouse mode ------------------------------------------------------------

int ZEVODataViewWinController::mouseCursorMode() const
{
    // The control may start at a later mode than 0, so its segments are offset: with
    // firstMouseCursorMode_ at 1, segment 2 is mode 3. No control or no selected segment gives -1.
    const int segment = mouseCursorModeControl_ ? mouseCursorModeControl_->selectedSegment() : -1;
    return segment < 0 ? -1 : segment + firstMouseCursorMode_;
}

// Works in both directions. A menu item sets the control by its title; any other sender means the
// control already holds the new mode, and the menu ticks follow it. Either way the view then gets
// the mode read back from the control.
void ZEVODataViewWinController::mouseCursorModeAction(QObject* sender)
{
    if (!mouseCursorModeControl_)
        return;
    // The toolbar item is a QAction too and has to be excluded, or its text would be looked up as
    // the title of a mode.
    if (auto* item = qobject_cast<QAction*>(sender); item && sender != toolbarItem(kMouseCursorModeItem)) {
        // A mode the control does not offer leaves it as it is.
        const int mode = ZEVOMouseModeForTitle(item->text());
        // Undoes the offset of mouseCursorMode(). With a first mode of 1, mode 0 gives segment -1
        // and is refused.
        const int segment = mode - firstMouseCursorMode_;
        if (mode >= 0 && segment >= 0 && segment < mouseCursorModeControl_->segmentCount())
            mouseCursorModeControl_->setSelectedSegment(segment);
    } else {
        const int mode = mouseCursorMode();
        if (mode >= 0 && mode < 4) {
            const std::array<QAction*, 4> items = applicationModeItems();
            // All four items are set, not just the new one, so the tick of the previous mode goes
            // away. The array position is the mode number.
            for (int i = 0; i < 4; ++i) {
                if (QAction* modeItem = items[std::size_t(i)]) {
                    // An action shows a tick only if it is checkable, so this comes first.
                    modeItem->setCheckable(true);
                    modeItem->setChecked(i == mode);
                }
            }
        }
    }
    if (openGLDataView_)
        openGLDataView_->setMouseCursorMode(mouseCursorMode());
}

// ---- zoom ---------------------------------------------------------------------

void ZEVODataViewWinController::zoomIn(QAction* sender) { zoomBy(sender, true); }

void ZEVODataViewWinController::zoomOut(QAction* sender) { zoomBy(sender, false); }

// The sender decides the axes, which may be both or neither; the flag gives the direction, so the
// view's zoomIn calls also zoom out when it is false.
void ZEVODataViewWinController::zoomBy(const QAction* sender, bool in)
{
    if (!openGLDataView_)
        return;
    const ZEVOZoomChoice choice = ZEVOZoomChoiceFor(sender);
    if (choice.horizontal)
        openGLDataView_->zoomInHorizontally(in);
    if (choice.vertical)
        openGLDataView_->zoomInVertically(in);
}

// ---- cursors ------------------------------------------------------------------

void ZEVODataViewWinController::cursorLeft()
{
    if (openGLDataView_)
        openGLDataView_->moveCursor(0u, -1);
    // The project is marked even when there is no view to move the cursor in.
    markProjectChanged();
}

void ZEVODataViewWinController::cursorRight()
{
    if (openGLDataView_)
        openGLDataView_->moveCursor(0u, 1);
    markProjectChanged();
}

// Either popup may be null. Each call connects the popups it is given, so pass a popup only once,
// or one choice would run the action twice.
void ZEVODataViewWinController::setHorizontalCursorBarPopups(QComboBox* cursor1, QComboBox* cursor2)
{
    horizontalCursorBarPopup1_ = cursor1;
    horizontalCursorBarPopup2_ = cursor2;
    for (QComboBox* popup : {cursor1, cursor2}) {
        // activated is sent for a choice by the user, not for setCurrentIndex, so refilling the
        // popups does not move the bars.
        if (popup)
            connect(popup, &QComboBox::activated, this, [this, popup] { horizontalCursorBarPopupAction(popup); });
    }
    updateHorizontalCursorBarPopups();
}

void ZEVODataViewWinController::updateHorizontalCursorBarPopups()
{
    QStringList titles {QStringLiteral("Off")};
    for (std::uint32_t i = 0; i < numSelectedLiveSources(); ++i) {
        if (ZVODataChannelCore* channel = liveDataChannel(i))
            titles << QString::fromStdString(channel->label());
    }
    // Captured sources come after the live ones in this list, so the loop starts at the live
    // count. One without a label still gets an empty title, which keeps those after it in place.
    const auto& sources = selectedDataSources();
    for (std::size_t i = numSelectedLiveSources(); i < sources.size(); ++i) {
        const auto* captured = dynamic_cast<const ZVODataChannelCore*>(sources[i]);
        titles << (captured ? QString::fromStdString(captured->label()) : QString());
    }
    for (QComboBox* popup : {horizontalCursorBarPopup1_, horizontalCursorBarPopup2_}) {
        if (!popup)
            continue;
        // Has to be read before clear(), which resets the index to -1.
        const int remembered = popup->currentIndex();
        // Refilling changes the current index several times; blocked until the end of this pass,
        // none of that reaches listeners.
        const QSignalBlocker blocker(popup);
        popup->clear();
        // Adding to an empty box makes item 0 current, so a remembered index that no longer fits
        // falls back to "Off". With two sources, 2 is restored and 3 is not.
        popup->addItems(titles);
        // Taken as unsigned, "none" (-1) is past every source.
        if (static_cast<std::uint32_t>(remembered) <= numSelectedDataSources())
            popup->setCurrentIndex(remembered);
    }
}

void ZEVODataViewWinController::horizontalCursorBarPopupAction(QObject* sender)
{
    auto* popup = qobject_cast<QComboBox*>(sender);
    if (!popup || (popup != horizontalCursorBarPopup1_ && popup != horizontalCursorBarPopup2_))
        return;
    // Taking off one for the "Off" item turns it into -1, meaning no trace, and the first source
    // into 0. The last argument tells the two bars apart.
    if (openGLDataView_)
        openGLDataView_->setHorzCursorBarIndex(popup->currentIndex() - 1, popup == horizontalCursorBarPopup1_ ? 0 : 1);
}

// ---- colours and display settings ------------------------------------------------

void ZEVODataViewWinController::setColor(const std::array<float, 4>& color, std::uint32_t channel)
{
    // The window keeps no copy of the colour. Set before there is a view, it is dropped, as are
    // the other settings below that go to the view.
    if (openGLDataView_)
        openGLDataView_->setColor(color, channel);
}

std::array<float, 4> ZEVODataViewWinController::getColorForChannel(std::uint32_t channel) const
{
    // Four zeros when there is no view to ask.
    return openGLDataView_ ? openGLDataView_->getColorForTrace(channel) : std::array<float, 4> {};
}

void ZEVODataViewWinController::setBackgroundColor(const tsl::Color& color)
{
    if (openGLDataView_)
        openGLDataView_->setBackgroundColor(color);
}

void ZEVODataViewWinController::setSelectionColor(const tsl::Color& color)
{
    if (openGLDataView_)
        openGLDataView_->setSelectionColor(color);
}

void ZEVODataViewWinController::setGridColor(const tsl::Color& color)
{
    if (openGLDataView_)
        openGLDataView_->setGridColor(color);
}

void ZEVODataViewWinController::setTextColor(const tsl::Color& color)
{
    for (ZEVOQuartzAxisView* axis : {horizontalAxisView_, verticalAxisView_}) {
        if (!axis)
            continue;
        axis->setTextColor(color);
        // Both flags are set before update(), so the redraw it asks for makes the title and the
        // values anew in the new colour.
        axis->setShouldUpdateAxisTitleString(true);
        axis->setShouldUpdateAxisValues(true);
        axis->update();
    }
}

void ZEVODataViewWinController::setTextBackgroundColor(const tsl::Color& color)
{
    // Unlike the text colour and the font, the background also goes to the corner between the
    // axes.
    for (ZEVOQuartzAxisView* axis : {horizontalAxisView_, verticalAxisView_, cornerAxisView_}) {
        if (axis)
            axis->setTextBackgroundColor(color);
    }
}

void ZEVODataViewWinController::setFont(const QFont& font)
{
    for (ZEVOQuartzAxisView* axis : {horizontalAxisView_, verticalAxisView_}) {
        if (axis)
            axis->setFont(font);
    }
}

void ZEVODataViewWinController::setGridWidth(float width)
{
    if (openGLDataView_)
        openGLDataView_->setGridWidth(width);
}

void ZEVODataViewWinController::setCursorWidth(float width)
{
    if (openGLDataView_)
        openGLDataView_->setCursorWidth(width);
}

void ZEVODataViewWinController::setTrWidth(float width)
{
    if (openGLDataView_)
        openGLDataView_->setTraceWidth(width);
}

void ZEVODataViewWinController::setTraceDecimationType(std::uint32_t type)
{
    // Passed on as a plain number without a range check here; the threshold below is set
    // separately.
    if (openGLDataView_)
        openGLDataView_->setTraceDecimationType(type);
}

void ZEVODataViewWinController::setTraceDecimationThreshold(float threshold)
{
    if (openGLDataView_)
        openGLDataView_->setDecimationThreshold(threshold);
}

void ZEVODataViewWinController::openDisplayPrefs()
{
    if (ZEVOPlugInHost* application = ZEVOPlugInHost::shared())
        application->openPreferencesWindowWithDisplay();
}
