// 3-D view frames per second in a 1280 x 1024 view under the window system
// (Xvfb and Mesa llvmpipe in the test setup): a flat map of 940 columns of
// 1025 rows, redrawn as it stands and with a new column before each frame
// (a running spectrogram), and a 3-D surface of 128 x 1025; and the cost of
// appending and colouring one column of 4097 rows. The surface reports
// how many of its 1025 rows it keeps for the rows' span on the screen.
//
// Needs a display: run it as
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/bench_ZEVOView3D
// Without one it says so and does nothing.

#include "BenchGLSupport.h"
#include "ZEVOOpenGLDataView3D.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 1024;

// A moving ridge across the rows, different in every column.
std::vector<float> spectrum(int rows, int column)
{
    std::vector<float> z(static_cast<std::size_t>(rows));
    for (int r = 0; r < rows; ++r)
        z[static_cast<std::size_t>(r)] =
            static_cast<float>(0.45 * std::sin(0.013 * r + 0.07 * column) * std::cos(0.002 * r * (column % 17)));
    return z;
}

std::vector<float> coordinates(int n)
{
    std::vector<float> c(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        c[static_cast<std::size_t>(i)] = -1.0f + 2.0f * static_cast<float>(i) / static_cast<float>(n - 1);
    return c;
}

void fill(ZEVOOpenGLDataView3D& view, int columns, int rows)
{
    view.setDataBufferSize(columns, rows);
    const std::vector<float> x = coordinates(columns);
    const std::vector<float> y = coordinates(rows);
    view.setXData(x.data(), columns);
    view.setYData(y.data(), rows);
    for (int c = 0; c < columns; ++c) {
        const std::vector<float> z = spectrum(rows, c);
        view.appendZData(z.data(), rows);
    }
    view.redraw();
}

void frames(benchmark::State& state, int type, int columns, int rows, bool appendEachFrame)
{
    ZEVOOpenGLDataView3D view;
    view.setDecimateVertices(true);
    view.setDecimationThreshold(1.0f);
    view.setDrawsGridZVO(true);
    view.setShouldDrawMesh(false);
    fill(view, columns, rows);
    view.setSurfaceType(type);
    if (type > 0)
        view.setRotation({-50.0f, 1.0f, 0.0f, 0.0f});
    QOpenGLWidget* surface = benchgl::showForFrames(view, kWidth, kHeight, state);
    if (!surface)
        return;
    for (int i = 0; i < 5; ++i)
        benchgl::drawFrame(surface); // context, first frames, caches
    const std::vector<float> next = spectrum(rows, 3);
    for (auto _ : state) {
        if (appendEachFrame)
            view.appendZData(next.data(), rows);
        if (!benchgl::drawFrame(surface)) {
            state.SkipWithError("no frame arrived");
            return;
        }
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["h_decimation"] = view.horizontalDecimation();
    state.counters["v_decimation"] = view.verticalDecimation();
    if (type > 0)
        state.counters["rows_kept"] = view.surfaceRowsKept();
}

void BM_FlatMapFrames(benchmark::State& state) { frames(state, 0, 940, 1025, state.range(0) != 0); }
BENCHMARK(BM_FlatMapFrames)->Arg(0)->Arg(1)->ArgName("append")->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SurfaceFrames(benchmark::State& state) { frames(state, 1, 128, 1025, state.range(0) != 0); }
BENCHMARK(BM_SurfaceFrames)->Arg(0)->Arg(1)->ArgName("append")->Unit(benchmark::kMillisecond)->UseRealTime();

// One column of 4097 rows into a full ring: what the worker thread spends
// under the view lock per spectrum.
void BM_AppendColumn(benchmark::State& state)
{
    constexpr int kRows = 4097;
    ZEVOOpenGLDataView3D view;
    fill(view, 128, kRows);
    const std::vector<float> z = spectrum(kRows, 5);
    for (auto _ : state)
        view.appendZData(z.data(), kRows);
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_AppendColumn)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) { return benchgl::runWithDisplay(argc, argv, "bench_ZEVOView3D"); }
