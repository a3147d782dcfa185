#pragma once
// The audio hardware layer with the loopback devices only and user defaults
// in memory, so no test sees the machine's sound cards or the user's
// settings. Call before anything touches the layer or the defaults; later
// calls do nothing.

#include "AudioHardware.h"
#include "DefaultsStorage.h"
#include "UserDefaults.h"

#include <memory>

namespace tsl::test {

inline void useLoopbackOnlyLayer()
{
    static const bool once = [] {
        AudioHardware::configure({.portAudio = false});
        UserDefaults::useStorageForTesting(std::make_unique<MemoryDefaultsStorage>());
        return true;
    }();
    (void)once;
}

} // namespace tsl::test
