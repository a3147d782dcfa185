// The loopback device's clock thread behaves like a real audio thread: it
// allocates nothing while it runs. Global operator new is replaced in this
// executable and counts what the clock thread allocates once its first
// cycle has begun.

#include "AllocationCounting.h"
#include "LoopbackFixture.h"

#include <cmath>

using namespace tsl;
using namespace tsl::test;

namespace {

// Plays and records like LoopRecorder, and marks its thread as watched.
struct Watcher {
    LoopRecorder recorder;
    static int proc(AudioObjectID dev, const AudioTimeStamp* now, const AudioBufferList* in,
                    const AudioTimeStamp* inTime, AudioBufferList* out, const AudioTimeStamp* outTime, void* c)
    {
        watchedThread.store(std::this_thread::get_id());
        return LoopRecorder::proc(dev, now, in, inTime, out, outTime, &static_cast<Watcher*>(c)->recorder);
    }
};

TEST(LoopbackAllocations, ClockThreadAllocatesNothingWhileRunning)
{
    useLoopbackOnlyProcess();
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
    watchedThread.store(std::thread::id {});
    d.DestroyIOProcID(proc);
    EXPECT_GE(w.recorder.cycles(), 2000u);
    EXPECT_EQ(allocationsOnWatchedThread.load(), 0);
}

TEST(LoopbackAllocations, ALongResponseAndItsChangeAllocateNothingOnTheClockThread)
{
    useLoopbackOnlyProcess();
    // Past the directly applied head, so the partitioned convolution runs.
    tsl::Array taps;
    for (int i = 0; i < 20000; ++i)
        taps.push_back(tsl::Value(std::pow(0.9995, i) * ((i % 7) - 3)));
    Simulation().withDelay(37).withImpulseResponse(taps).apply();
    const AudioObjectID id = AudioHardware::instance().builtInLoopbackDevice();
    CAHALAudioDevice d(id);
    d.SetIOBufferSize(256);
    Watcher w {LoopRecorder(testSignal(256 * 1000), 256 * 1000)};
    const auto proc = d.CreateIOProcID(&Watcher::proc, &w);
    d.StartIOProc(proc);
    // The new response is built here; the clock thread only takes it.
    while (w.recorder.cycles() < 100)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const bool handed = AudioHardware::instance().setLoopbackImpulseResponse(id, std::vector<float>(30000, 0.001f));
    const std::uint64_t changedAt = w.recorder.cycles();
    while (w.recorder.cycles() < changedAt + 10)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(w.recorder.waitUntilDone());
    d.StopIOProc(proc);
    watchedThread.store(std::thread::id {});
    d.DestroyIOProcID(proc);
    d.SetIOBufferSize(512);
    EXPECT_TRUE(handed);
    EXPECT_EQ(allocationsOnWatchedThread.load(), 0);
}

TEST(LoopbackAllocations, TheCountWorks)
{
    // The check above would pass for nothing if counting did not work.
    static void* volatile sink;
    watchedThread.store(std::this_thread::get_id());
    sink = ::operator new(16);
    watchedThread.store(std::thread::id {});
    ::operator delete(sink);
    EXPECT_EQ(allocationsOnWatchedThread.exchange(0), 1);
}

} // namespace
