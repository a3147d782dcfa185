// The FFT analyzer tool end to end: eight analyzer windows on the eight
// inputs of the built-in "Tessaline Loopback" at 48 kHz, real-time paced,
// each with 4096 lines (8192-point FFTs), Hann window, no averaging and half
// overlap, each input looping back a 1 kHz sine.
//
// Counters:
//   latency_p50_ms, latency_p99_ms  from the I/O callback that brought the
//       last block of a spectrum into the input to the window's redraw
//       request for that spectrum (the windows share the device's worker,
//       so a window's latency holds the analyses of those served before it
//       in the same pass);
//   worker_cpu_pct  CPU time of that worker thread, which delivers the
//       blocks and runs every window's analysis, over wall time (100 is one
//       core);
//   redraws_per_s   redraw requests of all eight windows together;
//   main_cpu_pct, paints_per_s  the main thread and the trace views' paints;
//   samples, late_deliveries, unmatched  latencies measured, deliveries
//       that carried more than one I/O block (the worker fell behind), and
//       redraws whose block had no cycle time (should stay 0).
//
// How it is measured, without hooks in the tool: a destination on output 1
// notes the time of each I/O cycle (outputs get their destinations' calls
// inside the callback, right after the input is stored); beside each window
// a destination on the same input, registered after it, is called on the
// worker thread just after the window took the block. Counting frames from
// the device's start gives the cycle of the newest delivered block, and a
// step of the window's drawnCycles() means the window asked for a redraw
// while it took this block. With 512-frame blocks and a hop of 4096 frames
// every spectrum ends exactly at a block's end.
//
//   bench_ZEVOFFTAnalyzerLatency --benchmark_min_time=5
// Uses QT_QPA_PLATFORM=offscreen when there is no display.

#include "AudioHardware.h"
#include "LoopbackOnlyProcess.h"
#include "LoopbackSettings.h"
#include "SineSource.h"
#include "UserDefaults.h"
#include "WindowTestSupport.h"
#include "ZEVODataChannel.h"
#include "ZEVODataProtocols.h"
#include "ZEVODeviceChannel.h"
#include "ZEVODeviceChannelSetup.h"
#include "ZEVODeviceSetupWindowController.h"
#include "ZEVOFFTToolControls.h"
#include "ZEVOFFTWinController.h"
#include "ZEVOOpenGLDataView.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QEventLoop>
#include <QLineEdit>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <pthread.h>
#include <time.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t kWindows = 8;
constexpr double kRate = 48000.0;
constexpr std::uint32_t kBlockFrames = 512;
constexpr const char* kLines = "4096";
constexpr std::uint32_t kFFTLength = 8192;
constexpr int kHannWindow = 5;
constexpr const char* kOverlap = "50";
constexpr auto kSlice = std::chrono::milliseconds(500);

std::int64_t nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

