#pragma once
// A text cell whose text stands in a frame 2 in from the cell's sides and
// centred vertically at the text's natural height: it draws, edits and
// takes clicks only there. A click elsewhere in the cell hits nothing (it
// neither edits nor reaches the row's other handling).

#include <QStyledItemDelegate>

class ZEVOPITextCell : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // x + 2, width - 4, the natural height, centred (rounded down).
    static QRectF titleFrameForInteriorFrame(const QRectF& frame, qreal naturalHeight);
    // The frame for the cell's own font.
    QRectF titleFrame(const QStyleOptionViewItem& option, const QModelIndex& index) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
};
