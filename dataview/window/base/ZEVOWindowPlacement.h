#pragma once
// Where a window restored from a project goes: its stored frame, already
// made finite (ZEVOArchivedGeometry), fitted to the screens there are now,
// so that a damaged or foreign project never asks the window system for a
// window larger than the desktop or one out of reach. Main thread.

#include <QPoint>
#include <QSize>

namespace ZEVOWindowPlacement {

// At most the size of the screens' available area, at least 1 × 1.
QSize fittedSize(float width, float height);
// The top left corner of a window of that size, inside the available area.
QPoint fittedPosition(float x, float y, const QSize& size);

} // namespace ZEVOWindowPlacement
