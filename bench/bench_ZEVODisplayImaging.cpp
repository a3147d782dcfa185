// A tool display grabbed as PDF, EPS and TIFF: a box with a 1000 by 600
// point plot of 16 traces of 65536 points (min/max decimation to one
// group a point column, as the tools draw), its two axes and their corner.
// Each benchmark makes the data in memory, as the grab command does before
// it writes the file; "bytes" is the size of what it made. Goals: PDF under
// 100 ms and 1 MB, EPS and TIFF under 500 ms, on one core.
//
// Needs no GL: the page form is drawn with QPainter. Without a display it
// runs on Qt's offscreen platform.

#include "DefaultsStorage.h"
#include "UserDefaults.h"
#include "ZEVOBoxView.h"
#include "ZEVODisplayImaging.h"
#include "ZEVOOpenGLDataView.h"
#include "ZEVOQuartzAxisView.h"

#include <QApplication>
#include <QGridLayout>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr std::uint32_t kTraces = 16;
constexpr std::uint32_t kPoints = 65536;

struct Display {
    ZEVOBoxView box;
    ZEVOOpenGLDataView* trace = nullptr;

    Display()
    {
        auto* grid = new QGridLayout(&box);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setSpacing(0);
        trace = new ZEVOOpenGLDataView(&box);
        trace->setFixedSize(1000, 600);
        auto* horizontal = new ZEVOQuartzAxisView(&box);
        auto* vertical = new ZEVOQuartzAxisView(&box);
        auto* corner = new ZEVOQuartzAxisView(&box);
        horizontal->setAxisType(0);
        horizontal->setFixedHeight(36);
        vertical->setAxisType(1);
        vertical->setFixedWidth(52);
        corner->setFixedSize(52, 36);
        grid->addWidget(vertical, 0, 0);
        grid->addWidget(trace, 0, 1);
        grid->addWidget(corner, 1, 0);
        grid->addWidget(horizontal, 1, 1);
        trace->setDecimateVertices(true);
        trace->setTraceDecimationType(1);
        trace->setDecimationThreshold(1.0f);
        std::vector<float> y(kPoints);
        std::vector<float> x(kPoints);
        for (std::uint32_t t = 0; t < kTraces; ++t) {
            for (std::uint32_t i = 0; i < kPoints; ++i) {
                const double s = static_cast<double>(i) / kPoints;
                y[i] = static_cast<float>(0.6 * std::sin(2 * 3.14159265358979 * (3 + t) * s + t)
                                          + 0.05 * std::sin(2 * 3.14159265358979 * 2011 * s * (t + 1)));
                x[i] = static_cast<float>(2.0 * s);
            }
            trace->setYData(y.data(), x.data(), t, kPoints, 1);
            trace->setPrefColor(tsl::Color::deviceRGB(0.3 + 0.04 * t, 1.0 - 0.05 * t, 0.2 + 0.05 * t), t);
        }
        trace->setDrawCursor(true, 0);
        trace->setCursorIndex(kPoints / 3, 0);
        trace->setHarmonicCursorCount(4, 0);
        box.show();
        QApplication::processEvents();
    }
};

template <QByteArray (ZEVODisplayImaging::*make)() const> void grab(benchmark::State& state)
{
    Display display;
    const ZEVODisplayImaging imaging(&display.box, nullptr);
    std::size_t bytes = 0;
    for (auto _ : state) {
        const QByteArray data = (imaging.*make)();
        bytes = static_cast<std::size_t>(data.size());
        benchmark::DoNotOptimize(data.constData());
    }
    if (bytes == 0)
        state.SkipWithError("no image was made");
    state.counters["bytes"] = static_cast<double>(bytes);
}

void BM_GrabPDF(benchmark::State& state) { grab<&ZEVODisplayImaging::pdfData>(state); }
void BM_GrabEPS(benchmark::State& state) { grab<&ZEVODisplayImaging::epsData>(state); }
void BM_GrabTIFF(benchmark::State& state) { grab<&ZEVODisplayImaging::tiffData>(state); }

BENCHMARK(BM_GrabPDF)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GrabEPS)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GrabTIFF)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    const char* display = std::getenv("DISPLAY");
    if ((!display || !*display) && !std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    tsl::UserDefaults::useStorageForTesting(std::make_unique<tsl::MemoryDefaultsStorage>());
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