double cpuSeconds(clockid_t clock)
{
    timespec t {};
    if (clock_gettime(clock, &t) != 0)
        return 0.0;
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// On an output channel: the time of every I/O cycle since the device
// started, kept for the last kSlots cycles. Lock-free; the callback writes.
class CycleClock : public ZEVODataDestination {
public:
    static constexpr std::uint64_t kSlots = 4096;

    void setData(const float*, ZEVODeviceChannel*, int length, int) override
    {
        const std::uint64_t cycle = cycles_.load(std::memory_order_relaxed);
        if (cycle == 0)
            frames_.store(static_cast<std::uint32_t>(length), std::memory_order_relaxed);
        times_[cycle % kSlots].store(nowNs(), std::memory_order_relaxed);
        cycles_.store(cycle + 1, std::memory_order_release);
    }

    // The start time of cycle `cycle`, while it is among the last kSlots.
    bool timeOfCycle(std::uint64_t cycle, std::int64_t& time) const
    {
        const std::uint64_t count = cycles_.load(std::memory_order_acquire);
        if (cycle >= count || cycle + kSlots <= count)
            return false;
        time = times_[cycle % kSlots].load(std::memory_order_relaxed);
        // Overwritten meanwhile by a cycle kSlots later.
        return cycles_.load(std::memory_order_acquire) < cycle + kSlots;
    }
    std::uint64_t cycles() const { return cycles_.load(std::memory_order_acquire); }
    std::uint32_t framesPerCycle() const { return frames_.load(std::memory_order_relaxed); }

private:
    std::array<std::atomic<std::int64_t>, kSlots> times_ {};
    std::atomic<std::uint64_t> cycles_ {0};
    std::atomic<std::uint32_t> frames_ {0};
};

// A single-producer, single-consumer queue of latencies (ns).
class LatencyQueue {
public:
    static constexpr std::uint64_t kSize = 4096;
    // Worker thread; a full queue drops the value (the main thread empties
    // it every slice, long before).
    void push(std::int64_t value)
    {
        const std::uint64_t head = head_.load(std::memory_order_relaxed);
        if (head - tail_.load(std::memory_order_acquire) >= kSize)
            return;
        values_[head % kSize] = value;
        head_.store(head + 1, std::memory_order_release);
    }
    // Main thread.
    template <class Sink> void drain(Sink&& sink)
    {
        std::uint64_t tail = tail_.load(std::memory_order_relaxed);
        const std::uint64_t head = head_.load(std::memory_order_acquire);
        for (; tail != head; ++tail)
            sink(values_[tail % kSize]);
        tail_.store(tail, std::memory_order_release);
    }

private:
    std::array<std::int64_t, kSize> values_ {};
    std::atomic<std::uint64_t> head_ {0};
    std::atomic<std::uint64_t> tail_ {0};
};

// Beside one window on its input, registered after it: called on the worker
// thread right after the window took each block.
class RedrawProbe : public ZEVODataDestination {
public:
    RedrawProbe(const ZEVOFFTWinController* window, const CycleClock* clock) : window_(window), clock_(clock) {}

    void setData(const float*, ZEVODeviceChannel*, int length, int) override
    {
        const std::int64_t now = nowNs();
        if (!hasCpuClock_.load(std::memory_order_relaxed)) {
            clockid_t id {};
            if (pthread_getcpuclockid(pthread_self(), &id) == 0) {
                cpuClock_.store(id, std::memory_order_relaxed);
                hasCpuClock_.store(true, std::memory_order_release);
            }
        }
        frames_.fetch_add(static_cast<std::uint64_t>(length), std::memory_order_relaxed);
        const std::uint32_t block = clock_->framesPerCycle();
        if (block > 0 && static_cast<std::uint32_t>(length) > block)
            lateDeliveries_.fetch_add(1, std::memory_order_relaxed);
        const std::uint64_t drawn = window_->drawnCycles();
        if (drawn == lastDrawn_)
            return;
        lastDrawn_ = drawn;
        std::int64_t entered = 0;
        const std::uint64_t frames = frames_.load(std::memory_order_relaxed);
        if (block == 0 || !clock_->timeOfCycle((frames - 1) / block, entered)) {
            unmatched_.fetch_add(1, std::memory_order_relaxed);
            return;
        }
        latencies.push(now - entered);
    }

    bool cpuClock(clockid_t& id) const
    {
        if (!hasCpuClock_.load(std::memory_order_acquire))
            return false;
        id = cpuClock_.load(std::memory_order_relaxed);
        return true;
    }
    std::uint64_t frames() const { return frames_.load(std::memory_order_relaxed); }
    std::uint64_t lateDeliveries() const { return lateDeliveries_.load(std::memory_order_relaxed); }
    std::uint64_t unmatched() const { return unmatched_.load(std::memory_order_relaxed); }

    LatencyQueue latencies;

private:
    const ZEVOFFTWinController* window_;
    const CycleClock* clock_;
    std::uint64_t lastDrawn_ = 0;
    std::atomic<std::uint64_t> frames_ {0};
    std::atomic<std::uint64_t> lateDeliveries_ {0};
    std::atomic<std::uint64_t> unmatched_ {0};
    std::atomic<bool> hasCpuClock_ {false};
    std::atomic<clockid_t> cpuClock_ {};
};

// Counts the paints of a trace view.
class PaintCounter : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
    std::uint64_t paints = 0;
};

