#pragma once
// What the dual FFT window holds on the main thread while it changes one
// measurement's settings: its data path lock (the worker feeds and the
// read-out reads the measurements under it), then the measurement's own
// set-up lock (its analysis on the pool). Lock order, everywhere: data path,
// the channel's input, buffer and analysis locks, then the drawing lock;
// under the drawing lock a channel's analysis lock is only tried.

#include "ZEVODualFFTDataChannel.h"

#include <mutex>
#include <utility>

class ZEVODualFFTMeasurementHold {
public:
    ZEVODualFFTMeasurementHold(std::unique_lock<std::mutex> path, ZEVODualFFTDataChannel& measurement)
        : path_(std::move(path)),
          channel_(measurement.lockForSetup())
    {
    }

private:
    std::unique_lock<std::mutex> path_;
    ZEVODualFFTDataChannel::SetupLock channel_;
};
