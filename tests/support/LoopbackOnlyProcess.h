#pragma once
// For a process that runs the application's windows apart from the user's
// machine: the built-in loopback device only (no PortAudio), and user
// defaults in memory that never touch the user's file. Call before the
// application object is made.

#include "AudioHardware.h"
#include "UserDefaults.h"

#include <memory>

namespace tsl::test {

inline void useLoopbackOnlyProcess()
{
    tsl::AudioHardware::Options hardware;
    hardware.portAudio = false;
    tsl::AudioHardware::configure(hardware);
    tsl::UserDefaults::useStorageForTesting(std::make_unique<tsl::MemoryDefaultsStorage>());
}

} // namespace tsl::test
