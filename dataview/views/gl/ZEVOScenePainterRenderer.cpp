#include "ZEVOScenePainterRenderer.h"

#include "ZEVOTraceScene.h"

#include <QPainter>
#include <QPen>
#include <QPolygonF>
#include <QRectF>
#include <QVector>

#include <algorithm>
#include <cmath>

namespace ZEVOScenePainterRenderer {

namespace {

struct Mapping {
    double left, bottom, scaleX, scaleY, targetLeft, targetBottom;

    QPointF map(float x, float y) const
    {
        return {targetLeft + (x - left) * scaleX, targetBottom - (y - bottom) * scaleY};
    }
};

QColor colorOf(const ZEVOSceneColor& c)
{
    return QColor::fromRgbF(std::clamp(c.r, 0.0f, 1.0f), std::clamp(c.g, 0.0f, 1.0f), std::clamp(c.b, 0.0f, 1.0f),
                            std::clamp(c.a, 0.0f, 1.0f));
}

// A GL stipple (bit 0 first, `factor` pixels a bit) as a dash pattern in
// pen widths, with the offset of its leading gap.
void applyStipple(QPen& pen, std::uint16_t pattern, int factor, float width)
{
    QVector<qreal> dashes;
    bool on = true;
    int run = 0;
    int leadingGap = 0;
    int bit = 0;
    while (bit < 16 && !(pattern >> bit & 1u)) {
        ++leadingGap;
        ++bit;
    }
    if (bit == 16)
        return; // all gaps: nothing would show; draw it solid
    for (int n = 0; n < 16; ++n, bit = (bit + 1) % 16) {
        const bool set = pattern >> bit & 1u;
        if (set == on) {
            ++run;
            continue;
        }
        dashes.push_back(run);
        on = set;
        run = 1;
    }
    dashes.push_back(run);
    if (dashes.size() % 2)
        dashes.push_back(0);
    const qreal unit = factor / std::max(1.0f, width);
    for (qreal& d : dashes)
        d *= unit;
    pen.setDashPattern(dashes);
    // The pattern starts `leadingGap` bits into a gap: shift it back.
    qreal total = 0;
    for (qreal d : dashes)
        total += d;
    pen.setDashOffset(total - leadingGap * unit);
}

// Cuts the segment a-b to the rectangle (Liang-Barsky); false when nothing
// of it lies inside or a point is not finite. QPainter dashes and strokes a
// line over its whole length, so one reaching 1e30 pixels away would keep
// it busy for good.
bool clipSegment(QPointF& a, QPointF& b, const QRectF& r)
{
    if (!std::isfinite(a.x()) || !std::isfinite(a.y()) || !std::isfinite(b.x()) || !std::isfinite(b.y()))
        return false;
    const double dx = b.x() - a.x();
    const double dy = b.y() - a.y();
    double t0 = 0.0;
    double t1 = 1.0;
    int side0 = -1;
    int side1 = -1;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x() - r.left(), r.right() - a.x(), a.y() - r.top(), r.bottom() - a.y()};
    const double edge[4] = {r.left(), r.right(), r.top(), r.bottom()};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0.0) {
            if (q[i] < 0.0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0.0 && t > t0) {
            t0 = t;
            side0 = i;
        } else if (p[i] > 0.0 && t < t1) {
            t1 = t;
            side1 = i;
        }
        if (t0 > t1)
            return false;
    }
    // A cut end lies on its edge exactly: interpolating from a point 1e30
    // away would lose every digit of it.
    const auto at = [&](double t, int side) {
        QPointF point(a.x() + t * dx, a.y() + t * dy);
        if (side == 0 || side == 1)
            point.setX(edge[side]);
        else if (side == 2 || side == 3)
            point.setY(edge[side]);
        return point;
    };
    const QPointF start = side0 < 0 ? a : at(t0, side0);
    const QPointF end = side1 < 0 ? b : at(t1, side1);
    a = start;
    b = end;
    return true;
}

bool allInside(const QPointF* points, std::size_t n, const QRectF& r)
{
    return std::all_of(points, points + n, [&r](const QPointF& pt) { return r.contains(pt); });
}

