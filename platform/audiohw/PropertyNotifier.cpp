/*
 * Keeps the listener list and delivers queued notices from one thread. post() and removeAllOf()
 * put entries on the same queue, so an object's listeners are forgotten only after the notices
 * queued before. run() takes one entry at a time and releases the mutex around each listener call,
 * which lets listeners call back into the notifier. Serial numbers tie a call in progress to its
 * registration, so remove() can wait for it.
 */
#include "PropertyNotifier.h"

#include <algorithm>

namespace tsl {

// The thread starts running at once, which works because thread_ is declared last and the other
// members are already constructed.
PropertyNotifier::PropertyNotifier() : thread_([this] { run(); }) {}

// Joining waits for a listener call in progress, so the notifier must not be destroyed from a
// listener: a thread cannot join itself.
PropertyNotifier::~PropertyNotifier()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        quit_ = true;
        queue_.clear();
    }
    wake_.notify_all();
    thread_.join();
}

void PropertyNotifier::add(AudioObjectID object, const AudioObjectPropertyAddress& address,
                           AudioObjectPropertyListenerProc proc, void* clientData)
{
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& l : listeners_)
        if (l.object == object && l.address == address && l.proc == proc && l.clientData == clientData)
            return;
    // Serials start at 1 and are not reused, which leaves 0 free to mean no listener.
    listeners_.push_back({object, address, proc, clientData, nextSerial_++});
}

void PropertyNotifier::remove(AudioObjectID object, const AudioObjectPropertyAddress& address,
                              AudioObjectPropertyListenerProc proc, void* clientData)
{
    // A unique_lock, since the wait below must release the mutex for run() to finish the call.
    std::unique_lock<std::mutex> lock(mutex_);
    std::uint64_t serial = 0;
    std::erase_if(listeners_, [&](const Listener& l) {
        const bool same = l.object == object && l.address == address && l.proc == proc && l.clientData == clientData;
        if (same)
            serial = l.serial;
        return same;
    });
    // Waiting on the notification thread would be waiting for the caller's own call to end.
    // Elsewhere the wait ends as soon as calling_ no longer holds this serial, even if other
    // listeners are still to be called.
    if (serial != 0 && !onNotificationThread())
        callDone_.wait(lock, [&] { return calling_ != serial; });
}

void PropertyNotifier::removeAllOf(AudioObjectID object)
{
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back({object, {}, true});
    wake_.notify_one();
}

void PropertyNotifier::post(AudioObjectID object, std::vector<AudioObjectPropertyAddress> changed)
{
    if (changed.empty())
        return;
    std::lock_guard<std::mutex> lock(mutex_);
    if (quit_)
        return;
    queue_.push_back({object, std::move(changed)});
    wake_.notify_one();
}

void PropertyNotifier::flush()
{
    // A listener that waited here would block the very delivery it waits for.
    if (onNotificationThread())
        return;
    std::unique_lock<std::mutex> lock(mutex_);
    // An empty queue is not enough, as the last notice leaves it before its listeners are called;
    // delivering_ covers that gap.
    idle_.wait(lock, [this] { return quit_ || (queue_.empty() && !delivering_); });
}

// Expects mutex_ to be held by the caller.
bool PropertyNotifier::stillRegistered(std::uint64_t serial) const
{
    return std::any_of(listeners_.begin(), listeners_.end(), [&](const Listener& l) { return l.serial == serial; });
}

void PropertyNotifier::run()
{
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return quit_ || !queue_.empty(); });
        if (quit_)
            break;
        Notice notice = std::move(queue_.front());
        queue_.pop_front();
        if (notice.forget) {
            std::erase_if(listeners_, [&](const Listener& l) { return l.object == notice.object; });
            if (queue_.empty())
                idle_.notify_all();
            continue;
        }
        delivering_ = true;
        // A snapshot, since listeners add and remove listeners as they run.
        std::vector<Listener> targets;
        for (const auto& l : listeners_)
            if (l.object == notice.object)
                targets.push_back(l);
        for (const auto& l : targets) {
            std::vector<AudioObjectPropertyAddress> matching;
            for (const auto& a : notice.changed)
                if (propertyAddressMatches(l.address, a))
                    matching.push_back(a);
            if (matching.empty())
                continue;
            // The mutex was released during earlier calls, so a listener in the snapshot may have
            // been removed since, or shutdown may have begun.
            if (!stillRegistered(l.serial) || quit_)
                continue;
            // Set before unlocking, so a remove() that gets the mutex during the call sees that it
            // must wait.
            calling_ = l.serial;
            lock.unlock();
            try {
                l.proc(l.object, std::uint32_t(matching.size()), matching.data(), l.clientData);
            } catch (...) {
                // A listener's failure is its own; the other listeners still hear the notice.
            }
            lock.lock();
            calling_ = 0;
            callDone_.notify_all();
        }
        delivering_ = false;
        if (queue_.empty())
            idle_.notify_all();
    }
    // Wakes any flush() still waiting at shutdown.
    idle_.notify_all();
}

} // namespace tsl
