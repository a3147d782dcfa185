/*
 * Edits a table cell through a combo box when its model supplies menu items, and passes other
 * cells to the standard delegate, with the item's position rather than its text travelling both
 * ways through the edit role.
 */
#include "ZEVOMenuCellDelegate.h"

#include "ZEVOControlTableModel.h"

#include <QComboBox>

namespace {

bool hasMenu(const QModelIndex& index) { return index.data(ZEVOControlTableModel::MenuItemsRole).isValid(); }

} // namespace

QWidget* ZEVOMenuCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                            const QModelIndex& index) const
{
    if (!hasMenu(index))
        return QStyledItemDelegate::createEditor(parent, option, index);
    auto* popup = new QComboBox(parent);
    popup->addItems(index.data(ZEVOControlTableModel::MenuItemsRole).toStringList());
    // The activated signal comes only from a user's choice, so the preset in setEditorData() does
    // not commit anything. The value is committed before the close, which lets the view dispose of
    // the editor.
    connect(popup, &QComboBox::activated, this, [this, popup] {
        auto* self = const_cast<ZEVOMenuCellDelegate*>(this);
        emit self->commitData(popup);
        emit self->closeEditor(popup);
    });
    return popup;
}

void ZEVOMenuCellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (auto* popup = qobject_cast<QComboBox*>(editor); popup && hasMenu(index)) {
        popup->setCurrentIndex(index.data(Qt::EditRole).toInt());
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void ZEVOMenuCellDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    if (auto* popup = qobject_cast<QComboBox*>(editor); popup && hasMenu(index)) {
        // A popup without a current item reports -1, which is not written to the model.
        if (popup->currentIndex() >= 0)
            model->setData(index, popup->currentIndex(), Qt::EditRole);
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}
