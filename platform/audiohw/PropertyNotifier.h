#pragma once
// Property listeners of every hardware object, and the notification thread
// that calls them. Changes are queued by whoever makes them and delivered in
// order on the one notification thread, so a listener never runs on the
// thread that changed the property, and never on a real-time thread.

#include "AudioHardwareTypes.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace tsl {

class PropertyNotifier {
public:
    PropertyNotifier();
    ~PropertyNotifier(); // delivers nothing more; drops what is queued

    PropertyNotifier(const PropertyNotifier&) = delete;
    PropertyNotifier& operator=(const PropertyNotifier&) = delete;

    // The same (object, address, proc, client data) is registered once.
    void add(AudioObjectID object, const AudioObjectPropertyAddress& address, AudioObjectPropertyListenerProc proc,
             void* clientData);
    // Once this returns the listener is not running and is not called again,
    // except when called from a listener on the notification thread, where
    // only later calls are prevented. Removing an absent listener does nothing.
    void remove(AudioObjectID object, const AudioObjectPropertyAddress& address, AudioObjectPropertyListenerProc proc,
                void* clientData);
    // Forgets every listener of an object that is gone, after its last
    // notices were delivered.
    void removeAllOf(AudioObjectID object);

    void post(AudioObjectID object, std::vector<AudioObjectPropertyAddress> changed);

    // Waits until every notice posted so far has been delivered. Does not
    // wait when called on the notification thread.
    void flush();

    bool onNotificationThread() const { return std::this_thread::get_id() == thread_.get_id(); }

private:
    struct Listener {
        AudioObjectID object;
        AudioObjectPropertyAddress address;
        AudioObjectPropertyListenerProc proc;
        void* clientData;
        std::uint64_t serial;
    };
    struct Notice {
        AudioObjectID object;
        std::vector<AudioObjectPropertyAddress> changed;
        bool forget = false; // drop the object's listeners instead
    };

    void run();
    bool stillRegistered(std::uint64_t serial) const;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<Notice> queue_;
    std::vector<Listener> listeners_;
    std::uint64_t nextSerial_ = 1;
    bool delivering_ = false;
    bool quit_ = false;
    // The listener being called, so that remove() can wait that call out.
    std::uint64_t calling_ = 0;
    std::condition_variable callDone_;
    std::thread thread_;
};

} // namespace tsl
