// The project outline reloaded over 11 kinds of 10 tools with 20 captured
// channels each, and every cell of every row read as the view draws it
// (target: under 10 ms).

#include "OutlineDoubles.h"
#include "ZEVODeviceChannelDataSource.h"
#include "ZEVOProjectViewDataSource.h"
#include "ZEVOToolRegistry.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace tsl::test;

constexpr int kKinds = 11;
constexpr int kToolsPerKind = 10;
// Each tool also gets an "Input" channel, so it has 21, and all the tools together hold 11 * 10 *
// 21 = 2310 channels.
constexpr int kCapturesPerTool = 20;

// Walks the model depth first and returns the number of cells read. An invalid parent stands for
// the top level, and a row without children ends the descent because its rowCount is 0.
int readAll(const QAbstractItemModel& model, const QModelIndex& parent)
{
    int cells = 0;
    for (int r = 0; r < model.rowCount(parent); ++r) {
        for (int c = 0; c < model.columnCount(parent); ++c) {
            const QModelIndex index = model.index(r, c, parent);
            benchmark::DoNotOptimize(index.data(Qt::DisplayRole));
            benchmark::DoNotOptimize(index.data(ZEVOCellVisibleRole));
            benchmark::DoNotOptimize(index.flags());
            ++cells;
        }
        // By Qt convention a row's children hang from its column 0, so the descent is made once
        // per row, not per cell.
        cells += readAll(model, model.index(r, 0, parent));
    }
    return cells;
}

void BM_OutlineReload(benchmark::State& state)
{
    // Declared before the registry, which gets raw pointers to the kinds, so the kinds are
    // destroyed after it. Holding them by unique_ptr keeps those addresses valid when the vector
    // grows.
    std::vector<std::unique_ptr<OutlineKind>> kinds;
    ZEVOToolRegistry registry;
    for (int k = 0; k < kKinds; ++k) {
        const std::string name = "Kind " + std::to_string(k + 1);
        kinds.push_back(std::make_unique<OutlineKind>(name, true));
        registry.addTool(name, kinds.back().get(), "", QIcon());
        for (int t = 0; t < kToolsPerKind; ++t) {
            auto* tool = dynamic_cast<OutlineTool*>(registry.createModule(name));
            tool->addChannel("Input", true);
            for (int c = 0; c < kCapturesPerTool; ++c)
                tool->addChannel("Capture " + std::to_string(c + 1), false);
        }
    }
    RecordingOutlineHost host;
    ZEVOProjectViewDataSource source(registry, host);
    int cells = 0;
    for (auto _ : state) {
        source.reload();
        cells = readAll(source, {});
    }
    // The count of the last pass alone, as cells is assigned and not summed.
    state.counters["cells"] = cells;
}
BENCHMARK(BM_OutlineReload)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
