/*
 * Counts channel notices into cycles and decides for each complete cycle whether it is drawn or
 * skipped. A drawn cycle loads a skip budget from the spectrum rate, and the cycles after it pay
 * that down by one each. Averaging completions have their own counter, and the last one due raises
 * the automatic stop flag.
 */
#include "ZEVOFFTDisplayPacer.h"

#include <cmath>

ZEVOFFTDisplayPacer::Cycle ZEVOFFTDisplayPacer::dataIsReady(std::uint32_t channelsPlotting, bool hasChannels,
                                                            bool running, double displayUpdateTime)
{
    const std::uint32_t ready = channelsReady_.fetch_add(1, std::memory_order_relaxed) + 1;
    if (ready < channelsPlotting || !hasChannels)
        return Cycle::Incomplete;
    channelsReady_.store(0, std::memory_order_relaxed);

    const float rate = drawRate_.load(std::memory_order_relaxed);
    if (rate >= 1.0f && running) {
        drawRate_.store(rate - 1.0f, std::memory_order_relaxed);
        return Cycle::Skipped;
    }
    // A channel without a hop (no rate yet) skips nothing rather than
    // everything.
    double next = 0.0;
    if (displayUpdateTime > 0.0 && std::isfinite(displayUpdateTime))
        next = (1.0 / displayUpdateTime) / targetRate_.load(std::memory_order_relaxed);
    // At 0.01 s per spectrum and a target of 30, next is 3.33: three cycles are skipped, the
    // fourth is drawn, and the 0.33 left over is overwritten.
    drawRate_.store(static_cast<float>(next), std::memory_order_relaxed);
    return Cycle::Draw;
}

bool ZEVOFFTDisplayPacer::averagingCompleted(std::uint32_t channelsPlotting)
{
    const std::uint32_t complete = averagingComplete_.fetch_add(1, std::memory_order_relaxed) + 1;
    if (complete < channelsPlotting)
        return false;
    averagingComplete_.store(0, std::memory_order_relaxed);
    autoStop_.store(true, std::memory_order_relaxed);
    // A ready count that already amounts to a full cycle is dropped here; a partial one stays.
    if (channelsReady_.load(std::memory_order_relaxed) >= channelsPlotting)
        channelsReady_.store(0, std::memory_order_relaxed);
    return true;
}

void ZEVOFFTDisplayPacer::resetCounts()
{
    channelsReady_.store(0, std::memory_order_relaxed);
    averagingComplete_.store(0, std::memory_order_relaxed);
}
