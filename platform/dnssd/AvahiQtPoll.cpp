/*
 * Implements the function table through which Avahi asks for file descriptor watches and timers.
 * Each watch or timeout is a heap object that Avahi creates, updates and frees through these
 * functions, and its Qt objects call Avahi back when something happens. The table is filled once
 * in the constructor and handed out by poll().
 */
#include "AvahiQtPoll.h"

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

#include <avahi-common/timeval.h>

// Avahi declares this type in the global namespace and leaves its contents to the poll
// implementation, so it cannot move into tsl.
struct AvahiWatch {
    int fd = -1;
    AvahiWatchEvent happened = static_cast<AvahiWatchEvent>(0);
    AvahiWatchCallback callback = nullptr;
    void* userdata = nullptr;
    QSocketNotifier* read = nullptr;
    QSocketNotifier* write = nullptr;
};

struct AvahiTimeout {
    QTimer* timer = nullptr;
    AvahiTimeoutCallback callback = nullptr;
    void* userdata = nullptr;
};

namespace {

// The callback may free its own watch or timeout: nothing of it is touched
// once the callback has been called, and Qt objects go by deleteLater.
void fire(AvahiWatch* w, AvahiWatchEvent event)
{
    // Stored before the call, so watchGetEvents() answers correctly from inside the callback.
    w->happened = event;
    w->callback(w, w->fd, event, w->userdata);
}

void watchUpdate(AvahiWatch* w, AvahiWatchEvent events)
{
    // Hang-ups and errors have no notifier of their own; they make the socket readable, and are
    // passed on as AVAHI_WATCH_IN.
    w->read->setEnabled(events & (AVAHI_WATCH_IN | AVAHI_WATCH_HUP | AVAHI_WATCH_ERR));
    w->write->setEnabled(events & AVAHI_WATCH_OUT);
}

AvahiWatch* watchNew(const AvahiPoll*, int fd, AvahiWatchEvent events, AvahiWatchCallback callback, void* userdata)
{
    auto* w = new AvahiWatch;
    w->fd = fd;
    w->callback = callback;
    w->userdata = userdata;
    w->read = new QSocketNotifier(fd, QSocketNotifier::Read);
    w->write = new QSocketNotifier(fd, QSocketNotifier::Write);
    QObject::connect(w->read, &QSocketNotifier::activated, w->read, [w] { fire(w, AVAHI_WATCH_IN); });
    QObject::connect(w->write, &QSocketNotifier::activated, w->write, [w] { fire(w, AVAHI_WATCH_OUT); });
    watchUpdate(w, events);
    return w;
}

AvahiWatchEvent watchGetEvents(AvahiWatch* w) { return w->happened; }

// May be called from the notifier's own signal, so the notifiers are silenced now and deleted
// later, while the watch itself goes at once.
void watchFree(AvahiWatch* w)
{
    for (QSocketNotifier* n : {w->read, w->write}) {
        n->setEnabled(false);
        n->disconnect();
        n->deleteLater();
    }
    delete w;
}

void timeoutUpdate(AvahiTimeout* t, const struct timeval* tv)
{
    // A null time leaves the timer stopped, which is how Avahi disables a timeout.
    t->timer->stop();
    if (!tv)
        return;
    // avahi_age is how long ago tv was: negative for a time still to come.
    const AvahiUsec wait = -avahi_age(tv);
    // Rounds up to whole milliseconds so the timer is not set short: 1500 microseconds give 2 ms.
    // A time already past gives 0, firing on the next pass of the event loop.
    t->timer->start(wait > 0 ? static_cast<int>((wait + 999) / 1000) : 0);
}

AvahiTimeout* timeoutNew(const AvahiPoll*, const struct timeval* tv, AvahiTimeoutCallback callback, void* userdata)
{
    auto* t = new AvahiTimeout;
    t->callback = callback;
    t->userdata = userdata;
    t->timer = new QTimer;
    t->timer->setSingleShot(true);
    QObject::connect(t->timer, &QTimer::timeout, t->timer, [t] { t->callback(t, t->userdata); });
    timeoutUpdate(t, tv);
    return t;
}

void timeoutFree(AvahiTimeout* t)
{
    t->timer->stop();
    t->timer->disconnect();
    t->timer->deleteLater();
    delete t;
}

} // namespace

namespace tsl {

AvahiQtPoll::AvahiQtPoll()
{
    poll_.userdata = this;
    poll_.watch_new = watchNew;
    poll_.watch_update = watchUpdate;
    poll_.watch_get_events = watchGetEvents;
    poll_.watch_free = watchFree;
    poll_.timeout_new = timeoutNew;
    poll_.timeout_update = timeoutUpdate;
    poll_.timeout_free = timeoutFree;
}

} // namespace tsl
