#pragma once
// The device table of the device set-up window: one row per device of the
// controller's all-devices list, columns chosen by identifier. An edit acts
// on its own row's device, whichever device is shown.
//
// Main thread.

#include <QAbstractTableModel>
#include <QString>

#include <cstdint>
#include <string>
#include <vector>

class ZEVODeviceSetupWindowController;

class ZEVODeviceTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // "Name", "Inputs", "Outputs", "StartStop", "ID", "Manufacturer".
    static const std::vector<std::string>& columnIdentifiers();
    // The "ID" column's text of a hardware identifier: "0x" and capital hex.
    static QString idText(std::uint32_t deviceID);

    explicit ZEVODeviceTableModel(ZEVODeviceSetupWindowController& controller, QObject* parent = nullptr);

    int columnOf(const std::string& identifier) const;
    void reload();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

signals:
    // A row's device was started or stopped from the table.
    void runningChanged();

private:
    ZEVODeviceSetupWindowController& controller_;
};
