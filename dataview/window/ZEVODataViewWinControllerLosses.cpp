// What the tool's live inputs lost: counted by the devices' data paths,
// read here on the main thread for scripts and the info panel.
#include "ZEVODataViewWinController.h"

#include "ZEVODataChannel.h"
#include "ZEVOInfoPanel.h"

ZEVODeviceLosses ZEVODataViewWinController::inputLosses() const
{
    ZEVODeviceLosses total;
    // Level channels keep no loss count.
    for (std::size_t i = 0; ZVODataChannelCore* live = selection_.liveChannel(i); ++i)
        if (const auto* channel = dynamic_cast<const ZEVODataChannel*>(live))
            total += channel->inputLosses();
    return total;
}

void ZEVODataViewWinController::appendInputLossesRow(std::vector<ZEVOInfoRow>& rows) const
{
    const std::string summary = inputLosses().summary();
    if (!summary.empty())
        rows.push_back({"Lost input:", summary});
}
