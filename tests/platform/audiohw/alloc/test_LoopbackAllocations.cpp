// The loopback device's clock thread behaves like a real audio thread: it
// allocates nothing while it runs. Global operator new is replaced in this
// executable and counts what the clock thread allocates once its first
// cycle has begun.

#include "LoopbackFixture.h"

#include <cstdlib>
#include <new>

// Our operator new is malloc, so free is its match; GCC cannot see that.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {

std::atomic<std::thread::id> watched {};
std::atomic<long> allocationsOnWatchedThread {0};

void noteAllocation()
{
    if (watched.load(std::memory_order_relaxed) == std::this_thread::get_id())
        allocationsOnWatchedThread.fetch_add(1, std::memory_order_relaxed);
}

} // namespace

void* operator new(std::size_t n)
{
    noteAllocation();
    if (void* p = std::malloc(n ? n : 1))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

using namespace tsl;
using namespace tsl::testing;

namespace {

// Plays and records like LoopRecorder, and marks its thread as watched.
struct Watcher {
    LoopRecorder recorder;
    static int proc(AudioObjectID dev, const AudioTimeStamp* now, const AudioBufferList* in,
                    const AudioTimeStamp* inTime, AudioBufferList* out, const AudioTimeStamp* outTime, void* c)
    {
        watched.store(std::this_thread::get_id());
        return LoopRecorder::proc(dev, now, in, inTime, out, outTime, &static_cast<Watcher*>(c)->recorder);
    }
};

TEST(LoopbackAllocations, ClockThreadAllocatesNothingWhileRunning)
{
    useLoopbackOnlyLayer();
    // Every stage of the simulated system at work: delay, gain, response, noise.
    Simulation().withDelay(100).withGain(0.5).withImpulseResponse({0.5, 0.25, 0.125}).withNoise(0.001).apply();
    CAHALAudioDevice d(AudioHardware::instance().builtInLoopbackDevice());
    d.SetIOBufferSize(64);
    d.SetVolumeControlScalarValue(kAudioScopeOutput, 1, 0.9f);
    Watcher w {LoopRecorder(testSignal(64 * 2000), 64 * 2000)};
    const auto proc = d.CreateIOProcID(&Watcher::proc, &w);
    d.StartIOProc(proc);
    ASSERT_TRUE(w.recorder.waitUntilDone());
    d.StopIOProc(proc);
    watched.store(std::thread::id {});
    d.DestroyIOProcID(proc);
    EXPECT_GE(w.recorder.cycles(), 2000u);
    EXPECT_EQ(allocationsOnWatchedThread.load(), 0);
}

TEST(LoopbackAllocations, TheCountWorks)
{
    // The check above would pass for nothing if counting did not work.
    static void* volatile sink;
    watched.store(std::this_thread::get_id());
    sink = ::operator new(16);
    watched.store(std::thread::id {});
    ::operator delete(sink);
    EXPECT_EQ(allocationsOnWatchedThread.exchange(0), 1);
}

} // namespace
