#include "ZEVOAnalysisPool.h"

#include <algorithm>

#include <pthread.h>
#include <sched.h>

namespace {
thread_local ZEVOAnalysisPool::WakeBatch* tWakeBatch = nullptr;
} // namespace

ZEVOAnalysisPool::WakeBatch::WakeBatch(ZEVOAnalysisPool& pool) : pool_(pool), outer_(tWakeBatch) { tWakeBatch = this; }

ZEVOAnalysisPool::WakeBatch::~WakeBatch()
{
    tWakeBatch = outer_;
    // The posts marked a wake as under way, so none since has woken a
    // thread: this one must.
    if (wake_)
        pool_.wake_.notify_one();
}

std::shared_ptr<ZEVOAnalysisPool> ZEVOAnalysisPool::shared()
{
    static std::mutex lock;
    static std::weak_ptr<ZEVOAnalysisPool> pool;
    std::lock_guard guard(lock);
    std::shared_ptr<ZEVOAnalysisPool> p = pool.lock();
    if (!p) {
        // One core is left to the device threads and the display.
        const unsigned cores = std::thread::hardware_concurrency();
        p = std::make_shared<ZEVOAnalysisPool>(std::clamp(cores > 1 ? cores - 1 : 1u, 2u, 8u));
        pool = p;
    }
    return p;
}

ZEVOAnalysisPool::ZEVOAnalysisPool(unsigned threads)
{
    threads_.reserve(threads);
    for (unsigned i = 0; i < threads; ++i)
        threads_.emplace_back([this] { runThread(); });
}

ZEVOAnalysisPool::~ZEVOAnalysisPool()
{
    {
        std::lock_guard guard(lock_);
        stop_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_)
        t.join();
}

void ZEVOAnalysisPool::enqueue(Job& job)
{
    job.queued_ = true;
    job.next_ = nullptr;
    (tail_ ? tail_->next_ : head_) = &job;
    tail_ = &job;
}

bool ZEVOAnalysisPool::wakeOneIfIdle()
{
    if (idle_ == 0 || wakeUnderWay_)
        return false;
    wakeUnderWay_ = true;
    return true;
}

void ZEVOAnalysisPool::post(Job& job)
{
    bool wake = false;
    {
        std::lock_guard guard(lock_);
        if (job.withdrawn_ || job.queued_)
            return;
        if (job.running_) {
            job.again_ = true;
            return;
        }
        enqueue(job);
        wake = wakeOneIfIdle();
    }
    if (!wake)
        return;
    if (tWakeBatch && &tWakeBatch->pool_ == this)
        tWakeBatch->wake_ = true;
    else
        wake_.notify_one();
}

void ZEVOAnalysisPool::withdraw(Job& job)
{
    std::unique_lock guard(lock_);
    job.withdrawn_ = true;
    job.again_ = false;
    if (job.queued_) {
        Job* before = nullptr;
        for (Job* j = head_; j && j != &job; j = j->next_)
            before = j;
        (before ? before->next_ : head_) = job.next_;
        if (tail_ == &job)
            tail_ = before;
        job.queued_ = false;
        job.next_ = nullptr;
    }
    ++withdrawing_;
    finished_.wait(guard, [&] { return !job.running_; });
    --withdrawing_;
}

void ZEVOAnalysisPool::runThread()
{
    // Analyses are throughput work. As batch threads, woken ones never
    // preempt the thread that woke them (the device's worker, mid-delivery)
    // for a whole analysis. Refused, they run as ordinary threads.
    const sched_param normal {};
    pthread_setschedparam(pthread_self(), SCHED_BATCH, &normal);
    std::unique_lock guard(lock_);
    for (;;) {
        while (!stop_ && !head_) {
            ++idle_;
            wake_.wait(guard);
            --idle_;
            wakeUnderWay_ = false;
        }
        if (stop_)
            return;
        Job* job = head_;
        head_ = job->next_;
        if (!head_)
            tail_ = nullptr;
        job->next_ = nullptr;
        job->queued_ = false;
        job->running_ = true;
        // More waiting: the next thread is woken from here, not by the poster.
        const bool chain = head_ && wakeOneIfIdle();
        guard.unlock();
        if (chain)
            wake_.notify_one();
        job->run();
        guard.lock();
        job->running_ = false;
        if (job->again_ && !job->withdrawn_) {
            job->again_ = false;
            enqueue(*job);
        }
        if (withdrawing_)
            finished_.notify_all();
    }
}
