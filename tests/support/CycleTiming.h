#pragma once
// Deliveries timed against the device's own I/O cycles, without hooks in
// the code under test.
//
// A CycleClock is a data source on an output channel: the I/O callback asks
// it for its (silent) share of every cycle, so it notes each cycle's time
// where the cycle happens. A DeliveryTally is a data destination on an input
// channel of the same device: on the worker it counts the frames that reach
// it and those the device reports lost (dataDropped), so that its count of
// frames names the cycle that brought any of them. A late delivery (the
// worker fell behind, and one delivery carries several cycles) is counted
// and timed, and does not break that count; only frames that vanish without
// being reported lost do.
//
// The device's block size must stay the same while it runs. Lock-free and
// allocation-free on both threads; any thread may read the figures.

#include "ZEVODataProtocols.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace tsl::test {

inline std::int64_t steadyNowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

class CycleClock : public ZEVODataSource {
public:
    static constexpr std::uint64_t kSlots = 4096;

    void getData(float* data, ZEVODeviceChannel*, int length, int stride) override
    {
        for (int i = 0; i < length; ++i)
            data[std::ptrdiff_t(i) * stride] = 0.0f;
        if (length <= 0)
            return;
        const std::uint64_t cycle = cycles_.load(std::memory_order_relaxed);
        if (cycle == 0)
            framesPerCycle_.store(static_cast<std::uint32_t>(length), std::memory_order_relaxed);
        times_[cycle % kSlots].store(steadyNowNs(), std::memory_order_relaxed);
        cycles_.store(cycle + 1, std::memory_order_release);
    }

    // The time cycle `cycle` (from 0) began, while it is among the last kSlots.
    bool timeOfCycle(std::uint64_t cycle, std::int64_t& time) const
    {
        const std::uint64_t count = cycles_.load(std::memory_order_acquire);
        if (cycle >= count || cycle + kSlots <= count)
            return false;
        time = times_[cycle % kSlots].load(std::memory_order_relaxed);
        // Overwritten meanwhile by a cycle kSlots later.
        return cycles_.load(std::memory_order_acquire) < cycle + kSlots;
    }
    std::uint64_t cycles() const { return cycles_.load(std::memory_order_acquire); }
    std::uint32_t framesPerCycle() const { return framesPerCycle_.load(std::memory_order_relaxed); }
    std::uint64_t frames() const { return cycles() * framesPerCycle(); }

private:
    std::array<std::atomic<std::int64_t>, kSlots> times_ {};
    std::atomic<std::uint64_t> cycles_ {0};
    std::atomic<std::uint32_t> framesPerCycle_ {0};
};

class DeliveryTally : public ZEVODataDestination {
public:
    static constexpr std::uint64_t kNoLag = std::numeric_limits<std::uint64_t>::max();

    explicit DeliveryTally(const CycleClock& clock) : clock_(clock) {}

    void setData(const float*, ZEVODeviceChannel*, int length, int) override
    {
        const std::int64_t now = steadyNowNs();
        const std::uint64_t first = frames_.load(std::memory_order_relaxed);
        const std::uint64_t frames = first + static_cast<std::uint64_t>(std::max(length, 0));
        frames_.store(frames, std::memory_order_relaxed);
        const std::uint64_t block = clock_.framesPerCycle();
        if (block == 0 || length <= 0)
            return;
        const std::uint64_t cycles = (frames - 1) / block - first / block + 1;
        raise(mostCyclesInADelivery_, cycles);
        if (cycles > 1)
            lateDeliveries_.fetch_add(1, std::memory_order_relaxed);
        // How long the delivery's oldest frame waited since its cycle began.
        if (std::int64_t began = 0; clock_.timeOfCycle(first / block, began))
            raise(longestWaitNs_, now - began);
        // The clock counts a cycle before the device stores its input, so a
        // tally ahead of it has frames that no cycle brought.
        const std::uint64_t clockFrames = clock_.frames();
        if (frames > clockFrames)
            framesAheadOfClock_.fetch_add(1, std::memory_order_relaxed);
        else
            lower(smallestLag_, clockFrames - frames);
    }

    void dataDropped(ZEVODeviceChannel*, std::uint64_t frames) override
    {
        frames_.fetch_add(frames, std::memory_order_relaxed);
        droppedFrames_.fetch_add(frames, std::memory_order_relaxed);
    }

    // Frames delivered and frames reported lost, together.
    std::uint64_t frames() const { return frames_.load(std::memory_order_relaxed); }
    std::uint64_t droppedFrames() const { return droppedFrames_.load(std::memory_order_relaxed); }
    // Deliveries that carried frames of more than one cycle.
    std::uint64_t lateDeliveries() const { return lateDeliveries_.load(std::memory_order_relaxed); }
    // Deliveries after which the tally had counted more frames than the
    // clock: it would name the wrong cycles (should stay 0).
    std::uint64_t framesAheadOfClock() const { return framesAheadOfClock_.load(std::memory_order_relaxed); }

    // The cycle that brought the newest frame counted so far.
    bool newestCycle(std::uint64_t& cycle) const
    {
        const std::uint64_t frames = this->frames();
        const std::uint64_t block = clock_.framesPerCycle();
        if (frames == 0 || block == 0)
            return false;
        cycle = (frames - 1) / block;
        return true;
    }

    // The extremes since the last call, which starts them over: the most
    // cycles one delivery carried, the longest a delivery's oldest frame
    // waited, and the fewest frames the clock was ahead of the tally right
    // after a delivery (kNoLag when there was none). A worker that falls
    // behind raises the lag for a while; frames lost without a report raise
    // it for good.
    struct Extremes {
        std::uint64_t mostCyclesInADelivery = 0;
        std::int64_t longestWaitNs = 0;
        std::uint64_t smallestLagFrames = kNoLag;
    };
    Extremes takeExtremes()
    {
        return {mostCyclesInADelivery_.exchange(0, std::memory_order_relaxed),
                longestWaitNs_.exchange(0, std::memory_order_relaxed),
                smallestLag_.exchange(kNoLag, std::memory_order_relaxed)};
    }

private:
    template <class T> static void raise(std::atomic<T>& extreme, T value)
    {
        T seen = extreme.load(std::memory_order_relaxed);
        while (value > seen && !extreme.compare_exchange_weak(seen, value, std::memory_order_relaxed)) {}
    }
    template <class T> static void lower(std::atomic<T>& extreme, T value)
    {
        T seen = extreme.load(std::memory_order_relaxed);
        while (value < seen && !extreme.compare_exchange_weak(seen, value, std::memory_order_relaxed)) {}
    }

    const CycleClock& clock_;
    std::atomic<std::uint64_t> frames_ {0};
    std::atomic<std::uint64_t> droppedFrames_ {0};
    std::atomic<std::uint64_t> lateDeliveries_ {0};
    std::atomic<std::uint64_t> framesAheadOfClock_ {0};
    std::atomic<std::uint64_t> mostCyclesInADelivery_ {0};
    std::atomic<std::int64_t> longestWaitNs_ {0};
    std::atomic<std::uint64_t> smallestLag_ {kNoLag};
};

} // namespace tsl::test
