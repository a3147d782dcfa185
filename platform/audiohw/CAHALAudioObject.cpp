/*
 * Adds and removes property listeners for one object identifier by passing them on to the notifier
 * of the hardware singleton. Adding insists on an object that exists and a non-null listener.
 */
#include "CAHALAudioObject.h"

#include "AudioHardware.h"
#include "AudioHardwareError.h"

#include <string>

namespace tsl {

void CAHALAudioObject::AddPropertyListener(const AudioObjectPropertyAddress& address,
                                           AudioObjectPropertyListenerProc listener, void* clientData) const
{
    auto& hw = AudioHardware::instance();
    if (!hw.exists(objectID_))
        throw AudioHardwareError(AudioHardwareStatus::BadObject, "no audio object " + std::to_string(objectID_));
    if (!listener)
        throw AudioHardwareError(AudioHardwareStatus::IllegalOperation, "no listener given");
    hw.notifier().add(objectID_, address, listener, clientData);
}

void CAHALAudioObject::RemovePropertyListener(const AudioObjectPropertyAddress& address,
                                              AudioObjectPropertyListenerProc listener, void* clientData) const
{
    // No existence check here, unlike in AddPropertyListener, so cleaning up after an object has
    // gone does not throw for that reason.
    AudioHardware::instance().notifier().remove(objectID_, address, listener, clientData);
}

} // namespace tsl
