// The line plot view's frames and pages against the trace view's in the
// same run: a 1200 × 700 plot view with 16 traces of 65536 points at zoom
// 1 and 1/64, and with three traces of 3 072 000 points, envelope
// decimation as the application sets it up, drawn with OpenGL through
// the window system (Xvfb and Mesa llvmpipe in the test setup, swap
// interval 0); and the first as a PDF page. Each reports its time as a
// share of the reference's ("x_reference"), measured in this run at the
// same zoom:
//   16 traces, zoom 1 and 1/64:  at most 1.5 × BM_TraceViewFrames
//   3 traces of 3 072 000:       at most 2 × BM_TraceViewFrames (zoom 1)
//   the 16 traces as PDF:        at most 1.5 × BM_GrabPDF
//
// Needs a display: run it as
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/bench_ZEVOPlotView
// Without one it says so and does nothing.

#include "BenchGLSupport.h"
#include "DisplayGrabReference.h"
#include "TraceViewReference.h"
#include "ZEVODisplayImaging.h"
#include "ZEVOPlotView.h"

#include <QOpenGLWidget>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

namespace {

constexpr int kViewWidth = 1200;
constexpr int kViewHeight = 700;
constexpr std::size_t kLongPoints = 3072000;
constexpr int kReferenceFrames = 30;

std::unique_ptr<ZEVOPlotView> plotView(std::size_t traces, std::size_t points)
{
    auto view = std::make_unique<ZEVOPlotView>();
    view->resize(kViewWidth, kViewHeight);
    view->setAxis(0.0f, 1.0f, -1.0f, 1.0f);
    ZEVOLinePlot& plot = *view->linePlot();
    plot.setTraceDecimationType(1);
    plot.setTraceDecimationThreshold(1.0f);
    view->setHoldData(true);
    std::vector<float> y(points);
    for (std::size_t t = 0; t < traces; ++t) {
        for (std::size_t i = 0; i < points; ++i) {
            const double s = static_cast<double>(i) / static_cast<double>(points);
            y[i] = static_cast<float>(0.6 * std::sin(2 * 3.14159265358979 * double(3 + t) * s + double(t))
                                      + 0.05 * std::sin(2 * 3.14159265358979 * 2011 * s * double(t + 1)));
        }
        view->plotData(y.data(), points);
        plot.traceList().back()->setPathColor(QColor::fromRgbF(0.3f + 0.04f * t, 1.0f - 0.05f * t, 0.2f + 0.05f * t));
    }
    return view;
}

// Seconds a frame of the trace view takes at zoom 1 / divisor, once per
// run and zoom.
double referenceFrameSeconds(int divisor)
{
    static std::map<int, double> measured;
    if (const auto known = measured.find(divisor); known != measured.end())
        return known->second;
    ZEVOOpenGLDataView view;
    benchref::fill(view);
    view.resize(benchref::kWidth, benchref::kHeight);
    view.show();
    QOpenGLWidget* surface = view.openGLSurface();
    if (!surface)
        return 0.0;
    view.setHorzZoomLevel(1.0f / static_cast<float>(divisor));
    view.setCameraViewPositionFromScrollerX(0.5f);
    for (int i = 0; i < 5; ++i)
        benchgl::drawFrame(surface);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kReferenceFrames; ++i)
        benchgl::drawFrame(surface);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / kReferenceFrames;
    measured[divisor] = seconds;
    return seconds;
}

// Seconds the reference display takes as PDF, once per run.
double referencePdfSeconds()
{
    static const double seconds = [] {
        benchref::Display display;
        const ZEVODisplayImaging imaging(&display.box, nullptr);
        constexpr int kPages = 5;
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kPages; ++i)
            benchmark::DoNotOptimize(imaging.pdfData().constData());
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / kPages;
    }();
    return seconds;
}

void frames(benchmark::State& state, ZEVOPlotView& view, int zoomDivisor)
{
    const double zoom = 1.0 / static_cast<double>(zoomDivisor);
    view.show();
    QOpenGLWidget* surface = view.linePlot()->openGLSurface();
    if (!surface) {
        state.SkipWithError("no OpenGL context on this display");
        return;
    }
    view.linePlot()->setHorzZoomLevel(zoom);
    view.linePlot()->setCameraViewPositionFromScrollerX(0.5);
    for (int i = 0; i < 5; ++i)
        benchgl::drawFrame(surface);
    benchgl::timeFrames(state, surface, referenceFrameSeconds(zoomDivisor), [] {});
}

void BM_TraceViewFrames(benchmark::State& state) { benchref::traceViewFrames(state); }
BENCHMARK(BM_TraceViewFrames)->Arg(1)->Arg(64)->ArgName("zoom_1_over")->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlotViewFrames(benchmark::State& state)
{
    const auto view = plotView(16, 65536);
    frames(state, *view, static_cast<int>(state.range(0)));
}
BENCHMARK(BM_PlotViewFrames)->Arg(1)->Arg(64)->ArgName("zoom_1_over")->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlotViewLongTraceFrames(benchmark::State& state)
{
    const auto view = plotView(3, kLongPoints);
    frames(state, *view, 1);
}
BENCHMARK(BM_PlotViewLongTraceFrames)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GrabPDF(benchmark::State& state) { benchref::grab<&ZEVODisplayImaging::pdfData>(state); }
BENCHMARK(BM_GrabPDF)->Unit(benchmark::kMillisecond);

void BM_PlotViewPDF(benchmark::State& state)
{
    const auto view = plotView(16, 65536);
    view->show();
    const ZEVODisplayImaging imaging(view.get(), nullptr);
    const double reference = referencePdfSeconds();
    std::size_t bytes = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        const QByteArray data = imaging.pdfData();
        bytes = static_cast<std::size_t>(data.size());
        benchmark::DoNotOptimize(data.constData());
    }
    const double perPage = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()
        / static_cast<double>(state.iterations());
    if (bytes == 0)
        state.SkipWithError("no page was made");
    state.counters["bytes"] = static_cast<double>(bytes);
    if (reference > 0.0)
        state.counters["x_reference"] = perPage / reference;
}
BENCHMARK(BM_PlotViewPDF)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return benchgl::runWithDisplay(argc, argv, "bench_ZEVOPlotView"); }
