#pragma once
// The line plot's pointer: the trace views' images ("Dolly.tiff", the
// magnifiers), with the plot's own hot spots.

#include <QCursor>
#include <QPoint>

#include <string>

namespace ZEVOLinePlotPointer {

// The dolly points at (31, 26) when wider than 24, else (7, 6); the
// magnifiers at (26, 26) when wider than 24 (the vertical ones) or 16 (the
// others), else (6, 6).
QPoint hotSpot(const std::string& imageName, int imageWidth);

// Mode 0 data cursors, 1 pan (Option: dolly), 2 zoom; any other mode the
// crosshair.
QCursor cursorFor(int mode, bool option, bool shift, bool control);

} // namespace ZEVOLinePlotPointer
