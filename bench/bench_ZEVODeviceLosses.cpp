// Pace and losses of the real-time path on the loopback device:
// - BM_LoopbackPace: frames per wall-clock second and the rate of the time
//   stamps the paced clock hands out, at 48000 Hz / 256 and 192000 Hz /
//   1024 frames; TESSALINE_BENCH_PACE_SECONDS long (default 1).
// - BM_LoopbackLosses: a device object at 48000 Hz with 64-frame buffers, a
//   sine played on output 1 and an FFT analyzer channel (4096 points, half
//   overlap) fed from input 1, for TESSALINE_BENCH_LOSS_SECONDS (default 5;
//   600 for the ten-minute run). The argument is a stall of the worker in
//   milliseconds half-way through (0: none). Counters: the device's lost
//   frames and overruns, and the frames the callback got and the analyzer
//   received, whose difference the lost frames must equal.

#include "AudioHardware.h"
#include "CAHALAudioDevice.h"
#include "LoopbackSettings.h"
#include "UserDefaults.h"
#include "ZEVODeviceChannel.h"
#include "ZEVODeviceChannelSetup.h"
#include "ZEVODeviceIOEngine.h"
#include "ZEVOFFTDataChannel.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <thread>

namespace {

// Runs the loopback device in real time and reports how well it keeps pace and how many frames get
// lost on the way. The pace run registers a bare callback that only records time stamps and frame
// counts, and turns them into rates once the device has stopped. The loss run goes through a
// device object instead: a sine source feeds an output channel, an analyzer hangs on an input
// channel, and the engine's counts are compared with the analyzer's own. Both select the paced
// clock first, and both take their length from the environment.
double secondsFromEnvironment(const char* name, double fallback)
{
    const char* env = std::getenv(name);
    // Text that is not a number parses as 0 and so gives the 0.1 second minimum, not the fallback;
    // the fallback applies only when the variable is unset.
    return env ? std::max(0.1, std::atof(env)) : fallback;
}

// Filled in by the device callback and read by the benchmark after the callback is stopped; a
// firstHost of 0 means no callback has come yet.
struct Pacing {
    std::atomic<std::uint64_t> frames {0};
    std::atomic<std::uint64_t> firstHost {0}, lastHost {0};
    std::atomic<std::uint64_t> firstFrames {0}, lastFrames {0};

