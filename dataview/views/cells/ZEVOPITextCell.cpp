/*
 * Keeps a cell's text, its editor and its mouse handling inside one inset frame. The static
 * titleFrameForInteriorFrame() does the arithmetic for all three, so what is drawn and what can be
 * clicked stay in step. Nothing is stored between calls: the frame is worked out afresh from the
 * option and the index.
 */
#include "ZEVOPITextCell.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

QRectF ZEVOPITextCell::titleFrameForInteriorFrame(const QRectF& frame, qreal naturalHeight)
{
    // For a frame 100 by 21 at the origin and a height of 16, y = floor(10.5 - 8) = 2 and the
    // result is (2, 2, 96, 16).
    const qreal y = std::floor(frame.y() + frame.height() * 0.5 - naturalHeight * 0.5);
    return QRectF(frame.x() + 2.0, y, frame.width() - 4.0, naturalHeight);
}

QRectF ZEVOPITextCell::titleFrame(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    // Brings in the font the model may set for this index, so the frame matches the one paint()
    // uses.
    initStyleOption(&opt, index);
    return titleFrameForInteriorFrame(QRectF(opt.rect), QFontMetricsF(opt.font).height());
}

void ZEVOPITextCell::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, opt.widget);
    const QRectF frame = titleFrameForInteriorFrame(QRectF(opt.rect), QFontMetricsF(opt.font).height());
    painter->save();
    painter->setFont(opt.font);
    const bool selected = opt.state & QStyle::State_Selected;
    painter->setPen(opt.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    // Only the horizontal part of the model's alignment is used; vertically the text is always
    // centred. The text is elided to the frame's width.
    painter->drawText(frame, int(opt.displayAlignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter,
                      opt.fontMetrics.elidedText(opt.text, opt.textElideMode, int(frame.width())));
    painter->restore();
}

void ZEVOPITextCell::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                          const QModelIndex& index) const
{
    editor->setGeometry(titleFrame(option, index).toAlignedRect());
}

bool ZEVOPITextCell::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                 const QModelIndex& index)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
        // The cast holds only for the mouse events listed above; keys, moves and the rest go
        // straight to the base delegate.
        const QPointF at = static_cast<QMouseEvent*>(event)->position();
        if (!titleFrame(option, index).contains(at))
            return true; // taken, and nothing done
        break;
    }
    default: break;
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}
