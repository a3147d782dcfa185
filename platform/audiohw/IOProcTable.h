#pragma once
// The I/O callbacks registered on one device, in a fixed table that the
// real-time thread walks without locks. Registration, start and stop happen
// on control threads (serialised by the device); once stop or destroy
// returns, the callback is not running and will not be called again.

#include "AudioHardwareTypes.h"

#include <atomic>
#include <cstdint>

namespace tsl {

class IOProcTable {
public:
    static constexpr int kCapacity = 16;

    // Throws AudioHardwareError when `proc` is null or the table is full.
    AudioDeviceIOProcID create(AudioDeviceIOProc proc, void* clientData);
    // Throw AudioHardwareError (IllegalOperation) for an unknown identifier.
    void destroy(AudioDeviceIOProcID id);
    void start(AudioDeviceIOProcID id);
    void stop(AudioDeviceIOProcID id);
    bool isStarted(AudioDeviceIOProcID id) const;
    bool anyStarted() const;
    bool contains(AudioDeviceIOProcID id) const { return find(id) >= 0; }

    // Real-time: calls every started callback once.
    void dispatch(AudioObjectID device, const AudioTimeStamp& now, const AudioBufferList* input,
                  const AudioTimeStamp& inputTime, AudioBufferList* output, const AudioTimeStamp& outputTime);

    // Stops every callback without waiting (the device's engine is already
    // stopped, so none can be in progress).
    void stopAll();

private:
    struct Slot {
        std::atomic<AudioDeviceIOProcID> id {0};
        std::atomic<AudioDeviceIOProc> proc {nullptr};
        std::atomic<void*> clientData {nullptr};
        std::atomic<bool> started {false};
    };

    int find(AudioDeviceIOProcID id) const;
    // Waits until a dispatch that may have seen the old state has finished.
    void waitForDispatch() const;

    Slot slots_[kCapacity];
    std::atomic<std::uint64_t> epoch_ {0}; // odd while a dispatch runs
    std::atomic<const void*> dispatchThread_ {nullptr};
    AudioDeviceIOProcID nextID_ = 1;
};

} // namespace tsl
