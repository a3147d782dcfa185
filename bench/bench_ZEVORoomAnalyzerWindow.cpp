// The room analyzer's window on a 4 s, 48 kHz noisy decay: a bandwidth
// switch and a change of the decay limits, each up to the redrawn plot,
// information text and table, against the engine's own passes for the same
// change, measured in the same run. Goal: each within 2 times the engine's
// passes (the counter "vs_engine").

#include "BenchGLSupport.h"

#include "AudioFileWriter.h"
#include "ZEVORoomAnalyzer.h"
#include "ZEVORoomAnalyzerWinController.h"

#include <benchmark/benchmark.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <functional>
#include <random>
#include <vector>

namespace {

constexpr double kRate = 48000.0;

const std::vector<float>& response()
{
    static const std::vector<float> x = [] {
        std::mt19937 generator(3);
        std::normal_distribution<double> gauss(0.0, 1.0);
        std::vector<float> v(std::size_t(4 * kRate));
        for (std::size_t i = 0; i < v.size(); ++i)
            v[i] =
                float(0.5 * std::exp(-6.9078 * double(i) / kRate / 1.2) * gauss(generator) + 1e-4 * gauss(generator));
        return v;
    }();
    return x;
}

// The response as a file the window opens.
const std::string& responseFile()
{
    static const std::string path = [] {
        const std::string p = QDir::tempPath().toStdString() + "/bench_room_window_"
            + std::to_string(QCoreApplication::applicationPid()) + ".wav";
        tsl::AudioFileWriter writer(p, {tsl::AudioFileType::WAVE, tsl::AudioSampleFormat::Float32, kRate, 1});
        writer.write(response().data(), std::int64_t(response().size()));
        return p;
    }();
    return path;
}

// The processor time of the whole process, its drawing threads with it: on
// a shared machine the wall clock also counts the waits for a free core,
// which come and go between the window's passes and the engine's.
double secondsOf(const std::function<void()>& work)
{
    const auto now = [] {
        timespec t {};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
    };
    const double start = now();
    work();
    return now() - start;
}

// The median of a few runs, seconds.
double median(const std::function<void()>& work)
{
    std::vector<double> runs;
    for (int i = 0; i < 5; ++i)
        runs.push_back(secondsOf(work));
    std::sort(runs.begin(), runs.end());
    return runs[runs.size() / 2];
}

void engineWithResponse(ZEVORoomAnalyzer& engine)
{
    engine.roomResponse().responseData().setSamples(response().data(), response().size());
    engine.roomResponse().setNominalSampleRate(kRate);
    engine.computeFilteredIRs();
    engine.computeRoomParameters();
}

double engineBandwidthSwitch()
{
    ZEVORoomAnalyzer engine;
    engineWithResponse(engine);
    std::int64_t bandwidth = 0;
    return median([&] {
        bandwidth = 1 - bandwidth;
        engine.setFilterBandwidth(bandwidth);
        engine.computeFilteredIRs();
        engine.computeRoomParameters();
    });
}

double engineDecayLimits()
{
    ZEVORoomAnalyzer engine;
    engine.setFilterBandwidth(1);
    engineWithResponse(engine);
    std::int64_t left = 0;
    return median([&] {
        engine.setDecayIntegralLeftIndex(left = left ? 0 : 4800);
        engine.setDecayIntegralRightIndex(std::int64_t(response().size()) - 1);
        engine.setDetectDecayIntegralRightIndex(false);
        engine.computeRoomParameters();
    });
}

std::unique_ptr<ZEVORoomAnalyzerWinController> window()
{
    auto w = std::make_unique<ZEVORoomAnalyzerWinController>("Room Analyzer");
    w->showWindow(nullptr);
    w->selectSource(2);
    w->loadIRFromAudioFile(responseFile());
    QCoreApplication::processEvents();
    return w;
}

void BM_WindowBandwidthSwitch(benchmark::State& state)
{
    auto w = window();
    const double reference = engineBandwidthSwitch();
    int bandwidth = 0;
    double seconds = 0.0;
    for (auto _ : state) {
        bandwidth = 1 - bandwidth;
        seconds += secondsOf([&] {
            w->setFilterBandwidth(bandwidth);
            QCoreApplication::processEvents();
        });
    }
    state.counters["vs_engine"] = seconds / double(state.iterations()) / reference;
}

void BM_WindowDecayLimitChange(benchmark::State& state)
{
    auto w = window();
    w->setFilterBandwidth(1);
    // The selection sets the limits, so each new edge is a new analysis.
    for (QCheckBox* box : w->findChildren<QCheckBox*>())
        if (box->text() == QLatin1String("Selection sets decay limits"))
            box->click();
    const double reference = engineDecayLimits();
    bool later = false;
    double seconds = 0.0;
    for (auto _ : state) {
        later = !later;
        seconds += secondsOf([&] {
            w->setDataSelectionLeftEdgeTime(later ? 0.1 : 0.0);
            QCoreApplication::processEvents();
        });
    }
    state.counters["vs_engine"] = seconds / double(state.iterations()) / reference;
}

} // namespace

BENCHMARK(BM_WindowBandwidthSwitch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowDecayLimitChange)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    const int result = benchgl::runWithDisplay(argc, argv, "bench_ZEVORoomAnalyzerWindow");
    std::remove(responseFile().c_str());
    return result;
}
