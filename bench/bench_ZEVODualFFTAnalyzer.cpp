// The dual FFT analyzer window's block path on the device's worker thread:
// one 512-frame block of the reference output and one of the measurement
// input, in the order the worker hands them over, walked through 1 and 16
// measurements (each takes both sides of every block), with the 1024-point
// analyses on the channels' shared analysis pool. The window plays no excitation
// of its own (the device's I/O is off), so it takes input at once. Then the
// paced redraws while blocks come at the audio's pace, and what one thread
// wake costs on this machine, which every such block that completes pairs pays.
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
#include "ZEVODualFFTExcitationControls.h"
#include "ZEVODualFFTWinController.h"
#include "ZEVOFFTToolControls.h"

#include <QApplication>
#include <QComboBox>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr int kBlockFrames = 512;
constexpr double kRate = 48000.0;

// A running window on the loopback device with `measurements` measurements
// of 1024 points, exponentially averaged (never complete, so the tool never
// stops itself) and without an excitation of its own, which would hold the
// input back until the device played it. The blocks come from the
// benchmark, not from the device: its I/O stays off.
struct RunningWindow {
    explicit RunningWindow(benchmark::State& state, std::uint32_t measurements)
    {
        delegate.setupController = controller.get();
        tsl::AudioHardware::instance().flushNotifications();
        const auto list = controller->getDeviceList();
        const std::int32_t index = ZEVODeviceSetupWindowController::hasDeviceWithUID(tsl::kLoopbackDeviceUID, list);
        if (index < 0) {
            state.SkipWithError("no built-in loopback device");
            return;
        }
        ZEVODeviceChannelSetup* device = list[static_cast<std::size_t>(index)];
        window = std::make_unique<ZEVODualFFTWinController>("Dual FFT bench");
        window->setContainer(nullptr, "dualFFTAnalyzers");
        delegate.add(window.get());
        window->showWindow(nullptr);
        window->setSelectedDevice(device);
        while (window->numSelectedLiveSources() < measurements)
            if (!window->addMeasurementAction())
                break;
        ZEVOFFTToolControls* controls = window->controls();
        controls->setSpectralLinesText(std::to_string(ZEVOFFTDataChannel::SpectralLinesForFFTLength(1024, false)));
        window->spectralLinesComboBoxAction();
        controls->averagingPopup()->setCurrentIndex(2);
        window->averagingPopupAction();
        window->excitationControls()->outputChannelPopup()->setCurrentIndex(0);
        window->excitationOutputChannelPopupAction();
        device->StopIO();
        window->startTool();
        input = window->measurement(0)->sourceChannel();
        reference = window->measurement(0)->referenceChannel();
        // Then the benchmark's loop does not run.
        if (window->numSelectedLiveSources() != measurements || !window->readyForInput() || !window->toolIsRunning())
            state.SkipWithError("the window does not take input");
    }
    ~RunningWindow()
    {
        if (window) {
            window->stopTool();
            window->closeModule(&delegate);
            window.reset();
        }
        delegate.setupController = nullptr;
        controller.reset();
    }
    // The order the device's worker hands them over in.
    void feed()
    {
        window->setData(block.data(), reference, kBlockFrames, 1);
        window->setData(block.data(), input, kBlockFrames, 1);
    }

    tsl::test::TestDelegate delegate;
    std::unique_ptr<ZEVODeviceSetupWindowController> controller = std::make_unique<ZEVODeviceSetupWindowController>();
    std::unique_ptr<ZEVODualFFTWinController> window;
    ZEVODeviceChannel* input = nullptr;
    ZEVODeviceChannel* reference = nullptr;
    const std::vector<float> block = tsl::test::sine(1000.0, kRate, 0.5, kBlockFrames);
};

