/*
 * Keeps the surface's vertices and colours column after column and turns incoming z values into
 * colours as they are stored. setXData and setYData lay out the coordinates. setZData then fills
 * the ring from storage column 0, or appendZData overwrites one column at a time. Both colour what
 * they store through computeColorBuffer, and setColorMap recolours what is already there. A change
 * of buffer size goes through allocate, which clears coordinates, z and ring alike, so data has to
 * follow the coordinates. Changes are announced through two counters that a drawing can compare
 * with its own copy.
 */
#include "ZEVOSurfaceHistory.h"

#include "ZEVOInterpolator.h"
#include "ZEVOTraceGeometry.h"

#include <algorithm>
#include <cmath>

namespace {

// Truncates instead of rounding, so 0.5 becomes 127 and only 1.0 or more reaches 255.
std::uint8_t toByte(float component) { return static_cast<std::uint8_t>(std::clamp(component, 0.0f, 1.0f) * 255.0f); }

} // namespace

// appendZData does not come through here: it moves generation_ alone, which is how a drawing tells
// one new column from a change that needs a full reload.
void ZEVOSurfaceHistory::changed()
{
    ++generation_;
    ++layoutGeneration_;
}

// Clears both coordinates along with z, so when setXData or setYData resizes through here, the
// other axis has to be set again. The grid offset tables are left alone; only those two setters
// rebuild them.
void ZEVOSurfaceHistory::allocate(int nx, int ny)
{
    xBufferLength_ = nx;
    yBufferLength_ = ny;
    // Widened before multiplying, so large sizes don't overflow int.
    const auto n = static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny);
    vertices_.assign(n, ZEVOSurfaceVertex {});
    colors_.assign(n, ZEVOSurfaceRGBA {0, 0, 0, 255});
    zFirstColumnIndex_ = zNextColumnIndex_ = zNumColumns_ = zDataLength_ = 0;
    changed();
}

bool ZEVOSurfaceHistory::setDataBufferSize(int nx, int ny, const ZEVOSurfaceRGB& background)
{
    nx = std::max(nx, 0);
    ny = std::max(ny, 0);
    const auto n = static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny);
    if (n == vertices_.size() && n == static_cast<std::size_t>(xBufferLength_) * yBufferLength_) {
        // Reusing the buffers keeps x, y, each colour's alpha and the ring indices; only z and the
        // RGB bytes are overwritten.
        const ZEVOSurfaceRGBA fill {toByte(background[0]), toByte(background[1]), toByte(background[2]), 255};
        for (ZEVOSurfaceRGBA& c : colors_)
            c = {fill[0], fill[1], fill[2], c[3]};
        for (ZEVOSurfaceVertex& v : vertices_)
            v.z = 0.0f;
        changed();
        return true;
    }
    allocate(nx, ny);
    return false;
}

// The coordinate is repeated in every vertex of its column, so that a vertex is complete by
// itself. Null or empty input leaves everything as it was.
void ZEVOSurfaceHistory::setXData(const float* x, int n)
{
    if (!x || n < 1)
        return;
    if (n != xBufferLength_)
        allocate(n, yBufferLength_);
    for (int c = 0; c < xBufferLength_; ++c)
        for (int r = 0; r < yBufferLength_; ++r)
            vertices_[static_cast<std::size_t>(c) * yBufferLength_ + r].x = x[c];
    rebuildXOffsets();
    changed();
}

void ZEVOSurfaceHistory::setYData(const float* y, int n)
{
    if (!y || n < 1)
        return;
    if (n != yBufferLength_)
        allocate(xBufferLength_, n);
    for (int c = 0; c < xBufferLength_; ++c)
        for (int r = 0; r < yBufferLength_; ++r)
            vertices_[static_cast<std::size_t>(c) * yBufferLength_ + r].y = y[r];
    rebuildYOffsets();
    changed();
}

// Spreads at most 11 grid lines evenly from the first column to the last. With 21 columns the
// offsets are 0, 2, 4 and so on to 20; with 5 columns each gets its own line. For a single column
// the loop doesn't run, which also avoids dividing by m - 1 = 0.
void ZEVOSurfaceHistory::rebuildXOffsets()
{
    const int n = xBufferLength_;
    const int m = std::min(n, kMaxGridOffsets);
    xIdxOffsets_.clear();
    for (int k = 0; k + 1 < m; ++k)
        xIdxOffsets_.push_back(static_cast<int>(std::lround(static_cast<double>(n - 1) * k / (m - 1))));
    if (m > 0)
        xIdxOffsets_.push_back(n - 1);
}

