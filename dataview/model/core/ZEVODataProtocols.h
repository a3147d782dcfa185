#pragma once
// The informal protocols between device channels and the objects attached
// to them. An object takes part by deriving from the interface; callers
// check with dynamic_cast and skip objects that do not.

#include <cstdint>

class ZEVODeviceChannel;

// The most a stored project may name of a device: a rate up to the highest
// any device offers, channels numbered up to kZEVOHighestChannelIndex (0 is
// a device's master channel).
inline constexpr double kZEVOHighestSampleRate = 768000.0;
inline constexpr std::uint32_t kZEVOHighestChannelIndex = 65535;

// Where a request for output samples lies: the cycle of the device that
// asks (the clock that runs it and its cycle count) and the place of the
// request's first frame in that cycle.
struct ZEVOOutputCycle {
    const void* clock = nullptr;
    std::uint64_t cycle = 0;
    int frame = 0;
};

// Supplies an output channel's samples, on the audio I/O thread.
class ZEVODataSource {
public:
    virtual ~ZEVODataSource() = default;
    // Writes exactly length samples at data, data + stride, ..., overwriting
    // what is there; length may be 0.
    virtual void getData(float* data, ZEVODeviceChannel* channel, int length, int stride) = 0;
    // The device's request, with its place in the cycle. A source attached to
    // several channels, or to one several times, is asked once per
    // attachment: one that renders a signal of its own answers every request
    // of a cycle's frames with the same samples. By default getData().
    virtual void getCycleData(float* data, ZEVODeviceChannel* channel, int length, int stride,
                              const ZEVOOutputCycle& /*at*/)
    {
        getData(data, channel, length, stride);
    }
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
