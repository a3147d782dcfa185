#pragma once
// A push button drawn in a table or outline cell, for columns whose cells
// act rather than show a value (the device channels' Calibrate, Edit and
// Delete). A row whose `visibleRole` answers false, or whose cell is not
// enabled, shows an empty cell and takes no clicks.
//
// A click is a left press and release on the button of one cell, or the
// space bar on the current cell; it emits clicked(). The button draws
// pressed while the mouse is held on it. The cell never opens an editor.

#include <QPersistentModelIndex>
#include <QStyledItemDelegate>

class QStyleOptionButton;

class ZEVOButtonCell : public QStyledItemDelegate {
    Q_OBJECT
public:
    // visibleRole 0: every row shows the button.
    explicit ZEVOButtonCell(QString title, int visibleRole = 0, QObject* parent = nullptr);

    const QString& title() const { return title_; }
    bool showsButton(const QModelIndex& index) const;
    // The button within the cell `option.rect`: its own height, centred
    // across, at the cell's left, no wider than the cell.
    QRect buttonRect(const QStyleOptionViewItem& option) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The button's height on every row; its width only where it is shown.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget*, const QStyleOptionViewItem&, const QModelIndex&) const override { return nullptr; }

signals:
    void clicked(const QModelIndex& index);

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    QSize buttonSize(const QStyleOptionViewItem& option) const;
    QStyleOptionButton buttonOption(const QStyleOptionViewItem& option) const;

    QString title_;
    int visibleRole_;
    // The cell the left button went down on, until it comes up.
    QPersistentModelIndex pressed_;
};
