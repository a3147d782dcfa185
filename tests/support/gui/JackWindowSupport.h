#pragma once
// Window tests on a private JACK server through the PortAudio backend: the
// suite's set-up and the JACK device as the set-up controller lists it.

#include "AudioHardware.h"
#include "CAHALAudioSystemObject.h"
#include "DefaultsStorage.h"
#include "PrivateJackServer.h"
#include "UserDefaults.h"
#include "ZEVODeviceSetupWindowController.h"

#include <memory>
#include <string>

namespace tsl::test {

inline const std::string kJackDeviceUID = "JACK Audio Connection Kit:system";

// PortAudio on, defaults in memory, the server started and PortAudio
// rescanned if it did not see it yet; false when jackd did not come up.
inline bool startJackForWindowTests(PrivateJackServer& server, const std::string& namePrefix)
{
    tsl::AudioHardware::configure({.portAudio = true});
    tsl::UserDefaults::useStorageForTesting(std::make_unique<tsl::MemoryDefaultsStorage>());
    if (!server.start(namePrefix))
        return false;
    if (tsl::CAHALAudioSystemObject().GetAudioDeviceForUID(kJackDeviceUID) == tsl::kAudioObjectUnknown)
        tsl::AudioHardware::instance().rescanPortAudio();
    return true;
}

// The JACK device of the controller's list; nullptr when PortAudio lists none.
inline ZEVODeviceChannelSetup* jackDevice(const ZEVODeviceSetupWindowController& controller)
{
    const auto list = controller.getDeviceList();
    const std::int32_t i = ZEVODeviceSetupWindowController::hasDeviceWithUID(kJackDeviceUID, list);
    return i >= 0 ? list[std::size_t(i)] : nullptr;
}

} // namespace tsl::test
