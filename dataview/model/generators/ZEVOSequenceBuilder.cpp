#include "ZEVOSequenceBuilder.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

struct ZEVOSequenceBuilder::State {
    std::mutex mutex;
    std::condition_variable idle;
    // Under the mutex; null once the owner is gone.
    ZEVOGeneratorSequence* target = nullptr;
    std::optional<Build> pending;
    bool running = false;
    // The latest request; read without the lock by a running build's check.
    std::atomic<std::uint64_t> generation {0};
};

ZEVOSequenceBuilder::ZEVOSequenceBuilder(ZEVOGeneratorSequence& target) : state_(std::make_shared<State>())
{
    state_->target = &target;
}

ZEVOSequenceBuilder::~ZEVOSequenceBuilder()
{
    std::optional<Build> dropped;
    {
        std::lock_guard lock(state_->mutex);
        state_->target = nullptr;
        dropped.swap(state_->pending);
        state_->generation.fetch_add(1);
    }
    state_->idle.notify_all();
}

void ZEVOSequenceBuilder::request(Build build)
{
    std::unique_lock lock(state_->mutex);
    state_->pending = std::move(build);
    state_->generation.fetch_add(1);
    if (state_->running)
        return;
    state_->running = true;
    lock.unlock();
    try {
        std::thread([state = state_] { run(state); }).detach();
    } catch (const std::system_error&) {
        // No thread to be had: build here rather than never.
        run(state_);
    }
}

void ZEVOSequenceBuilder::run(const std::shared_ptr<State>& state)
{
    std::unique_lock lock(state->mutex);
    while (state->pending && state->target) {
        Build build = std::move(*state->pending);
        state->pending.reset();
        const std::uint64_t generation = state->generation.load();
        lock.unlock();
        const Superseded superseded = [&state, generation] { return state->generation.load() != generation; };
        std::optional<std::vector<double>> period;
        try {
            period = build(superseded);
        } catch (const std::exception&) {
            // Out of memory: the current period stays.
        }
        build = nullptr;
        lock.lock();
        // Published under the lock, so an owner that has gone, or a newer
        // request, never sees this period land after it.
        if (period && state->target && !superseded())
            state->target->publish(std::move(*period));
        lock.unlock();
        period.reset();
        lock.lock();
    }
    state->running = false;
    lock.unlock();
    state->idle.notify_all();
}

void ZEVOSequenceBuilder::wait() const
{
    std::unique_lock lock(state_->mutex);
    state_->idle.wait(lock, [this] { return !state_->running; });
}

bool ZEVOSequenceBuilder::busy() const
{
    std::lock_guard lock(state_->mutex);
    return state_->running;
}
