/*
 * Locks a stream's weak reference to its device and throws BadObject when that device is destroyed
 * or no longer alive.
 */
#include "HALStream.h"

#include "AudioHardwareError.h"
#include "HALDevice.h"

namespace tsl {

std::shared_ptr<HALDevice> HALStream::device() const
{
    auto d = device_.lock();
    if (!d || !d->isAlive())
        throw AudioHardwareError(AudioHardwareStatus::BadObject, "the stream's device is gone");
    return d;
}

} // namespace tsl
