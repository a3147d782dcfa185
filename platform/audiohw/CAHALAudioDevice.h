#pragma once
// One audio device: identity, channels and streams, I/O callbacks, rate and
// buffer size, data sources, volumes. Every operation throws
// AudioHardwareError on failure and has then changed nothing; operations a
// device cannot do at all fail with UnsupportedOperation (the Has… and
// …IsSettable queries answer false instead).
//
// Scopes are kAudioScopeInput / kAudioScopeOutput; channel 0 addresses the
// master control of a scope, 1… the channels.
//
// Notices a device posts (listen with kAudioSelectorAny for all):
//   'goin' its I/O started or stopped     'livn' it left the system
//   'nsrt' nominal rate (element 0)       'fsiz' buffer size
//   'slay' stream configuration, per scope 'stm#' streams came or went
//   'volm' a volume (scope, element = channel)  'ssrc' data source

#include "CAHALAudioObject.h"

#include <string>
#include <vector>

namespace tsl {

class CAHALAudioDevice : public CAHALAudioObject {
public:
    explicit CAHALAudioDevice(AudioObjectID deviceID) : CAHALAudioObject(deviceID) {}

    std::string CopyName() const;
    std::string CopyManufacturer() const;
    // Stays the same for the same device across launches.
    std::string CopyDeviceUID() const;
    bool HasModelUID() const;
    std::string CopyModelUID() const; // UnknownProperty when there is none

    std::uint32_t GetTotalNumberChannels(bool isInput) const;
    std::uint32_t GetNumberStreams(bool isInput) const;
    std::vector<AudioObjectID> GetStreams(bool isInput) const;
    // kAudioObjectUnknown when there is no such stream.
    AudioObjectID GetStreamByIndex(bool isInput, std::uint32_t index) const;

    // Generic property access; the device answers 'slay' (scope 'inpt' or
    // 'outp'): the stream layout as an AudioBufferList with each buffer's
    // channel count set, byte sizes 0 and no sample pointers.
    std::uint32_t GetPropertyDataSize(const AudioObjectPropertyAddress& address, std::uint32_t qualifierDataSize = 0,
                                      const void* qualifierData = nullptr) const;
    void GetPropertyData(const AudioObjectPropertyAddress& address, std::uint32_t qualifierDataSize,
                         const void* qualifierData, std::uint32_t& ioDataSize, void* outData) const;

    // I/O callbacks. The device runs while at least one callback is started.
    // After StopIOProc or DestroyIOProcID returns, that callback is not
    // running and is not called again. A device without channels refuses to
    // start. Callbacks must not call accessors.
    AudioDeviceIOProcID CreateIOProcID(AudioDeviceIOProc proc, void* clientData) const;
    void DestroyIOProcID(AudioDeviceIOProcID procID) const;
    void StartIOProc(AudioDeviceIOProcID procID) const;
    void StopIOProc(AudioDeviceIOProcID procID) const;
    bool IsRunning() const;
    // What the hardware lost since the device appeared (see AudioDeviceLosses).
    AudioDeviceLosses GetLosses() const;

    // Rates in Hz. A rate outside every range is refused (UnsupportedValue).
    // Changing rate or buffer size while running restarts the device's I/O
    // and its sample time. The actual rate is measured while running and is
    // 0 while stopped.
    double GetNominalSampleRate() const;
    void SetNominalSampleRate(double rate) const;
    double GetActualSampleRate() const;
    std::uint32_t GetNumberAvailableNominalSampleRateRanges() const;
    AudioValueRange GetAvailableNominalSampleRateRangeByIndex(std::uint32_t index) const;
    std::vector<AudioValueRange> GetAvailableNominalSampleRateRanges() const;

    // Buffer sizes in frames; a size outside the range is refused.
    std::uint32_t GetIOBufferSize() const;
    void SetIOBufferSize(std::uint32_t frames) const;
    void GetIOBufferSizeRange(std::uint32_t& minimum, std::uint32_t& maximum) const;

    bool HasDataSourceControl(std::uint32_t scope, std::uint32_t channel) const;
    bool DataSourceControlIsSettable(std::uint32_t scope, std::uint32_t channel) const;
    std::uint32_t GetNumberAvailableDataSources(std::uint32_t scope, std::uint32_t channel) const;
    std::vector<std::uint32_t> GetAvailableDataSources(std::uint32_t scope, std::uint32_t channel) const;
    std::uint32_t GetCurrentDataSourceID(std::uint32_t scope, std::uint32_t channel) const;
    void SetCurrentDataSourceByID(std::uint32_t scope, std::uint32_t channel, std::uint32_t sourceID) const;
    std::string CopyDataSourceNameForID(std::uint32_t scope, std::uint32_t channel, std::uint32_t sourceID) const;

    // Scalar volume 0 … 1 (linear gain); decibels 20·log10 of it, from -96
    // (silence) to 0. Values beyond the range are clamped.
    bool HasVolumeControl(std::uint32_t scope, std::uint32_t channel) const;
    bool VolumeControlIsSettable(std::uint32_t scope, std::uint32_t channel) const;
    float GetVolumeControlScalarValue(std::uint32_t scope, std::uint32_t channel) const;
    float GetVolumeControlDecibelValue(std::uint32_t scope, std::uint32_t channel) const;
    void SetVolumeControlScalarValue(std::uint32_t scope, std::uint32_t channel, float value) const;
    void SetVolumeControlDecibelValue(std::uint32_t scope, std::uint32_t channel, float dB) const;
};

} // namespace tsl
