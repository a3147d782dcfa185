/*
 * Adds up, subtracts and prints the loss counters of a device. Both operators work counter by
 * counter, and the summary draws on the totals that lostFrames() and overruns() derive from them.
 */
#include "ZEVODeviceLosses.h"

#include <cstdio>

namespace {

// A count that went back (the device object was made anew) gives 0.
std::uint64_t since(std::uint64_t now, std::uint64_t then) { return now > then ? now - then : 0; }

} // namespace

ZEVODeviceLosses& ZEVODeviceLosses::operator+=(const ZEVODeviceLosses& o)
{
    engineBlocks += o.engineBlocks;
    engineFrames += o.engineFrames;
    inputOverflows += o.inputOverflows;
    outputUnderflows += o.outputUnderflows;
    clockSlips += o.clockSlips;
    clockSlippedFrames += o.clockSlippedFrames;
    callbackFailures += o.callbackFailures;
    replacedPairs += o.replacedPairs;
    return *this;
}

ZEVODeviceLosses ZEVODeviceLosses::operator-(const ZEVODeviceLosses& o) const
{
    // Each counter saturates on its own, so one that restarted does not disturb the others: 3 now
    // against 8 before gives 0, not a wrapped value near 2^64.
    ZEVODeviceLosses d;
    d.engineBlocks = since(engineBlocks, o.engineBlocks);
    d.engineFrames = since(engineFrames, o.engineFrames);
    d.inputOverflows = since(inputOverflows, o.inputOverflows);
    d.outputUnderflows = since(outputUnderflows, o.outputUnderflows);
    d.clockSlips = since(clockSlips, o.clockSlips);
    d.clockSlippedFrames = since(clockSlippedFrames, o.clockSlippedFrames);
    d.callbackFailures = since(callbackFailures, o.callbackFailures);
    d.replacedPairs = since(replacedPairs, o.replacedPairs);
    return d;
}

std::string ZEVODeviceLosses::summary() const
{
    // The test is on events, not frames, because an overflow of unknown size adds no frames: one
    // inputOverflows alone prints "0 frames in 1 overruns".
    if (overruns() == 0)
        return {};
    char line[128];
    std::snprintf(line, sizeof line, "%llu frames in %llu overruns", static_cast<unsigned long long>(lostFrames()),
                  static_cast<unsigned long long>(overruns()));
    return line;
}
