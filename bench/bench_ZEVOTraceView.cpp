// Trace view frames per second with 16 traces of 65536 points, the whole
// trace shown (zoom 1) and a 64th of it (zoom 1/64), drawn with OpenGL
// through the window system (Xvfb and Mesa llvmpipe in the test setup),
// min/max decimation to two points a pixel column; and the cost of one
// decimation pass, of one trace and of a whole frame's scene.
//
// Needs a display: run it as
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/bench_ZEVOTraceView
// Without one it says so and does nothing.

#include "BenchGLSupport.h"
#include "ZEVOOpenGLDataView.h"
#include "ZEVOTraceGeometry.h"
#include "ZEVOTraceScene.h"
#include "ZEVOTraceVertices.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

constexpr std::uint32_t kTraces = 16;
constexpr std::uint32_t kPoints = 65536;
constexpr int kWidth = 1000;
constexpr int kHeight = 600;

std::vector<float> trace(std::uint32_t index)
{
    std::vector<float> y(kPoints);
    for (std::uint32_t i = 0; i < kPoints; ++i) {
        const double t = static_cast<double>(i) / kPoints;
        // A different tone per trace with a little noise-like detail, so
        // every column's envelope has work to do.
        y[i] = static_cast<float>(0.6 * std::sin(2 * 3.14159265358979 * (3 + index) * t + index)
                                  + 0.05 * std::sin(2 * 3.14159265358979 * 2011 * t * (index + 1)));
    }
    return y;
}

void fill(ZEVOOpenGLDataView& view)
{
    view.setDecimateVertices(true);
    view.setTraceDecimationType(1);
    view.setDecimationThreshold(1.0f);
    for (std::uint32_t i = 0; i < kTraces; ++i) {
        const std::vector<float> y = trace(i);
        view.setTraceData(y.data(), i, kPoints, 1);
        view.setPrefColor(tsl::Color::deviceRGB(0.3 + 0.04 * i, 1.0 - 0.05 * i, 0.2 + 0.05 * i), i);
    }
}

void BM_TraceViewFrames(benchmark::State& state)
{
    const auto zoomDivisor = static_cast<float>(state.range(0));
    ZEVOOpenGLDataView view;
    fill(view);
    QOpenGLWidget* surface = benchgl::showForFrames(view, kWidth, kHeight, state);
    if (!surface)
        return;
    view.setHorzZoomLevel(1.0f / zoomDivisor);
    view.setCameraViewPositionFromScrollerX(0.5f);
    for (int i = 0; i < 5; ++i)
        benchgl::drawFrame(surface); // context, first frames, caches

    for (auto _ : state) {
        if (!benchgl::drawFrame(surface)) {
            state.SkipWithError("no frame arrived");
            return;
        }
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    ZEVOTraceScene scene;
    view.buildScene(scene);
    state.counters["vertices"] = static_cast<double>(scene.vertexCount());
}
BENCHMARK(BM_TraceViewFrames)->Arg(1)->Arg(64)->ArgName("zoom_1_over")->Unit(benchmark::kMillisecond)->UseRealTime();

// One trace of 65536 points through the min/max envelope at zoom 1.
void BM_DecimationPass(benchmark::State& state)
{
    const std::vector<float> y = trace(3);
    ZEVOTraceVertexInput in;
    in.lastIndex = kPoints - 1;
    in.yData = y.data();
    in.decimation = ZEVOTraceGeometry::decimationFactor(true, kPoints, 1.0f, kWidth, 1.0f);
    in.envelope = true;
    std::vector<float> out;
    out.reserve(4 * kWidth + 16);
    for (auto _ : state) {
        out.clear();
        ZEVOAppendTraceVertices(in, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
    state.counters["vertices"] = static_cast<double>(out.size() / 2);
}
BENCHMARK(BM_DecimationPass);

// A whole frame's scene (grid and 16 decimated traces), built under the
// view lock: what the worker thread may wait for.
void BM_SceneBuild(benchmark::State& state)
{
    ZEVOOpenGLDataView view;
    fill(view);
    view.resize(kWidth, kHeight);
    view.setHorzZoomLevel(1.0f / static_cast<float>(state.range(0)));
    ZEVOTraceScene scene;
    for (auto _ : state) {
        view.buildScene(scene);
        benchmark::DoNotOptimize(scene.size());
    }
    state.SetItemsProcessed(state.iterations() * kTraces * kPoints);
    state.counters["vertices"] = static_cast<double>(scene.vertexCount());
}
BENCHMARK(BM_SceneBuild)->Arg(1)->Arg(64)->ArgName("zoom_1_over");

} // namespace

int main(int argc, char** argv) { return benchgl::runWithDisplay(argc, argv, "bench_ZEVOTraceView"); }
