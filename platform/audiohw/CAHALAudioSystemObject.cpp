/*
 * Lists the devices and finds one by index or by identifier string, asking the hardware singleton
 * afresh on each call. An index is therefore meaningful only against the list of that moment.
 */
#include "CAHALAudioSystemObject.h"

#include "AudioHardware.h"
#include "AudioHardwareError.h"
#include "HALDevice.h"

namespace tsl {

std::uint32_t CAHALAudioSystemObject::GetNumberAudioDevices() const
{
    return std::uint32_t(AudioHardware::instance().devices().size());
}

AudioObjectID CAHALAudioSystemObject::GetAudioDeviceAtIndex(std::uint32_t index) const
{
    const auto list = AudioHardware::instance().devices();
    if (index >= list.size())
        throw AudioHardwareError(AudioHardwareStatus::BadObject, "no audio device at index " + std::to_string(index));
    return list[index];
}

std::vector<AudioObjectID> CAHALAudioSystemObject::GetAudioDevices() const
{
    return AudioHardware::instance().devices();
}

AudioObjectID CAHALAudioSystemObject::GetAudioDeviceForUID(const std::string& uid) const
{
    auto& hw = AudioHardware::instance();
    // A linear search in list order, so the first device with a matching uid wins. A device that
    // vanishes during the search is skipped and does not end it.
    for (AudioObjectID id : hw.devices()) {
        try {
            if (hw.device(id)->identity().uid == uid)
                return id;
        } catch (const AudioHardwareError&) {
            // Gone between the list and the look-up.
        }
    }
    return kAudioObjectUnknown;
}

} // namespace tsl