    static int proc(tsl::AudioObjectID, const tsl::AudioTimeStamp* now, const tsl::AudioBufferList* in,
                    const tsl::AudioTimeStamp*, tsl::AudioBufferList*, const tsl::AudioTimeStamp*, void* c)
    {
        auto* p = static_cast<Pacing*>(c);
        // Bytes over four-byte samples times interleaved channels: 2048 bytes of 2 channels are
        // 2048 / 8 = 256 frames.
        const std::uint32_t n = in->buffer(0).mDataByteSize / (4 * in->buffer(0).mNumberChannels);
        if (p->firstHost.load(std::memory_order_relaxed) == 0) {
            p->firstHost.store(now->mHostTime, std::memory_order_relaxed);
            p->firstFrames.store(std::uint64_t(now->mSampleTime), std::memory_order_relaxed);
        }
        p->lastHost.store(now->mHostTime, std::memory_order_relaxed);
        p->lastFrames.store(std::uint64_t(now->mSampleTime), std::memory_order_relaxed);
        // This counts the last block too, while lastFrames minus firstFrames ends at that block's
        // start, so the two differ by one block even with perfect pacing.
        p->frames.fetch_add(n, std::memory_order_relaxed);
        return 0;
    }
};

void BM_LoopbackPace(benchmark::State& state)
{
    const double rate = double(state.range(0));
    const auto frames = std::uint32_t(state.range(1));
    const double seconds = secondsFromEnvironment("TESSALINE_BENCH_PACE_SECONDS", 1.0);
    tsl::UserDefaults::standard().setBool(false, tsl::kLoopbackFreeRunningKey);
    const tsl::CAHALAudioDevice device(tsl::AudioHardware::instance().builtInLoopbackDevice());
    device.SetNominalSampleRate(rate);
    device.SetIOBufferSize(frames);
    Pacing pacing;
    double elapsed = 0, measured = 0;
    for (auto _ : state) {
        const auto proc = device.CreateIOProcID(&Pacing::proc, &pacing);
        const auto start = std::chrono::steady_clock::now();
        device.StartIOProc(proc);
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        // Read while the callback is still registered and running, before the stop below.
        measured = device.GetActualSampleRate();
        device.StopIOProc(proc);
        // Taken after the stop, so the time covers every callback that was counted, but leaves out
        // destroying the callback.
        elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        device.DestroyIOProcID(proc);
    }
    // Host times are taken as nanoseconds. With no callback or just one the span is 0, and
    // stamp_rate is then reported as 0 rather than dividing by it.
    const double span = double(pacing.lastHost.load() - pacing.firstHost.load()) * 1e-9;
    state.counters["frames_per_s"] = double(pacing.frames.load()) / elapsed;
    state.counters["of_nominal_pct"] = 100.0 * double(pacing.frames.load()) / elapsed / rate;
    // With 256-frame blocks, 188 callbacks stamp 0 to 47872; over 0.99733 s that gives 48000.
    state.counters["stamp_rate"] = span > 0 ? double(pacing.lastFrames.load() - pacing.firstFrames.load()) / span : 0;
    state.counters["actual_rate"] = measured;
}
// One iteration only: the frame count adds up over iterations while the elapsed time is
// overwritten by each. Real time is used because the benchmark thread mostly sleeps.
BENCHMARK(BM_LoopbackPace)
    ->Args({48000, 256})
    ->Args({192000, 1024})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

struct SineSource : ZEVODataSource {
    void getData(float* data, ZEVODeviceChannel*, int length, int stride) override
    {
        // The sample counter carries on from call to call, so the sine has no phase jump at block
        // edges; one period is 48 samples.
        for (int i = 0; i < length; ++i, ++n)
            data[std::ptrdiff_t(i) * stride] = float(0.5 * std::sin(2.0 * M_PI * 1000.0 * double(n) / 48000.0));
    }
    std::uint64_t n = 0;
};

// Stands in for the analyzer window: hands each block to its channel.
struct Analyzer : ZEVODataDestination {
    void setData(const float* data, ZEVODeviceChannel*, int length, int stride) override
    {
        // The analysis input is handed over on the delivering thread, and the block is counted
        // only afterwards.
        channel.addData(data, length, stride);
        frames.fetch_add(std::uint64_t(length), std::memory_order_relaxed);
    }
    ZEVOFFTDataChannel channel;
    std::atomic<std::uint64_t> frames {0};
};

void BM_LoopbackLosses(benchmark::State& state)
{
    constexpr std::uint32_t kFrames = 64;
    const auto stall = std::chrono::milliseconds(state.range(0));
    const double seconds = secondsFromEnvironment("TESSALINE_BENCH_LOSS_SECONDS", 5.0);
    tsl::UserDefaults::standard().setBool(false, tsl::kLoopbackFreeRunningKey);
    const tsl::AudioObjectID id = tsl::AudioHardware::instance().addLoopbackDevice("Loss Loop", "loss-loop", 2, 2);
    // Declared outside the block below so the results outlive the device object.
    ZEVODeviceLosses losses;
    std::uint64_t offered = 0, received = 0;
    {
        ZEVODeviceChannelSetup device(id);
        device.setNominalSampleRate(48000.0);
        device.setDeviceIOBufferSize(kFrames);
        SineSource sine;
        Analyzer analyzer;
        analyzer.channel.setChannelSampleRate(48000.0);
        analyzer.channel.setDataBufferLength(4096);
        analyzer.channel.setOverlapPercentage(50.0f);
        device.getChannelAtIndex(0, false)->addDataSource(&sine);
        device.getChannelAtIndex(0, true)->addDataDestination(&analyzer);
        for (auto _ : state) {
            device.StartIO();
            std::this_thread::sleep_for(std::chrono::duration<double>(seconds / 2));
            // The stall is requested with the I/O running and half the time left, so the run also
            // covers the recovery.
            if (stall.count() > 0)
                device.ioEngine().stallNextPass(stall);
            std::this_thread::sleep_for(std::chrono::duration<double>(seconds / 2));
            device.StopIO();
            // Draining comes after the stop and before the counts are read, so they are compared
            // when no more blocks are under way.
            device.ioEngine().drain();
        }
        losses = device.losses();
        offered = device.ioEngine().framesOffered();
        received = analyzer.frames.load();
        // The sine and the analyzer are destroyed before the device object, being declared after
        // it, so its channels must let go of them first.
        device.getChannelAtIndex(0, false)->removeDataSource(&sine);
        device.getChannelAtIndex(0, true)->removeDataDestination(&analyzer);
    }
    // Only once the block has destroyed the device object that uses this id.
    tsl::AudioHardware::instance().removeLoopbackDevice(id);
    state.counters["seconds"] = seconds;
    state.counters["lost_frames"] = double(losses.lostFrames());
    state.counters["overruns"] = double(losses.overruns());
    state.counters["engine_lost_frames"] = double(losses.engineFrames);
    state.counters["clock_slipped_frames"] = double(losses.clockSlippedFrames);
    state.counters["offered"] = double(offered);
    state.counters["received"] = double(received);
    // Zero when each offered frame was either received or counted as lost by the engine: 240000
    // offered, 236800 received and 3200 lost leave 0. Subtracting as doubles lets a surplus show
    // as a negative number instead of wrapping.
    state.counters["unaccounted"] = double(offered) - double(received) - double(losses.engineFrames);
}
// At 48000 Hz a 50 ms stall spans 2400 frames, or 37.5 buffers of 64, and a 500 ms stall 24000
// frames, or 375 buffers.
BENCHMARK(BM_LoopbackLosses)->Arg(0)->Arg(50)->Arg(500)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    tsl::AudioHardware::configure({.portAudio = false});
    // The benchmarks write the free-running setting, so the defaults are kept in memory, and this
    // must be in place before they run.
    tsl::UserDefaults::useStorageForTesting(std::make_unique<tsl::MemoryDefaultsStorage>());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