void runEventLoop(std::chrono::milliseconds time)
{
    QEventLoop loop;
    QTimer::singleShot(time, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

double nearestRank(const std::vector<std::int64_t>& sorted, double q)
{
    if (sorted.empty())
        return 0.0;
    const std::size_t rank = static_cast<std::size_t>(std::ceil(q * double(sorted.size())));
    return double(sorted[std::clamp<std::size_t>(rank, 1, sorted.size()) - 1]);
}

// The running set-up, made by the first run and kept for the later ones.
class Rig {
public:
    // Empty when everything runs; else what went wrong.
    std::string start()
    {
        tsl::UserDefaults::standard().setBool(false, tsl::kLoopbackFreeRunningKey);
        controller_ = std::make_unique<ZEVODeviceSetupWindowController>();
        delegate_.setupController = controller_.get();
        tsl::AudioHardware::instance().flushNotifications();
        runEventLoop(std::chrono::milliseconds(20));

        const auto list = controller_->getDeviceList();
        const std::int32_t index = ZEVODeviceSetupWindowController::hasDeviceWithUID(tsl::kLoopbackDeviceUID, list);
        if (index < 0)
            return "no built-in loopback device";
        device_ = list[static_cast<std::size_t>(index)];
        device_->StopIO();
        if (device_->nominalSampleRate() != kRate)
            device_->setNominalSampleRate(kRate);
        if (device_->deviceIOBufferSize() != kBlockFrames)
            device_->setDeviceIOBufferSize(kBlockFrames);
        if (device_->nominalSampleRate() != kRate || device_->deviceIOBufferSize() != kBlockFrames)
            return "the loopback device does not take 48 kHz and 512 frames";
        const std::vector<ZEVODeviceChannel*> inputs = device_->inputChannels();
        const std::vector<ZEVODeviceChannel*> outputs = device_->outputChannels();
        if (inputs.size() < kWindows || outputs.size() < kWindows)
            return "the loopback device has fewer than 8 channels";

        for (std::uint32_t k = 0; k < kWindows; ++k) {
            auto window = std::make_unique<ZEVOFFTWinController>("FFT " + std::to_string(k + 1));
            window->setContainer(nullptr, "FFTAnalyzers");
            delegate_.add(window.get());
            window->showWindow(nullptr);
            window->setSelectedDevice(device_);
            window->setSelectedChannels({inputs[k]});
            ZEVOFFTToolControls* c = window->controls();
            c->setSpectralLinesText(kLines);
            c->spectralLinesComboBoxAction();
            c->windowingPopup()->setCurrentIndex(kHannWindow);
            c->windowingPopupAction();
            c->averagingPopup()->setCurrentIndex(0);
            c->averagingPopupAction();
            c->overlapTextField()->setText(QString::fromUtf8(kOverlap));
            c->overlapTextFieldAction();
            if (c->FFTLength() != kFFTLength)
                return "4096 lines gave an FFT length of " + std::to_string(c->FFTLength());
            if (window->numSelectedLiveSources() != 1 || window->dataChannels().empty()
                || window->dataChannels().front()->sourceChannel() != inputs[k])
                return "window " + std::to_string(k + 1) + " is not on its input alone";
            window->traceView()->installEventFilter(&paintCounter_);
            windows_.push_back(std::move(window));
        }

        for (std::uint32_t k = 0; k < kWindows; ++k) {
            sines_.push_back(std::make_unique<tsl::test::SineSource>());
            outputs[k]->addDataSource(sines_.back().get());
        }
        outputs[0]->addDataDestination(&clock_);
        for (std::uint32_t k = 0; k < kWindows; ++k) {
            probes_.push_back(std::make_unique<RedrawProbe>(windows_[k].get(), &clock_));
            inputs[k]->addDataDestination(probes_.back().get());
        }
        if (std::string wrong = checkProbeOrder(); !wrong.empty())
            return wrong;

        // From the device's first cycle on, so that the frame counts of the
        // probes and the cycles of the clock agree.
        controller_->StartDeviceIO(index);
        if (!device_->deviceIsRunning())
            return "the loopback device did not start";
        for (auto& window : windows_)
            window->setToolIsRunning(true);
        for (auto& window : windows_)
            if (!window->toolIsRunning())
                return "a window did not start";
        const bool drawing = tsl::test::waitFor(
            [&] {
                return std::all_of(windows_.begin(), windows_.end(),
                                   [](const auto& w) { return w->drawnCycles() >= 3; });
            },
            std::chrono::seconds(10));
        if (!drawing)
            return "the windows draw no spectra";
        if (!presenter_.alerts.empty())
            return "an alert came up: " + presenter_.alerts.front().title;
        if (!presenter_.sheets.empty())
            return "a sheet came up: " + presenter_.sheets.front().title;
        return checkProbeOrder();
    }

    void stop()
    {
        if (controller_)
            controller_->StopAllDevices();
        for (auto& window : windows_)
            window->closeModule(&delegate_);
        windows_.clear();
        if (device_) {
            const std::vector<ZEVODeviceChannel*> inputs = device_->inputChannels();
            const std::vector<ZEVODeviceChannel*> outputs = device_->outputChannels();
            for (std::size_t k = 0; k < probes_.size() && k < inputs.size(); ++k) {
                inputs[k]->removeDataDestination(probes_[k].get());
                inputs[k]->waitForReaders();
            }
            for (std::size_t k = 0; k < sines_.size() && k < outputs.size(); ++k) {
                outputs[k]->removeDataSource(sines_[k].get());
                outputs[k]->waitForReaders();
            }
            if (!outputs.empty()) {
                outputs[0]->removeDataDestination(&clock_);
                outputs[0]->waitForReaders();
            }
        }
        probes_.clear();
        sines_.clear();
        delegate_.setupController = nullptr;
        device_ = nullptr;
        controller_.reset();
        tsl::AudioHardware::instance().flushNotifications();
        runEventLoop(std::chrono::milliseconds(20));
    }

    // One run of the benchmark: what came before is dropped.
    void beginRun()
    {
        latencies_.clear();
        for (auto& probe : probes_)
            probe->latencies.drain([](std::int64_t) {});
        drawnAtStart_ = drawnCycles();
        paintsAtStart_ = paintCounter_.paints;
        lateAtStart_ = lateDeliveries();
        unmatchedAtStart_ = unmatched();
        hasWorkerClock_ = probes_.front()->cpuClock(workerClock_);
        workerCpuAtStart_ = hasWorkerClock_ ? cpuSeconds(workerClock_) : 0.0;
        mainCpuAtStart_ = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        wallAtStart_ = nowNs();
    }

    void runSlice()
    {
        runEventLoop(kSlice);
        collect();
    }

    // Empty when the measurement holds; else why not.
    std::string endRun(benchmark::State& state)
    {
        collect();
        const double wall = double(nowNs() - wallAtStart_) * 1e-9;
        const double workerCpu = hasWorkerClock_ ? cpuSeconds(workerClock_) - workerCpuAtStart_ : 0.0;
        const double mainCpu = cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - mainCpuAtStart_;
        if (std::string wrong = checkProbeOrder(); !wrong.empty())
            return wrong;
        // Every probe has had every cycle but the last few: the frame counts
        // still line up with the clock's cycles.
        const std::uint64_t clockFrames = clock_.cycles() * std::uint64_t(clock_.framesPerCycle());
        for (const auto& probe : probes_)
            if (probe->frames() > clockFrames || clockFrames - probe->frames() > 16 * kBlockFrames)
                return "a probe's frames no longer line up with the I/O cycles";
        if (latencies_.empty())
            return "no redraw measured";

        std::sort(latencies_.begin(), latencies_.end());
        state.counters["latency_p50_ms"] = nearestRank(latencies_, 0.50) * 1e-6;
        state.counters["latency_p99_ms"] = nearestRank(latencies_, 0.99) * 1e-6;
        state.counters["worker_cpu_pct"] = hasWorkerClock_ && wall > 0 ? 100.0 * workerCpu / wall : 0.0;
        state.counters["redraws_per_s"] = wall > 0 ? double(drawnCycles() - drawnAtStart_) / wall : 0.0;
        state.counters["main_cpu_pct"] = wall > 0 ? 100.0 * mainCpu / wall : 0.0;
        state.counters["paints_per_s"] = wall > 0 ? double(paintCounter_.paints - paintsAtStart_) / wall : 0.0;
        state.counters["samples"] = double(latencies_.size());
        state.counters["late_deliveries"] = double(lateDeliveries() - lateAtStart_);
        state.counters["unmatched"] = double(unmatched() - unmatchedAtStart_);
        return {};
    }

private:
    void collect()
    {
        for (auto& probe : probes_)
            probe->latencies.drain([this](std::int64_t ns) { latencies_.push_back(ns); });
    }

    // Each probe must come right after its window on the input, or it
    // would time the wrong block.
    std::string checkProbeOrder() const
    {
        const std::vector<ZEVODeviceChannel*> inputs = device_->inputChannels();
        for (std::uint32_t k = 0; k < probes_.size(); ++k) {
            const ZEVODeviceChannel* input = inputs[k];
            std::int64_t window = -1, probe = -1;
            for (std::uint32_t i = 0; i < input->numDestinations(); ++i) {
                if (input->destinationAtIndex(i) == windows_[k].get())
                    window = i;
                if (input->destinationAtIndex(i) == probes_[k].get())
                    probe = i;
            }
            if (window < 0 || probe != window + 1)
                return "the probe of window " + std::to_string(k + 1) + " does not follow it on its input";
        }
        return {};
    }

    std::uint64_t drawnCycles() const
    {
        std::uint64_t drawn = 0;
        for (const auto& window : windows_)
            drawn += window->drawnCycles();
        return drawn;
    }
    std::uint64_t lateDeliveries() const
    {
        std::uint64_t late = 0;
        for (const auto& probe : probes_)
            late += probe->lateDeliveries();
        return late;
    }
    std::uint64_t unmatched() const
    {
        std::uint64_t count = 0;
        for (const auto& probe : probes_)
            count += probe->unmatched();
        return count;
    }

    // No dialog may stop the run: an alert is answered with its last
    // button, a sheet never is; both are noted.
    tsl::test::TestDelegate delegate_;
    tsl::test::ScriptedPresenter presenter_;
    std::unique_ptr<ZEVODeviceSetupWindowController> controller_;
    ZEVODeviceChannelSetup* device_ = nullptr;
    std::vector<std::unique_ptr<ZEVOFFTWinController>> windows_;
    std::vector<std::unique_ptr<tsl::test::SineSource>> sines_;
    CycleClock clock_;
    std::vector<std::unique_ptr<RedrawProbe>> probes_;
    PaintCounter paintCounter_;

    std::vector<std::int64_t> latencies_;
    std::uint64_t drawnAtStart_ = 0;
    std::uint64_t paintsAtStart_ = 0;
    std::uint64_t lateAtStart_ = 0;
    std::uint64_t unmatchedAtStart_ = 0;
    bool hasWorkerClock_ = false;
    clockid_t workerClock_ {};
    double workerCpuAtStart_ = 0.0;
    double mainCpuAtStart_ = 0.0;
    std::int64_t wallAtStart_ = 0;
};

std::unique_ptr<Rig> gRig;
std::string gRigProblem;
// The benchmark library may keep the message's pointer.
std::string gRunProblem;

void BM_EightAnalyzers8192(benchmark::State& state)
{
    if (!gRig && gRigProblem.empty()) {
        gRig = std::make_unique<Rig>();
        gRigProblem = gRig->start();
    }
    if (!gRigProblem.empty()) {
        state.SkipWithError(gRigProblem.c_str());
        return;
    }
    gRig->beginRun();
    for (auto _ : state)
        gRig->runSlice();
    gRunProblem = gRig->endRun(state);
    if (!gRunProblem.empty())
        state.SkipWithError(gRunProblem.c_str());
}
BENCHMARK(BM_EightAnalyzers8192)->Unit(benchmark::kMillisecond)->UseRealTime();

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
    if (gRig)
        gRig->stop();
    gRig.reset();
    benchmark::Shutdown();
    return 0;
}