// Unlike the X table this one holds 11 entries whatever the length: 100 rows give 0, 10 and so on
// to 90, then 99, while short columns repeat rows.
void ZEVOSurfaceHistory::rebuildYOffsets()
{
    const int n = yBufferLength_;
    yIdxOffsets_.clear();
    // Rounding n k / 10 up reaches n itself for short columns; stay on the last row.
    for (int k = 0; k < kMaxGridOffsets - 1; ++k)
        yIdxOffsets_.push_back(std::min(static_cast<int>(std::lround(n * k / 10.0)), n - 1));
    yIdxOffsets_.push_back(n - 1);
}

void ZEVOSurfaceHistory::setZData(const float* data, int nx, int ny, int stride)
{
    if (!data || nx < 1 || ny < 1)
        return;
    const auto n = static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny);
    // Only a larger history reallocates, and that also clears the x and y coordinates.
    if (n > vertices_.size())
        allocate(nx, ny);
    if (stride <= ny) {
        for (std::size_t i = 0; i < n; ++i)
            vertices_[i].z = data[i];
    } else {
        xBufferLength_ = nx;
        yBufferLength_ = ny;
        for (int c = 0; c < nx; ++c)
            for (int r = 0; r < ny; ++r)
                vertices_[static_cast<std::size_t>(c) * ny + r].z = data[static_cast<std::size_t>(c) * stride + r];
    }
    zDataLength_ = static_cast<int>(n);
    zNumColumns_ = nx;
    // The history starts at column 0, so for a full ring the next append replaces column 0, the
    // oldest.
    zFirstColumnIndex_ = zNextColumnIndex_ = 0;
    // A vertex is four floats, so a stride of 4 from the first z lands on the z of each following
    // vertex.
    computeColorBuffer(colors_.data(), &vertices_[0].z, zDataLength_, 4);
    changed();
}

// Writes and colours one column only, then moves the ring. With room for 3 columns, the fourth
// append overwrites storage column 0 and moves both indices to 1; offset 0 is then column 1 and
// offset 2 wraps to column 0.
bool ZEVOSurfaceHistory::appendZData(const float* data, int n)
{
    if (!data || n != yBufferLength_ || xBufferLength_ < 1)
        return false;
    const std::size_t base = static_cast<std::size_t>(zNextColumnIndex_) * yBufferLength_;
    for (int r = 0; r < n; ++r)
        vertices_[base + r].z = data[r];
    computeColorBuffer(colors_.data() + base, &vertices_[base].z, n, 4);
    incColumnIndex(zNextColumnIndex_);
    // Until the ring is full the oldest column stays put and only the count grows.
    if (zNumColumns_ < xBufferLength_)
        ++zNumColumns_;
    else
        incColumnIndex(zFirstColumnIndex_);
    zDataLength_ = yBufferLength_ * zNumColumns_;
    ++generation_;
    return true;
}

void ZEVOSurfaceHistory::setFirstColumnIndex(int index)
{
    zFirstColumnIndex_ = index;
    changed();
}

// Wraps by a single subtraction, which is enough while the first index and the offset are both
// below xBufferLength_. Anything further out stays out of range and gets nullptr from the column
// accessors.
int ZEVOSurfaceHistory::storageColumn(int offset) const
{
    const int c = zFirstColumnIndex_ + offset;
    return c >= xBufferLength_ ? c - xBufferLength_ : c;
}

void ZEVOSurfaceHistory::incColumnIndex(int& index) const
{
    if (++index >= xBufferLength_)
        index = 0;
}

const ZEVOSurfaceVertex* ZEVOSurfaceHistory::columnForOffset(int offset) const
{
    return vertexAt(storageColumn(offset), 0);
}

const ZEVOSurfaceRGBA* ZEVOSurfaceHistory::colorsForOffset(int offset) const
{
    const int c = storageColumn(offset);
    if (c < 0 || c >= xBufferLength_ || yBufferLength_ < 1)
        return nullptr;
    return &colors_[static_cast<std::size_t>(c) * yBufferLength_];
}

// This is the column the next append will fill, not the one written last.
const ZEVOSurfaceVertex* ZEVOSurfaceHistory::currentColumn() const { return vertexAt(zNextColumnIndex_, 0); }

// The offset is used directly as a column, without storageColumn: x belongs to the place on the
// screen, and the data moves past it as the ring turns.
float ZEVOSurfaceHistory::xForOffset(int offset) const
{
    const ZEVOSurfaceVertex* v = vertexAt(offset, 0);
    return v ? v->x : 0.0f;
}

const ZEVOSurfaceVertex* ZEVOSurfaceHistory::vertexAt(int column, int row) const
{
    if (column < 0 || row < 0 || column >= xBufferLength_ || row >= yBufferLength_)
        return nullptr;
    const std::size_t i = static_cast<std::size_t>(column) * yBufferLength_ + row;
    return i < vertices_.size() ? &vertices_[i] : nullptr;
}

// ---- colour map ------------------------------------------------------------

