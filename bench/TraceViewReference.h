#pragma once
// The trace view's frames as the plot benchmarks' reference: 16 traces (or
// as many as a tool draws) of 65536 points in a 1000 × 600 view, min/max decimation to two points a
// pixel column, at zoom 1 / state.range(0), drawn with OpenGL through the
// window system. BM_TraceViewFrames of each benchmark program that takes
// it, so ratios against it come from one run.

#include "BenchGLSupport.h"
#include "ZEVOOpenGLDataView.h"
#include "ZEVOTraceScene.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace benchref {

constexpr std::uint32_t kTraces = 16;
constexpr std::uint32_t kPoints = 65536;
constexpr int kWidth = 1000;
constexpr int kHeight = 600;

inline std::vector<float> trace(std::uint32_t index)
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

inline void fill(ZEVOOpenGLDataView& view, std::uint32_t traces = kTraces)
{
    view.setDecimateVertices(true);
    view.setTraceDecimationType(1);
    view.setDecimationThreshold(1.0f);
    for (std::uint32_t i = 0; i < traces; ++i) {
        const std::vector<float> y = trace(i);
        view.setTraceData(y.data(), i, kPoints, 1);
        view.setPrefColor(tsl::Color::deviceRGB(0.3 + 0.04 * i, 1.0 - 0.05 * i, 0.2 + 0.05 * i), i);
    }
}

// A tool with fewer traces compares itself with as many.
inline void traceViewFrames(benchmark::State& state, std::uint32_t traces = kTraces)
{
    const auto zoomDivisor = static_cast<float>(state.range(0));
    ZEVOOpenGLDataView view;
    fill(view, traces);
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

} // namespace benchref
