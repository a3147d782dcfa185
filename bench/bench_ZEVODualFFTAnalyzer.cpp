// The dual FFT analyzer window's block path on the device's worker thread:
// one 512-frame block of the measurement input and one of the reference
// output, walked through 1 and 16 measurements (each takes both sides of
// every block), with the 1024-point analyses on the measurements' own
// threads. Items are blocks. The "draws_per_audio_s" counter is the
// window's paced redraws per second of the audio fed (blocks come faster
// than real time here), to be at most about 31.
//
//   bench_ZEVODualFFTAnalyzer [--benchmark_filter=...]
// Uses QT_QPA_PLATFORM=offscreen when there is no display.

#include "AudioHardware.h"
#include "LoopbackOnlyProcess.h"
#include "LoopbackSettings.h"
#include "TestSignals.h"
#include "UserDefaults.h"
#include "WindowTestSupport.h"
#include "ZEVODeviceChannel.h"
#include "ZEVODeviceChannelSetup.h"
#include "ZEVODeviceSetupWindowController.h"
#include "ZEVODualFFTDataChannel.h"
#include "ZEVODualFFTWinController.h"
#include "ZEVOFFTToolControls.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kBlockFrames = 512;

void BM_DualFFTBlocks(benchmark::State& state)
{
    tsl::test::TestDelegate delegate;
    auto controller = std::make_unique<ZEVODeviceSetupWindowController>();
    delegate.setupController = controller.get();
    tsl::AudioHardware::instance().flushNotifications();
    const auto list = controller->getDeviceList();
    const std::int32_t index = ZEVODeviceSetupWindowController::hasDeviceWithUID(tsl::kLoopbackDeviceUID, list);
    if (index < 0) {
        state.SkipWithError("no built-in loopback device");
        return;
    }
    ZEVODeviceChannelSetup* device = list[static_cast<std::size_t>(index)];
    auto window = std::make_unique<ZEVODualFFTWinController>("Dual FFT bench");
    window->setContainer(nullptr, "dualFFTAnalyzers");
    delegate.add(window.get());
    window->showWindow(nullptr);
    window->setSelectedDevice(device);
    while (window->numSelectedLiveSources() < static_cast<std::uint32_t>(state.range(0)))
        if (!window->addMeasurementAction())
            break;
    window->controls()->setSpectralLinesText(std::to_string(ZEVOFFTDataChannel::SpectralLinesForFFTLength(1024, false)));
    window->spectralLinesComboBoxAction();
    // The blocks come from here, not from the device: its I/O stays off.
    device->StopIO();
    window->startTool();
    ZEVODeviceChannel* input = window->measurement(0)->sourceChannel();
    ZEVODeviceChannel* reference = window->measurement(0)->referenceChannel();
    const std::vector<float> block = tsl::test::sine(1000.0, 48000.0, 0.5, kBlockFrames);
    const std::uint64_t drawnBefore = window->drawnCycles();
    for (auto _ : state) {
        window->setData(block.data(), input, kBlockFrames, 1);
        window->setData(block.data(), reference, kBlockFrames, 1);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
    const double audioSeconds = double(state.iterations()) * kBlockFrames / 48000.0;
    state.counters["draws_per_audio_s"] =
        audioSeconds > 0 ? double(window->drawnCycles() - drawnBefore) / audioSeconds : 0.0;
    window->stopTool();
    window->closeModule(&delegate);
    window.reset();
    delegate.setupController = nullptr;
    controller.reset();
}
BENCHMARK(BM_DualFFTBlocks)->Arg(1)->Arg(16)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    tsl::test::useLoopbackOnlyProcess();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
