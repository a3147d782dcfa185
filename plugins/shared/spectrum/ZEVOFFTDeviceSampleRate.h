#pragma once
// A device's nominal rate, 0 without a device. Out of line: the device
// set-up's header and the spectrum channel's do not share a translation unit.

class ZEVODeviceChannelSetup;

double ZEVOFFTDeviceSampleRate(ZEVODeviceChannelSetup* device);
