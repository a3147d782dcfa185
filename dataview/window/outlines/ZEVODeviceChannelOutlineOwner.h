#pragma once
// What a device-channel outline (ZEVODeviceChannelDataSource) asks of the
// window that owns it. Every owner answers ZEVODeviceChannelOutlineOwner;
// the other interfaces are optional and found with dynamic_cast.
//
// Main thread.

#include <cstdint>

class OVRAElement;
class QAbstractItemModel;
class ZEVODeviceChannel;
class ZEVODeviceChannelDataSource;

class ZEVODeviceChannelOutlineOwner {
public:
    virtual ~ZEVODeviceChannelOutlineOwner() = default;

    // The roots of the outline; nullptr when there is none.
    virtual ZEVODeviceChannel* mMasterInputChannel() const = 0;
    virtual ZEVODeviceChannel* mMasterOutputChannel() const = 0;
    // The "Select" column of input outlines: 0 when the item is not a source.
    virtual long isDataSourceInUse(const OVRAElement* item) const = 0;
    virtual void updateDataSourceSelectionWithItem(OVRAElement* item) = 0;
    // For an outline that lists every device under a root of its own.
    virtual std::uint32_t numAudioDevices() const = 0;
    virtual ZEVODeviceChannel* getMasterChannelForDeviceAtIndex(std::uint32_t index) const = 0;
};

// Optional: the "Select" column of output outlines.
class ZEVOOutputChannelSelectionOwner {
public:
    virtual ~ZEVOOutputChannelSelectionOwner() = default;
    virtual long isDataSourceInUse(const OVRAElement* item, const ZEVODeviceChannelDataSource* outline) const = 0;
    virtual void updateDataSourceSelectionWithItem(OVRAElement* item, const ZEVODeviceChannelDataSource* outline) = 0;
};

// Optional: told after the outline's row selection changed.
class ZEVOOutlineSelectionObserver {
public:
    virtual ~ZEVOOutlineSelectionObserver() = default;
    // The device-channel or the captured-channel outline's model.
    virtual void outlineViewSelectionDidChange(const QAbstractItemModel* outline) = 0;
};

// Optional: the device set-up window, whose lists edit the devices' channels
// for the whole system.
class ZEVODeviceSetupChannelEditor {
public:
    virtual ~ZEVODeviceSetupChannelEditor() = default;
    virtual void notifyModulesOfDeviceParametersChange() = 0;
    virtual void CalibrateChannelSensitivity(ZEVODeviceChannel* channel) = 0;
    virtual void editInputChannel(ZEVODeviceChannel* channel) = 0;
    virtual void removeInputChannel(ZEVODeviceChannel* channel) = 0;
    virtual void setVolumeChangedInternally(bool changed) = 0;
    // Whether the channel calibration window is on the screen.
    virtual bool channelCalibrationWindowIsVisible() const = 0;
};
