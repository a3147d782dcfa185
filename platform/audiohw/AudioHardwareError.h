#pragma once
// The one way the audio hardware layer reports a failure: every operation of
// the accessors (CAHALAudioSystemObject, CAHALAudioDevice, CAHALAudioStream)
// either succeeds or throws this, and has then changed nothing. Callers catch
// it at each call.

#include "AudioHardwareTypes.h"

#include <cstdint>
#include <stdexcept>
#include <string>

namespace tsl {

enum class AudioHardwareStatus : std::uint32_t {
    Unspecified = fourCharCode("what"),
    BadObject = fourCharCode("!obj"), // no such object (gone, or never was)
    UnknownProperty = fourCharCode("who?"), // the object has no such property
    BadPropertySize = fourCharCode("!siz"), // the caller's buffer is too small
    IllegalOperation = fourCharCode("nope"), // not possible in the object's state
    UnsupportedOperation = fourCharCode("unop"), // this backend cannot do it at all
    UnsupportedValue = fourCharCode("!val"), // a rate, size, format or ID the device refuses
    NotRunning = fourCharCode("stop"),
    HostError = fourCharCode("host"), // the underlying library failed
};

class AudioHardwareError : public std::runtime_error {
public:
    AudioHardwareError(AudioHardwareStatus status, const std::string& message);

    AudioHardwareStatus status() const { return status_; }

private:
    AudioHardwareStatus status_;
};

} // namespace tsl
