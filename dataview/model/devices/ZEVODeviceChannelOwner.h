#pragma once
// What a device channel needs of the device object that owns it. The device
// object implements it over the audio hardware layer; the channel never sees
// the hardware layer itself.
//
// Every hardware operation may throw on a failure of the hardware layer; the
// channel catches it and falls back on its cached values.

#include "ZEVODeviceLosses.h"

#include <cstdint>
#include <string>

class ZEVODeviceChannel;

// The chunk of a WAVE file recorded from an input whose transducer carries
// an identification record (the accelerometer's).
inline constexpr const char* ZEVOTransducerWaveChunkID = "accl";

class ZEVODeviceChannelOwner {
public:
    virtual ~ZEVODeviceChannelOwner() = default;

    virtual std::uint32_t deviceID() const = 0;
    virtual std::string deviceUID() const = 0;
    virtual std::string deviceName() const = 0;
    // The device's nominal rate in Hz, read from the hardware; the last known
    // rate when the read fails.
    virtual double nominalSampleRate() = 0;
    // The device's I/O buffer size in frames, read from the hardware; the last
    // known size when the read fails.
    virtual std::uint32_t deviceIOBufferSize() = 0;

    // The device's own unit ("FS" or "V") and its sensitivity for that unit in
    // one direction.
    virtual std::string deviceUnitLabel() const = 0;
    virtual void setDeviceUnitLabel(const std::string& label) = 0;
    virtual double sensitivityForInput(bool input) const = 0;

    // What the device's data path lost so far; nothing for an owner that
    // moves no samples.
    virtual ZEVODeviceLosses losses() const { return {}; }

    // The identification record of the device's input transducer, as the
    // bytes of the ZEVOTransducerWaveChunkID chunk of the WAVE files recorded
    // from its inputs; empty when the transducer has none.
    virtual std::string getTMS333D01WaveChunkData() const { return {}; }

    // Channels of one direction, combined input channels included; index 0 is
    // channel number 1. nullptr beyond the end.
    virtual std::uint32_t numInputChannels() const = 0;
    virtual std::uint32_t numOutputChannels() const = 0;
    virtual ZEVODeviceChannel* getChannelAtIndex(std::uint32_t index, bool input) const = 0;

    // Volume controls of the hardware device deviceID, addressed by scope code
    // ('inpt', 'outp') and channel number (0: the master control of the scope).
    virtual bool hasVolumeControl(std::uint32_t deviceID, std::uint32_t scope, std::uint32_t channel) const = 0;
    virtual bool volumeControlIsSettable(std::uint32_t deviceID, std::uint32_t scope, std::uint32_t channel) const = 0;
    virtual float volumeControlScalarValue(std::uint32_t deviceID, std::uint32_t scope,
                                           std::uint32_t channel) const = 0;
    virtual float volumeControlDecibelValue(std::uint32_t deviceID, std::uint32_t scope,
                                            std::uint32_t channel) const = 0;
    virtual void setVolumeControlScalarValue(std::uint32_t deviceID, std::uint32_t scope, std::uint32_t channel,
                                             float value) = 0;
    virtual void setVolumeControlDecibelValue(std::uint32_t deviceID, std::uint32_t scope, std::uint32_t channel,
                                              float dB) = 0;
};
