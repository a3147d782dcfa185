// The spectrogram tool end to end on the spectrum windows' latency rig
// (SpectrumLatencyRig.h, which lists the counters): a window's redraw is
// its paced append of the new columns and the view's redraw after it,
// stepping drawnRedraws(), so a latency runs from the block that completed
// a column to that column drawn.
//
// Its own counters:
//   spectrum_interval_ms  the live channel's time between two spectra (the
//       hop of 4096 frames at 48 kHz);
//   p50_of_interval_pct   latency_p50_ms as a share of it (the goal: below
//       100);
//   busy_drops            blocks the windows dropped at a busy channel
//       change (should stay 0).
//
//   bench_ZEVOSpectrogramLatency --benchmark_min_time=5

#include "SpectrumLatencyRig.h"

#include "ZEVOOpenGLDataView3D.h"
#include "ZEVOSpectrogramDataChannel.h"
#include "ZEVOSpectrogramWinController.h"

namespace {

struct SpectrogramTool {
    using Window = ZEVOSpectrogramWinController;
    static constexpr const char* kWindowName = "Spectrogram ";
    static constexpr const char* kContainer = "spectrograms";
    static void selectInput(Window& w, ZEVODeviceChannel* input) { w.updateDataSourceSelectionWithItem(input); }
    static bool isOnInputAlone(const Window& w, const ZEVODeviceChannel* input)
    {
        return w.inputChannelIsCurrent() && w.liveSpectrogram() && w.liveSpectrogram()->sourceChannel() == input;
    }
    static std::uint64_t redraws(const Window& w) { return w.drawnRedraws(); }
    static QWidget* view(const Window& w) { return w.surfaceView(); }
};

latencybench::LatencyBench<SpectrogramTool> gBench;

void BM_EightSpectrograms8192(benchmark::State& state)
{
    if (!gBench.run(state))
        return;
    const auto& rig = gBench.rig();
    const double interval = rig.window(0).liveSpectrogram()->displayUpdateTime() * 1e3;
    state.counters["spectrum_interval_ms"] = interval;
    state.counters["p50_of_interval_pct"] =
        interval > 0 ? 100.0 * double(state.counters["latency_p50_ms"]) / interval : 0.0;
    std::uint64_t busy = 0;
    for (std::uint32_t k = 0; k < latencybench::kWindows; ++k)
        busy += rig.window(k).droppedBusyBlocks();
    state.counters["busy_drops"] = double(busy);
}
BENCHMARK(BM_EightSpectrograms8192)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) { return gBench.main(argc, argv, "bench_ZEVOSpectrogramLatency"); }
