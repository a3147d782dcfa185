#pragma once
// The audio hardware layer as a whole: every device of every backend,
// known by identifier, and the notification thread of its listeners. The
// engine reaches devices through the accessors (CAHALAudioSystemObject,
// CAHALAudioDevice, CAHALAudioStream); this class is for starting the layer
// and for what has no accessor: re-reading PortAudio's device list, and
// loopback devices that tests plug in and pull out.
//
// The device list holds PortAudio's devices in PortAudio's order, then the
// built-in "Tessaline Loopback", then any added loopback devices.

#include "HALObject.h"
#include "PropertyNotifier.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tsl {

class HALDevice;
class HALStream;
class LoopbackDevice;
class PortAudioBackend;

inline const std::string kLoopbackDeviceName = "Tessaline Loopback";
inline const std::string kLoopbackDeviceUID = "TessalineLoopback";
inline const std::string kLoopbackModelUID = "TessalineLoopbackModel";
inline const std::string kLoopbackManufacturer = "Tessaline";
inline constexpr std::uint32_t kLoopbackChannels = 8; // each direction

class AudioHardware : public HALContext {
public:
    struct Options {
        bool portAudio = true; // false: the loopback devices only (unit tests)
    };

    // Chooses the backends. Only before the layer starts (the first
    // instance() or accessor call); answers false afterwards.
    static bool configure(const Options& options);
    static AudioHardware& instance();

    std::vector<AudioObjectID> devices() const;
    AudioObjectID builtInLoopbackDevice() const { return builtInLoopback_; }

    // Throw AudioHardwareError (BadObject) when the identifier names no
    // device (or stream) that is present.
    std::shared_ptr<HALDevice> device(AudioObjectID id) const;
    std::shared_ptr<HALStream> stream(AudioObjectID id) const;
    bool exists(AudioObjectID id) const;

    // A further loopback device, as if it had been plugged in. Channel
    // counts may be 0.
    AudioObjectID addLoopbackDevice(const std::string& name, const std::string& uid, std::uint32_t inputChannels,
                                    std::uint32_t outputChannels);
    // Pulls an added loopback device out, running or not. The built-in one
    // stays. Throws BadObject for anything else.
    void removeLoopbackDevice(AudioObjectID id);
    // Changes a loopback device's channel counts (a stream configuration change).
    void setLoopbackChannels(AudioObjectID id, std::uint32_t inputChannels, std::uint32_t outputChannels);

    // Makes a loopback device's clock skip its next `cycles` cycles.
    void slipLoopback(AudioObjectID id, std::uint32_t cycles);
    // Hands running I/O of a loopback device a new impulse response
    // (LoopbackDevice::setImpulseResponse); false when it is not running.
    bool setLoopbackImpulseResponse(AudioObjectID id, const std::vector<float>& taps);

    // Reads PortAudio's device list again (PortAudio has no hot-plug
    // notice). Running PortAudio devices pause briefly. Posts the device
    // list change when the list changed.
    void rescanPortAudio();

    // The hot-plug path: PortAudio re-reads its devices only by restarting,
    // which would interrupt every open PortAudio stream. With none open the
    // rescan runs now (answers true); otherwise it waits until the last one
    // closes and then runs on the main thread (answers false). Loopback
    // devices run on either way.
    bool requestPortAudioRescan();
    bool portAudioRescanPending() const { return rescanPending_.load(); }
    // Rescans done since the layer started.
    std::uint64_t portAudioRescans() const { return rescans_.load(); }

    // Waits until every notice posted so far has reached its listeners.
    void flushNotifications() { notifier_.flush(); }

    // HALContext
    AudioObjectID newObjectID() override { return nextID_++; }
    void publish(std::shared_ptr<HALObject> object) override;
    void retract(AudioObjectID id) override;
    PropertyNotifier& notifier() override { return notifier_; }
    void deviceEngineClosed(AudioObjectID id) override;

    ~AudioHardware() override;

private:
    explicit AudioHardware(const Options& options);
    std::shared_ptr<LoopbackDevice> makeLoopback(const std::string& name, const std::string& uid,
                                                 std::uint32_t inputChannels, std::uint32_t outputChannels);
    std::shared_ptr<LoopbackDevice> loopback(AudioObjectID id) const;
    void postDeviceListChanged();
    bool portAudioStreamOpen() const;

    PropertyNotifier notifier_; // outlives every device
    std::atomic<AudioObjectID> nextID_ {kAudioSystemObjectID + 1};
    mutable std::mutex mutex_; // objects_ and the device lists
    std::map<AudioObjectID, std::shared_ptr<HALObject>> objects_;
    std::vector<std::shared_ptr<HALDevice>> portAudioDevices_;
    std::vector<std::shared_ptr<LoopbackDevice>> loopbackDevices_; // built-in first
    AudioObjectID builtInLoopback_ = kAudioObjectUnknown;
    std::mutex rescanMutex_;
    std::atomic<bool> rescanPending_ {false};
    std::atomic<std::uint64_t> rescans_ {0};
    std::unique_ptr<PortAudioBackend> portAudio_;
};

} // namespace tsl
