#pragma once
// The whole system: its list of devices. Listen for 'dev#' here to hear
// devices come and go.

#include "CAHALAudioObject.h"

#include <string>
#include <vector>

namespace tsl {

class CAHALAudioSystemObject : public CAHALAudioObject {
public:
    CAHALAudioSystemObject() : CAHALAudioObject(kAudioSystemObjectID) {}

    std::uint32_t GetNumberAudioDevices() const;
    // Throws AudioHardwareError (BadObject) for an index past the end.
    AudioObjectID GetAudioDeviceAtIndex(std::uint32_t index) const;
    std::vector<AudioObjectID> GetAudioDevices() const;
    // kAudioObjectUnknown when no present device has that identifier.
    AudioObjectID GetAudioDeviceForUID(const std::string& uid) const;
};

} // namespace tsl
