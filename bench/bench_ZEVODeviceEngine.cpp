// The device data path:
// - BM_WorkerDelivery: one delivery pass of the worker for a block of input,
//   per frame, for 2, 8 and 32 input channels with 4 destinations each.
// - BM_CallbackTime: how long the I/O callback takes on the loopback
//   device's real-time clock at 192000 Hz with 64-frame buffers, 8 inputs
//   and 8 outputs, each output with a source and a destination; reported as
//   percentiles against the buffer period. The argument 0 wakes the worker
//   on every cycle, 1 at the threshold a device at that rate uses; the
//   counter p99.9_vs_every_cycle is the second's p99.9 over the first's. The
//   run lasts TESSALINE_BENCH_CALLBACK_SECONDS (default 2; 10 for the long
//   run).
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
#include "HardwareBufferList.h"
#include "LoopbackOnlyProcess.h"
#include "LoopbackSettings.h"
#include "UserDefaults.h"
#include "ZEVODeviceChannel.h"
#include "ZEVODeviceChannelSetup.h"
#include "ZEVODeviceIOEngine.h"
#include "ZEVOFFTDataChannel.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

namespace {

// A run's length in seconds from the environment, at least 0.1.
double secondsFromEnvironment(const char* name, double fallback)
{
    const char* env = std::getenv(name);
    return env ? std::max(0.1, std::atof(env)) : fallback;
}

struct SumDestination : ZEVODataDestination {
    void setData(const float* data, ZEVODeviceChannel*, int length, int stride) override
    {
        float s = 0;
        for (int i = 0; i < length; ++i)
            s += data[std::ptrdiff_t(i) * stride];
        sum += s;
    }
    double sum = 0;
};

// As cheap as a source can be, so that the figures are the engine's own.
struct RampSource : ZEVODataSource {
    void getData(float* data, ZEVODeviceChannel*, int length, int stride) override
    {
        for (int i = 0; i < length; ++i) {
            data[std::ptrdiff_t(i) * stride] = value;
            value = value < 1.0f ? value + 1e-4f : -1.0f;
        }
    }
    float value = 0;
};

void BM_WorkerDelivery(benchmark::State& state)
{
    const auto channels = static_cast<std::uint32_t>(state.range(0));
    constexpr std::uint32_t kFrames = 4096;
    ZEVODeviceIOEngine::ChannelList in, out;
    std::vector<SumDestination> destinations(std::size_t(channels) * 4);
    for (std::uint32_t n = 1; n <= channels; ++n)
        in.push_back(std::make_unique<ZEVODeviceChannel>(nullptr, 1, n, true));
    for (std::size_t i = 0; i < destinations.size(); ++i)
        in[i / 4]->addDataDestination(&destinations[i]);
    ZEVODeviceIOEngine engine(in, out);
    engine.initializeBuffers({channels});
    tsl::test::HardwareBuffers block({channels}, kFrames);
    block.fill([](auto, auto, auto) { return 0.25f; });
    for (auto _ : state) {
        state.PauseTiming();
        ZEVODeviceIOEngine::deviceIOProc(1, nullptr, &block.list(), nullptr, nullptr, nullptr, &engine);
        state.ResumeTiming();
        // Runs the pass, or waits out the worker's if it was quicker.
        engine.handleNewIOData();
    }
    engine.drain();
    state.SetItemsProcessed(state.iterations() * kFrames);
    // Seconds per frame of one pass.
    state.counters["time_per_frame"] =
        benchmark::Counter(kFrames, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    for (auto& c : in)
        c->waitForReaders();
}
BENCHMARK(BM_WorkerDelivery)->Arg(2)->Arg(8)->Arg(32)->Unit(benchmark::kMicrosecond);

// Times the engine's callback from inside the device's I/O thread.
struct TimedEngine {
    ZEVODeviceIOEngine* engine = nullptr;
    std::vector<std::int64_t> nanoseconds;
    std::atomic<std::size_t> count {0};

    static int proc(tsl::AudioObjectID device, const tsl::AudioTimeStamp* now, const tsl::AudioBufferList* input,
                    const tsl::AudioTimeStamp* inputTime, tsl::AudioBufferList* output,
                    const tsl::AudioTimeStamp* outputTime, void* client)
    {
        auto* self = static_cast<TimedEngine*>(client);
        const auto t0 = std::chrono::steady_clock::now();
        ZEVODeviceIOEngine::deviceIOProc(device, now, input, inputTime, output, outputTime, self->engine);
        const auto t1 = std::chrono::steady_clock::now();
        const std::size_t i = self->count.load(std::memory_order_relaxed);
        if (i < self->nanoseconds.size()) {
            self->nanoseconds[i] = std::chrono::duration_cast<std::chrono::nanoseconds>(t1 - t0).count();
            self->count.store(i + 1, std::memory_order_relaxed);
        }
        return 0;
    }
};

void BM_CallbackTime(benchmark::State& state)
{
    constexpr double kRate = 192000.0;
    constexpr std::uint32_t kFrames = 64;
    constexpr std::uint32_t kChannels = 8;
    const double seconds = secondsFromEnvironment("TESSALINE_BENCH_CALLBACK_SECONDS", 2.0);

    tsl::UserDefaults::standard().setBool(false, tsl::kLoopbackFreeRunningKey);
    const tsl::AudioObjectID id =
        tsl::AudioHardware::instance().addLoopbackDevice("Bench Loop", "bench-loop", kChannels, kChannels);
    const tsl::CAHALAudioDevice device(id);
    device.SetNominalSampleRate(kRate);
    device.SetIOBufferSize(kFrames);

    ZEVODeviceIOEngine::ChannelList in, out;
    std::vector<RampSource> sources(kChannels);
    std::vector<SumDestination> outputDestinations(kChannels), inputDestinations(kChannels * 4);
    for (std::uint32_t n = 1; n <= kChannels; ++n) {
        in.push_back(std::make_unique<ZEVODeviceChannel>(nullptr, id, n, true));
        out.push_back(std::make_unique<ZEVODeviceChannel>(nullptr, id, n, false));
        out.back()->addDataSource(&sources[n - 1]);
        out.back()->addDataDestination(&outputDestinations[n - 1]);
        for (int k = 0; k < 4; ++k)
            in.back()->addDataDestination(&inputDestinations[(n - 1) * 4 + k]);
    }
    ZEVODeviceIOEngine engine(in, out);
    engine.initializeBuffers({kChannels});
    const bool threshold = state.range(0) != 0;
    engine.setWakeThreshold(threshold ? ZEVODeviceIOEngine::wakeThresholdForRate(kRate) : 1);
    TimedEngine timed;
    timed.engine = &engine;
    timed.nanoseconds.assign(std::size_t(seconds * kRate / kFrames) + 1024, 0);

    for (auto _ : state) {
        const tsl::AudioDeviceIOProcID proc = device.CreateIOProcID(&TimedEngine::proc, &timed);
        device.StartIOProc(proc);
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        device.StopIOProc(proc);
        device.DestroyIOProcID(proc);
    }
    engine.drain();

    std::vector<std::int64_t> t(timed.nanoseconds.begin(), timed.nanoseconds.begin() + timed.count.load());
    std::sort(t.begin(), t.end());
    const auto pct = [&](double p) {
        return t.empty() ? 0.0 : double(t[std::min(t.size() - 1, std::size_t(p * double(t.size() - 1)))]);
    };
    const double period = 1e9 * kFrames / kRate;
    state.counters["cycles"] = double(t.size());
    state.counters["p50_ns"] = pct(0.5);
    state.counters["p99_ns"] = pct(0.99);
    state.counters["p99.9_ns"] = pct(0.999);
    state.counters["max_ns"] = t.empty() ? 0.0 : double(t.back());
    state.counters["p99.9_of_period_pct"] = 100.0 * pct(0.999) / period;
    state.counters["wake_threshold"] = double(engine.wakeThreshold());
    state.counters["dropped_frames"] = double(engine.losses().droppedFrames);
    // Runs in argument order: the every-cycle run comes first.
    static double everyCycleP999 = 0.0;
    if (!threshold)
        everyCycleP999 = pct(0.999);
    else if (everyCycleP999 > 0.0)
        state.counters["p99.9_vs_every_cycle"] = pct(0.999) / everyCycleP999;
    for (auto& c : in)
        c->waitForReaders();
    for (auto& c : out)
        c->waitForReaders();
    tsl::AudioHardware::instance().removeLoopbackDevice(id);
}
BENCHMARK(BM_CallbackTime)
    ->ArgName("wake_threshold")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

struct Pacing {
    std::atomic<std::uint64_t> frames {0};
    std::atomic<std::uint64_t> firstHost {0}, lastHost {0};
    std::atomic<std::uint64_t> firstFrames {0}, lastFrames {0};

    static int proc(tsl::AudioObjectID, const tsl::AudioTimeStamp* now, const tsl::AudioBufferList* in,
                    const tsl::AudioTimeStamp*, tsl::AudioBufferList*, const tsl::AudioTimeStamp*, void* c)
    {
        auto* p = static_cast<Pacing*>(c);
        const std::uint32_t n = in->buffer(0).mDataByteSize / (4 * in->buffer(0).mNumberChannels);
        if (p->firstHost.load(std::memory_order_relaxed) == 0) {
            p->firstHost.store(now->mHostTime, std::memory_order_relaxed);
            p->firstFrames.store(std::uint64_t(now->mSampleTime), std::memory_order_relaxed);
        }
        p->lastHost.store(now->mHostTime, std::memory_order_relaxed);
        p->lastFrames.store(std::uint64_t(now->mSampleTime), std::memory_order_relaxed);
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
        measured = device.GetActualSampleRate();
        device.StopIOProc(proc);
        elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        device.DestroyIOProcID(proc);
    }
    const double span = double(pacing.lastHost.load() - pacing.firstHost.load()) * 1e-9;
    state.counters["frames_per_s"] = double(pacing.frames.load()) / elapsed;
    state.counters["of_nominal_pct"] = 100.0 * double(pacing.frames.load()) / elapsed / rate;
    state.counters["stamp_rate"] = span > 0 ? double(pacing.lastFrames.load() - pacing.firstFrames.load()) / span : 0;
    state.counters["actual_rate"] = measured;
}
BENCHMARK(BM_LoopbackPace)
    ->Args({48000, 256})
    ->Args({192000, 1024})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

struct SineSource : ZEVODataSource {
    void getData(float* data, ZEVODeviceChannel*, int length, int stride) override
    {
        for (int i = 0; i < length; ++i, ++n)
            data[std::ptrdiff_t(i) * stride] = float(0.5 * std::sin(2.0 * M_PI * 1000.0 * double(n) / 48000.0));
    }
    std::uint64_t n = 0;
};

// Stands in for the analyzer window: hands each block to its channel.
struct Analyzer : ZEVODataDestination {
    void setData(const float* data, ZEVODeviceChannel*, int length, int stride) override
    {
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
            if (stall.count() > 0)
                device.ioEngine().stallNextPass(stall);
            std::this_thread::sleep_for(std::chrono::duration<double>(seconds / 2));
            device.StopIO();
            device.ioEngine().drain();
        }
        losses = device.losses();
        offered = device.ioEngine().framesOffered();
        received = analyzer.frames.load();
        device.getChannelAtIndex(0, false)->removeDataSource(&sine);
        device.getChannelAtIndex(0, true)->removeDataDestination(&analyzer);
    }
    tsl::AudioHardware::instance().removeLoopbackDevice(id);
    state.counters["seconds"] = seconds;
    state.counters["lost_frames"] = double(losses.lostFrames());
    state.counters["overruns"] = double(losses.overruns());
    state.counters["engine_lost_frames"] = double(losses.engineFrames);
    state.counters["clock_slipped_frames"] = double(losses.clockSlippedFrames);
    state.counters["offered"] = double(offered);
    state.counters["received"] = double(received);
    state.counters["unaccounted"] = double(offered) - double(received) - double(losses.engineFrames);
}
BENCHMARK(BM_LoopbackLosses)->Arg(0)->Arg(50)->Arg(500)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    tsl::test::useLoopbackOnlyProcess();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
