#pragma once
// What the device set-up controller asks of its window. The window implements
// it and attaches itself to the controller; without a window the controller
// works the same and nothing is shown.
//
// Main thread.

#include <cstdint>
#include <string>

class ZEVODeviceSetupView {
public:
    virtual ~ZEVODeviceSetupView() = default;

    // The device table (one row per device of all devices) and its selection
    // (the controller's selectedRow()).
    virtual void reloadDeviceTable() = 0;
    // Refreshes the whole window for the shown device.
    virtual void updateDeviceInfo() = 0;
    virtual void reloadAllChannelData() = 0;
    // The rows of the shown device's input or output channels.
    virtual void reloadChannelData(bool input) = 0;
    virtual void updateIOBufferSizeControl() = 0;
    // The actual-rate display follows the shown device's running state.
    virtual void startUpdatingActualSampleRate() = 0;
    virtual void stopUpdatingActualSampleRate() = 0;
    // The shown device's stream formats of a direction ('inpt', 'outp') changed.
    virtual void updatePhysicalFormatList(std::uint32_t direction) = 0;
    // The start button: its state from the shown device's running state, or
    // just its title.
    virtual void updateDeviceIOButtonState() = 0;
    virtual void setStartButtonTitle(const std::string& title) = 0;
};
