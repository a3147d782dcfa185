#pragma once
// What the application delegate needs of the device set-up window, which
// the audio-device room builds over ZEVODeviceSetupWindowController: the
// window itself, to show, close and place, and its calibration command.
// The program hands the delegate a factory for it at launch; without one
// the Device IO command is unavailable.

#include <functional>
#include <memory>

class QObject;
class QWidget;
class ZEVODeviceSetupWindowController;

class ZEVODeviceWindow {
public:
    virtual ~ZEVODeviceWindow() = default;
    virtual QWidget* widget() = 0;
    // Opens the calibration window for the device selected in the table.
    virtual void calibrateDeviceSensitivity(QObject* sender) = 0;
};

using ZEVODeviceWindowFactory = std::function<std::unique_ptr<ZEVODeviceWindow>(ZEVODeviceSetupWindowController&)>;
