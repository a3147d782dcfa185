#pragma once
// Paces the redraws of a spectrum window to about a target rate (30 a
// second for the FFT tools, 20 for the X-Y plotter), whatever the rate of
// spectra, and counts averaging completions for the automatic stop.
//
// A window calls dataIsReady() for every data-ready notice of a channel; a
// cycle is complete once as many notices as plotting channels have come.
// After a drawn cycle the number of cycles to skip is the spectrum rate of
// the first channel over the target rate, so the skipping counts cycles, not
// notices. A stopped tool draws every cycle.
//
// Threads: notices arrive on the device's worker thread, resets on the main
// thread; the counters are atomics with relaxed order (a reset racing a
// notice loses at most one cycle), so neither side ever waits.

#include <atomic>
#include <cstdint>

class ZEVOFFTDisplayPacer {
public:
    enum class Cycle { Incomplete, Skipped, Draw };

    explicit ZEVOFFTDisplayPacer(double targetRate = 30.0) : targetRate_(targetRate) {}

    // Redraws a second the skipping aims at (a window's draw-rate choice);
    // taken at the next drawn cycle. Not above 0: ignored.
    void setTargetRate(double rate)
    {
        if (rate > 0.0)
            targetRate_.store(rate, std::memory_order_relaxed);
    }
    double targetRate() const { return targetRate_.load(std::memory_order_relaxed); }

    // displayUpdateTime: seconds between two spectra of the first channel.
    // hasChannels false (the window holds no channel) completes no cycle.
    Cycle dataIsReady(std::uint32_t channelsPlotting, bool hasChannels, bool running, double displayUpdateTime);

    // One channel completed its averages; true when every plotting channel
    // has (the tool then stops itself and the next drawn cycle repaints).
    bool averagingCompleted(std::uint32_t channelsPlotting);

    // A tool start: no notice counted.
    void resetCounts();
    // New channel settings: the next complete cycle is drawn at once.
    void resetDrawRate() { drawRate_.store(0.0f, std::memory_order_relaxed); }

    float drawRate() const { return drawRate_.load(std::memory_order_relaxed); }
    std::uint32_t channelsReady() const { return channelsReady_.load(std::memory_order_relaxed); }
    std::uint32_t averagingComplete() const { return averagingComplete_.load(std::memory_order_relaxed); }
    // Set by an automatic stop; taking it clears it.
    bool takeAutoStop() { return autoStop_.exchange(false, std::memory_order_relaxed); }
    bool autoStop() const { return autoStop_.load(std::memory_order_relaxed); }

private:
    std::atomic<double> targetRate_;
    std::atomic<std::uint32_t> channelsReady_ {0};
    std::atomic<std::uint32_t> averagingComplete_ {0};
    std::atomic<float> drawRate_ {0.0f};
    std::atomic<bool> autoStop_ {false};
};
