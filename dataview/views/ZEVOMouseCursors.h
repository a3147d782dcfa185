#pragma once
// The mouse-cursor images of the trace view's mouse modes: magnifiers for
// zoom (plus or minus, for both axes or one), the dolly for Option-pan, the
// open hand for pan and the crosshair for select and trackball.

#include <QCursor>
#include <QPoint>

#include <string>

namespace ZEVOMouseCursors {

struct Choice {
    enum class Kind { Image, OpenHand, Crosshair };
    Kind kind = Kind::Crosshair;
    std::string imageName; // for Kind::Image, e.g. "MagGlassPlusHorz.tiff"
};

// Mode 0 select, 1 pan, 2 zoom, 3 trackball, with the modifiers held. In
// zoom mode Shift picks the image before Control.
Choice choiceFor(int mode, bool option, bool shift, bool control);

// Hot spot of a named image of that width: the large images point at
// (26, 26) (the dolly at (26, 31)), the small ones at (6, 6) (dolly (6, 7)).
QPoint hotSpot(const std::string& imageName, int imageWidth);

// The cursor for a choice (images are drawn once and kept).
QCursor cursorFor(const Choice& choice);

} // namespace ZEVOMouseCursors
