#pragma once
// A generator setting or running state shared between the main thread
// (user interface, scripts, archives) and the audio I/O thread. Each value
// is read and written whole, without ordering: a reader sees the old or the
// new value, never a torn one, and no lock is ever taken.

#include <atomic>

template <class T> class ZEVOGeneratorValue {
    static_assert(std::atomic<T>::is_always_lock_free);

public:
    constexpr ZEVOGeneratorValue(T value = T {}) noexcept : value_(value) {}
    ZEVOGeneratorValue(const ZEVOGeneratorValue&) = delete;
    ZEVOGeneratorValue& operator=(const ZEVOGeneratorValue&) = delete;

    operator T() const noexcept { return value_.load(std::memory_order_relaxed); }
    T get() const noexcept { return value_.load(std::memory_order_relaxed); }
    ZEVOGeneratorValue& operator=(T value) noexcept
    {
        value_.store(value, std::memory_order_relaxed);
        return *this;
    }

private:
    std::atomic<T> value_;
};
