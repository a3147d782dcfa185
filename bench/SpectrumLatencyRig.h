#pragma once
// The end-to-end latency rig of the spectrum windows: eight windows of one
// tool on the eight inputs of the built-in "Tessaline Loopback" at 48 kHz,
// real-time paced, each with 4096 lines (8192-point FFTs), Hann window, no
// averaging and half overlap, each input looping back a 1 kHz sine. A tool
// comes in as a class with its window type and how to reach it:
//   using Window;  kWindowName, kContainer;
//   selectInput(Window&, ZEVODeviceChannel*), isOnInputAlone(...),
//   redraws(const Window&)  the window's redraw count, stepped on the worker
//       thread while the window takes the block that brought the redraw,
//   view(const Window&)  the widget whose paints are counted.
//
// How it is measured, without hooks in the tool (CycleTiming.h): a data
// source on output 1 notes the time of each I/O cycle inside the callback,
// before the cycle's input is stored; beside each window a destination on
// the same input, registered after it, is called on the worker thread just
// after the window took the block. Counting frames from the device's start,
// lost ones included, gives the cycle of the newest delivered block, and a
// step of the window's redraw count means the window redrew while it took
// this block. With 512-frame blocks and a hop of 4096 frames every spectrum
// ends exactly at a block's end. When the bench ends, every frame the
// callback brought must have reached each probe or been reported lost; else
// it says so and exits with status 1.
//
// Counters:
//   latency_p50_ms, latency_p99_ms  from the I/O callback that brought the
//       last block of a spectrum into the input to the window's redraw for
//       that spectrum (the windows share the device's worker, so a window's
//       latency holds the analyses of those served before it in the same
//       pass);
//   worker_cpu_pct  CPU time of that worker thread, which delivers the
//       blocks and runs every window's analysis, over wall time (100 is one
//       core);
//   redraws_per_s   redraws of all eight windows together;
//   main_cpu_pct, paints_per_s  the main thread and the views' paints;
//   samples, unmatched  latencies measured, and redraws whose block had no
//       cycle time (should stay 0);
//   late_deliveries, most_blocks_per_delivery, longest_wait_ms  deliveries
//       that carried more than one I/O block (the worker fell behind; one
//       late pass counts once at each of the eight inputs), the most blocks
//       one carried, and the longest a delivery's oldest block waited for
//       the worker;
//   lost_frames, device_lost_frames, fewest_blocks_behind  frames the
//       device reported lost to the windows' inputs (summed over the eight),
//       every frame the device counts lost (its lostFrames, clock slips
//       included), and the fewest blocks the windows were behind the
//       callback right after a delivery (0 or 1 whenever the worker catches
//       up; higher only if blocks vanished uncounted).
// A late delivery is a figure, not a failure: the run goes on. It stops only
// when a probe has more frames than the device's cycles brought, where its
// latencies would be matched to the wrong cycles.
// Uses QT_QPA_PLATFORM=offscreen when there is no display.

#include "AudioHardware.h"
#include "CycleTiming.h"
#include "LoopbackOnlyProcess.h"
#include "LoopbackSettings.h"
#include "SineSource.h"
#include "UserDefaults.h"
#include "WindowTestSupport.h"
#include "ZEVODataProtocols.h"
#include "ZEVODeviceChannel.h"
#include "ZEVODeviceChannelSetup.h"
#include "ZEVODeviceIOEngine.h"
#include "ZEVODeviceSetupWindowController.h"
#include "ZEVOFFTToolControls.h"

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

