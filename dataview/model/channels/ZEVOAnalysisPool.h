#pragma once
// A few threads that run the analyses of many channels. A channel's input
// thread posts its job when a pair of blocks is ready; posting allocates
// nothing and wakes a thread only when no woken thread is already on its
// way to the queue, so one delivery that completes pairs in a dozen
// channels costs one wake, not a dozen. A job never runs on two threads at
// once: posted while it runs, it runs once more afterwards. The threads run
// under the batch policy, so a woken one never preempts its poster.
//
// Channels share one pool (shared()); it lives while any of them holds it.
//
// A thread that feeds many channels in one go opens a WakeBatch around it:
// its posts to that pool still queue at once, but the wake waits for the
// batch to close. Woken at the first post, a thread would contend for the
// pool's lock with every later post of the same delivery.

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class ZEVOAnalysisPool {
public:
    // What a channel posts: run() is called on a pool thread. The links are
    // the pool's, under its lock.
    class Job {
    public:
        virtual ~Job() = default;
        virtual void run() = 0;

    private:
        friend class ZEVOAnalysisPool;
        Job* next_ = nullptr;
        bool queued_ = false;
        bool running_ = false;
        bool again_ = false;
        bool withdrawn_ = false;
    };

    static std::shared_ptr<ZEVOAnalysisPool> shared();

    explicit ZEVOAnalysisPool(unsigned threads);
    ~ZEVOAnalysisPool();
    ZEVOAnalysisPool(const ZEVOAnalysisPool&) = delete;
    ZEVOAnalysisPool& operator=(const ZEVOAnalysisPool&) = delete;

    void post(Job& job);

    // Holds back the wake of this thread's posts to pool until it goes;
    // posts from other threads meanwhile wait for the same wake, so a batch
    // spans one delivery, no more. The pool must outlive it. An inner batch
    // hides the outer one until it goes.
    class WakeBatch {
    public:
        explicit WakeBatch(ZEVOAnalysisPool& pool);
        ~WakeBatch();
        WakeBatch(const WakeBatch&) = delete;
        WakeBatch& operator=(const WakeBatch&) = delete;

    private:
        friend class ZEVOAnalysisPool;
        ZEVOAnalysisPool& pool_;
        WakeBatch* outer_;
        bool wake_ = false;
    };
    // Takes the job off the queue and returns once it is not running; it is
    // not run again, so its owner may go.
    void withdraw(Job& job);

private:
    void runThread();
    // Lock held.
    void enqueue(Job& job);
    bool wakeOneIfIdle();

    mutable std::mutex lock_;
    std::condition_variable wake_;
    std::condition_variable finished_;
    Job* head_ = nullptr;
    Job* tail_ = nullptr;
    unsigned idle_ = 0;
    // A woken thread has not reached the queue yet: further posts need not wake.
    bool wakeUnderWay_ = false;
    unsigned withdrawing_ = 0;
    bool stop_ = false;
    std::vector<std::thread> threads_;
};
