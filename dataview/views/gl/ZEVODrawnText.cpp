/*
 * Draws text at once and, while recording, notes the box its ink covers.
 */
#include "ZEVODrawnText.h"

#include <QFontMetricsF>
#include <QPainter>

void ZEVODrawnTextLog::start()
{
    items_.clear();
    recording_ = true;
}

void ZEVODrawnTextLog::drawText(QPainter& painter, const QPointF& baseline, const QString& text)
{
    painter.drawText(baseline, text);
    if (!recording_ || text.trimmed().isEmpty())
        return;
    const QFontMetricsF metrics(painter.font(), painter.device());
    const QRectF ink = metrics.tightBoundingRect(text).translated(baseline);
    // mapRect answers the upright bounding box, so a label turned by 90 degrees, 40 by 10, is
    // recorded as 10 by 40.
    items_.push_back({text, painter.worldTransform().mapRect(ink)});
}
