#include "ZEVOLinePlotGrid.h"

#include <cmath>

namespace {

// More lines than any screen or page can show: a range of this many
// lines is not drawn further.
constexpr std::size_t kMostLogLines = 2000;

} // namespace

std::vector<double> ZEVOLinePlotGrid::windowLines(std::size_t n, double centre, double span)
{
    std::vector<double> lines;
    lines.reserve(n);
    const double step = span / static_cast<double>(n + 1);
    const auto c = static_cast<float>(static_cast<float>(n) * 0.5f - 0.5f);
    for (std::size_t i = 0; i < n; ++i)
        lines.push_back(centre + (static_cast<double>(i) - double(c)) * step);
    return lines;
}

double ZEVOLinePlotGrid::decadeBelow(double min) { return std::pow(10.0, std::floor(std::log10(min))); }

std::vector<ZEVOLinePlotGrid::LogLine> ZEVOLinePlotGrid::logLines(double min, double max, double searchStart)
{
    std::vector<LogLine> lines;
    // log10 of 0 or less has no power of ten to start from.
    if (!(min > 0.0) || !(searchStart > 0.0) || !std::isfinite(max) || !std::isfinite(searchStart))
        return lines;
    double step = searchStart;
    double v = searchStart;
    int m = 1;
    for (std::size_t guard = 0; v < max && guard < 100 * kMostLogLines; ++guard) {
        if (v >= min) {
            lines.push_back({v, m == 1});
            if (lines.size() >= kMostLogLines)
                break;
        }
        v += step;
        if (++m > 9) {
            step *= 10.0;
            m = 1;
            v = step;
        }
    }
    return lines;
}
