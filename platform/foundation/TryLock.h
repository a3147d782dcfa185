#pragma once
// Try-lock patterns: work that is skipped, not waited for, when someone
// else is busy with the same thing (a notice arriving during another, an
// information text being rebuilt, a block offered while the consumer is
// busy).

#include <atomic>
#include <mutex>

namespace tsl {

// Takes the mutex only if it is free; the guard says whether it did and
// unlocks on destruction only then.
template <class Mutex> class TryLockGuard {
public:
    explicit TryLockGuard(Mutex& m) : mutex_(m), owns_(m.try_lock()) {}
    ~TryLockGuard()
    {
        if (owns_)
            mutex_.unlock();
    }
    TryLockGuard(const TryLockGuard&) = delete;
    TryLockGuard& operator=(const TryLockGuard&) = delete;

    bool ownsLock() const { return owns_; }
    explicit operator bool() const { return owns_; }

private:
    Mutex& mutex_;
    bool owns_;
};

// A lock-free flag for "someone is on it": tryAcquire never blocks or
// spins, so the real-time thread may use it.
class BusyFlag {
public:
    bool tryAcquire() noexcept { return !busy_.exchange(true, std::memory_order_acquire); }
    void release() noexcept { busy_.store(false, std::memory_order_release); }
    bool isBusy() const noexcept { return busy_.load(std::memory_order_acquire); }

private:
    std::atomic<bool> busy_ {false};
};

// Holds a BusyFlag for a scope when it was free.
class BusyFlagGuard {
public:
    explicit BusyFlagGuard(BusyFlag& f) noexcept : flag_(f), owns_(f.tryAcquire()) {}
    ~BusyFlagGuard()
    {
        if (owns_)
            flag_.release();
    }
    BusyFlagGuard(const BusyFlagGuard&) = delete;
    BusyFlagGuard& operator=(const BusyFlagGuard&) = delete;

    bool ownsFlag() const noexcept { return owns_; }
    explicit operator bool() const noexcept { return owns_; }

private:
    BusyFlag& flag_;
    bool owns_;
};

} // namespace tsl
