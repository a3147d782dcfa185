#pragma once
// Where the device objects hand over the measurement microphones and the
// accelerometer that come with their maker's calibration. The handler is
// installed once at launch; without one, every device is an ordinary
// voltage device.
//
// Main thread.

class ZEVODeviceChannelSetup;

class ZEVODeviceFactoryCalibration {
public:
    virtual ~ZEVODeviceFactoryCalibration() = default;

    // nullptr before one is installed. Safe from any thread.
    static ZEVODeviceFactoryCalibration* shared();
    // Installs (or, with nullptr, removes) the handler; answers the previous one.
    static ZEVODeviceFactoryCalibration* setShared(ZEVODeviceFactoryCalibration* handler);

    // Recognises the device by its hardware name and sets it up: input name,
    // transducer type, supported units, the factory-calibration flag and, when
    // the object is new (not rebinding a decoded one), its name, units and
    // channel sensitivities.
    virtual void recognizeDevice(ZEVODeviceChannelSetup& device, bool rebinding) = 0;
    // A recognised microphone without saved configuration came up: ask for
    // its serial number. Called from the main loop, never inside creation.
    virtual void promptForSerialNumber(ZEVODeviceChannelSetup& device) = 0;
    // The set-up window's restore command for a device that supports it.
    virtual void restoreFactoryCalibration(ZEVODeviceChannelSetup& device) = 0;
};
