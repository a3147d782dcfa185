// The FFT analyzer tool end to end on the spectrum windows' latency rig
// (SpectrumLatencyRig.h, which lists the counters): a window's redraw is
// its redraw request for a spectrum, stepping drawnCycles().
//
//   bench_ZEVOFFTAnalyzerLatency --benchmark_min_time=5

#include "SpectrumLatencyRig.h"

#include "ZEVODataChannel.h"
#include "ZEVOFFTWinController.h"
#include "ZEVOOpenGLDataView.h"

namespace {

struct FFTTool {
    using Window = ZEVOFFTWinController;
    static constexpr const char* kWindowName = "FFT ";
    static constexpr const char* kContainer = "FFTAnalyzers";
    static void selectInput(Window& w, ZEVODeviceChannel* input) { w.setSelectedChannels({input}); }
    static bool isOnInputAlone(const Window& w, const ZEVODeviceChannel* input)
    {
        return w.numSelectedLiveSources() == 1 && !w.dataChannels().empty()
            && w.dataChannels().front()->sourceChannel() == input;
    }
    static std::uint64_t redraws(const Window& w) { return w.drawnCycles(); }
    static QWidget* view(const Window& w) { return w.traceView(); }
};

latencybench::LatencyBench<FFTTool> gBench;

void BM_EightAnalyzers8192(benchmark::State& state) { gBench.run(state); }
BENCHMARK(BM_EightAnalyzers8192)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) { return gBench.main(argc, argv, "bench_ZEVOFFTAnalyzerLatency"); }
