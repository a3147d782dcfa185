/*
 * Shows the controller's rows in a Qt table and passes ticks back to it. The model stores nothing
 * but the controller pointer: cell requests turn the index into a column identifier and a row and
 * ask the controller, which must therefore outlive the model's use. Layout changes have to stand
 * between beginReset() and endReset(), otherwise views keep the old row count.
 */
#include "InfoOptionsTableModel.h"

#include "InfoOptionsWindowController.h"

namespace {

// The order fixes the column numbers used in headerData() and in the controller's buildWindow().
constexpr const char* kColumns[] = {InfoOptionsWindowController::kShowColumn, InfoOptionsWindowController::kLabelColumn,
                                    InfoOptionsWindowController::kDBColumn};

} // namespace

InfoOptionsTableModel::InfoOptionsTableModel(InfoOptionsWindowController* controller, QObject* parent)
    : QAbstractTableModel(parent),
      controller_(controller)
{
}

const char* InfoOptionsTableModel::columnIdentifier(int column)
{
    return column >= 0 && column < static_cast<int>(std::size(kColumns)) ? kColumns[column] : "";
}

int InfoOptionsTableModel::rowCount(const QModelIndex& parent) const
{
    // A table's cells have no children, so a valid parent gives no rows.
    return parent.isValid() ? 0 : static_cast<int>(controller_->numberOfRows());
}

int InfoOptionsTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(std::size(kColumns));
}

QVariant InfoOptionsTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const std::string column = columnIdentifier(index.column());
    const auto row = static_cast<std::size_t>(index.row());
    if (role == Qt::DisplayRole && column == InfoOptionsWindowController::kLabelColumn)
        return QString::fromStdString(controller_->objectValueText(column, row));
    if (role == Qt::CheckStateRole) {
        // No value at all, rather than Unchecked, makes the view draw no box.
        if (column == InfoOptionsWindowController::kDBColumn && !controller_->dBCellVisible(row))
            return {};
        if (const std::optional<bool> flag = controller_->objectValueFlag(column, row))
            return *flag ? Qt::Checked : Qt::Unchecked;
    }
    return {};
}

QVariant InfoOptionsTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case 0: return tr("Show");
    case 1: return tr("Measurement");
    case 2: return tr("dB");
    default: return {};
    }
}

bool InfoOptionsTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    const std::string column = columnIdentifier(index.column());
    const auto row = static_cast<std::size_t>(index.row());
    // isValid() is tested first, because an invalid index has row -1, which turns into a huge
    // std::size_t.
    if (!index.isValid() || role != Qt::CheckStateRole || !controller_->shouldEdit(column, row))
        return false;
    // Any state other than Qt::Checked is stored as false.
    controller_->setObjectValue(column, row, value.toInt() == Qt::Checked);
    emit dataChanged(index, index, {Qt::CheckStateRole});
    return true;
}

Qt::ItemFlags InfoOptionsTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    const std::string column = columnIdentifier(index.column());
    const auto row = static_cast<std::size_t>(index.row());
    if (column == InfoOptionsWindowController::kLabelColumn)
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Without ItemIsEnabled the cell is drawn disabled and takes no clicks, though data() may
    // still show its box, as for the dB cell of row 18.
    if (!controller_->shouldEdit(column, row))
        return Qt::ItemIsSelectable;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
}
