#pragma once
// What the application asks of a live tool window (one whose isLiveTool()
// answers true) beside the tool contract ZEVOPlugIn: running, its device,
// capture, its data channels and the device notices. Main thread.

class QObject;
class ZEVODeviceChannelSetup;
class ZVODataChannelCore;

class ZVOLiveModuleCore {
public:
    virtual ~ZVOLiveModuleCore() = default;

    // Only armed tools take part in starting, stopping and capturing
    // together.
    virtual bool isArmed() const = 0;
    virtual void setIsArmed(bool armed) = 0;
    virtual bool toolIsRunning() const = 0;
    virtual void startTool() = 0;
    virtual void stopTool() = 0;
    // The user's start or stop; a menu item as sender applies the device
    // policy of "ModuleStartDeviceKey" to a stopped device.
    virtual void toggleAnalyzer(QObject* sender) = 0;
    // The device the tool takes its input from; nullptr when none.
    virtual ZEVODeviceChannelSetup* selectedDevice() = 0;

    virtual void captureCurrentData(QObject* sender) = 0;
    // Live channels first, captured copies after; nullptr out of range.
    virtual unsigned dataChannelCount() const = 0;
    virtual ZVODataChannelCore* dataChannelAtIndex(unsigned index) const = 0;

    // Devices were added or removed, or their rates or formats changed.
    virtual void devicePropertiesChanged() = 0;
    // Device or channel parameters changed.
    virtual void deviceParametersChanged() = 0;
    // A window restored from a project takes its stored frame.
    virtual void refreshModuleWindowPosition() = 0;
};
