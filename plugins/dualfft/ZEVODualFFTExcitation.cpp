/*
 * Feeds the output channel from the I/O callback and works out when the input may start. start()
 * resets the count and the ready state; getData() then advances the count block by block and
 * raises the ready flag once the pre-sends are out. The threads share only atomics, so the order
 * of the stores is what keeps a reader from seeing a half-finished change.
 */
#include "ZEVODualFFTExcitation.h"

#include "ZEVONoiseSignal.h"
#include "ZEVOSweptSine.h"

#include <algorithm>

namespace {

// Positions count frames; the stride skips the samples of other channels in an interleaved buffer.
void writeZeros(float* data, std::int64_t from, std::int64_t to, std::int64_t stride)
{
    for (std::int64_t i = from; i < to; ++i)
        data[i * stride] = 0.0f;
}

} // namespace

void ZEVODualFFTExcitation::setGenerators(ZEVOSweptSine* sweep, ZEVONoiseSignal* noise)
{
    sweep_.store(sweep, std::memory_order_release);
    noise_.store(noise, std::memory_order_release);
}

void ZEVODualFFTExcitation::setOutputSelected(bool selected)
{
    outputSelected_.store(selected, std::memory_order_release);
    if (!selected)
        readyForInput_.store(true, std::memory_order_release);
}

void ZEVODualFFTExcitation::start()
{
    // Cleared first and set last, so that a callback that sees the run as started also sees the
    // reset count and ready state.
    running_.store(false, std::memory_order_release);
    sampleCount_.store(0, std::memory_order_release);
    readyInputSampleIndex_.store(0, std::memory_order_release);
    readyForInput_.store(!outputSelected(), std::memory_order_release);
    running_.store(true, std::memory_order_release);
}

void ZEVODualFFTExcitation::stop()
{
    running_.store(false, std::memory_order_release);
    readyForInput_.store(false, std::memory_order_release);
    readyInputSampleIndex_.store(0, std::memory_order_release);
}

void ZEVODualFFTExcitation::getData(float* data, ZEVODeviceChannel*, int length, int stride)
{
    const std::int64_t n = std::max(0, length);
    if (n == 0)
        return;
    std::int64_t m = 0;
    if (running_.load(std::memory_order_acquire) && outputSelected_.load(std::memory_order_acquire)) {
        const std::int64_t total = sampleLength_.load(std::memory_order_relaxed);
        const std::int64_t presend = presendLength_.load(std::memory_order_relaxed);
        std::int64_t count = sampleCount_.load(std::memory_order_acquire);
        // With a total of 1000, 900 sent and a block of 256, 100 samples are generated and the
        // last 156 are zeros. A negative total fills the whole block.
        m = total < 0 ? n : std::clamp<std::int64_t>(total - count, 0, n);
        const auto frames = static_cast<int>(m);
        const auto step = static_cast<unsigned>(stride);
        if (typeRow_.load(std::memory_order_relaxed) == 0) {
            if (ZEVOSweptSine* sweep = sweep_.load(std::memory_order_acquire))
                sweep->fillBuffer(data, frames, step);
            else
                writeZeros(data, 0, m, stride);
        } else {
            ZEVONoiseSignal* noise = noise_.load(std::memory_order_acquire);
            // The noise fill leaves the block alone when no source runs.
            if (noise && noise->isOn())
                noise->fillBuffer(data, frames, step);
            else
                writeZeros(data, 0, m, stride);
        }
        std::int64_t previous = count;
        count += m;
        // Takes effect only if the total was set below the count already reached.
        if (total >= 0 && count > total)
            count = total;
        // A start on the main thread meanwhile wins over this update.
        if (sampleCount_.compare_exchange_strong(previous, count, std::memory_order_acq_rel)) {
            if (!readyForInput_.load(std::memory_order_acquire) && count >= presend) {
                // With 300 pre-send samples and blocks of 256, the second block brings the count
                // to 512, so the input drops 212. The index is stored before the flag, so whoever
                // sees the flag also sees the index.
                readyInputSampleIndex_.store(presend > 0 ? count - presend : 0, std::memory_order_release);
                readyForInput_.store(true, std::memory_order_release);
            } else {
                readyInputSampleIndex_.store(0, std::memory_order_release);
            }
        }
    }
    // When nothing is running or no output is chosen, m is still 0 and the whole block is
    // silenced.
    writeZeros(data, m, n, stride);
}