// The cost of one block of each side on the worker thread; the analyses run
// on the analysis pool. Items are blocks; "pairs_per_block" shows
// that every block reached the measurements (0.5: 1024/512).
void BM_DualFFTBlocks(benchmark::State& state)
{
    RunningWindow running(state, static_cast<std::uint32_t>(state.range(0)));
    const std::uint64_t pairsBefore = running.window ? running.window->measurement(0)->completedPairCount() : 0;
    for (auto _ : state) {
        running.feed();
        benchmark::ClobberMemory();
    }
    if (!running.window)
        return;
    const std::uint64_t pairs = running.window->measurement(0)->completedPairCount() - pairsBefore;
    if (state.iterations() >= 8 && pairs == 0)
        state.SkipWithError("no block reached the measurements");
    state.counters["pairs_per_block"] = state.iterations() > 0 ? double(pairs) / double(state.iterations()) : 0.0;
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DualFFTBlocks)->Arg(1)->Arg(16)->Unit(benchmark::kMicrosecond);

// Blocks at the pace of the audio for three seconds, fed from a thread of
// their own as the device's worker feeds them, while the main loop turns:
// "draws_per_s" is the window's paced redraws per second, to be at most
// about 31, against "analyses_per_s" that come in. At this pace the
// analyses keep up, so "block_us_mean" and "block_us_p99" are the worker's
// own cost of one block of each side, to be under 10 µs with 16
// measurements. (BM_DualFFTBlocks feeds faster than the analyses run, so
// there the worker competes with every pool thread at once.)
void BM_DualFFTDrawRate(benchmark::State& state)
{
    RunningWindow running(state, static_cast<std::uint32_t>(state.range(0)));
    constexpr double kSeconds = 3.0;
    const auto period = std::chrono::duration<double>(kBlockFrames / kRate);
    for (auto _ : state) {
        const std::uint64_t drawnBefore = running.window->drawnCycles();
        const std::uint64_t pairsBefore = running.window->measurement(0)->completedPairCount();
        const int blocks = static_cast<int>(kSeconds * kRate / kBlockFrames);
        std::vector<double> micros;
        micros.reserve(static_cast<std::size_t>(blocks));
        std::atomic<bool> done {false};
        const auto begin = std::chrono::steady_clock::now();
        std::thread worker([&] {
            for (int k = 0; k < blocks; ++k) {
                const auto fed = std::chrono::steady_clock::now();
                running.feed();
                micros.push_back(
                    std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - fed).count());
                std::this_thread::sleep_until(
                    begin + std::chrono::duration_cast<std::chrono::steady_clock::duration>(period * (k + 1)));
            }
            done.store(true, std::memory_order_release);
        });
        while (!done.load(std::memory_order_acquire))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        worker.join();
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        state.counters["draws_per_s"] = double(running.window->drawnCycles() - drawnBefore) / elapsed;
        state.counters["analyses_per_s"] =
            double(running.window->measurement(0)->completedPairCount() - pairsBefore) / elapsed;
        if (!micros.empty()) {
            double sum = 0.0;
            for (const double us : micros)
                sum += us;
            state.counters["block_us_mean"] = sum / double(micros.size());
            const auto at99 = micros.begin() + std::ptrdiff_t(0.99 * double(micros.size() - 1));
            std::nth_element(micros.begin(), at99, micros.end());
            state.counters["block_us_p99"] = *at99;
        }
    }
}
BENCHMARK(BM_DualFFTDrawRate)->Arg(1)->Arg(16)->Iterations(1)->Unit(benchmark::kMillisecond);

// What waking one sleeping thread costs the thread that wakes it on this
// machine: a block that completes pairs while the pool's threads sleep pays
// it once, so it bounds BM_DualFFTDrawRate's block_us_mean from below at
// about half of it (a pair completes every second 512-frame block).
void BM_SleepingThreadWake(benchmark::State& state)
{
    std::mutex lock;
    std::condition_variable wake;
    bool posted = false;
    bool stop = false;
    std::thread sleeper([&] {
        std::unique_lock guard(lock);
        while (!stop) {
            wake.wait(guard, [&] { return posted || stop; });
            posted = false;
        }
    });
    for (auto _ : state) {
        state.PauseTiming();
        std::this_thread::sleep_for(std::chrono::milliseconds(2)); // the sleeper is asleep again
        state.ResumeTiming();
        {
            std::lock_guard guard(lock);
            posted = true;
        }
        wake.notify_one();
    }
    {
        std::lock_guard guard(lock);
        stop = true;
    }
    wake.notify_one();
    sleeper.join();
}
BENCHMARK(BM_SleepingThreadWake)->Iterations(500)->Unit(benchmark::kMicrosecond);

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
