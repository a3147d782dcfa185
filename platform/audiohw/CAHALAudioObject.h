#pragma once
// An accessor for one object of the audio hardware layer, made from its
// identifier. Making one never fails; every operation looks the object up
// and throws AudioHardwareError when it is not there (any more) or cannot
// do what is asked. Accessors are cheap: make one, use it, drop it.
// Not for the real-time thread.

#include "AudioHardwareTypes.h"

namespace tsl {

class CAHALAudioObject {
public:
    explicit CAHALAudioObject(AudioObjectID objectID) : objectID_(objectID) {}
    virtual ~CAHALAudioObject() = default;

    AudioObjectID GetObjectID() const { return objectID_; }

    // The listener hears, on the notification thread, every change whose
    // address matches `address` (wildcards '****' and 0xFFFFFFFF match all).
    void AddPropertyListener(const AudioObjectPropertyAddress& address, AudioObjectPropertyListenerProc listener,
                             void* clientData) const;
    // Once this returns the listener is not running and is not called
    // again (see PropertyNotifier for the call from a listener itself).
    // Removing a listener that is not there does nothing.
    void RemovePropertyListener(const AudioObjectPropertyAddress& address, AudioObjectPropertyListenerProc listener,
                                void* clientData) const;

protected:
    AudioObjectID objectID_;
};

} // namespace tsl
