/*
 * Turns a mode number and the modifier keys into a cursor in two steps: choiceFor or choiceFor3D
 * picks a system shape or an image name, then cursorFor or cursorFor3D builds the cursor. Images
 * are drawn here by name rather than loaded, and each is kept after its first use. The plain and
 * 3D paths share the drawings and differ in their hot spots, so a choice from choiceFor3D belongs
 * with cursorFor3D.
 */
#include "ZEVOMouseCursors.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <functional>
#include <map>

namespace ZEVOMouseCursors {

// Shift wins over control when both are down. Mode 2 with option and shift gives
// "MagGlassMinusHorz.tiff"; with no keys it gives "MagGlassPlus.tiff". The names must keep these
// words, because hotSpot and drawImage search for them.
Choice choiceFor(int mode, bool option, bool shift, bool control)
{
    if (mode == 2) {
        const char* sign = option ? "Minus" : "Plus";
        const char* axis = shift ? "Horz" : (control ? "Vert" : "");
        return {Choice::Kind::Image, std::string("MagGlass") + sign + axis + ".tiff"};
    }
    if (mode == 1)
        return option ? Choice {Choice::Kind::Image, "Dolly.tiff"} : Choice {Choice::Kind::OpenHand, {}};
    return {Choice::Kind::Crosshair, {}};
}

QPoint hotSpot(const std::string& imageName, int imageWidth)
{
    if (imageName == "Dolly.tiff")
        return imageWidth > 24 ? QPoint(26, 31) : QPoint(6, 7);
    const bool vertical = imageName.find("Vert") != std::string::npos;
    const int limit = vertical ? 24 : 16;
    // Images drawn here are 16 wide, which is not above either limit, so they get (6, 6), the
    // centre of the lens in drawImage. The far point serves larger images.
    return imageWidth > limit ? QPoint(26, 26) : QPoint(6, 6);
}

Choice choiceFor3D(int mode, bool option, bool shift, bool control)
{
    if (mode == 3)
        return {Choice::Kind::Image, "Trackball.tiff"};
    return choiceFor(mode, option, shift, control);
}

QPoint hotSpot3D(const std::string& imageName, int imageWidth)
{
    if (imageName == "Dolly.tiff")
        return imageWidth > 24 ? QPoint(31, 26) : QPoint(7, 6);
    // For the 16-wide drawing this is (7, 8), within half a pixel of the ball's centre at (7.5,
    // 8).
    if (imageName == "Trackball.tiff")
        return imageWidth > 24 ? QPoint(29, 33) : QPoint(7, 8);
    return hotSpot(imageName, imageWidth);
}

namespace {

constexpr int kImageSize = 16;

// A double arrow along one axis through (cx, cy).
void arrow(QPainter& p, bool horizontal, double cx, double cy, double half)
{
    QPainterPath path;
    if (horizontal) {
        path.moveTo(cx - half, cy);
        path.lineTo(cx + half, cy);
        // Each head is one stroke through the tip, reaching 2 back and 2 to either side.
        path.moveTo(cx - half + 2, cy - 2);
        path.lineTo(cx - half, cy);
        path.lineTo(cx - half + 2, cy + 2);
        path.moveTo(cx + half - 2, cy - 2);
        path.lineTo(cx + half, cy);
        path.lineTo(cx + half - 2, cy + 2);
    } else {
        path.moveTo(cx, cy - half);
        path.lineTo(cx, cy + half);
        path.moveTo(cx - 2, cy - half + 2);
        path.lineTo(cx, cy - half);
        path.lineTo(cx + 2, cy - half + 2);
        path.moveTo(cx - 2, cy + half - 2);
        path.lineTo(cx, cy + half);
        path.lineTo(cx + 2, cy + half - 2);
    }
    p.drawPath(path);
}

// Black strokes with a white rim, so the cursor shows on any background.
void strokeTwice(QPainter& p, const std::function<void(QPainter&)>& draw)
{
    // The order matters: the wide white stroke goes first and the black one on top leaves 0.9 of
    // white on each side. draw runs twice, so it must not set a pen of its own.
    p.setPen(QPen(Qt::white, 3.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    draw(p);
    p.setPen(QPen(Qt::black, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    draw(p);
}

QPixmap drawImage(const std::string& name)
{
    QPixmap pixmap(kImageSize, kImageSize);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    if (name == "Trackball.tiff") {
        strokeTwice(p, [](QPainter& q) {
            q.drawEllipse(QPointF(7.5, 8.0), 5.5, 5.5);
            // Angles are in sixteenths of a degree, counter-clockwise from three o'clock: this arc
            // is the lower half of a flat ellipse, the next the left half of a narrow one.
            q.drawArc(QRectF(2.0, 5.5, 11.0, 5.0), 0, -180 * 16);
            q.drawArc(QRectF(5.0, 2.5, 5.0, 11.0), 90 * 16, 180 * 16);
        });
        return pixmap;
    }
    if (name == "Dolly.tiff") {
        strokeTwice(p, [](QPainter& q) {
            q.drawRect(QRectF(3.5, 4.5, 5, 5));
            arrow(q, false, 12.0, 7.0, 5.5);
        });
        return pixmap;
    }
    // Any name not handled above is drawn as a magnifier: a plus unless it contains "Minus", with
    // an arrow for "Horz" or "Vert".
    const bool minus = name.find("Minus") != std::string::npos;
    const bool horz = name.find("Horz") != std::string::npos;
    const bool vert = name.find("Vert") != std::string::npos;
    strokeTwice(p, [&](QPainter& q) {
        q.drawEllipse(QPointF(6.0, 6.0), 4.5, 4.5);
        q.drawLine(QPointF(9.5, 9.5), QPointF(14.5, 14.5));
        q.drawLine(QPointF(4.0, 6.0), QPointF(8.0, 6.0));
        if (!minus)
            q.drawLine(QPointF(6.0, 4.0), QPointF(6.0, 8.0));
        // The arrow runs from x 8.5 to 15.5 and the vertical one from y 0.5 to 7.5, so both stay
        // inside the 16 pixels.
        if (horz)
            arrow(q, true, 12.0, 2.5, 3.5);
        if (vert)
            arrow(q, false, 13.5, 4.0, 3.5);
    });
    return pixmap;
}

QCursor cursorWith(const Choice& choice, QPoint (*hotSpotOf)(const std::string&, int))
{
    switch (choice.kind) {
    case Choice::Kind::OpenHand: return QCursor(Qt::OpenHandCursor);
    case Choice::Kind::Crosshair: return QCursor(Qt::CrossCursor);
    case Choice::Kind::Image: break;
    }
    // Keyed by name alone: the hot spot is worked out on each call, so both kinds of cursor can
    // use one pixmap. QPixmap belongs to the GUI thread, and so do calls to this function.
    static std::map<std::string, QPixmap> images;
    auto it = images.find(choice.imageName);
    if (it == images.end())
        it = images.emplace(choice.imageName, drawImage(choice.imageName)).first;
    const QPoint hot = hotSpotOf(choice.imageName, it->second.width());
    return QCursor(it->second, hot.x(), hot.y());
}

} // namespace

QCursor cursorFor(const Choice& choice) { return cursorWith(choice, hotSpot); }

QCursor cursorFor3D(const Choice& choice) { return cursorWith(choice, hotSpot3D); }

} // namespace ZEVOMouseCursors
