// Trace view frames per second with 16 traces of 65536 points, the whole
// trace shown (zoom 1) and a 64th of it (zoom 1/64), drawn with OpenGL
// through the window system (Xvfb and Mesa llvmpipe in the test setup),
// min/max decimation to two points a pixel column; and the cost of one
// decimation pass, of one trace and of a whole frame's scene; and where a
// frame's time goes in the GL implementation (clear and grid, the traces
// as drawn, as their envelope strips and those smoothed), each stage timed
// to glFinish in an offscreen framebuffer: what a frame takes besides is
// the window's compositing and the swap, which the empty window shows.
//
// Needs a display: run it as
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/bench_ZEVOTraceView
// Without one it says so and does nothing.

#include "BenchGLSupport.h"
#include "TraceViewReference.h"
#include "ZEVOOpenGLDataView.h"
#include "ZEVOSceneGLRenderer.h"
#include "ZEVOTraceGeometry.h"
#include "ZEVOTraceScene.h"
#include "ZEVOTraceVertices.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions_2_1>
#include <QOpenGLVersionFunctionsFactory>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

namespace {

using benchref::fill;
using benchref::kHeight;
using benchref::kPoints;
using benchref::kTraces;
using benchref::kWidth;
using benchref::trace;

void BM_TraceViewFrames(benchmark::State& state) { benchref::traceViewFrames(state); }
BENCHMARK(BM_TraceViewFrames)->Arg(1)->Arg(64)->ArgName("zoom_1_over")->Unit(benchmark::kMillisecond)->UseRealTime();

// The same window with no traces: what every frame costs besides them
// (grid, the surface's composition into the window, the swap).
void BM_TraceViewEmptyFrames(benchmark::State& state)
{
    ZEVOOpenGLDataView view;
    QOpenGLWidget* surface = benchgl::showForFrames(view, kWidth, kHeight, state);
    if (!surface)
        return;
    for (int i = 0; i < 5; ++i)
        benchgl::drawFrame(surface);
    for (auto _ : state) {
        if (!benchgl::drawFrame(surface)) {
            state.SkipWithError("no frame arrived");
            return;
        }
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TraceViewEmptyFrames)->Unit(benchmark::kMillisecond)->UseRealTime();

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

// The primitives of `from` that `keep` takes (by index), into `to`; all
// smoothed when `smoothAll`.
template <typename Keep> void copyPrimitives(const ZEVOTraceScene& from, ZEVOTraceScene& to, Keep keep, bool smoothAll)
{
    to.background = from.background;
    to.camera = from.camera;
    to.viewWidth = from.viewWidth;
    to.viewHeight = from.viewHeight;
    for (std::size_t i = 0; i < from.size(); ++i) {
        const ZEVOScenePrimitive& p = from[i];
        if (!keep(i))
            continue;
        ZEVOScenePrimitive& q = to.add(p.kind, p.color, p.width);
        q.stipplePattern = p.stipplePattern;
        q.stippleFactor = p.stippleFactor;
        q.smooth = smoothAll || p.smooth;
        q.points = p.points;
    }
}

void BM_TraceViewStages(benchmark::State& state)
{
    QOpenGLContext context;
    context.setFormat(CustomOpenGL::surfaceFormat());
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    if (!context.create() || !context.makeCurrent(&surface)) {
        state.SkipWithError("no OpenGL context on this display");
        return;
    }
    auto* gl = QOpenGLVersionFunctionsFactory::get<QOpenGLFunctions_2_1>(&context);
    if (!gl || !gl->initializeOpenGLFunctions()) {
        state.SkipWithError("no fixed-function OpenGL");
        return;
    }
    {
        QOpenGLFramebufferObject target(kWidth, kHeight);
        target.bind();
        ZEVOOpenGLDataView view;
        fill(view);
        view.resize(kWidth, kHeight);
        ZEVOTraceScene frame, grid, traces, strips, smoothed;
        view.buildScene(frame);
        // The traces come last, after the grid (the bench shows no cursors).
        const auto isTrace = [&](std::size_t i) { return i + kTraces >= frame.size(); };
        copyPrimitives(
            frame, grid, [&](std::size_t i) { return !isTrace(i); }, false);
        copyPrimitives(frame, traces, isTrace, false);
        // The same traces as their envelope strips, last trace first.
        strips.background = frame.background;
        strips.camera = frame.camera;
        for (std::size_t j = 0; j < traces.size(); ++j) {
            const std::vector<float> y = trace(static_cast<std::uint32_t>(kTraces - 1 - j));
            ZEVOTraceVertexInput in;
            in.lastIndex = kPoints - 1;
            in.yData = y.data();
            in.decimation = ZEVOTraceGeometry::decimationFactor(true, kPoints, 1.0f, kWidth, 1.0f);
            in.envelope = true;
            ZEVOScenePrimitive& strip =
                strips.add(ZEVOScenePrimitive::Kind::LineStrip, traces[j].color, traces[j].width);
            strip.smooth = false;
            ZEVOAppendTraceVertices(in, strip.points);
        }
        copyPrimitives(
            strips, smoothed, [](std::size_t) { return true; }, true);
        ZEVOSceneGLRenderer::prepare(*gl);

        using Clock = std::chrono::steady_clock;
        double gridSeconds = 0.0, traceSeconds = 0.0, stripSeconds = 0.0, smoothSeconds = 0.0;
        const auto timed = [&](double& total, auto&& draw) {
            gl->glFinish();
            const auto start = Clock::now();
            draw();
            gl->glFinish();
            total += std::chrono::duration<double>(Clock::now() - start).count();
        };
        // As render() draws a flat scene: without the depth test.
        const auto draw = [&](const ZEVOTraceScene& scene) {
            gl->glDisable(GL_DEPTH_TEST);
            gl->glEnableClientState(GL_VERTEX_ARRAY);
            ZEVOSceneGLRenderer::drawPrimitives(*gl, scene);
            gl->glDisableClientState(GL_VERTEX_ARRAY);
            gl->glEnable(GL_DEPTH_TEST);
        };
        for (auto _ : state) {
            timed(gridSeconds, [&] { ZEVOSceneGLRenderer::render(*gl, grid, kWidth, kHeight); });
            timed(traceSeconds, [&] { draw(traces); });
            timed(stripSeconds, [&] { draw(strips); });
            timed(smoothSeconds, [&] { draw(smoothed); });
        }
        const auto perFrameMs = [&](double seconds) { return 1e3 * seconds / double(state.iterations()); };
        state.counters["clear_grid_ms"] = perFrameMs(gridSeconds);
        state.counters["traces_ms"] = perFrameMs(traceSeconds);
        state.counters["strips_ms"] = perFrameMs(stripSeconds);
        state.counters["strips_smoothed_ms"] = perFrameMs(smoothSeconds);
        state.counters["drawn_vs_strips"] = stripSeconds > 0.0 ? traceSeconds / stripSeconds : 0.0;
        state.counters["smoothed_vs_strips"] = stripSeconds > 0.0 ? smoothSeconds / stripSeconds : 0.0;
        target.release();
    }
    context.doneCurrent();
}
BENCHMARK(BM_TraceViewStages)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) { return benchgl::runWithDisplay(argc, argv, "bench_ZEVOTraceView"); }
