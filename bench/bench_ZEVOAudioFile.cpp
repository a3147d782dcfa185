// Asynchronous recording of 8 channels at 192000 Hz, 24-bit WAVE, as a
// tool's worker thread does it: one block copy and one queued write per
// device block, paced at the block period so that the writer thread meets
// the disk as in a real recording. The time measured is the calling
// thread's alone; the counters give it as a fraction of the block period
// (goal: well under 5 %), mean, 99th percentile and worst, and the blocks
// lost to a full queue (goal: none).

#include "TempDir.h"
#include "ZEVOAudioFile.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr double kRate = 192000.0;
constexpr int kChannels = 8;
constexpr double kSecondsOfAudio = 2.0;

void AsyncRecording(benchmark::State& state)
{
    const int frames = int(state.range(0));
    const auto period = std::chrono::duration<double>(frames / kRate);
    std::optional<tsl::test::TempDir> dir;
    try {
        dir.emplace("tessaline-bench-audio");
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    ZEVOAudioFile rec("wav");
    rec.setNumberOfChannels(kChannels);
    rec.currentDataCASBD().mSampleRate = kRate;
    rec.currentFileCASBD().mSampleRate = kRate;
    if (!rec.createWithPath(*dir / "take.wav")) {
        state.SkipWithError("the file could not be created");
        return;
    }
    std::vector<float> block(std::size_t(frames) * kChannels);
    for (std::size_t k = 0; k < block.size(); ++k)
        block[k] = float(std::sin(0.001 * double(k)) * 0.5);
    std::vector<double> times;
    times.reserve(std::size_t(state.max_iterations));

    auto next = std::chrono::steady_clock::now();
    for (auto _ : state) {
        next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(period);
        std::this_thread::sleep_until(next);
        const auto t0 = std::chrono::steady_clock::now();
        rec.addAudioData(block.data(), int(block.size()), 1);
        rec.writeAudioDataAsync();
        const auto t1 = std::chrono::steady_clock::now();
        const double seconds = std::chrono::duration<double>(t1 - t0).count();
        state.SetIterationTime(seconds);
        times.push_back(seconds);
    }
    rec.close();

    std::sort(times.begin(), times.end());
    double sum = 0.0;
    for (const double t : times)
        sum += t;
    const double p = period.count();
    state.counters["period_us"] = p * 1e6;
    state.counters["fraction_mean_pct"] = 100.0 * sum / double(times.size()) / p;
    state.counters["fraction_p99_pct"] = 100.0 * times[std::size_t(double(times.size() - 1) * 0.99)] / p;
    state.counters["fraction_max_pct"] = 100.0 * times.back() / p;
    state.counters["lost_blocks"] = double(rec.lostBlockCount());
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(block.size() * sizeof(float)));
}

} // namespace

int main(int argc, char** argv)
{
    for (const int frames : {64, 256, 1024}) {
        benchmark::RegisterBenchmark(("AsyncRecording8ch192kHz/" + std::to_string(frames)).c_str(), AsyncRecording)
            ->Arg(frames)
            ->Iterations(std::int64_t(kSecondsOfAudio * kRate / frames))
            ->UseManualTime()
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
