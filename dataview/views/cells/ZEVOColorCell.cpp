/*
 * Draws a colour swatch in an item view's cell and lets the user replace the colour. Painting and
 * editing both read the QColor from the model's edit role, so the delegate holds no colour of its
 * own and a repaint shows what the model has. Its only state is the chooser, which editorEvent
 * calls and whose answer it writes back to the model.
 */
#include "ZEVOColorCell.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QColorDialog>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

ZEVOColorCell::ZEVOColorCell(QObject* parent) : QStyledItemDelegate(parent)
{
    chooser_ = [](const QColor& current, QWidget* parent) -> std::optional<QColor> {
        // getColor blocks until the dialog closes and answers an invalid colour on cancel; that
        // becomes nullopt, so editorEvent leaves the model alone.
        const QColor chosen = QColorDialog::getColor(current, parent, QString(), QColorDialog::ShowAlphaChannel);
        if (!chosen.isValid())
            return std::nullopt;
        return chosen;
    };
}

QRectF ZEVOColorCell::swatchFrame(const QRectF& cellFrame)
{
    // The half-unit inset puts the one-wide outline on pixel centres. A 100 by 20 cell at the
    // origin becomes 99 by 19 here, then a square of side 19 at (40.5, 0.5).
    QRectF rect = cellFrame.adjusted(0.5, 0.5, -0.5, -0.5);
    if (rect.width() > rect.height()) {
        const qreal side = rect.height();
        // The shift comes before setWidth because it needs the full width.
        rect.translate((rect.width() - side) * 0.5, 0.0);
        rect.setWidth(side);
    } else {
        const qreal side = rect.width();
        rect.translate(0.0, (rect.height() - side) * 0.5);
        rect.setHeight(side);
    }
    return rect;
}

void ZEVOColorCell::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    opt.text.clear();
    QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, opt.widget);
    const QColor color = qvariant_cast<QColor>(index.data(Qt::EditRole));
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(QPen(Qt::black, 1.0));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(swatchFrame(opt.rect));
    if (color.isValid())
        painter->fillRect(fillFrame(opt.rect), color);
    painter->restore();
}

QSize ZEVOColorCell::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    const int side = option.fontMetrics.height() + 4;
    return {side * 2, side};
}

bool ZEVOColorCell::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                const QModelIndex& index)
{
    bool open = false;
    if (event->type() == QEvent::MouseButtonDblClick)
        open = static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
    else if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        open = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space;
    }
    // Cells that are not editable, and all other events, keep the base delegate's handling.
    if (!open || !(index.flags() & Qt::ItemIsEditable))
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    const QColor current = qvariant_cast<QColor>(index.data(Qt::EditRole));
    if (const std::optional<QColor> chosen = chooser_(current, const_cast<QWidget*>(option.widget)))
        model->setData(index, *chosen, Qt::EditRole);
    // A cancelled choice still counts as handled, so the event does not go on to the base
    // delegate.
    return true;
}
