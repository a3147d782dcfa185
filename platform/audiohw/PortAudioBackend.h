#pragma once
// PortAudio as a source of devices: one device per PortAudio device with
// channels, identified across launches by host API and name. PortAudio
// cannot tell when devices come and go; rescan() reads its list afresh and
// reconciles the devices by identifier.

#include "HALObject.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tsl {

class HALDevice;
class PortAudioDevice;

class PortAudioBackend {
public:
    // The name of our client on a JACK server; its ports are in_N and out_N.
    static constexpr const char* kJackClientName = "Tessaline";

    // Quietens ALSA's and JACK's console messages, then starts PortAudio.
    explicit PortAudioBackend(HALContext& context);
    // Every device must have been shut down.
    ~PortAudioBackend();

    PortAudioBackend(const PortAudioBackend&) = delete;
    PortAudioBackend& operator=(const PortAudioBackend&) = delete;

    // Brings `devices` in line with PortAudio's present list: known
    // identifiers keep their device (rebound, restarted if they ran), new
    // ones get a device, missing ones are shut down and dropped. Answers
    // whether the list changed. `first` scans without restarting PortAudio.
    bool rescan(std::vector<std::shared_ptr<HALDevice>>& devices, bool first = false);

    // Whether the JACK server that PortAudio talks to is still there.
    static bool jackServerAnswers();

    // Serialises every PortAudio call; PortAudio is not thread-safe.
    static std::mutex& mutex();

private:
    HALContext& context_;
    bool initialized_ = false;
    bool jackGone_ = false; // PortAudio's JACK server went away
};

} // namespace tsl
