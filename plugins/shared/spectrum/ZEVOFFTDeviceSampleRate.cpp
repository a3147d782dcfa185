/*
 * Asks the device for its rate and turns a null pointer into 0.0.
 */
#include "ZEVOFFTDeviceSampleRate.h"

#include "ZEVODeviceChannelSetup.h"

double ZEVOFFTDeviceSampleRate(ZEVODeviceChannelSetup* device) { return device ? device->nominalSampleRate() : 0.0; }
