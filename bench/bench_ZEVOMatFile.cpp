// Time to file of one channel export: a structure with "Parameters" and a
// "Data" structure holding 1 000 000 single-precision samples, built and
// written atomically (temporary file, sync, rename) into a temporary folder.

#include "TempDir.h"
#include "ZEVOMatFile.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <exception>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace {

using E = ZEVOMatDataElement;

// The span only points into the vector and copies nothing. For the temporaries passed in fill() it
// is valid until the end of that addNumericArray statement, no longer.
template <typename T> std::span<const std::byte> bytes(const std::vector<T>& v) { return std::as_bytes(std::span(v)); }

void fill(ZEVOMatFile& file, const std::vector<float>& samples)
{
    file.setDescriptiveText(
        "Created by Tessaline, version 1.0.0 (rev. 1), on Monday, January 05, 2026 at 09:41:07 AM.\n");
    ZEVOMatStructDataElement* top = file.getNewStructureWithName("Input_1");
    auto params = std::make_unique<ZEVOMatStructDataElement>("Parameters");
    params->addCharacterVector("ProjectName", "Bench");
    params->addCharacterVector("DeviceName", "Tessaline Loopback");
    params->addCharacterVector("ChannelLabel", "Input 1");
    params->addCharacterVector("Units", "Pa");
    params->addNumericArray("Sensitivity", {1, 1}, bytes(std::vector<double> {0.05}), {}, E::miDOUBLE);
    params->addNumericArray("SampleRate", {1, 1}, bytes(std::vector<double> {48000}), {}, E::miDOUBLE);
    params->addNumericArray("SamplePeriod", {1, 1}, bytes(std::vector<double> {1.0 / 48000}), {}, E::miDOUBLE);
    // The move gives params away, so every parameter has to be added before this line.
    top->addStructure(std::move(params));
    auto data = std::make_unique<ZEVOMatStructDataElement>("Data");
    data->addNumericArray("Time", {1, 1}, bytes(std::vector<double> {0}), {}, E::miDOUBLE);
    // One row of n columns; the dimension is 32-bit, so a larger benchmark argument must stay
    // below 2^31 samples.
    data->addNumericArray("Amplitude", {1, static_cast<std::int32_t>(samples.size())}, bytes(samples), {}, E::miSINGLE);
    top->addStructure(std::move(data));
}

void ChannelExport(benchmark::State& state)
{
    const auto n = static_cast<std::size_t>(state.range(0));
    std::vector<float> samples(n);
    // A ramp repeating every 1000 samples: i = 0 gives -0.5, i = 999 gives 0.499.
    for (std::size_t i = 0; i < n; ++i)
        samples[i] = static_cast<float>(i % 1000) * 1e-3f - 0.5f;

    // Optional, so that construction can sit inside the try block while the folder outlives it and
    // lasts through the timed loop.
    std::optional<tsl::test::TempDir> dir;
    try {
        dir.emplace("tessaline-bench-mat");
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    const std::string path = *dir / "Input 1.mat";
    // Building the structure is timed along with the write. The path stays the same, so from the
    // second iteration on each write replaces an existing file.
    for (auto _ : state) {
        ZEVOMatFile file;
        fill(file, samples);
        std::string error;
        if (!file.writeMatFile(path, ZEVOMatFile::AtomicWrite, &error)) {
            state.SkipWithError(error.c_str());
            break;
        }
    }
    // Counts sample data only, 4 000 000 bytes per iteration at n = 1 000 000, without names,
    // parameters or headers.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(n * sizeof(float)));
}

} // namespace

// Wall-clock time, because waiting for the disk during the sync uses hardly any CPU time.
BENCHMARK(ChannelExport)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
