#pragma once
// The selection band, in data units: origin at the start sample's x and the
// bottom of the Y range, terminus at the end sample's x and the top.

#include "ZEVOPathElement.h"
#include "ZEVOPlotStyle.h"

#include <QPointF>
#include <QRectF>

class ZEVORegionElement : public ZEVOPathElement, public ZEVOPlotRegionStyle {
public:
    // The colour as RGB; invalid when none is set.
    QColor regionColor() const { return regionColor_.isValid() ? regionColor_.toRgb() : QColor(); }
    void setRegionColor(const QColor& color) override { regionColor_ = color; }

    QRectF regionRect() const { return regionRect_; }
    void setRegionRect(const QRectF& rect) { regionRect_ = rect; }
    QPointF terminus() const { return terminus_; }
    void setTerminus(const QPointF& point) { terminus_ = point; }

private:
    QColor regionColor_ = QColor::fromRgbF(0.0f, 1.0f, 1.0f);
    QRectF regionRect_;
    QPointF terminus_;
};
