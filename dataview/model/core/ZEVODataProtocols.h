#pragma once
// The informal protocols between device channels and the objects attached
// to them. An object takes part by deriving from the interface; callers
// check with dynamic_cast and skip objects that do not.

#include <cstdint>

class ZEVODeviceChannel;

// Supplies an output channel's samples, on the audio I/O thread.
class ZEVODataSource {
public:
    virtual ~ZEVODataSource() = default;
    // Writes exactly length samples at data, data + stride, ..., overwriting
    // what is there; length may be 0.
    virtual void getData(float* data, ZEVODeviceChannel* channel, int length, int stride) = 0;
};

// Receives a channel's samples on the device's worker thread: new input, and
// the finished output block of a channel that has sources (what it played),
// each delivery pass handing over the same frames of both, outputs first.
class ZEVODataDestination {
public:
    virtual ~ZEVODataDestination() = default;
    // Reads length samples at data, data + stride, ...; the block is valid
    // only during the call.
    virtual void setData(const float* data, ZEVODeviceChannel* channel, int length, int stride) = 0;
    // On the worker thread, between two blocks of the channel: this many of
    // its frames were lost on their way (the device's cycles came faster
    // than the worker took them), so the next block does not follow the
    // last one. Nothing by default.
    virtual void dataDropped(ZEVODeviceChannel* /*channel*/, std::uint64_t /*frames*/) {}
};

// A channel that data sources can be attached to.
class ZEVODataSourceList {
public:
    virtual ~ZEVODataSourceList() = default;
    // A source may be attached more than once and then contributes once per
    // attachment.
    virtual void addDataSource(ZEVODataSource* source) = 0;
    // Removes only the first attachment, if any.
    virtual void removeDataSourceFirstInstance(ZEVODataSource* source) = 0;
    // False where sources would never be asked for samples (an input);
    // route then answers this error.
    virtual bool takesDataSources() const { return true; }
    static constexpr const char* kTakesNoSources = "Invalid value for ToChannel: an input channel takes no data "
                                                   "sources.";
};

// A channel that data destinations can be attached to.
class ZEVODataDestinationList {
public:
    virtual ~ZEVODataDestinationList() = default;
    // Adding a destination that is attached already does nothing.
    virtual void addDataDestination(ZEVODataDestination* destination) = 0;
    virtual void removeDataDestination(ZEVODataDestination* destination) = 0;
};
