// The selected device as the window's options and triggers see it. Kept
// apart from the spectrum channel's header: the device set-up's hardware
// types and the scripting codes both define tsl::fourCharCode.

#include "ZEVOFFTWinController.h"

#include "ZEVODeviceChannelSetup.h"
#include "ZEVOInputTriggerList.h"

void ZEVOFFTWinController::rebindTriggersToSelectedDevice()
{
    // Only the live channels count here: the triggers being moved are the
    // other users of their old channels.
    triggers_->rebind(selectedDeviceChannels(), true,
                      [this](const ZEVODeviceChannel* channel) { return sourceSelection().channelUseCount(channel); });
}

void ZEVOFFTWinController::selectedDeviceChanged()
{
    // Triggers first, so that the old channels are left once neither a
    // trigger nor a live channel uses them.
    rebindTriggersToSelectedDevice();
    rebindLiveChannelsByPosition();
    updateDataChannels();
}
