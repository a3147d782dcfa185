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
#include "DisplayGrabReference.h"
#include "UserDefaults.h"
#include "ZEVODisplayImaging.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using benchref::grab;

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
