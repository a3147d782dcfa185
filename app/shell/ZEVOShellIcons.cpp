/*
 * Maps image names to icons painted with QPainter. named() compares the name with each known one
 * in turn, wraps the matching paint routine in draw(), and passes a name it does not match to
 * ZEVOToolbarIcons. The shapes are laid out in coordinates from 0 to 64 with y growing downwards,
 * so new shapes should keep to that range. runningStateIcon() only picks one of two names and goes
 * through the same lookup.
 */
#include "ZEVOShellIcons.h"

#include "ZEVOToolbarIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>
#include <functional>

namespace {

// The std::function parameter lets a plain function such as toolsIcon and the lambdas below share
// one route to the icon.
QIcon draw(const std::function<void(QPainter&)>& paint) { return ZEVOToolbarIcons::drawn(paint); }

void applicationIcon(QPainter& p, bool running)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(20, 40, 70));
    p.drawRoundedRect(QRectF(4, 4, 56, 56), 12, 12);
    QPainterPath wave;
    for (int x = 0; x <= 44; ++x) {
        // One full sine period over 44 steps, shrinking as x grows. The minus sign makes the first
        // swing go up: x = 11 gives about 21.4, above the middle line at 32, and x = 33 gives
        // about 38.1, below it.
        const double y = 32 - 14 * std::sin(x / 44.0 * 2 * M_PI) * std::exp(-x / 40.0);
        // The first point must be a move, or the path would begin with a line from the origin.
        x == 0 ? wave.moveTo(10 + x, y) : wave.lineTo(10 + x, y);
    }
    p.setPen(QPen(QColor(0, 230, 230), 4, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawPath(wave);
    // The dot is drawn last so that it lies over the wave, and the pen is cleared so that it gets
    // no cyan outline.
    if (running) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(40, 200, 60));
        p.drawEllipse(QRectF(40, 40, 20, 20));
    }
}

void toolsIcon(QPainter& p)
{
    p.setPen(Qt::NoPen);
    const QColor colours[4] = {QColor(230, 80, 60), QColor(60, 170, 230), QColor(80, 200, 90), QColor(240, 190, 50)};
    for (int i = 0; i < 4; ++i) {
        p.setBrush(colours[i]);
        // i % 2 is the column and i / 2 the row, so i = 3 lands at (34, 34). A step of 28 with
        // squares of 24 leaves a gap of 4.
        p.drawRoundedRect(QRectF(6 + (i % 2) * 28, 6 + (i / 2) * 28, 24, 24), 5, 5);
    }
}

} // namespace

QIcon ZEVOShellIcons::named(const QString& name)
{
    if (name == QLatin1String("IOToolbarIcon"))
        return draw([](QPainter& p) {
            p.setPen(QPen(QColor(60, 60, 60), 4));
            p.setBrush(QColor(200, 200, 210));
            p.drawRoundedRect(QRectF(6, 14, 52, 36), 6, 6);
            p.setBrush(QColor(40, 40, 40));
            p.drawEllipse(QRectF(14, 24, 16, 16));
            p.drawEllipse(QRectF(34, 24, 16, 16));
        });
    if (name == QLatin1String("ToolsIcon32") || name == QLatin1String("ToolsIcon24"))
        return draw(toolsIcon);
    if (name == QLatin1String("TeSlDisplayPrefsIcon"))
        return draw([](QPainter& p) {
            p.setPen(QPen(QColor(60, 60, 60), 3));
            p.setBrush(QColor(15, 15, 15));
            p.drawRoundedRect(QRectF(6, 10, 52, 40), 4, 4);
            p.setPen(QPen(QColor(80, 80, 80), 1));
            // Three grid lines, at x = 19, 32 and 45, drawn before the trace so that it runs over
            // them.
            for (int i = 1; i < 4; ++i)
                p.drawLine(QPointF(6 + i * 13, 12), QPointF(6 + i * 13, 48));
            p.setPen(QPen(QColor(0, 230, 230), 3, Qt::SolidLine, Qt::RoundCap));
            p.drawPolyline(
                QPolygonF({QPointF(10, 40), QPointF(22, 24), QPointF(32, 34), QPointF(44, 18), QPointF(54, 26)}));
            p.setPen(QPen(QColor(90, 90, 90), 4));
            p.drawLine(QPointF(24, 56), QPointF(40, 56));
        });
    if (name == QLatin1String("NSApplicationIcon"))
        return draw([](QPainter& p) { applicationIcon(p, false); });
    if (name == QLatin1String("QuadrelIconAlt"))
        return draw([](QPainter& p) { applicationIcon(p, true); });
    if (name == QLatin1String("Noise DosimeterToolIcon"))
        return draw([](QPainter& p) {
            p.setPen(Qt::NoPen);
            const int heights[5] = {16, 28, 40, 30, 20};
            for (int i = 0; i < 5; ++i) {
                p.setBrush(i < 3 ? QColor(60, 190, 80) : QColor(230, 160, 40));
                // Subtracting the height from 56 puts all bars on one base line: a height of 40
                // starts at y = 16.
                p.drawRect(QRectF(8 + i * 10, 56 - heights[i], 8, heights[i]));
            }
        });
    if (name == QLatin1String("RoomAnalyzerToolIcon"))
        return draw([](QPainter& p) {
            p.setPen(QPen(QColor(80, 80, 80), 4));
            p.setBrush(Qt::NoBrush);
            p.drawRect(QRectF(8, 8, 48, 48));
            QPainterPath decay;
            decay.moveTo(12, 16);
            // The curve falls from y = 16 towards 52 and flattens out: about 38.8 at x = 10 and
            // 51.3 at x = 40, inside the frame.
            for (int x = 0; x <= 40; ++x)
                decay.lineTo(12 + x, 16 + 36 * (1 - std::exp(-x / 10.0)));
            p.setPen(QPen(QColor(30, 120, 220), 4));
            p.drawPath(decay);
        });
    // The lambda keeps a bool and not the name, so it does not depend on the caller's string. Both
    // images share the disc and the horizontal bar.
    if (name == QLatin1String("Add") || name == QLatin1String("Delete"))
        return draw([plus = name == QLatin1String("Add")](QPainter& p) {
            p.setPen(Qt::NoPen);
            p.setBrush(plus ? QColor(60, 160, 70) : QColor(200, 60, 50));
            p.drawEllipse(QRectF(6, 6, 52, 52));
            p.setPen(QPen(Qt::white, 8, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(18, 32), QPointF(46, 32));
            if (plus)
                p.drawLine(QPointF(32, 18), QPointF(32, 46));
        });
    // The images the tool windows share.
    return ZEVOToolbarIcons::named(name);
}

QIcon ZEVOShellIcons::runningStateIcon(bool running)
{
    return named(running ? QStringLiteral("QuadrelIconAlt") : QStringLiteral("NSApplicationIcon"));
}
