#pragma once
// Avahi's main-loop interface on the Qt event loop of the thread that makes
// it: a watch is a pair of QSocketNotifiers, a timeout a single-shot
// QTimer. Callbacks run on that thread, between other events.

#include <avahi-common/watch.h>

namespace tsl {

class AvahiQtPoll {
public:
    AvahiQtPoll();
    AvahiQtPoll(const AvahiQtPoll&) = delete;
    AvahiQtPoll& operator=(const AvahiQtPoll&) = delete;

    const AvahiPoll* poll() const { return &poll_; }

private:
    AvahiPoll poll_ {};
};

} // namespace tsl
