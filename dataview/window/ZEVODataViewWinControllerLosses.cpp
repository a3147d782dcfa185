// What the tool's live inputs lost: counted by the devices' data paths,
// read here on the main thread for scripts and the info panel.
#include "ZEVODataViewWinController.h"

#include "ZEVODataChannel.h"
#include "ZEVOInfoPanel.h"

ZEVODeviceLosses ZEVODataViewWinController::inputLosses() const
{
    ZEVODeviceLosses total;
    const std::size_t live = std::min<std::size_t>(numSelectedLiveSources_, dataChannels_.size());
    for (std::size_t i = 0; i < live; ++i)
        total += dataChannels_[i]->inputLosses();
    return total;
}

void ZEVODataViewWinController::appendInputLossesRow(std::vector<ZEVOInfoRow>& rows) const
{
    const std::string summary = inputLosses().summary();
    if (!summary.empty())
        rows.push_back({"Lost input:", summary});
}
