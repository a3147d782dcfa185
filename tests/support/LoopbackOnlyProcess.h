#pragma once
// For a process that runs the audio layer or the application's windows apart
// from the user's machine: the built-in loopback devices only (no PortAudio),
// and user defaults in memory that never touch the user's file. Call before
// anything touches the layer or the defaults (in a test suite's set-up, or
// before the application object is made); later calls do nothing, so every
// suite of an executable may call it.

#include "AudioHardware.h"
#include "DefaultsStorage.h"
#include "UserDefaults.h"

#include <memory>

namespace tsl::test {

inline void useLoopbackOnlyProcess()
{
    static const bool once = [] {
        AudioHardware::Options hardware;
        hardware.portAudio = false;
        AudioHardware::configure(hardware);
        UserDefaults::useStorageForTesting(std::make_unique<MemoryDefaultsStorage>());
        return true;
    }();
    (void)once;
}

} // namespace tsl::test
