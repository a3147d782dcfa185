/*
 * Merges repeated post() calls into one pending flag, lets a helper thread collect the flagged
 * reporters, and delivers by identifier on the main thread. The first reporter creates the shared
 * Hub, whose mutex guards the map of live reporters; post() touches just the flag and the
 * semaphore.
 */
#include "ZEVOGeneratorReporter.h"

#include "MainThread.h"

#include <semaphore.h>

#include <cerrno>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

// The process's one helper thread and the live reporters by identifier;
// identifiers are never reused, so a report queued for a reporter that is
// gone finds nothing.
struct ZEVOGeneratorReporter::Hub {
    Hub()
    {
        // The semaphore has to exist before the thread waits on it, and the destructor joins the
        // thread before destroying it.
        sem_init(&wake, 0, 0);
        thread = std::thread([this] { run(); });
    }

    ~Hub()
    {
        stop.store(true);
        sem_post(&wake);
        thread.join();
        sem_destroy(&wake);
    }

    static Hub& shared()
    {
        static Hub hub;
        return hub;
    }

    void run()
    {
        std::vector<std::uint64_t> due;
        for (;;) {
            // A signal can interrupt the wait with EINTR; that is not a wake, so it waits again.
            while (sem_wait(&wake) != 0 && errno == EINTR) {}
            if (stop.load())
                return;
            due.clear();
            {
                std::lock_guard lock(mutex);
                for (auto& [id, reporter] : reporters)
                    if (reporter->pending_.exchange(false, std::memory_order_acq_rel))
                        due.push_back(id);
            }
            for (std::uint64_t id : due)
                tsl::toMainThread([this, id] { deliver(id); });
        }
    }

    void deliver(std::uint64_t id)
    {
        ZEVOGeneratorReporter* reporter = nullptr;
        {
            // The lock ends before the callback runs, so a callback may create or destroy a
            // reporter, which takes this mutex.
            std::lock_guard lock(mutex);
            const auto it = reporters.find(id);
            if (it != reporters.end())
                reporter = it->second;
        }
        // Reporters are destroyed on this thread, so it stays valid here.
        if (reporter && reporter->onMainThread_)
            reporter->onMainThread_();
    }

    std::mutex mutex;
    std::map<std::uint64_t, ZEVOGeneratorReporter*> reporters;
    std::uint64_t nextID = 1;
    sem_t wake;
    std::atomic<bool> stop {false};
    std::thread thread;
};

ZEVOGeneratorReporter::ZEVOGeneratorReporter(std::function<void()> onMainThread)
    : hub_(Hub::shared()),
      onMainThread_(std::move(onMainThread))
{
    std::lock_guard lock(hub_.mutex);
    id_ = hub_.nextID++;
    hub_.reporters.emplace(id_, this);
}

ZEVOGeneratorReporter::~ZEVOGeneratorReporter()
{
    std::lock_guard lock(hub_.mutex);
    hub_.reporters.erase(id_);
}

void ZEVOGeneratorReporter::post() noexcept
{
    // Only the call that turns the flag on posts; while it is on, a wake is already due.
    if (!pending_.exchange(true, std::memory_order_acq_rel))
        sem_post(&hub_.wake);
}
