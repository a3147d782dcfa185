#pragma once
// Carries a report from the audio I/O thread to the main thread, for a
// generator that changes its own state while it plays (a sweep that ends).
//
// post() is real-time safe: it marks the report and wakes a helper thread
// with a semaphore; it neither allocates nor locks. The helper thread hands
// the report to tsl::toMainThread, and the main thread runs the callback,
// unless the reporter has been destroyed meanwhile. Reports posted again
// before the first one was delivered are delivered once.
//
// Create and destroy reporters on the main thread.

#include <atomic>
#include <cstdint>
#include <functional>

class ZEVOGeneratorReporter {
public:
    explicit ZEVOGeneratorReporter(std::function<void()> onMainThread);
    ~ZEVOGeneratorReporter();
    ZEVOGeneratorReporter(const ZEVOGeneratorReporter&) = delete;
    ZEVOGeneratorReporter& operator=(const ZEVOGeneratorReporter&) = delete;

    void post() noexcept;

    struct Hub;

private:
    Hub& hub_;
    std::uint64_t id_;
    std::function<void()> onMainThread_;
    std::atomic<bool> pending_ {false};
};
