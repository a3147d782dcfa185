#pragma once
// One stream of a device (all channels of one direction, interleaved):
// its physical formats, which a stream offers each with a range of rates,
// and its virtual format, which is what the I/O callbacks see (always
// interleaved 32-bit float at the device's nominal rate).
//
// Notices: 'pft ' physical format, 'sfmt' virtual format (scope of the
// stream's direction).

#include "CAHALAudioObject.h"
#include "CAStreamBasicDescription.h"

#include <vector>

namespace tsl {

class CAHALAudioStream : public CAHALAudioObject {
public:
    explicit CAHALAudioStream(AudioObjectID streamID) : CAHALAudioObject(streamID) {}

    bool IsInput() const;
    std::uint32_t GetNumberChannels() const;

    std::uint32_t GetNumberAvailablePhysicalFormats() const;
    AudioStreamRangedDescription GetAvailablePhysicalFormatByIndex(std::uint32_t index) const;
    std::vector<AudioStreamRangedDescription> GetAvailablePhysicalFormats() const;
    CAStreamBasicDescription GetCurrentPhysicalFormat() const;
    // The format must equal one the stream offers (a rate of 0 keeps the
    // device's rate; any other rate is set on the device too).
    void SetCurrentPhysicalFormat(const AudioStreamBasicDescription& format) const;
    CAStreamBasicDescription GetCurrentVirtualFormat() const;
};

} // namespace tsl
