#pragma once
// A text cell with an icon at its left (the project outline's rows). The
// icon is the row's decoration, or the image cell's own when the row has
// none; the table may set it for each row in the will-display hook.

#include "ZEVOCompositeTextCell.h"

#include <QIcon>

#include <memory>
#include <optional>

class ZEVOIconTextCell : public ZEVOCompositeTextCell {
    Q_OBJECT
public:
    explicit ZEVOIconTextCell(QObject* parent = nullptr);

    // Made on first use, empty.
    QIcon& imageCell();
    bool hasImageCell() const { return image_.has_value(); }
    QRectF imageFrameForInteriorFrame(const QRectF& frame) const { return embeddedFrameForInteriorFrame(frame); }
    std::unique_ptr<ZEVOIconTextCell> copy() const;
    static constexpr bool prefersTrackingUntilMouseUp() { return true; }

protected:
    bool hasEmbeddedCell() const override { return image_.has_value(); }
    void paintEmbedded(QPainter* painter, const QRectF& frame, const QStyleOptionViewItem& option,
                       const QModelIndex& index) const override;
    // An icon takes the press (so no text editing starts) and changes nothing.
    bool trackEmbedded(const QPointF&, const QRectF&) override { return false; }

private:
    std::optional<QIcon> image_;
};
