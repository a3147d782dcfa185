#pragma once
// A colour swatch for a colour column (the row's QColor, edit role): a
// square centred in the cell, outlined in black and filled with the colour
// 1.5 in from the outline. A double click, Return or Space asks the chooser
// for a new colour and stores it in the model; a cancelled choice changes
// nothing.

#include <QColor>
#include <QStyledItemDelegate>

#include <functional>
#include <optional>

class ZEVOColorCell : public QStyledItemDelegate {
    Q_OBJECT
public:
    // The colour the user picked, or nothing when cancelled.
    using Chooser = std::function<std::optional<QColor>(const QColor& current, QWidget* parent)>;

    explicit ZEVOColorCell(QObject* parent = nullptr);

    // The outline's square for a cell frame.
    static QRectF swatchFrame(const QRectF& cellFrame);
    static QRectF fillFrame(const QRectF& cellFrame) { return swatchFrame(cellFrame).adjusted(1.5, 1.5, -1.5, -1.5); }
    // The system's colour dialog unless replaced (tests).
    void setChooser(Chooser chooser) { chooser_ = std::move(chooser); }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // No text editor: a colour changes through the chooser only.
    QWidget* createEditor(QWidget*, const QStyleOptionViewItem&, const QModelIndex&) const override { return nullptr; }

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    Chooser chooser_;
};
