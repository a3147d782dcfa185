// The device set-up and calibration windows: the calibration input path
// (mean square and peak of each block, as the device's worker thread runs
// it) in samples per second — at 192000 Hz it should run at least 500 times
// faster than real time on one core — and one refresh of the set-up window
// for a loopback device of 64 inputs and 64 outputs (target under 20 ms).
// The loopback audio device only; QT_QPA_PLATFORM=offscreen when there is
// no display.

#include "AudioHardware.h"
#include "LoopbackOnlyProcess.h"
#include "TestSignals.h"
#include "ZEVOCalibrationTap.h"
#include "ZEVODeviceSetupWindow.h"
#include "ZEVODeviceSetupWindowController.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

namespace {

void CalibrationInputPath(benchmark::State& state)
{
    const int block = static_cast<int>(state.range(0));
    ZEVOCalibrationTap tap(nullptr);
    const std::vector<float> in = tsl::test::uniformNoise<float>(std::size_t(block), 1.0f, 1);
    for (auto _ : state) {
        tap.setData(in.data(), nullptr, block, 1);
        benchmark::DoNotOptimize(tap.takePeak());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * block);
    state.counters["x_realtime_192k"] =
        benchmark::Counter(double(state.iterations()) * block / 192000.0, benchmark::Counter::kIsRate);
}
BENCHMARK(CalibrationInputPath)->ArgName("block")->Arg(512)->Arg(4096);

void UpdateDeviceInfo64Channels(benchmark::State& state)
{
    const tsl::AudioObjectID id = tsl::AudioHardware::instance().addLoopbackDevice("Wide", "bench-wide", 64, 64);
    {
        ZEVODeviceSetupWindowController controller;
        ZEVODeviceSetupWindow window(controller);
        const auto list = controller.getDeviceList();
        window.selectDeviceRow(ZEVODeviceSetupWindowController::hasDeviceWithUID("bench-wide", list));
        for (auto _ : state)
            window.updateDeviceInfo();
    }
    tsl::AudioHardware::instance().removeLoopbackDevice(id);
}
BENCHMARK(UpdateDeviceInfo64Channels)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    tsl::test::useLoopbackOnlyProcess();
    if (!std::getenv("DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
