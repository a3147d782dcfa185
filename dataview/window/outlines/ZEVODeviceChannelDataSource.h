#pragma once
// The item model of every outline that lists audio device channels: the
// channel lists of the device set-up window, the input list of each tool
// window and the output list of the signal generator. Each device direction
// is a master channel row with its channels below it; the columns are named
// by identifier ("Select", "Channel", "Label", "Units", "Sensitivity",
// "Calibrate", "Edit", "DeleteChannel", "Invert Polarity", "Volume",
// "VolumeText"), and the window that builds the outline chooses which it
// shows. Edits change the channel model and are passed on to the owner.
//
// The model keeps no channel list: every row is read from the owner and the
// channel model when it is asked for, so reloadData() after a change of
// devices or selections is always enough.
//
// The header shows each column's title and answers its identifier for
// Qt::UserRole.
//
// Roles: text columns answer DisplayRole and EditRole; "Select" and
// "Invert Polarity" answer CheckStateRole; a check box or button that is not
// shown on a row (a "transparent" cell) answers false for
// ZEVOCellVisibleRole and no check state.
//
// Main thread.

#include "ZEVODeviceChannelOwner.h"
#include "ZEVONumberUnitFormatter.h"

#include <QAbstractItemModel>

#include <memory>
#include <string>
#include <vector>

class ZEVODeviceChannel;
class ZEVODeviceChannelOutlineOwner;

inline constexpr int ZEVOCellVisibleRole = Qt::UserRole + 1;

class ZEVODeviceChannelDataSource : public QAbstractItemModel, private ZEVODeviceChannelOwner {
    Q_OBJECT
public:
    // The device set-up window's full channel list.
    static std::unique_ptr<ZEVODeviceChannelDataSource> withDeviceWinController(ZEVODeviceChannelOutlineOwner* owner);
    // The device set-up window's simple list, with a root of its own
    // ("Audio Input Devices") that lists the input master channel of every
    // device.
    static std::unique_ptr<ZEVODeviceChannelDataSource> withDeviceWinController(ZEVODeviceChannelOutlineOwner* owner,
                                                                                bool simpleView, bool forInputChannels);
    // A tool window's list (single device, input) or the signal generator's
    // (single device, output: the owner's master output channel is the one
    // root, relabelled "Device Channels").
    static std::unique_ptr<ZEVODeviceChannelDataSource> withWinController(ZEVODeviceChannelOutlineOwner* owner,
                                                                          bool singleDeviceView, bool forInputChannels);
    ~ZEVODeviceChannelDataSource() override;

    bool isSimple() const { return isSimple_; }
    bool isInput() const { return isInput_; }
    bool isSingleDevice() const { return isSingleDevice_; }
    // The root row of a simple output list, or the root the model made
    // itself; nullptr otherwise.
    ZEVODeviceChannel* rootItem() const { return root_; }

    void setColumns(std::vector<std::string> identifiers);
    const std::vector<std::string>& columns() const { return columns_; }
    int columnOf(const std::string& identifier) const;

    // The channel a row shows; nullptr for an invalid index.
    ZEVODeviceChannel* itemForIndex(const QModelIndex& index) const;
    // The index of a channel's row in the given column; invalid when the
    // channel is not in the outline now.
    QModelIndex indexForItem(const ZEVODeviceChannel* channel, int column = 0) const;
    // The top-level rows as they are now.
    std::vector<ZEVODeviceChannel*> topLevelItems() const;
    // A row can be expanded when its channel is a master channel.
    bool isItemExpandable(const ZEVODeviceChannel* channel) const;

    // Every row is read again.
    void reloadData();
    // The cells of one channel's row.
    void reloadItem(const ZEVODeviceChannel* channel);
    // The outline view's row selection changed: tells the owner.
    void selectionDidChange();

    // The "Sensitivity" text of a channel row.
    std::string sensitivityText(const ZEVODeviceChannel& channel) const;

    // QAbstractItemModel
    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    ZEVODeviceChannelDataSource(ZEVODeviceChannelOutlineOwner* owner, bool simple, bool input, bool singleDevice);
    void makeOwnRoot(const std::string& label);

    // The children of a row: none for a non-master channel.
    std::vector<ZEVODeviceChannel*> childrenOf(const ZEVODeviceChannel* channel) const;
    // The parent row of a channel shown below another; nullptr for a
    // top-level row or a channel not in the outline.
    ZEVODeviceChannel* parentOf(const ZEVODeviceChannel* channel) const;
    bool isEditable(const ZEVODeviceChannel& channel, const std::string& column) const;
    bool isCellVisible(const ZEVODeviceChannel& channel, const std::string& column) const;
    bool setSensitivityFromText(ZEVODeviceChannel& channel, const std::string& text);
    void afterEdit(ZEVODeviceChannel& channel, const std::string& column);

    // The parent side of the root the model made itself.
    std::uint32_t deviceID() const override { return 0; }
    std::string deviceUID() const override { return {}; }
    std::string deviceName() const override { return {}; }
    double nominalSampleRate() override { return 0.0; }
    std::uint32_t deviceIOBufferSize() override { return 0; }
    std::string deviceUnitLabel() const override { return {}; }
    void setDeviceUnitLabel(const std::string&) override {}
    double sensitivityForInput(bool) const override { return 1.0; }
    std::uint32_t numInputChannels() const override;
    std::uint32_t numOutputChannels() const override { return 0; }
    ZEVODeviceChannel* getChannelAtIndex(std::uint32_t index, bool input) const override;
    bool hasVolumeControl(std::uint32_t, std::uint32_t, std::uint32_t) const override { return false; }
    bool volumeControlIsSettable(std::uint32_t, std::uint32_t, std::uint32_t) const override { return false; }
    float volumeControlScalarValue(std::uint32_t, std::uint32_t, std::uint32_t) const override { return 0.0f; }
    float volumeControlDecibelValue(std::uint32_t, std::uint32_t, std::uint32_t) const override { return 0.0f; }
    void setVolumeControlScalarValue(std::uint32_t, std::uint32_t, std::uint32_t, float) override {}
    void setVolumeControlDecibelValue(std::uint32_t, std::uint32_t, std::uint32_t, float) override {}

    ZEVODeviceChannelOutlineOwner* owner_;
    bool isSimple_;
    bool isInput_;
    bool isSingleDevice_;
    ZEVONumberUnitFormatter valueFormatter_;
    // Owned when the model made it, else the owner's channel.
    std::unique_ptr<ZEVODeviceChannel> ownRoot_;
    ZEVODeviceChannel* root_ = nullptr;
    std::vector<std::string> columns_;
};
