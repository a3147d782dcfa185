// X-Y plotter frames: one trace of 65536 points of Y against X (a
// Lissajous figure with a little detail, so no two neighbours coincide) in
// the trace view as the X-Y plotter sets it up (X and Y centred on zero),
// each frame taking a new picture as the window hands it over (its two
// sources' display arrays, stride 1) and drawn with OpenGL through the
// window system. "x_reference" is the frame's time over that of the trace
// view's reference frame with one trace of as many points (BM_TraceViewFrames
// of this program, measured in the same run); the goal is at most 1.2.
//
// Needs a display: run it as
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/bench_XYPlotterFrames
// Without one it says so and does nothing.

#include "BenchGLSupport.h"
#include "TraceViewReference.h"
#include "ZEVOOpenGLDataView.h"
#include "ZEVOTraceScene.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

namespace {

using benchref::kHeight;
using benchref::kPoints;
using benchref::kWidth;

constexpr double kTwoPi = 2 * 3.14159265358979;

// Display values of a picture: ±1 spans the view both ways.
struct Picture {
    std::vector<float> x = std::vector<float>(kPoints);
    std::vector<float> y = std::vector<float>(kPoints);

    explicit Picture(double phase)
    {
        for (std::uint32_t i = 0; i < kPoints; ++i) {
            const double t = static_cast<double>(i) / kPoints;
            x[i] = static_cast<float>(0.8 * std::sin(kTwoPi * 37 * t + phase) + 0.02 * std::sin(kTwoPi * 2011 * t));
            y[i] = static_cast<float>(0.8 * std::sin(kTwoPi * 41 * t) + 0.02 * std::sin(kTwoPi * 1777 * t));
        }
    }
};

// Seconds a reference frame with one trace takes, once per run.
double referenceFrameSeconds()
{
    static const double seconds = [] {
        ZEVOOpenGLDataView view;
        benchref::fill(view, 1);
        view.resize(kWidth, kHeight);
        view.show();
        QOpenGLWidget* surface = view.openGLSurface();
        if (!surface)
            return 0.0;
        for (int i = 0; i < 5; ++i)
            benchgl::drawFrame(surface);
        constexpr int kFrames = 60;
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kFrames; ++i)
            benchgl::drawFrame(surface);
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / kFrames;
    }();
    return seconds;
}

void BM_TraceViewFrames(benchmark::State& state) { benchref::traceViewFrames(state, 1); }
BENCHMARK(BM_TraceViewFrames)->Arg(1)->ArgName("zoom_1_over")->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_XYPlotterFrames(benchmark::State& state)
{
    const Picture pictures[2] = {Picture(0.0), Picture(0.5)};
    ZEVOOpenGLDataView view;
    view.setIsBipolarInX(true);
    view.setIsBipolarInY(true);
    view.setYData(pictures[0].y.data(), pictures[0].x.data(), 0, kPoints, 1);
    QOpenGLWidget* surface = benchgl::showForFrames(view, kWidth, kHeight, state);
    if (!surface)
        return;
    for (int i = 0; i < 5; ++i)
        benchgl::drawFrame(surface);
    std::size_t next = 1;
    benchgl::timeFrames(state, surface, referenceFrameSeconds(), [&] {
        const Picture& picture = pictures[next];
        next ^= 1;
        view.setYData(picture.y.data(), picture.x.data(), 0, kPoints, 1);
    });
    ZEVOTraceScene scene;
    view.buildScene(scene);
    state.counters["vertices"] = static_cast<double>(scene.vertexCount());
}
BENCHMARK(BM_XYPlotterFrames)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) { return benchgl::runWithDisplay(argc, argv, "bench_XYPlotterFrames"); }
