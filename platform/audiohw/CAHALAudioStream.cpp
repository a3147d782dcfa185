/*
 * Answers questions about a stream by finding it from its identifier and passing the call to the
 * device that owns it, together with the stream's direction. Nothing is cached: each call looks
 * the stream up again, so two calls in a row may see different states of the device.
 */
#include "CAHALAudioStream.h"

#include "AudioHardware.h"
#include "AudioHardwareError.h"
#include "HALDevice.h"
#include "HALStream.h"

namespace tsl {

namespace {

struct Target {
    std::shared_ptr<HALDevice> device;
    bool input;
};

// Holding the device by shared_ptr in the result keeps it alive until the caller's request is
// done, even if it is withdrawn meanwhile.
Target lookUp(AudioObjectID id)
{
    auto s = AudioHardware::instance().stream(id);
    return {s->device(), s->isInput()};
}

} // namespace

bool CAHALAudioStream::IsInput() const { return AudioHardware::instance().stream(objectID_)->isInput(); }

std::uint32_t CAHALAudioStream::GetNumberChannels() const
{
    const Target t = lookUp(objectID_);
    return t.device->channels(t.input);
}

std::uint32_t CAHALAudioStream::GetNumberAvailablePhysicalFormats() const
{
    const Target t = lookUp(objectID_);
    return std::uint32_t(t.device->physicalFormats(t.input).size());
}

AudioStreamRangedDescription CAHALAudioStream::GetAvailablePhysicalFormatByIndex(std::uint32_t index) const
{
    const Target t = lookUp(objectID_);
    // The bounds check and the read use this one local list. A count obtained earlier may be out
    // of date, so the index is checked again here.
    const auto formats = t.device->physicalFormats(t.input);
    if (index >= formats.size())
        throw AudioHardwareError(AudioHardwareStatus::UnsupportedValue, "no physical format at that index");
    return formats[index];
}

std::vector<AudioStreamRangedDescription> CAHALAudioStream::GetAvailablePhysicalFormats() const
{
    const Target t = lookUp(objectID_);
    return t.device->physicalFormats(t.input);
}

CAStreamBasicDescription CAHALAudioStream::GetCurrentPhysicalFormat() const
{
    const Target t = lookUp(objectID_);
    return t.device->currentPhysicalFormat(t.input);
}

void CAHALAudioStream::SetCurrentPhysicalFormat(const AudioStreamBasicDescription& format) const
{
    const Target t = lookUp(objectID_);
    t.device->setPhysicalFormat(t.input, format);
}

CAStreamBasicDescription CAHALAudioStream::GetCurrentVirtualFormat() const
{
    const Target t = lookUp(objectID_);
    return t.device->virtualFormat(t.input);
}

} // namespace tsl
