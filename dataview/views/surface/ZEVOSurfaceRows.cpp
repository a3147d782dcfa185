#include "ZEVOSurfaceRows.h"

#include <algorithm>
#include <cmath>

namespace ZEVOSurfaceRows {

float cellHeight(float yFirst, float yLast, double pixels)
{
    if (!(pixels > 0.0) || !std::isfinite(pixels))
        return 0.0f;
    // Two kept vertices per cell: one vertex per pixel.
    return static_cast<float>(std::fabs(static_cast<double>(yLast) - yFirst) * 2.0 / pixels);
}

std::vector<int> runs(const float* y, int rows, float cell)
{
    std::vector<int> out;
    if (rows < 1)
        return out;
    out.reserve(static_cast<std::size_t>(rows) + 1);
    out.push_back(0);
    const bool cells = cell > 0.0f && std::isfinite(cell);
    double previous = 0.0;
    for (int r = 1; r < rows; ++r) {
        const double index = cells ? std::floor((static_cast<double>(y[r]) - y[0]) / cell) : 0.0;
        if (!cells || r == 1 || r == rows - 1 || index != previous)
            out.push_back(r);
        previous = index;
    }
    out.push_back(rows);
    return out;
}

int keptCount(const std::vector<int>& runs)
{
    int n = 0;
    for (std::size_t i = 0; i + 1 < runs.size(); ++i)
        n += runs[i + 1] - runs[i] > 1 ? 2 : 1;
    return n;
}

void keptRows(const ZEVOSurfaceVertex* column, const std::vector<int>& runs, int* out)
{
    int previous = -1; // the last row kept
    for (std::size_t i = 0; i + 1 < runs.size(); ++i) {
        const int first = runs[i];
        const int end = runs[i + 1];
        if (end - first == 1) {
            *out++ = first;
            previous = first;
            continue;
        }
        int low = first;
        int high = first;
        bool rising = true;
        bool falling = true;
        for (int r = first + 1; r < end; ++r) {
            if (column[r].z < column[low].z)
                low = r;
            if (column[r].z > column[high].z)
                high = r;
            rising = rising && column[r].z >= column[r - 1].z;
            falling = falling && column[r].z <= column[r - 1].z;
        }
        // A run going on the way the surface came from the last kept row
        // lies between that row and its own last one: the line between
        // them shows it, and its two slots hold its last row.
        const float z0 = previous < 0 ? column[first].z : column[previous].z;
        const bool continues = (rising && z0 <= column[first].z) || (falling && z0 >= column[first].z);
        if (continues) {
            low = end - 1;
            high = end - 1;
        }
        *out++ = low < high ? low : high;
        *out++ = low < high ? high : low;
        previous = low < high ? high : low;
    }
}

namespace {

// The run holding `row`: its index into `runs`, or -1.
int runOf(const std::vector<int>& runs, int row)
{
    if (runs.size() < 2 || row < runs.front() || row >= runs.back())
        return -1;
    return static_cast<int>(std::upper_bound(runs.begin(), runs.end(), row) - runs.begin()) - 1;
}

} // namespace

int keptIndexOfRow(const std::vector<int>& runs, int row)
{
    const int run = runOf(runs, row);
    int n = 0;
    for (int i = 0; i < run; ++i)
        n += runs[static_cast<std::size_t>(i) + 1] - runs[static_cast<std::size_t>(i)] > 1 ? 2 : 1;
    return n;
}

int runLength(const std::vector<int>& runs, int row)
{
    const int run = runOf(runs, row);
    return run < 0 ? 0 : runs[static_cast<std::size_t>(run) + 1] - runs[static_cast<std::size_t>(run)];
}

} // namespace ZEVOSurfaceRows
