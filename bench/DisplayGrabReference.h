#pragma once
// A tool display grabbed, as the plot benchmarks' reference: a box with a
// 1000 by 600 point trace view of 16 traces of 65536 points (min/max
// decimation to one group a point column), its two axes and their corner,
// made into data by one of ZEVODisplayImaging's forms. BM_GrabPDF of each
// benchmark program that takes it, so ratios against it come from one run.

#include "ZEVOBoxView.h"
#include "ZEVODisplayImaging.h"
#include "ZEVOOpenGLDataView.h"
#include "ZEVOQuartzAxisView.h"

#include <QApplication>
#include <QGridLayout>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace benchref {

constexpr std::uint32_t kGrabTraces = 16;
constexpr std::uint32_t kGrabPoints = 65536;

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
        std::vector<float> y(kGrabPoints);
        std::vector<float> x(kGrabPoints);
        for (std::uint32_t t = 0; t < kGrabTraces; ++t) {
            for (std::uint32_t i = 0; i < kGrabPoints; ++i) {
                const double s = static_cast<double>(i) / kGrabPoints;
                y[i] = static_cast<float>(0.6 * std::sin(2 * 3.14159265358979 * (3 + t) * s + t)
                                          + 0.05 * std::sin(2 * 3.14159265358979 * 2011 * s * (t + 1)));
                x[i] = static_cast<float>(2.0 * s);
            }
            trace->setYData(y.data(), x.data(), t, kGrabPoints, 1);
            trace->setPrefColor(tsl::Color::deviceRGB(0.3 + 0.04 * t, 1.0 - 0.05 * t, 0.2 + 0.05 * t), t);
        }
        trace->setDrawCursor(true, 0);
        trace->setCursorIndex(kGrabPoints / 3, 0);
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

} // namespace benchref
