#pragma once
// The one owner of the system's audio device objects: one
// ZEVODeviceChannelSetup for every device the audio hardware layer reports,
// in three lists (all devices, those with inputs, those with outputs) in the
// hardware's order. Tools find their device here by index and start device
// I/O through it. It keeps the lists current while devices come and go
// (keeping each device's object by unique identifier), rebinds the devices
// of a project to the present hardware, stops all devices when a project
// closes, and forwards device changes to the application delegate.
//
// It also follows the shown device of the set-up window (its listeners on
// that device and its streams) and drives the window through
// ZEVODeviceSetupView when one is attached.
//
// Threads: the main thread only. The hardware listeners hand every notice
// to the main thread, where it is handled; a notice that arrives after the
// controller is gone is dropped.

#include "AudioHardwareTypes.h"
#include "CAHALAudioSystemObject.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ZEVODeviceChannel;
class ZEVODeviceChannelSetup;
class ZEVODeviceSetupView;

class ZEVODeviceSetupWindowController {
public:
    using DeviceList = std::vector<ZEVODeviceChannelSetup*>;

    inline static const std::string kStartDeviceIOTitle = "Start Device IO";
    inline static const std::string kStopDeviceIOTitle = "Stop Device IO";

    // Lists the devices (creating their objects), makes the first one the
    // shown device and listens to the system's device list, the shown device
    // and the device channels' parameter notifications.
    ZEVODeviceSetupWindowController();
    ~ZEVODeviceSetupWindowController();
    ZEVODeviceSetupWindowController(const ZEVODeviceSetupWindowController&) = delete;
    ZEVODeviceSetupWindowController& operator=(const ZEVODeviceSetupWindowController&) = delete;

    // The window; nullptr detaches it. Not owned.
    void setView(ZEVODeviceSetupView* view);
    ZEVODeviceSetupView* view() const { return view_; }

    // Lookups: nullptr when the index is not below the count.
    ZEVODeviceChannelSetup* getDeviceAtIndex(std::uint32_t index) const;
    ZEVODeviceChannelSetup* getInputDeviceAtIndex(std::uint32_t index) const;
    ZEVODeviceChannelSetup* getOutputDeviceAtIndex(std::uint32_t index) const;
    // The master input channel of a device of all devices.
    ZEVODeviceChannel* getMasterChannelForDeviceAtIndex(std::uint32_t index) const;
    std::uint32_t numAudioDevices() const { return static_cast<std::uint32_t>(devices_.size()); }
    std::uint32_t numAudioInputDevices() const { return static_cast<std::uint32_t>(inputDevices_.size()); }
    std::uint32_t numAudioOutputDevices() const { return static_cast<std::uint32_t>(outputDevices_.size()); }
    DeviceList getDeviceList() const;
    const DeviceList& getInputDeviceList() const { return inputDevices_; }
    const DeviceList& getOutputDeviceList() const { return outputDevices_; }
    // The position of the first device with that unique identifier, or -1.
    static std::int32_t hasDeviceWithUID(const std::string& uid, const DeviceList& list);

    // Starts I/O of a device of that list (nothing for an index out of
    // range), then refreshes the device table and the start button.
    void StartDeviceIO(std::int32_t index);
    void StartInputDeviceIO(std::int32_t index);
    void StartOutputDeviceIO(std::int32_t index);
    void StopAllDevices();

    // Rebinds the devices of a project to the present hardware by unique
    // identifier: a present device whose identifier the project holds is
    // replaced by the project's object. Answers the project's devices the
    // system lacks, in the project's order.
    std::vector<std::unique_ptr<ZEVODeviceChannelSetup>>
    restoreDevices(std::vector<std::unique_ptr<ZEVODeviceChannelSetup>> saved);
    // Applies every device's saved stream-format choice.
    void restoreStreamFormats();
    void reloadDeviceData();
    void reloadAllChannelData();
    void reloadChannelData(std::uint32_t channel, bool isInput);

    // The hardware's device list changed: rebuild the lists, keep the
    // selection's row, tell the tools.
    void DeviceListChanged();
    void updateDeviceList();

    // The shown device: the device table's selection makes it.
    std::int32_t selectedRow() const { return selectedRow_; }
    void selectRow(std::int32_t row);
    // Runs the table's selection handler for the selected row.
    void tableViewSelectionDidChange();
    void setMDeviceWithIndex(std::int32_t index, bool updateDeviceListeners);
    tsl::AudioObjectID shownDeviceID() const { return mDevice_; }
    ZEVODeviceChannelSetup* shownDevice() const;
    tsl::AudioObjectID currentInputStream() const { return currentInputStream_; }
    tsl::AudioObjectID currentOutputStream() const { return currentOutputStream_; }
    // The shown device's master channels; nullptr without a shown device.
    ZEVODeviceChannel* mMasterInputChannel() const;
    ZEVODeviceChannel* mMasterOutputChannel() const;
    bool mDeviceIsDead() const { return deviceIsDead_; }
    void setMDeviceIsDead(bool dead) { deviceIsDead_ = dead; }
    void InstallListeners();
    void RemoveListeners();

    // Set just before the system itself changes a hardware volume, so that
    // the notice it causes does not reload the outline.
    bool volumeChangedInternally() const { return volumeChangedInternally_; }
    void setVolumeChangedInternally(bool changed) { volumeChangedInternally_ = changed; }

    // Forwarded to the application delegate.
    void notifyModulesOfDevicePropertiesChange();
    void notifyModulesOfDeviceParametersChange();

    // The reactions to notices, on the main thread.
    void handleDevicePropertyNotice(tsl::AudioObjectID device,
                                    const std::vector<tsl::AudioObjectPropertyAddress>& addresses);
    void handleStreamFormatNotice(const std::vector<tsl::AudioObjectPropertyAddress>& addresses);

private:
    struct Listener;

    void rebuildSideLists();
    void recordStreams();

    tsl::CAHALAudioSystemObject system_;
    std::vector<std::unique_ptr<ZEVODeviceChannelSetup>> devices_;
    DeviceList inputDevices_;
    DeviceList outputDevices_;
    // Objects of devices that left, kept until the tools have been told.
    std::vector<std::unique_ptr<ZEVODeviceChannelSetup>> dropped_;

    ZEVODeviceSetupView* view_ = nullptr;
    std::int32_t selectedRow_ = -1;
    tsl::AudioObjectID mDevice_ = 0;
    bool deviceIsDead_ = false;
    bool volumeChangedInternally_ = false;
    tsl::AudioObjectID currentInputStream_ = 0;
    tsl::AudioObjectID currentOutputStream_ = 0;
    // Where the window's listeners are installed.
    tsl::AudioObjectID listenedDevice_ = 0;
    std::vector<tsl::AudioObjectID> listenedStreams_;

    std::unique_ptr<Listener> listener_;
};
