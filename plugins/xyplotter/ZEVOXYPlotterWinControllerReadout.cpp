// The information read-out: the statistics of the X source, then of the Y
// source (ZEVOTimeDomainReadout without cursors).

#include "ZEVOXYPlotterWinController.h"

#include "ZEVODataChannel.h"
#include "ZEVOInfoPanel.h"
#include "ZEVOReadoutRowsFromOptions.h"
#include "ZEVOTimeDomainReadout.h"

void ZEVOXYPlotterWinController::updateCursorValuesAtIndex(const std::int32_t*, std::uint32_t numberOfTraces)
{
    if (numberOfTraces == 0)
        return;
    std::unique_lock lock = tryLockInfoView();
    if (!lock.owns_lock())
        return;
    std::vector<ZEVOTimeDomainTraceReading> readings;
    {
        // The channel list stays as it is while the channels are read; an
        // X that names nothing ends the text before it starts.
        const auto path = lockDataPath();
        for (std::uint32_t row = 0; row < 2; ++row) {
            const ZEVODataChannel* source = sourceOfRow(row);
            if (!source)
                break;
            ZEVOTimeDomainTraceReading reading;
            reading.label = source->label();
            reading.unit = source->channelUnitLabel();
            reading.statistics = source->statistics();
            readings.push_back(std::move(reading));
        }
    }
    std::string text =
        ZEVOTimeDomainReadoutText(readings, ZEVOReadoutRowsFrom(infoSetupWindowController()), {false, false});
    lock.unlock();
    postInfoText(std::move(text));
}

std::string ZEVOXYPlotterWinController::readoutText() const
{
    return infoPanel() ? infoPanel()->text() : std::string();
}
