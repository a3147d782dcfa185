// What the sound level meter does on the device's worker thread for each
// block of 256 frames at 192 kHz, as its window does it: the channel's
// analysis (A weighting, Fast), the readings of each report (every 0.1 s)
// taken once with a history row appended, the block's samples copied to
// the recorder's queue (a 24-bit WAVE file written by its own thread) and
// both recordings' counts. "share" is the time per block over the block's
// period (1.33 ms); the goal is below 0.02. The loop runs many times faster
// than real time, so the recorder's queue drops blocks ("lost_blocks");
// at the device's pace it keeps up.

#include "TempDir.h"
#include "TestSignals.h"
#include "ZEVOAudioFile.h"
#include "ZEVOLevelChannelClient.h"
#include "ZEVOSLMDataChannel.h"
#include "ZEVOSLMHistory.h"
#include "ZEVOSLMRecordingLength.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

namespace {

constexpr int kBlock = 256;
constexpr double kRate = 192000.0;

// The window's side of a report: one consistent set of readings and the
// history's row.
struct Meter : ZEVOLevelChannelClient {
    void updateDisplay(ZEVOSLMDataChannel* channel) override
    {
        const ZEVOSLMDataChannel::Readings r = channel->readings();
        snapshot = r;
        timer = channel->elapsedTimeString();
        history.appendRow(ZEVOSLMHistory::row(ZEVOSLMHistory::timeNow(), r.equivalentSoundLevel, r.soundLevel,
                                              r.soundLevelMax, r.soundLevelPeak));
        ++reports;
    }
    void removeCapturedDataChannel(ZEVOSLMDataChannel*) override {}
    std::string plugInPreferredName() const override { return "Sound Level Meter"; }
    std::string moduleName() const override { return "Bench"; }

    ZEVOSLMDataChannel::Readings snapshot {};
    std::string timer;
    ZEVOSLMHistory history;
    std::uint64_t reports = 0;
};

void BM_WorkerPathPerBlock(benchmark::State& state)
{
    tsl::test::TempDir dir;
    Meter meter;
    ZEVOSLMDataChannel channel(&meter);
    channel.setChannelUnitLabel("Pa");
    channel.setChannelSampleRate(kRate);
    channel.setValidSampleRateSelection(6);
    channel.setFrequencyWeightingSelection(ZEVOSLMDataChannel::AWeighting);
    channel.setTimeWeighting(ZEVOSLMDataChannel::Fast);
    channel.setDataBufferLength(kBlock);
    meter.history.begin(dir.path() + "/history.txt", "head\n");

    ZEVOAudioFile recorder("wav");
    recorder.setBitsPerSample(24);
    recorder.currentDataCASBD().mSampleRate = kRate;
    if (!recorder.createWithPath(dir.path() + "/input.wav")) {
        state.SkipWithError("the recording could not be created");
        return;
    }
    ZEVOSLMRecordingLength length;
    length.setSamplesToRecord(ZEVOSLMRecordingLength::samplesFor(3600.0, kRate));

    const auto x = tsl::test::gaussianNoise<float>(kBlock, 0.1f, 3);
    for (auto _ : state) {
        channel.addData(x.data(), kBlock, 1);
        bool reached = false;
        const std::uint64_t take = length.takeForAudio(kBlock, reached);
        if (take > 0 && recorder.addAudioData(x.data(), int(take), 1))
            recorder.writeAudioDataAsync();
        length.countForHistory(kBlock);
        benchmark::ClobberMemory();
    }
    recorder.close();
    const double period = kBlock / kRate;
    state.counters["share"] = benchmark::Counter(static_cast<double>(state.iterations()) * period,
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["reports"] = static_cast<double>(meter.reports);
    state.counters["lost_blocks"] = static_cast<double>(recorder.lostBlockCount());
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kBlock);
}
BENCHMARK(BM_WorkerPathPerBlock)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
