#pragma once
// The pop-up cells of the control tables: a cell whose model answers a
// menu (ZEVOControlTableModel::MenuItemsRole) is edited with a pop-up of
// those items, preset to its item index (the edit role) and applied as
// soon as an item is chosen. Other cells edit as every table's do.

#include <QStyledItemDelegate>

class ZEVOMenuCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
};
