#pragma once
// What a device's data path lost, by cause. lostFrames() is every frame
// known to be missing; overruns() every event that made a gap, including
// those whose size the hardware does not tell (a PortAudio overflow says
// that samples were lost, not how many).

#include <cstdint>
#include <string>

struct ZEVODeviceLosses {
    // The engine: blocks the ring buffer refused because the worker fell
    // behind by more than it holds, and their frames.
    std::uint64_t engineBlocks = 0;
    std::uint64_t engineFrames = 0;
    // The hardware: overflowed input and underflowed output cycles.
    std::uint64_t inputOverflows = 0;
    std::uint64_t outputUnderflows = 0;
    // The device's clock skipped cycles.
    std::uint64_t clockSlips = 0;
    std::uint64_t clockSlippedFrames = 0;
    // Cycles whose output walk a failing source cut short.
    std::uint64_t callbackFailures = 0;
    // Downstream of the device: block pairs an analysis replaced before it
    // took them (the dual-channel FFT).
    std::uint64_t replacedPairs = 0;

    std::uint64_t lostFrames() const { return engineFrames + clockSlippedFrames; }
    std::uint64_t overruns() const
    {
        return engineBlocks + inputOverflows + outputUnderflows + clockSlips + callbackFailures + replacedPairs;
    }
    ZEVODeviceLosses& operator+=(const ZEVODeviceLosses& o);
    // Saturates at 0.
    ZEVODeviceLosses operator-(const ZEVODeviceLosses& o) const;
    // "320 frames in 1 overruns"; empty when nothing was lost.
    std::string summary() const;
};
