/*
 * Carries out operations on an audio device that is known here only by its identifier. Each method
 * looks the device up in AudioHardware again and forwards to the HALDevice it finds, so a device
 * that has left the system shows up as a BadObject exception at the next call. No device state is
 * kept between calls: two calls in a row may see different rates, streams or ranges. What is
 * decided here is small, namely which properties and scopes are accepted, how a single stream per
 * direction is presented as a list, and how indices are checked.
 */
#include "CAHALAudioDevice.h"

#include "AudioHardware.h"
#include "AudioHardwareError.h"
#include "HALDevice.h"

namespace tsl {

namespace {

// The first call anywhere starts the layer, after which AudioHardware::configure() has no effect.
// Used within one expression, the returned pointer keeps the device in existence until the
// forwarded call has returned, even if another thread removes it.
std::shared_ptr<HALDevice> lookUp(AudioObjectID id) { return AudioHardware::instance().device(id); }

// The layout exists per direction, so the global and wildcard scopes are refused as well; neither
// could say which side is meant.
bool isInputScope(const AudioObjectPropertyAddress& address)
{
    if (address.mScope == kAudioScopeInput)
        return true;
    if (address.mScope == kAudioScopeOutput)
        return false;
    throw AudioHardwareError(AudioHardwareStatus::UnknownProperty,
                             "the stream configuration needs scope 'inpt' or 'outp'");
}

// Called ahead of the lookup, so an unsupported selector gives UnknownProperty even when the
// device is gone. The device comes next and the scope last: a missing device with a bad scope
// gives BadObject.
void checkSelector(const AudioObjectPropertyAddress& address)
{
    if (address.mSelector != kAudioSelectorStreamConfiguration)
        throw AudioHardwareError(AudioHardwareStatus::UnknownProperty, "the device has no such property");
}

} // namespace

// The strings are returned by value, so they stay valid after the device has gone.
std::string CAHALAudioDevice::CopyName() const { return lookUp(objectID_)->identity().name; }
std::string CAHALAudioDevice::CopyManufacturer() const { return lookUp(objectID_)->identity().manufacturer; }
std::string CAHALAudioDevice::CopyDeviceUID() const { return lookUp(objectID_)->identity().uid; }
// Lets callers ask first, where CopyModelUID() would throw UnknownProperty.
bool CAHALAudioDevice::HasModelUID() const { return lookUp(objectID_)->identity().modelUID.has_value(); }

std::string CAHALAudioDevice::CopyModelUID() const
{
    const auto& model = lookUp(objectID_)->identity().modelUID;
    if (!model)
        throw AudioHardwareError(AudioHardwareStatus::UnknownProperty, "the device has no model identifier");
    return *model;
}

std::uint32_t CAHALAudioDevice::GetTotalNumberChannels(bool isInput) const
{
    return lookUp(objectID_)->channels(isInput);
}

// A device has at most one stream in a direction, carrying all its channels, so the count is 0 or
// 1 and follows from whether a stream identifier exists.
std::uint32_t CAHALAudioDevice::GetNumberStreams(bool isInput) const
{
    return lookUp(objectID_)->streamID(isInput) != kAudioObjectUnknown ? 1 : 0;
}

std::vector<AudioObjectID> CAHALAudioDevice::GetStreams(bool isInput) const
{
    const AudioObjectID s = lookUp(objectID_)->streamID(isInput);
    if (s == kAudioObjectUnknown)
        return {};
    return {s};
}

// Index 0 is the only one that can name a stream. With no stream in that direction, index 0 gives
// kAudioObjectUnknown as well, because that is what streamID() answered; a wrong index does not
// throw.
AudioObjectID CAHALAudioDevice::GetStreamByIndex(bool isInput, std::uint32_t index) const
{
    const AudioObjectID s = lookUp(objectID_)->streamID(isInput);
    return index == 0 ? s : kAudioObjectUnknown;
}

// The qualifier parameters are unnamed because they play no part in the answer.
std::uint32_t CAHALAudioDevice::GetPropertyDataSize(const AudioObjectPropertyAddress& address, std::uint32_t,
                                                    const void*) const
{
    checkSelector(address);
    return lookUp(objectID_)->streamConfigurationSize(isInputScope(address));
}

// The caller puts the size of its buffer in ioDataSize, usually taken from GetPropertyDataSize()
// with the same address. Nothing holds the layout still between the two calls, so a configuration
// change can make that size out of date.
void CAHALAudioDevice::GetPropertyData(const AudioObjectPropertyAddress& address, std::uint32_t, const void*,
                                       std::uint32_t& ioDataSize, void* outData) const
{
    checkSelector(address);
    lookUp(objectID_)->streamConfiguration(isInputScope(address), ioDataSize, outData);
}

// The identifier returned belongs to this device. Accessors hold no registration themselves, so
// another CAHALAudioDevice made for the same device can start, stop or destroy it.
AudioDeviceIOProcID CAHALAudioDevice::CreateIOProcID(AudioDeviceIOProc proc, void* clientData) const
{
    return lookUp(objectID_)->createIOProc(proc, clientData);
}
void CAHALAudioDevice::DestroyIOProcID(AudioDeviceIOProcID procID) const { lookUp(objectID_)->destroyIOProc(procID); }
void CAHALAudioDevice::StartIOProc(AudioDeviceIOProcID procID) const { lookUp(objectID_)->startIOProc(procID); }
void CAHALAudioDevice::StopIOProc(AudioDeviceIOProcID procID) const { lookUp(objectID_)->stopIOProc(procID); }
bool CAHALAudioDevice::IsRunning() const { return lookUp(objectID_)->isRunning(); }
AudioDeviceLosses CAHALAudioDevice::GetLosses() const { return lookUp(objectID_)->losses(); }

double CAHALAudioDevice::GetNominalSampleRate() const { return lookUp(objectID_)->nominalRate(); }
// Const like the other setters: the accessor's own state does not change, only the device it
// names.
void CAHALAudioDevice::SetNominalSampleRate(double rate) const { lookUp(objectID_)->setNominalRate(rate); }
double CAHALAudioDevice::GetActualSampleRate() const { return lookUp(objectID_)->actualRate(); }

// This count can be out of date by the time an index is used;
// GetAvailableNominalSampleRateRanges() returns the whole list from one lookup.
std::uint32_t CAHALAudioDevice::GetNumberAvailableNominalSampleRateRanges() const
{
    return std::uint32_t(lookUp(objectID_)->rateRanges().size());
}

AudioValueRange CAHALAudioDevice::GetAvailableNominalSampleRateRangeByIndex(std::uint32_t index) const
{
    // Held in a local so that the test and the access use the same list. Indices count from 0:
    // with three ranges, 2 is the last one and 3 throws UnsupportedValue, unlike
    // GetStreamByIndex(), which answers kAudioObjectUnknown.
    const auto ranges = lookUp(objectID_)->rateRanges();
    if (index >= ranges.size())
        throw AudioHardwareError(AudioHardwareStatus::UnsupportedValue, "no sample rate range at that index");
    return ranges[index];
}

std::vector<AudioValueRange> CAHALAudioDevice::GetAvailableNominalSampleRateRanges() const
{
    return lookUp(objectID_)->rateRanges();
}

std::uint32_t CAHALAudioDevice::GetIOBufferSize() const { return lookUp(objectID_)->bufferSize(); }
void CAHALAudioDevice::SetIOBufferSize(std::uint32_t frames) const { lookUp(objectID_)->setBufferSize(frames); }

void CAHALAudioDevice::GetIOBufferSizeRange(std::uint32_t& minimum, std::uint32_t& maximum) const
{
    // Both limits come from one query, so they belong together. The range holds doubles, and the
    // casts drop any fraction: 512.0 becomes 512.
    const AudioValueRange r = lookUp(objectID_)->bufferSizeRange();
    minimum = std::uint32_t(r.mMinimum);
    maximum = std::uint32_t(r.mMaximum);
}

// For data sources and volumes the scope and channel go to the device as given; isInputScope() is
// not applied, so it is the device that judges them.
bool CAHALAudioDevice::HasDataSourceControl(std::uint32_t scope, std::uint32_t channel) const
{
    return lookUp(objectID_)->hasDataSourceControl(scope, channel);
}
bool CAHALAudioDevice::DataSourceControlIsSettable(std::uint32_t scope, std::uint32_t channel) const
{
    return lookUp(objectID_)->dataSourceControlIsSettable(scope, channel);
}
// Fetches the full list just to count it. A caller that needs the identifiers too does better with
// GetAvailableDataSources(), which gives both from one lookup.
std::uint32_t CAHALAudioDevice::GetNumberAvailableDataSources(std::uint32_t scope, std::uint32_t channel) const
{
    return std::uint32_t(lookUp(objectID_)->dataSources(scope, channel).size());
}
std::vector<std::uint32_t> CAHALAudioDevice::GetAvailableDataSources(std::uint32_t scope, std::uint32_t channel) const
{
    return lookUp(objectID_)->dataSources(scope, channel);
}
std::uint32_t CAHALAudioDevice::GetCurrentDataSourceID(std::uint32_t scope, std::uint32_t channel) const
{
    return lookUp(objectID_)->currentDataSource(scope, channel);
}
void CAHALAudioDevice::SetCurrentDataSourceByID(std::uint32_t scope, std::uint32_t channel,
                                                std::uint32_t sourceID) const
{
    lookUp(objectID_)->setCurrentDataSource(scope, channel, sourceID);
}
std::string CAHALAudioDevice::CopyDataSourceNameForID(std::uint32_t scope, std::uint32_t channel,
                                                      std::uint32_t sourceID) const
{
    return lookUp(objectID_)->dataSourceName(scope, channel, sourceID);
}

bool CAHALAudioDevice::HasVolumeControl(std::uint32_t scope, std::uint32_t channel) const
{
    return lookUp(objectID_)->hasVolumeControl(scope, channel);
}
bool CAHALAudioDevice::VolumeControlIsSettable(std::uint32_t scope, std::uint32_t channel) const
{
    return lookUp(objectID_)->volumeControlIsSettable(scope, channel);
}
float CAHALAudioDevice::GetVolumeControlScalarValue(std::uint32_t scope, std::uint32_t channel) const
{
    return lookUp(objectID_)->volumeScalar(scope, channel);
}
// No conversion happens here; scalar and decibel values are separate requests to the device. By
// the formula in the header, a scalar of 0.5 corresponds to about -6 dB and 1.0 to 0 dB.
float CAHALAudioDevice::GetVolumeControlDecibelValue(std::uint32_t scope, std::uint32_t channel) const
{
    return lookUp(objectID_)->volumeDecibels(scope, channel);
}
void CAHALAudioDevice::SetVolumeControlScalarValue(std::uint32_t scope, std::uint32_t channel, float value) const
{
    lookUp(objectID_)->setVolumeScalar(scope, channel, value);
}
void CAHALAudioDevice::SetVolumeControlDecibelValue(std::uint32_t scope, std::uint32_t channel, float dB) const
{
    lookUp(objectID_)->setVolumeDecibels(scope, channel, dB);
}

} // namespace tsl
