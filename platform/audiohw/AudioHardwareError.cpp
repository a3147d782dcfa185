/*
 * Passes the message to std::runtime_error, where what() finds it, and keeps the status beside it.
 */
#include "AudioHardwareError.h"

namespace tsl {

AudioHardwareError::AudioHardwareError(AudioHardwareStatus status, const std::string& message)
    : std::runtime_error(message),
      status_(status)
{
}

} // namespace tsl
