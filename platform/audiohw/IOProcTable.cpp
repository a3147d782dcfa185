/*
 * Keeps up to 16 I/O callbacks in slots of atomics, so that control threads can register, start
 * and stop them while the real-time thread walks the table. A slot is taken while its id is
 * nonzero, but dispatch() goes by the started flag, not the id. An epoch counter, raised before
 * and after each walk, lets stop() and destroy() wait out a cycle that may have read the old flag.
 */
#include "IOProcTable.h"

#include "AudioHardwareError.h"

#include <chrono>
#include <thread>

namespace tsl {

namespace {
// A per-thread address that tells the dispatching thread apart from others.
const void* threadTag()
{
    static thread_local char tag;
    return &tag;
}
} // namespace

AudioDeviceIOProcID IOProcTable::create(AudioDeviceIOProc proc, void* clientData)
{
    if (!proc)
        throw AudioHardwareError(AudioHardwareStatus::IllegalOperation, "no I/O callback given");
    for (auto& s : slots_) {
        if (s.id.load() == 0) {
            const AudioDeviceIOProcID id = nextID_++;
            s.started.store(false);
            s.proc.store(proc);
            s.clientData.store(clientData);
            // Stored last, so find() cannot match the slot until its callback and data are in
            // place. nextID_ begins at 1, which leaves 0 to mark a free slot.
            s.id.store(id);
            return id;
        }
    }
    throw AudioHardwareError(AudioHardwareStatus::IllegalOperation, "too many I/O callbacks on this device");
}

int IOProcTable::find(AudioDeviceIOProcID id) const
{
    if (id == 0)
        return -1;
    for (int i = 0; i < kCapacity; ++i)
        if (slots_[i].id.load() == id)
            return i;
    return -1;
}

void IOProcTable::destroy(AudioDeviceIOProcID id)
{
    const int i = find(id);
    if (i < 0)
        throw AudioHardwareError(AudioHardwareStatus::IllegalOperation, "unknown I/O callback");
    slots_[i].started.store(false);
    waitForDispatch();
    // Cleared only after the wait: a dispatch in progress may have passed the started check
    // already and still need proc and clientData.
    slots_[i].id.store(0);
    slots_[i].proc.store(nullptr);
    slots_[i].clientData.store(nullptr);
}

void IOProcTable::start(AudioDeviceIOProcID id)
{
    const int i = find(id);
    if (i < 0)
        throw AudioHardwareError(AudioHardwareStatus::IllegalOperation, "unknown I/O callback");
    slots_[i].started.store(true);
}

void IOProcTable::stop(AudioDeviceIOProcID id)
{
    const int i = find(id);
    if (i < 0)
        throw AudioHardwareError(AudioHardwareStatus::IllegalOperation, "unknown I/O callback");
    slots_[i].started.store(false);
    waitForDispatch();
}

bool IOProcTable::isStarted(AudioDeviceIOProcID id) const
{
    const int i = find(id);
    return i >= 0 && slots_[i].started.load();
}

bool IOProcTable::anyStarted() const
{
    for (const auto& s : slots_)
        if (s.id.load() != 0 && s.started.load())
            return true;
    return false;
}

void IOProcTable::stopAll()
{
    for (auto& s : slots_)
        s.started.store(false);
}

void IOProcTable::waitForDispatch() const
{
    // A callback that stops itself must not wait for its own dispatch.
    if (dispatchThread_.load() == threadTag())
        return;
    // An odd epoch, say 7, means a walk is in progress, and it ends when the count turns 8. A
    // later walk sees the cleared flag, so any change is enough, even if the next walk has already
    // made it 9.
    const std::uint64_t e = epoch_.load();
    if ((e & 1) == 0)
        return;
    while (epoch_.load() == e)
        std::this_thread::sleep_for(std::chrono::microseconds(50));
}

void IOProcTable::dispatch(AudioObjectID device, const AudioTimeStamp& now, const AudioBufferList* input,
                           const AudioTimeStamp& inputTime, AudioBufferList* output, const AudioTimeStamp& outputTime)
{
    dispatchThread_.store(threadTag(), std::memory_order_relaxed);
    epoch_.fetch_add(1); // odd: in progress
    for (auto& s : slots_) {
        if (!s.started.load())
            continue;
        AudioDeviceIOProc proc = s.proc.load();
        if (proc)
            proc(device, &now, input, &inputTime, output, &outputTime, s.clientData.load());
    }
    epoch_.fetch_add(1);
    dispatchThread_.store(nullptr, std::memory_order_relaxed);
}

} // namespace tsl
