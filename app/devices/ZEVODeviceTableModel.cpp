/*
 * Presents the controller's audio devices to Qt views as a flat table, one row per device. The
 * model keeps no copy of device data: data() and setData() look the device up by row through the
 * controller, so a cell gives the device's state at the moment it is read. Edits go to the device
 * first and are announced afterwards.
 */
#include "ZEVODeviceTableModel.h"

#include "ZEVODeviceChannelSetup.h"
#include "ZEVODeviceSetupWindowController.h"
#include "ZEVOPlugInHost.h"

// The position in this list is the column number, and the titles in headerData() follow the same
// order, so both must change together.
const std::vector<std::string>& ZEVODeviceTableModel::columnIdentifiers()
{
    static const std::vector<std::string> identifiers {"Name", "Inputs", "Outputs", "StartStop", "ID", "Manufacturer"};
    return identifiers;
}

ZEVODeviceTableModel::ZEVODeviceTableModel(ZEVODeviceSetupWindowController& controller, QObject* parent)
    : QAbstractTableModel(parent),
      controller_(controller)
{
}

int ZEVODeviceTableModel::columnOf(const std::string& identifier) const
{
    const auto& ids = columnIdentifiers();
    for (std::size_t i = 0; i < ids.size(); ++i)
        if (ids[i] == identifier)
            return static_cast<int>(i);
    return -1;
}

// The empty reset is enough because rows are read live; it also makes attached views drop their
// selection and current index.
void ZEVODeviceTableModel::reload()
{
    beginResetModel();
    endResetModel();
}

int ZEVODeviceTableModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : static_cast<int>(controller_.numAudioDevices());
}

int ZEVODeviceTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(columnIdentifiers().size());
}

QVariant ZEVODeviceTableModel::data(const QModelIndex& index, int role) const
{
    // An invalid index has row -1, which wraps to 4294967295 here; its column of -1 fails the test
    // below in any case.
    ZEVODeviceChannelSetup* device = controller_.getDeviceAtIndex(static_cast<std::uint32_t>(index.row()));
    if (!device || index.column() < 0 || index.column() >= columnCount())
        return {};
    const std::string& id = columnIdentifiers()[static_cast<std::size_t>(index.column())];
    // Answers the check role alone, so the cell is a box without text.
    if (id == "StartStop") {
        if (role == Qt::CheckStateRole)
            return device->deviceIsRunning() ? Qt::Checked : Qt::Unchecked;
        return {};
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    if (id == "Name")
        return QString::fromStdString(device->deviceName());
    if (id == "Inputs")
        return QString::number(device->numInputChannels());
    if (id == "Outputs")
        return QString::number(device->numOutputChannels());
    if (id == "ID")
        return idText(device->deviceID());
    // Any identifier not handled above ends up here, so a new column needs its own branch before
    // this line.
    return QString::fromStdString(device->deviceManufacturer());
}

QString ZEVODeviceTableModel::idText(std::uint32_t deviceID)
{
    // Upper-casing covers the digits but not the prefix, without padding: 2748 gives "0xABC".
    return QStringLiteral("0x") + QString::number(deviceID, 16).toUpper();
}

bool ZEVODeviceTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    ZEVODeviceChannelSetup* device = controller_.getDeviceAtIndex(static_cast<std::uint32_t>(index.row()));
    if (!device || index.column() < 0 || index.column() >= columnCount())
        return false;
    const std::string& id = columnIdentifiers()[static_cast<std::size_t>(index.column())];
    if (id == "Name" && role == Qt::EditRole) {
        // The rename comes before both notifications, so whoever rereads the name in response gets
        // the new one.
        device->setDeviceName(value.toString().toStdString());
        emit dataChanged(index, index);
        controller_.notifyModulesOfDeviceParametersChange();
        return true;
    }
    if (id == "StartStop" && role == Qt::CheckStateRole) {
        // A partially checked value counts as a stop.
        if (value.toInt() == Qt::Checked)
            device->StartIO();
        else
            device->StopIO();
        // The cell shows what the device did, not what was asked.
        emit dataChanged(index, index);
        emit runningChanged();
        if (ZEVOPlugInHost* host = ZEVOPlugInHost::shared())
            host->setProjectNeedsSave(true);
        return true;
    }
    return false;
}

Qt::ItemFlags ZEVODeviceTableModel::flags(const QModelIndex& index) const
{
    // Without the extra flags, views would offer no name editor and ignore clicks on the box.
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (index.column() == columnOf("Name"))
        flags |= Qt::ItemIsEditable;
    if (index.column() == columnOf("StartStop"))
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

QVariant ZEVODeviceTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The range test also guards the array access below.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columnCount())
        return {};
    static const char* titles[] = {"Device", "Inputs", "Outputs", "Running", "ID", "Manufacturer"};
    return QString::fromLatin1(titles[section]);
}
