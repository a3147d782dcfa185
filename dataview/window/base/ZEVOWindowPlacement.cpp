/*
 * Clamps a stored size or position to the primary screen's virtual desktop, read afresh on each
 * call.
 */
#include "ZEVOWindowPlacement.h"

#include "ZEVOArchivedGeometry.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>

#include <algorithm>

namespace {

QRect availableArea()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableVirtualGeometry() : QRect(0, 0, 1920, 1080);
}

} // namespace

QSize ZEVOWindowPlacement::fittedSize(float width, float height)
{
    const QRect area = availableArea();
    const int w = int(ZEVOArchivedGeometry::size(width));
    const int h = int(ZEVOArchivedGeometry::size(height));
    // The inner max keeps clamp's upper bound from falling below 1 when the area is empty.
    return {std::clamp(w, 1, std::max(1, area.width())), std::clamp(h, 1, std::max(1, area.height()))};
}

QPoint ZEVOWindowPlacement::fittedPosition(float x, float y, const QSize& size)
{
    const QRect area = availableArea();
    const int left = int(ZEVOArchivedGeometry::position(x));
    const int top = int(ZEVOArchivedGeometry::position(y));
    // With left 0, width 1920 and a 500 wide window, x ends at 1420; a window wider than the area
    // gets area.left().
    return {std::clamp(left, area.left(), std::max(area.left(), area.right() + 1 - size.width())),
            std::clamp(top, area.top(), std::max(area.top(), area.bottom() + 1 - size.height()))};
}
