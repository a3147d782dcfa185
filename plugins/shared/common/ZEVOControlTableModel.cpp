/*
 * Translates between Qt's model calls and the controller's row and column rules. The model keeps
 * only its column list: each read asks the controller afresh, and an edit is converted to a
 * tsl::Value and handed to the controller, which may refuse it. Column identifiers, not positions,
 * select the behaviour of a cell, so columns can be reordered without touching the logic.
 */
#include "ZEVOControlTableModel.h"

#include <QColor>
#include <QStringList>

namespace {

// Numbers cross over as 64-bit integers, so a value that should show decimals has to arrive as a
// string. What is neither text nor number becomes an invalid variant, an empty cell.
QVariant toVariant(const tsl::Value& value)
{
    if (const std::string* text = value.string())
        return QString::fromStdString(*text);
    if (value.isNumber())
        return QVariant::fromValue<qlonglong>(value.toInt());
    return {};
}

// Text and booleans are tested first because toLongLong would accept them too: "12" would turn
// into the number 12 and true into 1. A variant that does not convert gives an empty value.
tsl::Value fromVariant(const QVariant& value)
{
    if (value.typeId() == QMetaType::QString)
        return tsl::Value(value.toString().toStdString());
    if (value.typeId() == QMetaType::Bool)
        return tsl::Value(value.toBool());
    bool ok = false;
    const qlonglong n = value.toLongLong(&ok);
    return ok ? tsl::Value(static_cast<long long>(n)) : tsl::Value();
}

bool isDeleteColumn(const std::string& identifier)
{
    return identifier == "DeleteChannel" || identifier == "DeleteTrigger";
}

} // namespace

// The controller is held by reference and must outlive the model.
ZEVOControlTableModel::ZEVOControlTableModel(ZEVOControlTablesController& controller,
                                             ZEVOControlTablesController::Table table, std::vector<Column> columns,
                                             QObject* parent)
    : QAbstractTableModel(parent),
      controller_(controller),
      table_(table),
      columns_(std::move(columns))
{
}

std::vector<ZEVOControlTableModel::Column> ZEVOControlTableModel::displayColumns()
{
    return {{"TraceColor", QString()},      {"Channel", tr("Name")},         {"Visible", tr("Show")},
            {"Freeze", tr("Freeze")},       {"Vert Scale", tr("Scale/div")}, {"AutoScale", tr("Auto")},
            {"Vert Offset Text", tr("Top")}};
}

std::vector<ZEVOControlTableModel::Column> ZEVOControlTableModel::channelColumns()
{
    return {{"TraceColor", QString()},
            {"Channel", tr("Name")},
            {"Input", tr("Input")},
            {"Channel Trigger", tr("Trigger")},
            {"DeleteChannel", QString()}};
}

std::vector<ZEVOControlTableModel::Column> ZEVOControlTableModel::triggerColumns()
{
    return {{"Trigger", tr("On")},       {"Trigger Name", tr("Name")},   {"Trigger Mode", tr("Mode")},
            {"Source", tr("Source")},    {"Threshold", tr("Threshold")}, {"Slope", tr("Slope")},
            {"DeleteTrigger", QString()}};
}

// A linear search by exact identifier; the first match wins if one is listed twice.
int ZEVOControlTableModel::columnOf(const std::string& identifier) const
{
    for (std::size_t i = 0; i < columns_.size(); ++i)
        if (columns_[i].identifier == identifier)
            return static_cast<int>(i);
    return -1;
}

// The empty reset is enough because no cell values are kept here. Attached views drop their
// indexes, selection and open editors and then ask for rows and cells again.
void ZEVOControlTableModel::reload()
{
    beginResetModel();
    endResetModel();
}

// A table has no child rows, so a valid parent, meaning a cell, answers 0.
int ZEVOControlTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(controller_.rowCount(table_));
}

int ZEVOControlTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant ZEVOControlTableModel::data(const QModelIndex& index, int role) const
{
    // Rejects an index from another model or one whose row has gone since, before its numbers are
    // used to look anything up.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const std::string& column = identifier(index.column());
    const auto row = static_cast<std::size_t>(index.row());
    if (column == "TraceColor") {
        // The colour is given under EditRole alone, so the default text drawing finds nothing to
        // print. Fewer than three components count as no colour.
        if (role != Qt::EditRole)
            return {};
        const std::vector<float> rgb = controller_.traceColor(row);
        return rgb.size() >= 3 ? QVariant(QColor::fromRgbF(rgb[0], rgb[1], rgb[2])) : QVariant();
    }
    // Answered before the role filter further down, which would turn this custom role away.
    if (role == MenuItemsRole && ZEVOControlTablesController::isPopupColumn(column)) {
        QStringList items;
        for (const std::string& item : controller_.rowMenuItems(table_, column, row))
            items << QString::fromStdString(item);
        return items;
    }
    // Returns for every role, so that no text appears beside the box.
    if (ZEVOControlTablesController::isCheckColumn(column)) {
        if (role != Qt::CheckStateRole)
            return {};
        return controller_.value(table_, column, row).toBool() ? Qt::Checked : Qt::Unchecked;
    }
    if (role == Qt::DisplayRole && isDeleteColumn(column))
        return tr("Delete");
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    const tsl::Value value = controller_.value(table_, column, row);
    // The stored value of a pop-up cell is an item index, shown as its title. With three items,
    // index 2 shows the third title, while 3 or -1 falls outside the list and shows an empty
    // string.
    if (role == Qt::DisplayRole && ZEVOControlTablesController::isPopupColumn(column)) {
        const std::vector<std::string> items = controller_.rowMenuItems(table_, column, row);
        const std::int64_t item = value.toInt(-1);
        return item >= 0 && static_cast<std::uint64_t>(item) < items.size()
            ? QVariant(QString::fromStdString(items[static_cast<std::size_t>(item)]))
            : QVariant(QString());
    }
    return toVariant(value);
}

// Check boxes arrive under CheckStateRole and become a boolean; other edits, the click on a delete
// cell among them, arrive under EditRole. A different role, or a refusal by the controller,
// returns false with no signal sent.
bool ZEVOControlTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return false;
    const std::string& column = identifier(index.column());
    tsl::Value v;
    if (role == Qt::CheckStateRole && ZEVOControlTablesController::isCheckColumn(column))
        v = tsl::Value(value.toInt() == Qt::Checked);
    else if (role == Qt::EditRole)
        v = fromVariant(value);
    else
        return false;
    // The edit may reload every table, this one included: the row's cells
    // are announced only while the row is still there.
    if (!controller_.setValue(table_, column, static_cast<std::size_t>(index.row()), v))
        return false;
    // The whole row is announced, since one edit can alter its other cells, such as a value that
    // depends on a scale.
    if (index.row() < rowCount())
        emit dataChanged(this->index(index.row(), 0), this->index(index.row(), columnCount() - 1));
    return true;
}

// Enabled is the base for every valid cell, and the rest is added by column kind. Both tests at
// the end lead to ItemIsEditable, without which a view will not open an editor.
Qt::ItemFlags ZEVOControlTableModel::flags(const QModelIndex& index) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return Qt::NoItemFlags;
    const std::string& column = identifier(index.column());
    const auto row = static_cast<std::size_t>(index.row());
    Qt::ItemFlags f = Qt::ItemIsEnabled;
    if (ZEVOControlTablesController::isSelectable(column))
        f |= Qt::ItemIsSelectable;
    if (ZEVOControlTablesController::isCheckColumn(column))
        f |= Qt::ItemIsUserCheckable;
    // Pop-up cells open their menu; a scale step only while it may change.
    const bool popup =
        ZEVOControlTablesController::isPopupColumn(column) && column != "Vert Scale" && column != "Scale";
    if (popup || controller_.isEditable(table_, column, row))
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant ZEVOControlTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Sections out of range go to the base class before the cast below, where -1 would become a
    // huge index.
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    const Column& column = columns_[static_cast<std::size_t>(section)];
    if (role == Qt::DisplayRole)
        return column.title;
    if (role == ColumnIdentifierRole)
        return QString::fromStdString(column.identifier);
    return {};
}
