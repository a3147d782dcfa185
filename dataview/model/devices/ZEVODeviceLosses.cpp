#include "ZEVODeviceLosses.h"

ZEVODeviceLosses& ZEVODeviceLosses::operator+=(const ZEVODeviceLosses& o)
{
    engineBlocks += o.engineBlocks;
    engineFrames += o.engineFrames;
    inputOverflows += o.inputOverflows;
    outputUnderflows += o.outputUnderflows;
    clockSlips += o.clockSlips;
    clockSlippedFrames += o.clockSlippedFrames;
    callbackFailures += o.callbackFailures;
    return *this;
}

ZEVODeviceLosses ZEVODeviceLosses::operator-(const ZEVODeviceLosses& o) const
{
    return {
        engineBlocks - o.engineBlocks,         engineFrames - o.engineFrames, inputOverflows - o.inputOverflows,
        outputUnderflows - o.outputUnderflows, clockSlips - o.clockSlips,     clockSlippedFrames - o.clockSlippedFrames,
        callbackFailures - o.callbackFailures};
}
