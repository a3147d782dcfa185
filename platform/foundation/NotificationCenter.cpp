/*
 * Keeps handlers in one list behind a mutex and delivers posts to them on the posting thread. A
 * post copies the matching entries under the lock and calls them after releasing it. Entries are
 * shared pointers, so one erased during a delivery stays alive until that delivery is done with
 * it.
 */
#include "NotificationCenter.h"

#include <atomic>

namespace tsl {

struct NotificationCenter::Entry {
    const void* observer;
    std::string name;
    const void* sender;
    Handler handler;
    std::atomic<bool> removed {false};
};

NotificationCenter& NotificationCenter::defaultCenter()
{
    static NotificationCenter center;
    return center;
}

void NotificationCenter::addObserver(const void* observer, const std::string& name, const void* sender, Handler handler)
{
    if (!handler)
        return;
    auto e = std::make_shared<Entry>();
    e->observer = observer;
    e->name = name;
    e->sender = sender;
    e->handler = std::move(handler);
    std::lock_guard lock(mutex_);
    // Nothing looks for duplicates: an observer added twice for one name is called twice per post,
    // and one removal takes both entries out.
    entries_.push_back(std::move(e));
}

void NotificationCenter::removeObserver(const void* observer)
{
    std::lock_guard lock(mutex_);
    std::erase_if(entries_, [&](const std::shared_ptr<Entry>& e) {
        if (e->observer != observer)
            return false;
        // A running post may already hold this entry in its snapshot, where erasing cannot reach
        // it; the flag makes that post skip it.
        e->removed = true;
        return true;
    });
}

void NotificationCenter::removeObserver(const void* observer, const std::string& name)
{
    std::lock_guard lock(mutex_);
    std::erase_if(entries_, [&](const std::shared_ptr<Entry>& e) {
        if (e->observer != observer || e->name != name)
            return false;
        e->removed = true;
        return true;
    });
}

void NotificationCenter::postNotification(const std::string& name, const void* sender, tsl::Dictionary userInfo)
{
    // Deliver from a snapshot taken without holding the lock during the
    // calls, so handlers may change the observer list or post themselves.
    std::vector<std::shared_ptr<Entry>> matching;
    {
        std::lock_guard lock(mutex_);
        for (const auto& e : entries_) {
            if ((e->name.empty() || e->name == name) && (!e->sender || e->sender == sender))
                matching.push_back(e);
        }
    }
    const Notification n {name, sender, std::move(userInfo)};
    for (const auto& e : matching) {
        if (!e->removed)
            e->handler(n);
    }
}

} // namespace tsl
