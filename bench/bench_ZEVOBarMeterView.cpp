// Bar meter frames per second with 45 bars (a third-octave analyzer's
// count) and both line kinds (maximum and peak), drawn with OpenGL through
// the window system (Xvfb and Mesa llvmpipe in the test setup), values
// changing every frame as a running analyzer's do; and the cost of one
// frame's scene. The goal is at least 60 frames a second.
//
// Needs a display: run it as
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/bench_ZEVOBarMeterView

#include "BenchGLSupport.h"
#include "ZEVOBarMeterScene.h"
#include "ZEVOOpenGLBarMeterView.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

constexpr std::uint32_t kBars = 45;
constexpr int kWidth = 900;
constexpr int kHeight = 500;

// Frame n's bar values, maxima and peaks: a slow sweep over the bars.
void values(std::uint32_t frame, std::vector<float>& bars, std::vector<float>& max, std::vector<float>& peak)
{
    for (std::uint32_t i = 0; i < kBars; ++i) {
        const float v = 0.5f + 0.45f * std::sin(0.05f * float(frame) + 0.3f * float(i));
        bars[i] = v;
        max[i] = std::min(1.0f, v + 0.05f);
        peak[i] = std::min(1.0f, v + 0.1f);
    }
}

void BM_BarMeterFrames(benchmark::State& state)
{
    ZEVOOpenGLBarMeterView view;
    view.setDrawVerticalBars(true);
    view.setDrawsGridFST(true);
    std::vector<float> bars(kBars), max(kBars), peak(kBars);
    values(0, bars, max, peak);
    view.addBarData(bars.data(), kBars, 1);
    QOpenGLWidget* surface = benchgl::showForFrames(view, kWidth, kHeight, state);
    if (!surface)
        return;
    for (int i = 0; i < 5; ++i)
        benchgl::drawFrame(surface);
    std::uint32_t frame = 0;
    for (auto _ : state) {
        values(++frame, bars, max, peak);
        view.setBarData(bars.data(), 0, kBars, 1);
        view.setBarMaxData(max.data(), 0, kBars, 1);
        view.setBarPeakData(peak.data(), 0, kBars, 1);
        if (!benchgl::drawFrame(surface)) {
            state.SkipWithError("no frame arrived");
            return;
        }
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BarMeterFrames)->Unit(benchmark::kMillisecond)->UseRealTime();

// One frame's scene of 45 bars with both line kinds, as the draw builds it.
void BM_BarMeterScene(benchmark::State& state)
{
    ZEVOBarMeterState s;
    s.numberOfBars = kBars;
    s.updateBarCoordinates();
    s.drawMaxLines = true;
    s.drawPeakLines = true;
    s.drawsGrid = true;
    std::vector<float> bars(kBars), max(kBars), peak(kBars);
    ZEVOBarMeterScene scene;
    std::uint32_t frame = 0;
    for (auto _ : state) {
        values(++frame, bars, max, peak);
        std::copy(bars.begin(), bars.end(), s.values.begin());
        std::copy(max.begin(), max.end(), s.maxValues.begin());
        std::copy(peak.begin(), peak.end(), s.peakValues.begin());
        scene.build(s, kWidth, kHeight);
        benchmark::DoNotOptimize(scene.quads.data());
    }
    state.counters["quads"] = static_cast<double>(scene.quads.size());
    state.counters["lines"] = static_cast<double>(scene.lines.size());
}
BENCHMARK(BM_BarMeterScene);

} // namespace

int main(int argc, char** argv) { return benchgl::runWithDisplay(argc, argv, "bench_ZEVOBarMeterView"); }
