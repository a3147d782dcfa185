// What a device object's data path lost: its engine's counts and those of
// the hardware it is bound to, kept across rebinding.
#include "ZEVODeviceChannelSetup.h"

#include "AudioHardwareError.h"
#include "CAHALAudioDevice.h"
#include "ZEVODeviceIOEngine.h"

const ZEVODeviceLosses& ZEVODeviceChannelSetup::readHardwareLosses() const
{
    if (deviceID_ == 0)
        return hardwareLossesLastRead_;
    try {
        const tsl::AudioDeviceLosses hw = tsl::CAHALAudioDevice(deviceID_).GetLosses();
        hardwareLossesLastRead_.inputOverflows = hw.inputOverflows;
        hardwareLossesLastRead_.outputUnderflows = hw.outputUnderflows;
        hardwareLossesLastRead_.clockSlips = hw.slips;
        hardwareLossesLastRead_.clockSlippedFrames = hw.slippedFrames;
    } catch (const tsl::AudioHardwareError&) {
        // A device that has gone keeps what it last counted.
    }
    return hardwareLossesLastRead_;
}

void ZEVODeviceChannelSetup::bindLossCounters(tsl::AudioObjectID deviceID)
{
    hardwareLossesCarried_ += readHardwareLosses() - hardwareLossesBase_;
    deviceID_ = deviceID;
    hardwareLossesLastRead_ = {};
    hardwareLossesBase_ = readHardwareLosses();
}

ZEVODeviceLosses ZEVODeviceChannelSetup::losses() const
{
    ZEVODeviceLosses out = hardwareLossesCarried_;
    out += readHardwareLosses() - hardwareLossesBase_;
    const ZEVODeviceIOEngine::Losses engine = engine_->losses();
    out.engineBlocks += engine.droppedBlocks;
    out.engineFrames += engine.droppedFrames;
    out.callbackFailures += engine.callbackFailures;
    return out;
}
