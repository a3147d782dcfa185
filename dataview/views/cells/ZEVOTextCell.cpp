/*
 * Places one text frame in the middle of the cell and derives everything else from it: painting,
 * the hit test and the editor's position. The frame depends on the cell rectangle and the font
 * height alone, so the three agree as long as each passes the same two values.
 */
#include "ZEVOTextCell.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

ZEVOTextCell::ZEVOTextCell(QObject* parent) : QStyledItemDelegate(parent) {}

// In a cell at (0, 0), 100 by 20, text 15 high gets x 2, width 96 and top floor(10 - 7.5) = 2; the
// floor keeps the text on a whole pixel row.
QRectF ZEVOTextCell::titleFrameForInteriorFrame(const QRectF& frame, qreal textHeight) const
{
    return {frame.x() + 2.0, std::floor(frame.y() + frame.height() * 0.5 - textHeight * 0.5), frame.width() - 4.0,
            textHeight};
}

ZEVOCellHit ZEVOTextCell::hitTestForPoint(const QPointF& point, const QRectF& cellFrame, qreal textHeight) const
{
    return titleFrameForInteriorFrame(cellFrame, textHeight).contains(point) ? ZEVOCellHit::Text : ZEVOCellHit::None;
}

void ZEVOTextCell::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, opt.widget);
    opt.rect = titleFrameForInteriorFrame(opt.rect, opt.fontMetrics.height()).toAlignedRect();
    // The panel above already filled the whole cell, so the item's own brush is cleared before the
    // text is drawn in the narrower frame.
    opt.backgroundBrush = Qt::NoBrush;
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
}

void ZEVOTextCell::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex&) const
{
    const QRectF text = titleFrameForInteriorFrame(option.rect, option.fontMetrics.height());
    const int height = std::max(editor->sizeHint().height(), static_cast<int>(text.height()));
    QRect rect = text.toAlignedRect();
    // setTop keeps the bottom edge, so the height must be set after it.
    rect.setTop(static_cast<int>(text.center().y() - height / 2.0));
    rect.setHeight(height);
    editor->setGeometry(rect);
}

bool ZEVOTextCell::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                               const QModelIndex& index)
{
    // A press beside the text hits nothing: no editing starts there.
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (hitTestForPoint(mouse->position(), option.rect, option.fontMetrics.height()) == ZEVOCellHit::None)
            return true;
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}
