#pragma once
// The mouse-cursor images of the trace view's mouse modes: magnifiers for
// zoom (plus or minus, for both axes or one), the dolly for Option-pan, the
// open hand for pan and the crosshair for select and trackball (the 3-D
// view has a trackball image).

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

// The 3-D view's: mode 3 is "Trackball.tiff", and its hot spots are its
// own: the dolly (7, 6) / (31, 26) past a width of 24, the magnifiers
// (6, 6) / (26, 26) past 16 (24 for the vertical ones), the trackball
// (7, 8) / (29, 33) past 24.
Choice choiceFor3D(int mode, bool option, bool shift, bool control);
QPoint hotSpot3D(const std::string& imageName, int imageWidth);
QCursor cursorFor3D(const Choice& choice);

} // namespace ZEVOMouseCursors
