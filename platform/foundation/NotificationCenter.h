#pragma once
// A small process-wide notification centre. Observers register a handler
// for a name (empty: every name) and a sender (nullptr: any sender); a post
// calls the matching handlers synchronously on the posting thread, in the
// order they were added.

#include "Value.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tsl {

struct Notification {
    std::string name;
    const void* sender = nullptr;
    tsl::Dictionary userInfo;
};

class NotificationCenter {
public:
    using Handler = std::function<void(const Notification&)>;

    NotificationCenter() = default;
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    static NotificationCenter& defaultCenter();

    void addObserver(const void* observer, const std::string& name, const void* sender, Handler handler);

    // An observer removed while a post is being delivered (by itself or by
    // another handler) is not called by that post any more. A handler that
    // is running on another thread at that moment is not waited for.
    void removeObserver(const void* observer);
    void removeObserver(const void* observer, const std::string& name);

    // Handlers may post, add and remove observers; observers added during a
    // delivery are called from the next post on.
    void postNotification(const std::string& name, const void* sender, tsl::Dictionary userInfo = {});

private:
    struct Entry;
    std::mutex mutex_;
    std::vector<std::shared_ptr<Entry>> entries_;
};

} // namespace tsl