// The visible parts of the segments from..to (pairs, or a strip's
// neighbours), for drawLines.
QVector<QPointF> clippedSegments(const QVector<QPointF>& points, std::size_t first, std::size_t count, bool strip,
                                 bool closed, const QRectF& r)
{
    QVector<QPointF> out;
    const std::size_t step = strip ? 1 : 2;
    const std::size_t segments = strip ? (count > 0 ? count - 1 + (closed ? 1 : 0) : 0) : count / 2;
    for (std::size_t s = 0; s < segments; ++s) {
        const std::size_t i = first + s * step;
        const std::size_t j = strip ? first + (s + 1) % count : i + 1;
        QPointF a = points[static_cast<qsizetype>(i)];
        QPointF b = points[static_cast<qsizetype>(j)];
        if (clipSegment(a, b, r))
            out << a << b;
    }
    return out;
}

} // namespace

void render(QPainter& painter, const ZEVOTraceScene& scene, const QRectF& target)
{
    painter.save();
    painter.setClipRect(target);
    painter.fillRect(target, colorOf({scene.background.r, scene.background.g, scene.background.b, 1.0f}));
    drawPrimitives(painter, scene, target);
    painter.restore();
}

void drawPrimitives(QPainter& painter, const ZEVOTraceScene& scene, const QRectF& target)
{
    painter.save();
    painter.setClipRect(target);
    painter.setRenderHint(QPainter::Antialiasing, true);

    const ZEVOSceneCamera& cam = scene.camera;
    const double halfW = cam.visibleHalfWidth();
    const double halfH = cam.visibleHalfHeight();
    if (!(halfW > 0.0) || !(halfH > 0.0)) {
        painter.restore();
        return;
    }
    const Mapping m {cam.viewPos[0] - halfW,          cam.viewPos[1] - halfH, target.width() / (2.0 * halfW),
                     target.height() / (2.0 * halfH), target.left(),          target.bottom()};
    // Filled quads go to the rasterizer, which wants coordinates of sane
    // size; they are axis-aligned, so clamping their corners is exact.
    const QRectF bounds = target.adjusted(-8, -8, 8, 8);
    // Lines are cut to a margin wider than any pen before they are stroked.
    const QRectF lineBounds = target.adjusted(-64, -64, 64, 64);

    QVector<QPointF> points;
    for (std::size_t i = 0; i < scene.size(); ++i) {
        const ZEVOScenePrimitive& p = scene[i];
        const std::size_t n = p.points.size() / 2;
        if (n == 0)
            continue;
        points.resize(static_cast<qsizetype>(n));
        for (std::size_t k = 0; k < n; ++k)
            points[static_cast<qsizetype>(k)] = m.map(p.points[2 * k], p.points[2 * k + 1]);

        // Cosmetic pens: widths in pixels as GL line widths are, and clipped
        // in floating point however far a line reaches.
        QPen pen(colorOf(p.color), p.width);
        pen.setCosmetic(true);
        pen.setCapStyle(Qt::FlatCap);
        pen.setJoinStyle(Qt::BevelJoin);
        if (p.stipplePattern != 0xFFFF)
            applyStipple(pen, p.stipplePattern, p.stippleFactor, p.width);

        switch (p.kind) {
        case ZEVOScenePrimitive::Kind::LineStrip:
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            if (allInside(points.constData(), n, lineBounds))
                painter.drawPolyline(points.constData(), static_cast<int>(n));
            else
                painter.drawLines(clippedSegments(points, 0, n, true, false, lineBounds));
            break;
        case ZEVOScenePrimitive::Kind::Lines:
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            painter.drawLines(clippedSegments(points, 0, n, false, false, lineBounds));
            break;
        case ZEVOScenePrimitive::Kind::FilledQuads:
            painter.setPen(Qt::NoPen);
            painter.setBrush(colorOf(p.color));
            for (std::size_t q = 0; q + 4 <= n; q += 4) {
                QPolygonF quad;
                for (std::size_t k = q; k < q + 4; ++k) {
                    const QPointF& pt = points[static_cast<qsizetype>(k)];
                    if (std::isfinite(pt.x()) && std::isfinite(pt.y()))
                        quad << QPointF(std::clamp(pt.x(), bounds.left(), bounds.right()),
                                        std::clamp(pt.y(), bounds.top(), bounds.bottom()));
                }
                if (quad.size() == 4)
                    painter.drawPolygon(quad);
            }
            break;
        case ZEVOScenePrimitive::Kind::OutlinedQuads:
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            for (std::size_t q = 0; q + 4 <= n; q += 4) {
                if (allInside(points.constData() + q, 4, lineBounds))
                    painter.drawPolygon(points.constData() + q, 4);
                else
                    painter.drawLines(clippedSegments(points, q, 4, true, true, lineBounds));
            }
            break;
        }
    }
    painter.restore();
}

} // namespace ZEVOScenePainterRenderer
