// Real forward transforms of ZEVOKissFFT beside FFTW (double, r2c, planned
// with FFTW_MEASURE) at the lengths the analysers use. After the runs a table
// gives our time per transform divided by FFTW's, best run of each.
//
// "flops" follows FFTW's convention for real transforms, 2.5 N log2 N per
// transform, so the figures compare with published FFTW numbers.

#include "TestSignals.h"
#include "ZEVOKissFFT.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

void setCounters(benchmark::State& state, int n)
{
    const double iterations = static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["flops"] =
        benchmark::Counter(iterations * 2.5 * n * std::log2(static_cast<double>(n)), benchmark::Counter::kIsRate);
}

// FFTW's plan for one length, with aligned buffers; FFTW_MEASURE overwrites
// the input while planning, so the signal is written afterwards.
struct FFTWReal {
    explicit FFTWReal(int n)
        : in(fftw_alloc_real(static_cast<size_t>(n))),
          out(fftw_alloc_complex(static_cast<size_t>(n / 2 + 1))),
          plan(fftw_plan_dft_r2c_1d(n, in, out, FFTW_MEASURE))
    {
        const auto x = tsl::test::uniformNoise<double>(std::size_t(n), 1.0, 12345u);
        std::copy(x.begin(), x.end(), in);
    }
    ~FFTWReal()
    {
        fftw_destroy_plan(plan);
        fftw_free(out);
        fftw_free(in);
    }
    FFTWReal(const FFTWReal&) = delete;
    FFTWReal& operator=(const FFTWReal&) = delete;

    double* in;
    fftw_complex* out;
    fftw_plan plan;
};

void BM_KissFFTReal(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    ZEVOKissFFT fft;
    if (!fft.ZEVOKissFFTSetup(n, false, true)) {
        state.SkipWithError("real plan rejected");
        return;
    }
    const auto in = tsl::test::uniformNoise<double>(std::size_t(n), 1.0, 12345u);
    std::vector<ZEVOKissFFT::Complex> out(static_cast<size_t>(n / 2 + 1));

    // Timing a wrong transform would be meaningless: check against FFTW once.
    {
        FFTWReal ref(n);
        fftw_execute(ref.plan);
        fft.ZEVOKissFFTreal(in.data(), out.data());
        double err = 0, scale = 0;
        for (int k = 0; k <= n / 2; ++k) {
            const std::complex<double> r(ref.out[k][0], ref.out[k][1]);
            err = std::max(err, std::abs(out[k] - r));
            scale = std::max(scale, std::abs(r));
        }
        if (err > 1e-9 * scale) {
            state.SkipWithError("result differs from FFTW");
            return;
        }
    }

    for (auto _ : state) {
        fft.ZEVOKissFFTreal(in.data(), out.data());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    setCounters(state, n);
}

void BM_FFTWReal(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    FFTWReal fft(n);
    for (auto _ : state) {
        fftw_execute(fft.plan);
        benchmark::DoNotOptimize(fft.out);
        benchmark::ClobberMemory();
    }
    setCounters(state, n);
}

BENCHMARK(BM_KissFFTReal)->RangeMultiplier(2)->Range(1024, 65536);
BENCHMARK(BM_FFTWReal)->RangeMultiplier(2)->Range(1024, 65536);

// Passes every report on to the usual display reporter and keeps the best
// time per transform of each benchmark and length for the closing table.
class RatioReporter : public benchmark::BenchmarkReporter {
public:
    explicit RatioReporter(benchmark::BenchmarkReporter* display) : display_(display) {}

    bool ReportContext(const Context& context) override { return display_->ReportContext(context); }

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred || run.iterations == 0)
                continue;
            const double perCall = run.real_accumulated_time / static_cast<double>(run.iterations);
            auto& slot = best_[run.run_name.function_name][std::stoi(run.run_name.args)];
            slot = slot == 0 ? perCall : std::min(slot, perCall);
        }
        display_->ReportRuns(runs);
    }

    void Finalize() override { display_->Finalize(); }

    void printRatios(std::FILE* out) const
    {
        const auto kiss = best_.find("BM_KissFFTReal");
        const auto fftw = best_.find("BM_FFTWReal");
        if (kiss == best_.end() || fftw == best_.end())
            return;
        std::fprintf(out, "\n%8s %14s %14s %12s\n", "N", "KISS us", "FFTW us", "KISS/FFTW");
        for (const auto& [n, ours] : kiss->second) {
            const auto other = fftw->second.find(n);
            if (other == fftw->second.end())
                continue;
            std::fprintf(out, "%8d %14.3f %14.3f %12.2f\n", n, ours * 1e6, other->second * 1e6, ours / other->second);
        }
    }

private:
    benchmark::BenchmarkReporter* display_; // owned by the benchmark library
    std::map<std::string, std::map<int, double>> best_;
};

} // namespace

int main(int argc, char** argv)
{
    // With JSON or CSV on standard output the table goes to standard error.
    bool consoleFormat = true;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.starts_with("--benchmark_format=") && arg != "--benchmark_format=console")
            consoleFormat = false;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter(benchmark::CreateDefaultDisplayReporter());
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios(consoleFormat ? stdout : stderr);
    benchmark::Shutdown();
    return 0;
}
