// What the tool's live inputs lost: counted by the devices' data paths,
// read here on the main thread for scripts and the info panel.
#include "ZEVODataViewWinController.h"

#include "ZEVODataChannel.h"
#include "ZEVODeviceChannel.h"
#include "ZEVOInfoPanel.h"
#include "ZEVOSLMDataChannel.h"

#include <map>

namespace {

ZEVODeviceLosses lossesOf(const ZVODataChannelCore& live)
{
    if (const auto* data = dynamic_cast<const ZEVODataChannel*>(&live))
        return data->inputLosses();
    if (const auto* level = dynamic_cast<const ZEVOSLMDataChannel*>(&live))
        return level->inputLosses();
    return {};
}

} // namespace

ZEVODeviceLosses ZEVODataViewWinController::inputLosses() const
{
    // Channels on one device see that device's losses: each device counts
    // once, by the channel bound to it longest. What a channel lost after
    // its device (the pairs an analysis replaced) is its own.
    std::map<const ZEVODeviceChannelOwner*, ZEVODeviceLosses> devices;
    std::uint64_t replacedPairs = 0;
    for (std::size_t i = 0; ZVODataChannelCore* live = selection_.liveChannel(i); ++i) {
        ZEVODeviceLosses losses = lossesOf(*live);
        replacedPairs += losses.replacedPairs;
        losses.replacedPairs = 0;
        const ZEVODeviceChannel* source = live->sourceChannel();
        ZEVODeviceLosses& device = devices[source ? source->parent() : nullptr];
        if (losses.overruns() > device.overruns() || losses.lostFrames() > device.lostFrames())
            device = losses;
    }
    ZEVODeviceLosses total;
    for (const auto& [device, losses] : devices)
        total += losses;
    total.replacedPairs = replacedPairs;
    return total;
}

void ZEVODataViewWinController::appendInputLossesRow(std::vector<ZEVOInfoRow>& rows) const
{
    const std::string summary = inputLosses().summary();
    if (!summary.empty())
        rows.push_back({"Lost input:", summary});
}
