// The selected device as the window's triggers see it.

#include "ZEVOFFTWinController.h"

#include "ZEVODeviceChannelSetup.h"
#include "ZEVOInputTriggerList.h"

void ZEVOFFTWinController::selectedDeviceChanged()
{
    // Triggers first, so that the old channels are left once neither a
    // trigger nor a live channel uses them; a device without channels takes
    // the live ones away, unjoined from their triggers.
    rebindToSelectedDevice();
    updateDataChannels();
}
