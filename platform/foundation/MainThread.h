#pragma once
// Hand-offs to the main thread, where the Qt event loop runs.
//
// toMainThread queues the function on the main thread's event loop and
// returns at once; the function never runs inline, not even when called on
// the main thread. With no application object (and no ManualMainQueue) there
// is no loop to run it: it is dropped with a message on stderr.
//
// toMainThreadAndWait runs the function inline on the main thread; from any
// other thread it queues it and blocks until it has run, answering true.
// It answers false without running the function when there is no
// application object, or when the application quits (its event loop has
// ended) or is destroyed while the caller waits. Before the event loop has
// started the call waits until the loop (or processEvents) runs it, so a
// main thread that is itself waiting for the caller must never be waited on.

#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace tsl {

void toMainThread(std::function<void()> fn);
bool toMainThreadAndWait(std::function<void()> fn);

// The application's main thread; with a ManualMainQueue installed, the
// thread that installed it; with neither, the thread that started the
// process.
bool isMainThread();

// While alive, everything sent to the main thread is kept here instead of
// the event loop, and the thread that created it counts as the main thread;
// a test runs the hand-offs with runPending(). Needs no application object.
// Queues nest: destroying one reinstates the previous. What is still pending
// at destruction is dropped, and callers waiting for it are released with
// false.
class ManualMainQueue {
public:
    ManualMainQueue();
    ~ManualMainQueue();
    ManualMainQueue(const ManualMainQueue&) = delete;
    ManualMainQueue& operator=(const ManualMainQueue&) = delete;

    // Runs the functions queued before this call, in order, on the calling
    // thread; what they queue in turn waits for the next call. Answers how
    // many ran.
    std::size_t runPending();
    std::size_t pendingCount() const;

    // Used by the hand-off functions.
    void enqueue(std::function<void()> fn);
    std::thread::id ownerThread() const { return owner_; }

private:
    mutable std::mutex mutex_;
    std::deque<std::function<void()>> queue_;
    std::thread::id owner_;
    ManualMainQueue* previous_;
};

} // namespace tsl
