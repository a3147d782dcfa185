#include "MainThread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>

namespace tsl {

namespace {

// Static initialisation runs on the thread that starts the process.
const std::thread::id gProcessThread = std::this_thread::get_id();

std::mutex gQueueMutex; // guards installing, removing and feeding manual queues
std::atomic<ManualMainQueue*> gManual {nullptr};

// Whether the application's event loop has ended, per application object.
// Set when it quits or is destroyed; cleared whenever a hand-off runs on the
// main thread, which shows that a loop is running again.
struct AppWatch {
    std::mutex mutex;
    QCoreApplication* app = nullptr;
    std::shared_ptr<std::atomic<bool>> ended;
};
AppWatch gWatch;

std::shared_ptr<std::atomic<bool>> loopEndedFlag(QCoreApplication* app)
{
    std::lock_guard lock(gWatch.mutex);
    if (gWatch.app != app) {
        gWatch.app = app;
        gWatch.ended = std::make_shared<std::atomic<bool>>(false);
        auto ended = gWatch.ended;
        QObject::connect(app, &QCoreApplication::aboutToQuit, [ended] { ended->store(true); });
        QObject::connect(app, &QObject::destroyed, [ended] {
            ended->store(true);
            std::lock_guard l(gWatch.mutex);
            if (gWatch.ended == ended)
                gWatch.app = nullptr;
        });
    }
    return gWatch.ended;
}

// Watch every application object from its construction on, so that a loop
// that has already ended is known to a hand-off made afterwards.
void watchApplication() { loopEndedFlag(QCoreApplication::instance()); }

void warnNoLoopOnce()
{
    static std::atomic<bool> warned {false};
    if (!warned.exchange(true))
        std::fprintf(stderr, "Tessaline: a hand-off to the main thread was dropped: no application event loop\n");
}

// Queues fn for the main thread. Answers the flag that tells a waiter the
// loop has gone, or nullptr when fn went to a manual queue; false when there
// is nowhere to queue it (fn is then destroyed unrun).
bool post(std::function<void()> fn, std::shared_ptr<std::atomic<bool>>& ended)
{
    {
        std::lock_guard lock(gQueueMutex);
        if (ManualMainQueue* q = gManual.load()) {
            q->enqueue(std::move(fn));
            ended = nullptr;
            return true;
        }
    }
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return false;
    ended = loopEndedFlag(app);
    QMetaObject::invokeMethod(
        app,
        [fn = std::move(fn), e = ended] {
            e->store(false);
            fn();
        },
        Qt::QueuedConnection);
    return true;
}

// The state a waiting caller shares with its queued call. A call that is
// dropped unrun (its queue or application went away) releases the waiter
// from the destructor of the last copy of its ticket.
struct WaitState {
    std::mutex mutex;
    std::condition_variable cv;
    bool started = false;
    bool finished = false;
    bool ran = false;
    bool abandoned = false;
};

struct WaitTicket {
    std::shared_ptr<WaitState> state;
    std::function<void()> fn;

    void run()
    {
        {
            std::lock_guard lock(state->mutex);
            if (state->abandoned || state->finished)
                return;
            state->started = true;
        }
        fn();
        std::lock_guard lock(state->mutex);
        state->finished = true;
        state->ran = true;
        state->cv.notify_all();
    }

    ~WaitTicket()
    {
        std::lock_guard lock(state->mutex);
        if (!state->finished) {
            state->finished = true;
            state->cv.notify_all();
        }
    }
};

} // namespace

Q_COREAPP_STARTUP_FUNCTION(watchApplication)

void toMainThread(std::function<void()> fn)
{
    std::shared_ptr<std::atomic<bool>> ended;
    if (!post(std::move(fn), ended))
        warnNoLoopOnce();
}

bool toMainThreadAndWait(std::function<void()> fn)
{
    if (isMainThread()) {
        fn();
        return true;
    }
    auto state = std::make_shared<WaitState>();
    auto ticket = std::make_shared<WaitTicket>();
    ticket->state = state;
    ticket->fn = std::move(fn);
    // The queued call holds the only reference to the ticket.
    std::shared_ptr<std::atomic<bool>> ended;
    if (!post([t = std::move(ticket)] { t->run(); }, ended)) {
        warnNoLoopOnce();
        return false;
    }
    std::unique_lock lock(state->mutex);
    // Once the call has started it is waited for to the end: it may use the
    // caller's stack.
    while (!state->finished) {
        if (ended && !state->started && ended->load()) {
            state->abandoned = true;
            return false;
        }
        state->cv.wait_for(lock, std::chrono::milliseconds(20));
    }
    return state->ran;
}

bool isMainThread()
{
    if (ManualMainQueue* q = gManual.load())
        return q->ownerThread() == std::this_thread::get_id();
    if (QCoreApplication* app = QCoreApplication::instance())
        return QThread::currentThread() == app->thread();
    return std::this_thread::get_id() == gProcessThread;
}

ManualMainQueue::ManualMainQueue() : owner_(std::this_thread::get_id())
{
    std::lock_guard lock(gQueueMutex);
    previous_ = gManual.load();
    gManual.store(this);
}

ManualMainQueue::~ManualMainQueue()
{
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard lock(gQueueMutex);
        if (gManual.load() == this) {
            gManual.store(previous_);
        } else {
            // Destroyed out of order: unlink from the chain of queues.
            for (ManualMainQueue* q = gManual.load(); q; q = q->previous_) {
                if (q->previous_ == this) {
                    q->previous_ = previous_;
                    break;
                }
            }
        }
        std::lock_guard qlock(mutex_);
        dropped.swap(queue_);
    }
}

void ManualMainQueue::enqueue(std::function<void()> fn)
{
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(fn));
}

std::size_t ManualMainQueue::runPending()
{
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard lock(mutex_);
        batch.swap(queue_);
    }
    for (auto& fn : batch)
        fn();
    return batch.size();
}

std::size_t ManualMainQueue::pendingCount() const
{
    std::lock_guard lock(mutex_);
    return queue_.size();
}

} // namespace tsl
