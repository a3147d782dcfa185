#pragma once
// The data of the 3-D view without any drawing: a ring of equally long
// columns (vertices x, y, z, w stored column after column, one RGBA byte
// colour each), the colour map that turns a value in [-0.5, 0.5] into a
// colour, the grid offset tables and the decimation of the flat map.
//
// Ring offset k (0 = oldest column) is storage column
// (firstColumnIndex + k) mod xBufferLength and is drawn at x[k]; storage
// column c carries x[c] in its vertices. Not thread-safe: the view guards
// it with its lock.

#include <array>
#include <cstdint>
#include <vector>

struct ZEVOSurfaceVertex {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;
};

using ZEVOSurfaceRGBA = std::array<std::uint8_t, 4>;
// Red, green, blue in 0...1, device RGB.
using ZEVOSurfaceRGB = std::array<float, 3>;

class ZEVOSurfaceHistory {
public:
    static constexpr int kMaxGridOffsets = 11;

    // ---- buffers and ring ------------------------------------------------
    // At the current size: every colour becomes `background` (x 255,
    // truncated) and every z 0; answers true. Otherwise new buffers of
    // nx x ny vertices with an empty ring; answers false.
    bool setDataBufferSize(int nx, int ny, const ZEVOSurfaceRGB& background);
    // Coordinates of the columns and rows; a new length resizes first. The
    // grid offsets follow.
    void setXData(const float* x, int n);
    void setYData(const float* y, int n);
    // A whole history: nx columns of ny values, column c starting at
    // data[c * stride] (dense when stride <= ny). Lengths below 1 do nothing.
    void setZData(const float* data, int nx, int ny, int stride);
    // One new column over the oldest; a length other than yBufferLength is
    // refused (false) and changes nothing.
    bool appendZData(const float* data, int n);

    int xBufferLength() const { return xBufferLength_; }
    int yBufferLength() const { return yBufferLength_; }
    int vertexBufferLength() const { return static_cast<int>(vertices_.size()); }
    int firstColumnIndex() const { return zFirstColumnIndex_; }
    int nextColumnIndex() const { return zNextColumnIndex_; }
    int numColumns() const { return zNumColumns_; }
    int dataLength() const { return zDataLength_; }
    void setFirstColumnIndex(int index);

    // Storage column of ring offset k.
    int storageColumn(int offset) const;
    void incColumnIndex(int& index) const;
    const ZEVOSurfaceVertex* columnForOffset(int offset) const;
    const ZEVOSurfaceRGBA* colorsForOffset(int offset) const;
    const ZEVOSurfaceVertex* currentColumn() const;
    // The X coordinate of ring offset k (the k-th stored x).
    float xForOffset(int offset) const;
    const std::vector<ZEVOSurfaceVertex>& vertices() const { return vertices_; }
    const std::vector<ZEVOSurfaceRGBA>& colors() const { return colors_; }
    // The vertex of storage column c, row r; nullptr out of range.
    const ZEVOSurfaceVertex* vertexAt(int column, int row) const;

    // Ring offsets and rows of the grid lines.
    const std::vector<int>& xIdxOffsets() const { return xIdxOffsets_; }
    const std::vector<int>& yIdxOffsets() const { return yIdxOffsets_; }

    // ---- colour map --------------------------------------------------------
    // The colours of a scheme, lowest value first: 0 (and any other number)
    // blue, cyan, green, yellow, red; 1 black to white; 2 white to black;
    // 3 the background alone.
    static std::vector<ZEVOSurfaceRGB> colorScheme(int scheme, const ZEVOSurfaceRGB& background);
    // An empty map is refused (false). Recolours the stored data.
    bool setColorMap(const std::vector<ZEVOSurfaceRGB>& colors);
    const std::vector<ZEVOSurfaceRGB>& colorMap() const { return colorMap_; }
    const std::vector<ZEVOSurfaceRGBA>& colorMapBytes() const { return colorMapBytes_; }
    const std::vector<float>& colorMapDivPoints() const { return colorMapDivPoints_; }
    // n values, read every `stride` floats, to RGB bytes (alpha untouched).
    void computeColorBuffer(ZEVOSurfaceRGBA* dst, const float* src, int n, int stride) const;

    // ---- flat-map decimation ---------------------------------------------
    // Factors for a view of width x height points; answers whether either
    // changed.
    bool updateDecimationFactors(bool decimate, float threshold, float horzZoom, float vertZoom, float width,
                                 float height);
    unsigned horizontalDecimation() const { return horizontalDecimation_; }
    unsigned verticalDecimation() const { return verticalDecimation_; }
    // Ring offsets of the flat map's strip edges: 0, h, 2h, ..., and the last
    // column; rows likewise with v (the last row always included).
    std::vector<int> flatColumns() const;
    std::vector<int> flatRows() const;

    // A counter that moves whenever vertices, colours or the ring change,
    // so a drawing knows its copy is stale.
    std::uint64_t generation() const { return generation_; }
    // Moves with every change but an append. A drawing that saw the same
    // layout and n generations fewer lacks just the n columns before
    // nextColumnIndex.
    std::uint64_t layoutGeneration() const { return layoutGeneration_; }

private:
    void allocate(int nx, int ny);
    void rebuildXOffsets();
    void rebuildYOffsets();
    void recolorAll();
    void changed();

    std::vector<ZEVOSurfaceVertex> vertices_;
    std::vector<ZEVOSurfaceRGBA> colors_;
    int xBufferLength_ = 0;
    int yBufferLength_ = 0;
    int zFirstColumnIndex_ = 0;
    int zNextColumnIndex_ = 0;
    int zNumColumns_ = 0;
    int zDataLength_ = 0;
    std::vector<int> xIdxOffsets_;
    std::vector<int> yIdxOffsets_;
    std::vector<ZEVOSurfaceRGB> colorMap_;
    std::vector<ZEVOSurfaceRGBA> colorMapBytes_;
    std::vector<float> colorMapDivPoints_;
    unsigned horizontalDecimation_ = 1;
    unsigned verticalDecimation_ = 1;
    std::uint64_t generation_ = 0;
    std::uint64_t layoutGeneration_ = 0;
};
