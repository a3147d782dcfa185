#include "ZEVOLinePlotPointer.h"

#include "ZEVOMouseCursors.h"

namespace ZEVOLinePlotPointer {

// The plot's hot spots are those the 3-D view gives the same images.
QPoint hotSpot(const std::string& imageName, int imageWidth)
{
    return ZEVOMouseCursors::hotSpot3D(imageName, imageWidth);
}

QCursor cursorFor(int mode, bool option, bool shift, bool control)
{
    // choiceFor, not choiceFor3D: a mode past zoom is the crosshair here.
    return ZEVOMouseCursors::cursorFor3D(ZEVOMouseCursors::choiceFor(mode, option, shift, control));
}

} // namespace ZEVOLinePlotPointer
