// What the level tools that record (the sound level meter, the dosimeter)
// do on the device's worker thread for each block of 256 frames at
// 192 kHz, as their windows do it: the channel's analysis (the meter A and
// Fast, the dosimeter A and Slow with its dose), the readings of each
// report (every 0.1 s) taken once with a history row appended, the block's
// samples copied to the recorder's queue (a 24-bit WAVE file written by its
// own thread) and both recordings' counts.
//  - "share": the time per block over the block's period (1.33 ms); the
//    goal is below 0.02.
//  - "ratio" of BM_DosimeterOverMeter: the dosimeter's path over the
//    meter's, timed in turns within one run on the thread's own CPU clock;
//    the goal is at most 1.5.
// The loop runs many times faster than real time, so the recorder's queue
// drops blocks ("lost_blocks"); at the device's pace it keeps up.

#include "TempDir.h"
#include "TestSignals.h"
#include "ZEVOAudioFile.h"
#include "ZEVODosimeterDataChannel.h"
#include "ZEVOLevelChannelClient.h"
#include "ZEVOSLMDataChannel.h"
#include "ZEVOSLMHistory.h"
#include "ZEVOSLMRecordingLength.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>

namespace {

constexpr int kBlock = 256;
constexpr double kRate = 192000.0;

// The window's side of a report: one consistent set of readings and the
// history's row, as each window appends it.
struct Client : ZEVOLevelChannelClient {
    void removeCapturedDataChannel(ZEVOSLMDataChannel*) override {}
    std::string moduleName() const override { return "Bench"; }
    ZEVOSLMHistory history;
    std::uint64_t reports = 0;
};

struct MeterClient : Client {
    void updateDisplay(ZEVOSLMDataChannel* channel) override
    {
        const ZEVOSLMDataChannel::Readings r = channel->readings();
        snapshot = r;
        timer = channel->elapsedTimeString();
        history.appendRow({ZEVOSLMHistory::timeNow()},
                          {r.equivalentSoundLevel, r.soundLevel, r.soundLevelMax, r.soundLevelPeak});
        ++reports;
    }
    std::string plugInPreferredName() const override { return "Sound Level Meter"; }
    ZEVOSLMDataChannel::Readings snapshot {};
    std::string timer;
};

struct DosimeterClient : Client {
    void updateDisplay(ZEVOSLMDataChannel* channel) override
    {
        const auto* dose = static_cast<const ZEVODosimeterDataChannel*>(channel);
        const ZEVODosimeterDataChannel::DoseReadings r = dose->doseReadings();
        snapshot = r;
        const std::string elapsed = dose->elapsedTimeString();
        history.appendRow({ZEVOSLMHistory::timeNow(), elapsed}, {r.noiseDose, r.timeWeightedAverage});
        ++reports;
    }
    std::string plugInPreferredName() const override { return "Noise Dosimeter"; }
    ZEVODosimeterDataChannel::DoseReadings snapshot {};
};

// One window's worker path: its channel, its recorder and the two counts.
template <class Channel, class Window> struct WorkerPath {
    WorkerPath(const std::string& folder, std::uint32_t timeWeighting) : channel(&window), recorder("wav")
    {
        channel.setChannelUnitLabel("Pa");
        channel.setChannelSampleRate(kRate);
        channel.setValidSampleRateSelection(6);
        channel.setFrequencyWeightingSelection(ZEVOSLMDataChannel::AWeighting);
        channel.setTimeWeighting(timeWeighting);
        channel.setDataBufferLength(kBlock);
        length.setSamplesToRecord(ZEVOSLMRecordingLength::samplesFor(3600.0, kRate));
        window.history.begin(folder + "/history.txt", "head\n", 36000);
        recorder.setBitsPerSample(24);
        recorder.currentDataCASBD().mSampleRate = kRate;
        created = recorder.createWithPath(folder + "/input.wav");
    }
    ~WorkerPath() { recorder.close(); }

    void block(const float* x)
    {
        channel.addData(x, kBlock, 1);
        bool reached = false;
        const std::uint64_t take = length.takeForAudio(kBlock, reached);
        if (take > 0 && recorder.addAudioData(x, int(take), 1))
            recorder.writeAudioDataAsync();
        length.countForHistory(kBlock);
    }

    Window window;
    Channel channel;
    ZEVOAudioFile recorder;
    ZEVOSLMRecordingLength length;
    bool created = false;
};

using MeterPath = WorkerPath<ZEVOSLMDataChannel, MeterClient>;
using DosimeterPath = WorkerPath<ZEVODosimeterDataChannel, DosimeterClient>;

const std::vector<float>& noise()
{
    static const std::vector<float> x = tsl::test::gaussianNoise<float>(kBlock, 0.1f, 3);
    return x;
}

template <class Path> void PerBlock(benchmark::State& state, std::uint32_t timeWeighting)
{
    tsl::test::TempDir dir;
    Path path(dir.path(), timeWeighting);
    if (!path.created) {
        state.SkipWithError("the recording could not be created");
        return;
    }
    const std::vector<float>& x = noise();
    for (auto _ : state) {
        path.block(x.data());
        benchmark::ClobberMemory();
    }
    const double period = kBlock / kRate;
    state.counters["share"] = benchmark::Counter(static_cast<double>(state.iterations()) * period,
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["reports"] = static_cast<double>(path.window.reports);
    state.counters["lost_blocks"] = static_cast<double>(path.recorder.lostBlockCount());
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kBlock);
}

void BM_WorkerPathPerBlock(benchmark::State& state) { PerBlock<MeterPath>(state, ZEVOSLMDataChannel::Fast); }
void BM_DosimeterWorkerPathPerBlock(benchmark::State& state)
{
    PerBlock<DosimeterPath>(state, ZEVOSLMDataChannel::Slow);
}

double threadSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

void BM_DosimeterOverMeter(benchmark::State& state)
{
    tsl::test::TempDir meterDir;
    tsl::test::TempDir dosimeterDir;
    MeterPath meter(meterDir.path(), ZEVOSLMDataChannel::Fast);
    DosimeterPath dosimeter(dosimeterDir.path(), ZEVOSLMDataChannel::Slow);
    if (!meter.created || !dosimeter.created) {
        state.SkipWithError("a recording could not be created");
        return;
    }
    const std::vector<float>& x = noise();
    constexpr int kTurn = 64;
    double meterTime = 0.0;
    double dosimeterTime = 0.0;
    for (auto _ : state) {
        const double t0 = threadSeconds();
        for (int i = 0; i < kTurn; ++i)
            meter.block(x.data());
        const double t1 = threadSeconds();
        for (int i = 0; i < kTurn; ++i)
            dosimeter.block(x.data());
        const double t2 = threadSeconds();
        meterTime += t1 - t0;
        dosimeterTime += t2 - t1;
        benchmark::ClobberMemory();
    }
    state.counters["ratio"] = meterTime > 0.0 ? dosimeterTime / meterTime : 0.0;
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kTurn * kBlock * 2);
}

} // namespace

BENCHMARK(BM_WorkerPathPerBlock)->UseRealTime();
BENCHMARK(BM_DosimeterWorkerPathPerBlock)->UseRealTime();
BENCHMARK(BM_DosimeterOverMeter);

BENCHMARK_MAIN();
