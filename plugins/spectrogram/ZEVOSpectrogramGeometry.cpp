/*
 * Maps column and row indexes to coordinates from -1 to 1; the logarithmic rows fall back to even
 * spacing when their frequencies span no range.
 */
#include "ZEVOSpectrogramGeometry.h"

#include <algorithm>
#include <cmath>

namespace ZEVOSpectrogramGeometry {

std::vector<float> evenPositions(int n)
{
    std::vector<float> p(static_cast<std::size_t>(std::max(n, 0)));
    for (int i = 0; i < n; ++i)
        p[static_cast<std::size_t>(i)] = n == 1 ? 0.0f : -1.0f + 2.0f * float(i) / float(n - 1);
    return p;
}

// Takes the first positive frequency as the bottom and the last entry as the top. For 0, 10, 100
// and 1000 Hz the logarithms run from 1 to 3, giving -1, -1, 0 and 1.
std::vector<float> frequencyPositions(const std::vector<float>& frequencies, bool logarithmic)
{
    const int n = static_cast<int>(frequencies.size());
    if (!logarithmic || n < 2)
        return evenPositions(n);
    double low = 0.0;
    for (const float f : frequencies)
        if (f > 0.0f) {
            low = std::log10(double(f));
            break;
        }
    const double high = frequencies.back() > 0.0f ? std::log10(double(frequencies.back())) : low;
    std::vector<float> p(frequencies.size(), -1.0f);
    if (!(high > low))
        return evenPositions(n);
    for (std::size_t i = 0; i < frequencies.size(); ++i)
        if (frequencies[i] > 0.0f)
            p[i] = static_cast<float>(-1.0 + 2.0 * (std::log10(double(frequencies[i])) - low) / (high - low));
    return p;
}

} // namespace ZEVOSpectrogramGeometry
