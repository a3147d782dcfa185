#pragma once
// One control table (channels, triggers or display) as a Qt table model
// over the shared edit rules: its columns are column identifiers, each
// cell's value, menu and edit come from ZEVOControlTablesController.
// Pop-up cells answer their item index for editing and the item's title
// for display (the row's own titles, ZEVOControlTablesController::
// rowMenuItems), check cells their state; the header gives each column's
// identifier under ColumnIdentifierRole. Main thread only.

#include "ZEVOControlTablesController.h"

#include <QAbstractTableModel>
#include <QString>

#include <string>
#include <vector>

class ZEVOControlTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Role {
        ColumnIdentifierRole = Qt::UserRole,
        // A pop-up cell's items, as a QStringList.
        MenuItemsRole,
    };
    struct Column {
        std::string identifier;
        QString title;
    };

    ZEVOControlTableModel(ZEVOControlTablesController& controller, ZEVOControlTablesController::Table table,
                          std::vector<Column> columns, QObject* parent = nullptr);

    // The display table's columns, the same in every spectrum tool.
    static std::vector<Column> displayColumns();
    // The channel and trigger tables' columns of a tool whose channels and
    // triggers the user adds and deletes.
    static std::vector<Column> channelColumns();
    static std::vector<Column> triggerColumns();

    ZEVOControlTablesController::Table table() const { return table_; }
    const std::string& identifier(int column) const { return columns_[static_cast<std::size_t>(column)].identifier; }
    // The column of an identifier; -1 when the table has none.
    int columnOf(const std::string& identifier) const;
    // Every cell is read anew.
    void reload();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    ZEVOControlTablesController& controller_;
    ZEVOControlTablesController::Table table_;
    std::vector<Column> columns_;
};