std::vector<ZEVOSurfaceRGB> ZEVOSurfaceHistory::colorScheme(int scheme, const ZEVOSurfaceRGB& background)
{
    switch (scheme) {
    case 1: return {{0, 0, 0}, {1, 1, 1}};
    case 2: return {{1, 1, 1}, {0, 0, 0}};
    case 3: return {background};
    default: return {{0, 0, 1}, {0, 1, 1}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}};
    }
}

// Spaces the colours evenly over -0.5 to 0.5: five colours sit at -0.5, -0.25, 0, 0.25 and 0.5. A
// single colour gets -0.5 and covers every value.
bool ZEVOSurfaceHistory::setColorMap(const std::vector<ZEVOSurfaceRGB>& colors)
{
    if (colors.empty())
        return false;
    colorMap_ = colors;
    colorMapBytes_.clear();
    colorMapDivPoints_.clear();
    const auto n = colors.size();
    for (std::size_t i = 0; i < n; ++i) {
        colorMapBytes_.push_back({toByte(colors[i][0]), toByte(colors[i][1]), toByte(colors[i][2]), 0});
        colorMapDivPoints_.push_back(n > 1 ? static_cast<float>(i) / static_cast<float>(n - 1) - 0.5f : -0.5f);
    }
    recolorAll();
    return true;
}

void ZEVOSurfaceHistory::recolorAll()
{
    if (vertices_.empty())
        return;
    // A ring that is still filling up from column 0 has its data at the front of the buffer, so
    // the first zDataLength_ vertices are the ones to recolour.
    const int n = std::min(zDataLength_, static_cast<int>(vertices_.size()));
    computeColorBuffer(colors_.data(), &vertices_[0].z, n, 4);
    changed();
}

// Looks for the first division point above the value and blends between it and the one before.
// With five colours, 0.1 stops at j = 3 and blends colours 2 and 3 between 0 and 0.25. Values
// outside the range take the end colours.
void ZEVOSurfaceHistory::computeColorBuffer(ZEVOSurfaceRGBA* dst, const float* src, int n, int stride) const
{
    if (!dst || !src || colorMapBytes_.empty())
        return;
    const std::size_t count = colorMapBytes_.size();
    const ZEVOSurfaceRGBA* c = colorMapBytes_.data();
    const float* p = colorMapDivPoints_.data();
    for (int i = 0; i < n; ++i, src += stride, ++dst) {
        std::size_t j = 0;
        const float v = *src;
        // NaN fails this comparison, so j stays 0 and it gets the lowest colour.
        if (count > 1 && v > p[0]) {
            j = 1;
            while (j < count && !(p[j] > v))
                ++j;
        }
        if (count == 1 || j == 0 || j == count) {
            // At or below the first point, or at or above the last.
            const ZEVOSurfaceRGBA& k = c[j == count ? count - 1 : j];
            (*dst)[0] = k[0];
            (*dst)[1] = k[1];
            (*dst)[2] = k[2];
            continue;
        }
        for (int e = 0; e < 3; ++e)
            (*dst)[e] = ZEVOInterpolator::linInterpUByte(v, p[j - 1], p[j], c[j - 1][e], c[j][e]);
    }
}

// ---- decimation --------------------------------------------------------------

bool ZEVOSurfaceHistory::updateDecimationFactors(bool decimate, float threshold, float horzZoom, float vertZoom,
                                                 float width, float height)
{
    unsigned h = 1;
    unsigned v = 1;
    if (decimate && width > 0.0f && height > 0.0f) {
        const float hr = static_cast<float>(xBufferLength_) * horzZoom / width;
        const float vr = static_cast<float>(yBufferLength_) * vertZoom / height;
        // The lower limit of 1 matters for ratios below one, such as 0.8 with a threshold of 0.5:
        // a factor of 0 would keep steps from ever ending.
        h = threshold >= hr ? 1u : std::max(1u, static_cast<unsigned>(hr));
        v = threshold >= vr ? 1u : std::max(1u, static_cast<unsigned>(vr));
    }
    const bool changed = h != horizontalDecimation_ || v != verticalDecimation_;
    horizontalDecimation_ = h;
    verticalDecimation_ = v;
    return changed;
}

namespace {

// Ten items in steps of 4 give 0, 4, 8, 9. The loop stops before the last index, which is added
// once afterwards, so it is never doubled and the map reaches its edge.
std::vector<int> steps(int n, unsigned step)
{
    std::vector<int> out;
    if (n < 1)
        return out;
    for (int i = 0; i < n - 1; i += static_cast<int>(step))
        out.push_back(i);
    out.push_back(n - 1);
    return out;
}

} // namespace

std::vector<int> ZEVOSurfaceHistory::flatColumns() const { return steps(xBufferLength_, horizontalDecimation_); }

std::vector<int> ZEVOSurfaceHistory::flatRows() const { return steps(yBufferLength_, verticalDecimation_); }
