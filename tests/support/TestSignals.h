#pragma once
// Known signals for tests and benchmarks: white noise with a fixed seed,
// sines, random block lengths. Each draws from its own std::mt19937, so a
// seed gives the same sequence in every caller.

#include <cstddef>
#include <random>
#include <type_traits>
#include <vector>

namespace tsl::test {

// Uniform noise in [−amplitude, amplitude), drawn in T.
template <typename T = float>
std::vector<T> uniformNoise(std::size_t count, std::type_identity_t<T> amplitude, unsigned seed)
{
    std::mt19937 generator(seed);
    std::uniform_real_distribution<T> value(-amplitude, amplitude);
    std::vector<T> out(count);
    for (T& x : out)
        x = value(generator);
    return out;
}

// Normal noise of mean 0 and deviation sigma, drawn in Draw and stored as
// float: draws in float and in double give different sequences.
template <typename Draw = double>
std::vector<float> gaussianNoise(std::size_t count, std::type_identity_t<Draw> sigma, unsigned seed)
{
    std::mt19937 generator(seed);
    std::normal_distribution<Draw> value(Draw(0), sigma);
    std::vector<float> out(count);
    for (float& x : out)
        x = static_cast<float>(value(generator));
    return out;
}

// amplitude · sin(2π·frequency·(start + i) / rate + phase) for i < count.
// With rate = N and a whole frequency, a sine of that many periods per N
// samples: bin-centred for an N-point FFT.
std::vector<float> sine(double frequency, double rate, double amplitude, std::size_t count, double phase = 0.0,
                        std::size_t start = 0);

// Block lengths 1 … maximum.
std::vector<int> randomLengths(std::size_t count, int maximum, unsigned seed);

} // namespace tsl::test
