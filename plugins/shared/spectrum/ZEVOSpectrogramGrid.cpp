#include "ZEVOSpectrogramGrid.h"

#include <algorithm>
#include <cmath>

namespace {

std::vector<float> evenlySpaced(std::int32_t count)
{
    std::vector<float> at(static_cast<std::size_t>(std::max<std::int32_t>(count, 0)), -1.0f);
    for (std::int32_t i = 1; i < count; ++i)
        at[static_cast<std::size_t>(i)] = static_cast<float>(2.0 * i / (count - 1) - 1.0);
    return at;
}

} // namespace

std::vector<float> ZEVOSpectrogramColumnCoordinates(std::int32_t columns) { return evenlySpaced(columns); }

std::vector<float> ZEVOSpectrogramRowCoordinates(std::int32_t rows, bool logarithmic)
{
    if (!logarithmic)
        return evenlySpaced(rows);
    // (log10(j·Δf) − log10(Δf)) / (log10(R·Δf) − log10(Δf)) is log10(j) /
    // log10(R): no resolution needed, so a channel without one yet still
    // gives finite rows.
    std::vector<float> at(static_cast<std::size_t>(std::max<std::int32_t>(rows, 0)), -1.0f);
    const double top = std::log10(static_cast<double>(rows));
    for (std::int32_t j = 2; j < rows; ++j)
        at[static_cast<std::size_t>(j)] = static_cast<float>(std::log10(static_cast<double>(j)) * 2.0 / top - 1.0);
    return at;
}
