#pragma once
// A delegate that records what the line plot reports, and a shown plot of a
// known size and range.

#include "ZEVOLinePlot.h"
#include "ZEVOLinePlotDelegate.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace plottest {

struct RecordingDelegate : ZEVOLinePlotDelegate {
    struct Report {
        double position;
        double zoom;
    };
    void updateCursorState(ZEVOLinePlot&) override { ++cursorReports; }
    void updateViewSelection(ZEVOLinePlot& plot) override
    {
        ++selectionReports;
        lastSelection = {plot.selectionStartIndex(), plot.selectionEndIndex()};
    }
    void updateHorizontalScrollBar(double position, double zoom) override { horizontal.push_back({position, zoom}); }
    void updateVerticalScrollBar(double position, double zoom) override { vertical.push_back({position, zoom}); }
    void synchronizeAxesWithLinePlot() override { ++synchronizations; }

    int cursorReports = 0;
    int selectionReports = 0;
    std::pair<std::ptrdiff_t, std::ptrdiff_t> lastSelection {-1, -1};
    std::vector<Report> horizontal;
    std::vector<Report> vertical;
    int synchronizations = 0;
};

// A plot of 400 × 200 pixels over X 0 … 100 and Y 0 … 10, shown.
inline std::unique_ptr<ZEVOLinePlot> shownPlot(RecordingDelegate& delegate, int width = 400, int height = 200)
{
    auto plot = std::make_unique<ZEVOLinePlot>();
    plot->resize(width, height);
    plot->setDelegate(&delegate);
    plot->setAxis(0.0, 100.0, 0.0, 10.0);
    plot->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(plot.get()));
    return plot;
}

// A trace of n samples without X samples.
inline ZEVOTrace* addTrace(ZEVOLinePlot& plot, std::size_t n)
{
    std::vector<float> y(n);
    for (std::size_t i = 0; i < n; ++i)
        y[i] = static_cast<float>(i % 10);
    plot.traceList().push_back(std::make_unique<ZEVOTrace>(y.data(), n));
    plot.findLongestTrace();
    if (!plot.selectedTrace())
        plot.setSelectedTrace(plot.traceList().front().get());
    return plot.traceList().back().get();
}

} // namespace plottest
