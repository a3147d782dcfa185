#pragma once
// A set of sample buffers in the layout the audio hardware layer hands over:
// per buffer its channel count, its size in bytes and its interleaved 32-bit
// float samples. A plain view: it owns neither the buffer table nor the
// samples, so it can describe a driver's buffers as well as our own.

#include <cstdint>

struct ZEVOAudioBuffer {
    uint32_t numberChannels = 0;
    uint32_t dataByteSize = 0;
    float* data = nullptr;
};

struct ZEVOAudioBufferList {
    uint32_t numberBuffers = 0;
    ZEVOAudioBuffer* buffers = nullptr;
};
