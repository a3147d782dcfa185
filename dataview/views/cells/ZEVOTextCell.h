#pragma once
// A text cell whose text keeps its own height, centred in a taller row and
// 2 in from the sides; it draws, hit-tests and edits only there.

#include "ZEVOCompositeTextCell.h"

#include <QStyledItemDelegate>

class ZEVOTextCell : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit ZEVOTextCell(QObject* parent = nullptr);

    QRectF titleFrameForInteriorFrame(const QRectF& frame, qreal textHeight) const;
    ZEVOCellHit hitTestForPoint(const QPointF& point, const QRectF& cellFrame, qreal textHeight) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
};
