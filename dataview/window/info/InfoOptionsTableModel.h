#pragma once
// The ticks table of the read-out options window: one row per measurement,
// the columns "Show Measurement" (a check box), "Measurement Label" and
// "Show dBValue" (a check box, hidden or fixed where a row has no dB
// choice). Edits go through the controller, which tells the tool window.

#include <QAbstractTableModel>

class InfoOptionsWindowController;

class InfoOptionsTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    InfoOptionsTableModel(InfoOptionsWindowController* controller, QObject* parent);

    // The column's identifier, as the controller names columns.
    static const char* columnIdentifier(int column);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Around a change of the controller's layout.
    void beginReset() { beginResetModel(); }
    void endReset() { endResetModel(); }

private:
    InfoOptionsWindowController* controller_;
};
