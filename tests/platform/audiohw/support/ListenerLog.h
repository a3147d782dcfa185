/*
 * Collects property notices under a mutex so that a test can query them afterwards. The callback
 * finds its log through the client pointer and appends one entry per address. The queries and the
 * reset first flush the hardware's pending notices, then take the lock.
 */
#pragma once
// A property listener that keeps every address it hears, for the tests.

#include "AudioHardware.h"
#include "AudioHardwareTypes.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace tsl::testing {

class ListenerLog {
public:
    static int proc(AudioObjectID object, std::uint32_t n, const AudioObjectPropertyAddress* addresses, void* client)
    {
        auto* self = static_cast<ListenerLog*>(client);
        std::lock_guard<std::mutex> lock(self->mutex_);
        // Counts deliveries, not addresses: one call carrying three addresses adds 1 here and
        // three entries below.
        ++self->calls_;
        for (std::uint32_t i = 0; i < n; ++i)
            self->heard_.push_back({object, addresses[i]});
        return 0;
    }

    struct Heard {
        AudioObjectID object;
        AudioObjectPropertyAddress address;
    };

    // Every notice posted so far has been delivered when these answer.
    std::vector<Heard> heard() const
    {
        // Flushing comes before locking because the callback takes the same mutex; waiting for a
        // delivery with it held could block both sides.
        AudioHardware::instance().flushNotifications();
        std::lock_guard<std::mutex> lock(mutex_);
        return heard_;
    }
    int calls() const
    {
        AudioHardware::instance().flushNotifications();
        std::lock_guard<std::mutex> lock(mutex_);
        return calls_;
    }
    int count(std::uint32_t selector) const
    {
        const auto h = heard();
        return int(std::count_if(h.begin(), h.end(), [&](const Heard& x) { return x.address.mSelector == selector; }));
    }
    void clear()
    {
        AudioHardware::instance().flushNotifications();
        std::lock_guard<std::mutex> lock(mutex_);
        heard_.clear();
        calls_ = 0;
    }

private:
    mutable std::mutex mutex_;
    std::vector<Heard> heard_;
    int calls_ = 0;
};

} // namespace tsl::testing