namespace latencybench {

constexpr std::uint32_t kWindows = 8;
constexpr double kRate = 48000.0;
constexpr std::uint32_t kBlockFrames = 512;
constexpr const char* kLines = "4096";
constexpr std::uint32_t kFFTLength = 8192;
constexpr int kHannWindow = 5;
constexpr const char* kOverlap = "50";
constexpr auto kSlice = std::chrono::milliseconds(500);

inline double cpuSeconds(clockid_t clock)
{
    timespec t {};
    if (clock_gettime(clock, &t) != 0)
        return 0.0;
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The analysis every window of the rig runs; empty when it took, else why not.
inline std::string chooseAnalysis(ZEVOFFTToolControls* c)
{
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
    return {};
}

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
template <class Tool> class RedrawProbe : public ZEVODataDestination {
public:
    RedrawProbe(const typename Tool::Window* window, const tsl::test::CycleClock* clock)
        : tally(*clock),
          window_(window),
          clock_(clock)
    {
    }

    void setData(const float* data, ZEVODeviceChannel* channel, int length, int stride) override
    {
        const std::int64_t now = tsl::test::steadyNowNs();
        if (!hasCpuClock_.load(std::memory_order_relaxed)) {
            clockid_t id {};
            if (pthread_getcpuclockid(pthread_self(), &id) == 0) {
                cpuClock_.store(id, std::memory_order_relaxed);
                hasCpuClock_.store(true, std::memory_order_release);
            }
        }
        tally.setData(data, channel, length, stride);
        const std::uint64_t drawn = Tool::redraws(*window_);
        if (drawn == lastDrawn_)
            return;
        lastDrawn_ = drawn;
        std::int64_t entered = 0;
        std::uint64_t cycle = 0;
        if (!tally.newestCycle(cycle) || !clock_->timeOfCycle(cycle, entered)) {
            unmatched_.fetch_add(1, std::memory_order_relaxed);
            return;
        }
        latencies.push(now - entered);
    }
    void dataDropped(ZEVODeviceChannel* channel, std::uint64_t frames) override { tally.dataDropped(channel, frames); }

    bool cpuClock(clockid_t& id) const
    {
        if (!hasCpuClock_.load(std::memory_order_acquire))
            return false;
        id = cpuClock_.load(std::memory_order_relaxed);
        return true;
    }
    std::uint64_t unmatched() const { return unmatched_.load(std::memory_order_relaxed); }

    tsl::test::DeliveryTally tally;
    LatencyQueue latencies;

private:
    const typename Tool::Window* window_;
    const tsl::test::CycleClock* clock_;
    std::uint64_t lastDrawn_ = 0;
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

inline void runEventLoop(std::chrono::milliseconds time)
{
    QEventLoop loop;
    QTimer::singleShot(time, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

inline double nearestRank(const std::vector<std::int64_t>& sorted, double q)
{
    if (sorted.empty())
        return 0.0;
    const std::size_t rank = static_cast<std::size_t>(std::ceil(q * double(sorted.size())));
    return double(sorted[std::clamp<std::size_t>(rank, 1, sorted.size()) - 1]);
}

// The running set-up, made by the first run and kept for the later ones.
template <class Tool> class Rig {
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
            auto window = std::make_unique<typename Tool::Window>(Tool::kWindowName + std::to_string(k + 1));
            window->setContainer(nullptr, Tool::kContainer);
            delegate_.add(window.get());
            window->showWindow(nullptr);
            window->setSelectedDevice(device_);
            Tool::selectInput(*window, inputs[k]);
            if (std::string wrong = chooseAnalysis(window->controls()); !wrong.empty())
                return wrong;
            if (!Tool::isOnInputAlone(*window, inputs[k]))
                return "window " + std::to_string(k + 1) + " is not on its input alone";
            Tool::view(*window)->installEventFilter(&paintCounter_);
            windows_.push_back(std::move(window));
        }

        for (std::uint32_t k = 0; k < kWindows; ++k) {
            sines_.push_back(std::make_unique<tsl::test::SineSource>());
            outputs[k]->addDataSource(sines_.back().get());
        }
        outputs[0]->addDataSource(&clock_);
        for (std::uint32_t k = 0; k < kWindows; ++k) {
            probes_.push_back(std::make_unique<RedrawProbe<Tool>>(windows_[k].get(), &clock_));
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
                                   [](const auto& w) { return Tool::redraws(*w) >= 3; });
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

    // Empty when every frame the callback brought reached each probe or
    // was reported lost to it; else what went missing.
    std::string stop()
    {
        std::string missing;
        if (controller_)
            controller_->StopAllDevices();
        if (device_) {
            device_->ioEngine().drain();
            for (std::size_t k = 0; k < probes_.size(); ++k)
                if (probes_[k]->tally.frames() != clock_.frames())
                    missing = "window " + std::to_string(k + 1) + "'s input got "
                        + std::to_string(probes_[k]->tally.frames()) + " frames, delivered or reported lost, of the "
                        + std::to_string(clock_.frames()) + " its device's cycles brought";
        }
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
                outputs[0]->removeDataSource(&clock_);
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
        return missing;
    }

    // One run of the benchmark: what came before is dropped.
    void beginRun()
    {
        latencies_.clear();
        for (auto& probe : probes_)
            probe->latencies.drain([](std::int64_t) {});
        drawnAtStart_ = drawnCycles();
        paintsAtStart_ = paintCounter_.paints;
        lateAtStart_ = sumOverProbes(&tsl::test::DeliveryTally::lateDeliveries);
        droppedAtStart_ = sumOverProbes(&tsl::test::DeliveryTally::droppedFrames);
        unmatchedAtStart_ = unmatched();
        deviceLostAtStart_ = device_->losses().lostFrames();
        for (auto& probe : probes_)
            probe->tally.takeExtremes();
        hasWorkerClock_ = probes_.front()->cpuClock(workerClock_);
        workerCpuAtStart_ = hasWorkerClock_ ? cpuSeconds(workerClock_) : 0.0;
        mainCpuAtStart_ = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        wallAtStart_ = tsl::test::steadyNowNs();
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
        const double wall = double(tsl::test::steadyNowNs() - wallAtStart_) * 1e-9;
        const double workerCpu = hasWorkerClock_ ? cpuSeconds(workerClock_) - workerCpuAtStart_ : 0.0;
        const double mainCpu = cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - mainCpuAtStart_;
        if (std::string wrong = checkProbeOrder(); !wrong.empty())
            return wrong;
        for (const auto& probe : probes_)
            if (probe->tally.framesAheadOfClock() > 0)
                return "a probe counted more frames than the device's cycles brought";
        tsl::test::DeliveryTally::Extremes extremes;
        for (auto& probe : probes_) {
            const tsl::test::DeliveryTally::Extremes e = probe->tally.takeExtremes();
            extremes.mostCyclesInADelivery = std::max(extremes.mostCyclesInADelivery, e.mostCyclesInADelivery);
            extremes.longestWaitNs = std::max(extremes.longestWaitNs, e.longestWaitNs);
            extremes.smallestLagFrames = std::min(extremes.smallestLagFrames, e.smallestLagFrames);
        }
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
        state.counters["unmatched"] = double(unmatched() - unmatchedAtStart_);
        state.counters["late_deliveries"] =
            double(sumOverProbes(&tsl::test::DeliveryTally::lateDeliveries) - lateAtStart_);
        state.counters["most_blocks_per_delivery"] = double(extremes.mostCyclesInADelivery);
        state.counters["longest_wait_ms"] = double(extremes.longestWaitNs) * 1e-6;
        state.counters["lost_frames"] =
            double(sumOverProbes(&tsl::test::DeliveryTally::droppedFrames) - droppedAtStart_);
        state.counters["device_lost_frames"] = double(device_->losses().lostFrames() - deviceLostAtStart_);
        state.counters["fewest_blocks_behind"] = extremes.smallestLagFrames == tsl::test::DeliveryTally::kNoLag
            ? -1.0
            : double(extremes.smallestLagFrames) / double(kBlockFrames);
        return {};
    }

    const typename Tool::Window& window(std::size_t k) const { return *windows_[k]; }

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
            drawn += Tool::redraws(*window);
        return drawn;
    }
    std::uint64_t sumOverProbes(std::uint64_t (tsl::test::DeliveryTally::*figure)() const) const
    {
        std::uint64_t sum = 0;
        for (const auto& probe : probes_)
            sum += (probe->tally.*figure)();
        return sum;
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
    std::vector<std::unique_ptr<typename Tool::Window>> windows_;
    std::vector<std::unique_ptr<tsl::test::SineSource>> sines_;
    tsl::test::CycleClock clock_;
    std::vector<std::unique_ptr<RedrawProbe<Tool>>> probes_;
    PaintCounter paintCounter_;

    std::vector<std::int64_t> latencies_;
    std::uint64_t drawnAtStart_ = 0;
    std::uint64_t paintsAtStart_ = 0;
    std::uint64_t lateAtStart_ = 0;
    std::uint64_t droppedAtStart_ = 0;
    std::uint64_t deviceLostAtStart_ = 0;
    std::uint64_t unmatchedAtStart_ = 0;
    bool hasWorkerClock_ = false;
    clockid_t workerClock_ {};
    double workerCpuAtStart_ = 0.0;
    double mainCpuAtStart_ = 0.0;
    std::int64_t wallAtStart_ = 0;
};

// One tool's benchmark: the rig made by the first run and kept for the
// later ones, stopped and checked when the benchmarks are done.
template <class Tool> class LatencyBench {
public:
    // The slices of one run; false (the run skipped with why) when the rig
    // or the run failed.
    bool run(benchmark::State& state)
    {
        if (!rig_ && rigProblem_.empty()) {
            rig_ = std::make_unique<Rig<Tool>>();
            rigProblem_ = rig_->start();
        }
        if (!rigProblem_.empty()) {
            state.SkipWithError(rigProblem_.c_str());
            return false;
        }
        rig_->beginRun();
        for (auto _ : state)
            rig_->runSlice();
        runProblem_ = rig_->endRun(state);
        if (!runProblem_.empty()) {
            state.SkipWithError(runProblem_.c_str());
            return false;
        }
        return true;
    }
    const Rig<Tool>& rig() const { return *rig_; }

    int main(int argc, char** argv, const char* program)
    {
        if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("QT_QPA_PLATFORM"))
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
        tsl::test::useLoopbackOnlyProcess();
        QApplication app(argc, argv);
        benchmark::Initialize(&argc, argv);
        if (benchmark::ReportUnrecognizedArguments(argc, argv))
            return 1;
        benchmark::RunSpecifiedBenchmarks();
        const std::string missing = rig_ ? rig_->stop() : std::string();
        rig_.reset();
        benchmark::Shutdown();
        if (!missing.empty()) {
            std::fprintf(stderr, "%s: %s\n", program, missing.c_str());
            return 1;
        }
        return 0;
    }

private:
    std::unique_ptr<Rig<Tool>> rig_;
    std::string rigProblem_;
    // The benchmark library may keep the message's pointer.
    std::string runProblem_;
};

} // namespace latencybench
