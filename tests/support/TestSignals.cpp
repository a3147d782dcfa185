/*
 * Computes sines sample by sample and draws repeatable block lengths from a seeded generator.
 */
#include "TestSignals.h"

#include <cmath>

namespace tsl::test {

std::vector<float> sine(double frequency, double rate, double amplitude, std::size_t count, double phase,
                        std::size_t start)
{
    constexpr double pi = 3.141592653589793238462643383279502884;
    std::vector<float> x(count);
    // The index counts from start, so blocks join without a jump: start 256 begins with sample 256
    // of the whole signal.
    for (std::size_t i = 0; i < count; ++i)
        x[i] = static_cast<float>(amplitude * std::sin(2.0 * pi * frequency * double(start + i) / rate + phase));
    return x;
}

std::vector<int> randomLengths(std::size_t count, int maximum, unsigned seed)
{
    std::mt19937 generator(seed);
    // Both ends are included, so maximum must be at least 1.
    std::uniform_int_distribution<int> length(1, maximum);
    std::vector<int> out(count);
    for (int& n : out)
        n = length(generator);
    return out;
}

} // namespace tsl::test
