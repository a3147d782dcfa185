#pragma once
// Responses for the room analyzer's tests, the engine run over them, and the
// reference script beside the tests.

#include "ShellCommand.h"
#include "ZEVORoomAnalyzer.h"

#include <cmath>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace roomtest {

// An energy decay of 60 dB in t60 seconds: x[i] = exp(−6.9078·i·T/t60),
// 2.2·t60 long, behind `zeros` zeros.
inline std::vector<float> exponentialDecay(double t60, double rate, std::size_t zeros = 0)
{
    const auto n = std::size_t(std::ceil(2.2 * t60 * rate));
    std::vector<float> x(zeros + n, 0.0f);
    for (std::size_t i = 0; i < n; ++i)
        x[zeros + i] = float(std::exp(-6.9078 * double(i) / rate / t60));
    return x;
}

// The same envelope with a random sign on every sample (a diffuse decay),
// plus Gaussian noise `noiseDb` below the decay's starting energy.
inline std::vector<float> noisyDecay(double t60, double rate, double seconds, double noiseDb, unsigned seed)
{
    std::mt19937 generator(seed);
    std::normal_distribution<double> gauss(0.0, 1.0);
    std::bernoulli_distribution sign(0.5);
    const double noise = std::pow(10.0, -noiseDb / 20.0);
    std::vector<float> x(std::size_t(seconds * rate));
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double envelope = std::exp(-6.9078 * double(i) / rate / t60);
        x[i] = float((sign(generator) ? envelope : -envelope) + noise * gauss(generator));
    }
    return x;
}

// A cosine at f decaying by 60 dB in t60 seconds.
inline std::vector<float> decayingCosine(double f, double t60, double rate, double seconds)
{
    std::vector<float> x(std::size_t(seconds * rate));
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double t = double(i) / rate;
        x[i] = float(std::exp(-6.9078 * t / t60) * std::cos(2.0 * M_PI * f * t));
    }
    return x;
}

// Fills the engine's response and runs both passes.
inline void analyse(ZEVORoomAnalyzer& engine, const std::vector<float>& samples, double rate, bool detect = false)
{
    engine.roomResponse().responseData().setSamples(samples.data(), samples.size());
    engine.roomResponse().setNominalSampleRate(rate);
    engine.computeFilteredIRs();
    engine.setDetectDecayIntegralRightIndex(detect);
    engine.computeRoomParameters();
}

// "key value" lines of room_reference.py; empty when it failed.
inline std::map<std::string, double> reference(const std::string& arguments)
{
    const auto run = tsl::test::runReferenceScript("tests/room/room_reference.py", arguments);
    std::map<std::string, double> values;
    if (run.exitCode != 0)
        return values;
    std::size_t start = 0;
    while (start < run.output.size()) {
        const std::size_t end = run.output.find('\n', start);
        const std::string line = run.output.substr(start, end - start);
        const std::size_t blank = line.find(' ');
        if (blank != std::string::npos)
            values[line.substr(0, blank)] = std::stod(line.substr(blank + 1));
        start = end == std::string::npos ? run.output.size() : end + 1;
    }
    return values;
}

} // namespace roomtest
