// The device data path:
// - BM_WorkerDelivery: one delivery pass of the worker for a block of input,
//   per frame, for 2, 8 and 32 input channels with 4 destinations each.
// - BM_CallbackTime: how long the I/O callback takes on the loopback
//   device's real-time clock at 192000 Hz with 64-frame buffers, 8 inputs
//   and 8 outputs, each output with a source and a destination; reported as
//   percentiles against the buffer period. The run lasts
//   TESSALINE_BENCH_CALLBACK_SECONDS (default 2; 10 for the long run).

#include "AudioHardware.h"
#include "CAHALAudioDevice.h"
#include "HardwareBufferList.h"
#include "LoopbackOnlyProcess.h"
#include "LoopbackSettings.h"
#include "UserDefaults.h"
#include "ZEVODeviceChannel.h"
#include "ZEVODeviceIOEngine.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

namespace {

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
    const char* env = std::getenv("TESSALINE_BENCH_CALLBACK_SECONDS");
    const double seconds = env ? std::max(0.1, std::atof(env)) : 2.0;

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
    for (auto& c : in)
        c->waitForReaders();
    for (auto& c : out)
        c->waitForReaders();
    tsl::AudioHardware::instance().removeLoopbackDevice(id);
}
BENCHMARK(BM_CallbackTime)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    tsl::test::useLoopbackOnlyProcess();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
