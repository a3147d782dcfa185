/*
 * Gives the composite text cell an icon as its embedded part, which exists once imageCell() has
 * been called.
 */
#include "ZEVOIconTextCell.h"

#include <QPainter>

ZEVOIconTextCell::ZEVOIconTextCell(QObject* parent) : ZEVOCompositeTextCell(parent) {}

QIcon& ZEVOIconTextCell::imageCell()
{
    if (!image_)
        image_.emplace();
    return *image_;
}

std::unique_ptr<ZEVOIconTextCell> ZEVOIconTextCell::copy() const
{
    auto cell = std::make_unique<ZEVOIconTextCell>(parent());
    // Only the icon is carried over; the will-display hook and the action have to be set again on
    // the copy.
    cell->image_ = image_;
    return cell;
}

void ZEVOIconTextCell::paintEmbedded(QPainter* painter, const QRectF& frame, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const
{
    QIcon icon = qvariant_cast<QIcon>(index.data(Qt::DecorationRole));
    // image_ holds a value here, because the base class paints the embedded part only when
    // hasEmbeddedCell() is true.
    if (icon.isNull())
        icon = *image_;
    const QIcon::Mode mode = (option.state & QStyle::State_Selected) ? QIcon::Selected : QIcon::Normal;
    icon.paint(painter, frame.toAlignedRect(), Qt::AlignCenter, mode);
}
