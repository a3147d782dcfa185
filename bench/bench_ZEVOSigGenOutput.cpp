// The signal generator's output callback as the device calls it (two
// requests a cycle, the first rendering): every generator on (both tones,
// noise, sweep and an LV2 generator) and three effects in the chain, at
// 192 kHz with 64-frame buffers. The counters give the 99.9th percentile of
// a cycle as a fraction of the buffer period (goal: under 10 %).

#include "ZEVOAUGenerator.h"
#include "ZEVODeviceChannel.h"
#include "ZEVOEffectChain.h"
#include "ZEVONoiseSignal.h"
#include "ZEVOPeriodicSignal.h"
#include "ZEVOSigGenOutput.h"
#include "ZEVOSweptSine.h"

#include "LV2World.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace {

void BM_SigGenCallback(benchmark::State& state)
{
    constexpr double kRate = 192000;
    constexpr int kFrames = 64;
    tsl::LV2World world(std::string(TESSALINE_TEST_LV2_DIR) + ":/usr/lib/lv2");
    ZEVOEffectChain chain(world);
    ZEVODeviceChannel out1(nullptr, 1, 1, false), out2(nullptr, 1, 2, false);
    ZEVOSigGenOutput output(world);
    output.setEffectChain(&chain);
    output.setSampleRate(kRate);
    if (!chain.setSlot(0, "Test Stereo Gain") || !chain.setSlot(1, "Test Mono Offset") ||
        !chain.setSlot(2, "Simple Amplifier")) {
        state.SkipWithError("the test effects are not installed");
        return;
    }
    output.setOutputChannel(0, &out1);
    output.setOutputChannel(1, &out2);
    output.periodicSignal().setRunningState(true);
    output.periodicSignal().setRunningState2(true);
    output.noiseSignal().setRunningState(true);
    output.sweptSine().setRunningState(true);
    output.sweptSine().setSweepRepeat(true);
    if (output.auGenerator().setAUWithCompName("Sine + cosine oscillator"))
        output.auGenerator().setRunningState(true);
    output.start();

    std::vector<float> a(kFrames), b(kFrames);
    std::vector<double> times;
    times.reserve(1 << 20);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        output.getData(a.data(), &out1, kFrames, 1);
        output.getData(b.data(), &out2, kFrames, 1);
        times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        benchmark::DoNotOptimize(a.data());
    }
    std::sort(times.begin(), times.end());
    const double period = kFrames / kRate;
    state.counters["period_us"] = period * 1e6;
    state.counters["p999_pct_of_period"] = 100.0 * times[std::size_t(double(times.size() - 1) * 0.999)] / period;
    state.counters["worst_pct_of_period"] = 100.0 * times.back() / period;
}
BENCHMARK(BM_SigGenCallback)->Iterations(200000);

} // namespace

BENCHMARK_MAIN();
