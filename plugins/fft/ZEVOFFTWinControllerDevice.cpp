// The selected device as the window's options and triggers see it. Kept
// apart from the spectrum channel's header: the device set-up's hardware
// types and the scripting codes both define tsl::fourCharCode.

#include "ZEVOFFTWinController.h"

#include "ZEVODeviceChannelSetup.h"

std::vector<ZEVODeviceChannel*> ZEVOFFTWinController::selectedDeviceChannels() const
{
    auto* device = const_cast<ZEVOFFTWinController*>(this)->selectedDevice();
    return device ? device->allChannels() : std::vector<ZEVODeviceChannel*>{};
}

double ZEVOFFTWinController::deviceSampleRate() const
{
    auto* device = const_cast<ZEVOFFTWinController*>(this)->selectedDevice();
    return device ? device->nominalSampleRate() : 0.0;
}

