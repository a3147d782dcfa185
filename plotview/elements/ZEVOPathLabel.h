#pragma once
// The label of an auxiliary trace: where it stands, in data units, and the
// texture of its text.

#include "ZEVOPathElement.h"

#include <QPointF>

#include <memory>

class ZEVOTexture2D;

class ZEVOPathLabel : public ZEVOPathElement {
public:
    QPointF location() const { return location_; }
    void setLocation(const QPointF& location) { location_ = location; }
    const std::shared_ptr<ZEVOTexture2D>& labelTexture() const { return labelTexture_; }
    void setLabelTexture(std::shared_ptr<ZEVOTexture2D> texture) { labelTexture_ = std::move(texture); }

private:
    QPointF location_;
    std::shared_ptr<ZEVOTexture2D> labelTexture_;
};
