// The 3-D view's frame: the history in ring order with its strip indexes,
// the grid, axes and cursors, drawn with OpenGL or, for the flat map, with
// QPainter.
#include "ZEVOOpenGLDataView3D.h"

#include "ZEVOSceneGLRenderer.h"
#include "ZEVOScenePainterRenderer.h"
#include "ZEVOSurfaceRows.h"
#include "ZEVOTraceGeometry.h"

#include <QImage>
#include <QMatrix4x4>
#include <QOpenGLFunctions_2_1>
#include <QPainter>

#include <algorithm>
#include <cmath>

using Kind = ZEVOScenePrimitive::Kind;

namespace {

// Replaces the stored alpha by 1, so a translucent colour setting still draws solid.
ZEVOSceneColor opaque(const ZEVOColorRGBA& c) { return {c[0], c[1], c[2], 1.0f}; }

void push3(std::vector<float>& to, float x, float y, float z)
{
    to.push_back(x);
    to.push_back(y);
    to.push_back(z);
}

} // namespace

// ---- batches -------------------------------------------------------------------

void ZEVOOpenGLDataView3D::updateBatchesLocked(float rowCell, bool whole)
{
    // Taken anew at each frame, outside the generation checks below, because drawSurfaceGL()
    // limits its strips to the filled columns by it.
    batches_.filled = history_.numColumns();
    if (whole)
        updateWholeLocked();
    updateSurfaceLocked(rowCell);
}

// Copies the ring into plain arrays in which column k, row r is vertex k * ny + r. Vertices and
// colours are copied again whenever the history's generation moves; the index lists only when the
// size or a decimation factor changes, as appended columns leave them valid.
void ZEVOOpenGLDataView3D::updateWholeLocked()
{
    Batches& b = batches_;
    const int nx = history_.xBufferLength();
    const int ny = history_.yBufferLength();
    const unsigned h = history_.horizontalDecimation();
    const unsigned v = history_.verticalDecimation();
    const bool shapeChanged = nx != b.columns || ny != b.rows || h != b.h || v != b.v;
    if (!shapeChanged && b.generation == history_.generation())
        return;
    b.generation = history_.generation();
    b.columns = nx;
    b.rows = ny;
    const auto count = static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny);
    if (history_.vertexBufferLength() < static_cast<int>(count) || count == 0) {
        b.xyz.clear();
        b.rgba.clear();
        b.flatIndexes.clear();
        b.rowIndexes.clear();
        // The sizes were already stored above, so zeroed factors are what makes the next call see
        // a changed shape and build the index lists again once the history has its vertices.
        b.h = b.v = 0;
        return;
    }
    b.xyz.resize(count * 3);
    b.rgba.resize(count * 4);
    for (int k = 0; k < nx; ++k) {
        const ZEVOSurfaceVertex* column = history_.columnForOffset(k);
        const ZEVOSurfaceRGBA* colors = history_.colorsForOffset(k);
        // x belongs to the place in the ring, not to the stored column: a column keeps its y and z
        // while its place moves as new ones arrive.
        const float x = history_.xForOffset(k);
        float* p = &b.xyz[static_cast<std::size_t>(k) * ny * 3];
        std::uint8_t* c = &b.rgba[static_cast<std::size_t>(k) * ny * 4];
        for (int r = 0; r < ny; ++r) {
            p[3 * r] = x;
            p[3 * r + 1] = column[r].y;
            p[3 * r + 2] = column[r].z;
            std::copy(colors[r].begin(), colors[r].end(), c + 4 * r);
        }
    }
    const float x0 = history_.xForOffset(0);
    const float step = nx > 1 ? (history_.xForOffset(nx - 1) - x0) / static_cast<float>(nx - 1) : 0.0f;
    b.evenColumns = nx > 1 && step != 0.0f;
    // The ends fit by construction, so only the columns between them are tested, each to a
    // thousandth of a step. For five columns from -1 to 1 the step is 0.5 and column 2 must lie
    // within 0.0005 of 0. One failure ends the loop and rules out the texture.
    for (int k = 1; b.evenColumns && k < nx - 1; ++k)
        b.evenColumns =
            std::fabs(history_.xForOffset(k) - (x0 + step * static_cast<float>(k))) <= std::fabs(step) * 1e-3f;
    if (!shapeChanged)
        return;
    b.h = h;
    b.v = v;
    // Flat strips: a strip's right edge sits at the column whose colours
    // it takes, so decimated strips meet without gaps or overlaps.
    const std::vector<int> columns = history_.flatColumns();
    const std::vector<int> rows = history_.flatRows();
    // Repeating the last and the next first vertex makes triangles without area between two
    // strips. Two extra indexes keep the count even, so the next strip keeps its winding, on which
    // the flat mesh's front and back modes depend.
    const auto join = [](std::vector<std::uint32_t>& to, std::uint32_t first) {
        if (!to.empty()) {
            const std::uint32_t last = to.back();
            to.push_back(last);
            to.push_back(first);
        }
    };
    b.flatIndexes.clear();
    // With four rows and no decimation, the first strip is 0 4 1 5 2 6 3 7, the join adds 7 4, and
    // the second begins 4 8 5 9. Writing i + 1 on the left keeps an empty column list from
    // wrapping the unsigned size.
    for (std::size_t i = 0; i + 1 < columns.size(); ++i) {
        join(b.flatIndexes, static_cast<std::uint32_t>(columns[i] * ny + rows.front()));
        for (int r : rows) {
            b.flatIndexes.push_back(static_cast<std::uint32_t>(columns[i] * ny + r));
            b.flatIndexes.push_back(static_cast<std::uint32_t>(columns[i + 1] * ny + r));
        }
    }
    // Row r takes nx indexes from r * nx on, which is how the drawing code finds it. With three
    // columns of four rows, row 1 is 1 5 9.
    b.rowIndexes.clear();
    for (int r = 0; r < ny; ++r)
        for (int k = 0; k < nx; ++k)
            b.rowIndexes.push_back(static_cast<std::uint32_t>(k * ny + r));
}

// Brings the thinned 3-D surface up to date. It first works out which runs of rows share a cell,
// then rebuilds the strips if that or the column count changed, and last fills one block of kept
// vertices per ring offset, reusing the blocks of columns that were not overwritten. It returns
// early when neither the layout, the runs nor the generation has moved.
void ZEVOOpenGLDataView3D::updateSurfaceLocked(float rowCell)
{
    Batches& b = batches_;
    const int nx = history_.xBufferLength();
    const int ny = history_.yBufferLength();
    // Stays empty for a negative cell or a history without vertices; the surface arrays are then
    // cleared further down.
    std::vector<int> runs;
    if (rowCell >= 0.0f && nx > 0 && ny > 0 && history_.vertexBufferLength() >= nx * ny) {
        std::vector<float> y(static_cast<std::size_t>(ny));
        const ZEVOSurfaceVertex* column = history_.columnForOffset(0);
        // One column's y values decide the runs for the whole surface, so each block has the same
        // number of vertices, as the shared index list requires.
        for (int r = 0; r < ny; ++r)
            y[static_cast<std::size_t>(r)] = column[r].y;
        runs = ZEVOSurfaceRows::runs(y.data(), ny, rowCell);
    }
    const bool runsChanged = runs != b.runs;
    // Each generation step is counted as one appended column. The unsigned difference also works
    // for the initial all-ones mark: generation 0 minus that mark is 1, so the first call does not
    // return early.
    const std::uint64_t appended = history_.generation() - b.surfaceSeen;
    const bool layoutChanged = runsChanged || b.surfaceLayoutSeen != history_.layoutGeneration();
    if (!layoutChanged && appended == 0)
        return;
    // Tells uploadBatchesGL() that the vertex and colour buffers are out of date; b.shape does the
    // same for the index buffer.
    ++b.surfaceGeneration;
    b.surfaceSeen = history_.generation();
    b.surfaceLayoutSeen = history_.layoutGeneration();
    // The storage column that was next at the last update is the first one overwritten since, so
    // it is saved before the new value replaces it.
    const int next = b.surfaceNext;
    b.surfaceNext = history_.nextColumnIndex();
    if (runsChanged || b.surfaceColumns != nx) {
        b.surfaceColumns = nx;
        b.runs = std::move(runs);
        b.keptRows = ZEVOSurfaceRows::keptCount(b.runs);
        const auto kept = static_cast<std::uint32_t>(b.keptRows);
        b.surfaceIndexes.clear();
        // Two indexes per kept row and two for the join. With three kept rows, pair 0 is 0 3 1 4 2
        // 5, the join adds 5 3, and pair 1 goes on with 3 6 4 7 5 8: eight indexes per pair,
        // except that the last has no join.
        b.surfaceStripLength = static_cast<std::size_t>(2 * kept + 2);
        for (std::uint32_t k = 0; !b.runs.empty() && k + 1 < static_cast<std::uint32_t>(nx); ++k) {
            if (!b.surfaceIndexes.empty()) {
                const std::uint32_t last = b.surfaceIndexes.back();
                b.surfaceIndexes.push_back(last);
                b.surfaceIndexes.push_back(k * kept);
            }
            for (std::uint32_t r = 0; r < kept; ++r) {
                b.surfaceIndexes.push_back(k * kept + r);
                b.surfaceIndexes.push_back((k + 1) * kept + r);
            }
        }
        ++b.shape;
    }
    // Empty surface arrays are the sign by which the overlay methods fall back to the full
    // columns. Clearing blockColumn also keeps a later update from reusing blocks that are gone.
    if (b.runs.empty()) {
        b.surfaceXyz.clear();
        b.surfaceRgba.clear();
        b.blockColumn.clear();
        b.surfaceInBox = true;
        return;
    }
    // After appends alone, every column but the new ones is already kept
    // in some block: it moves to its ring offset's block instead of being
    // worked out again.
    const auto kept = static_cast<std::size_t>(b.keptRows);
    std::vector<int>& blockOf = b.blockOfColumn;
    blockOf.assign(static_cast<std::size_t>(nx), -1);
    // Blocks can be reused only if the layout stands, at least one old column survives the
    // appends, and the last update left a full set of blocks.
    if (!layoutChanged && appended < static_cast<std::uint64_t>(nx)
        && b.blockColumn.size() == static_cast<std::size_t>(nx)) {
        // Turns block to storage column into storage column to block, so that the loop below can
        // look up where a column's values were.
        for (int k = 0; k < nx; ++k)
            blockOf[static_cast<std::size_t>(b.blockColumn[static_cast<std::size_t>(k)])] = k;
        // Walks the overwritten columns in ring order and marks them for recomputing. With five
        // columns, next at 1 and two appends, columns 1 and 2 are worked out again while 0, 3 and
        // 4 are copied.
        int column = next;
        for (std::uint64_t i = 0; i < appended; ++i) {
            blockOf[static_cast<std::size_t>(column)] = -1;
            history_.incColumnIndex(column);
        }
    }
    // Blocks change places, so copying within one array could overwrite a block before it is read.
    // Swapping gives a separate source and reuses the memory of both arrays.
    std::swap(b.surfaceXyz, b.previousXyz);
    std::swap(b.surfaceRgba, b.previousRgba);
    std::swap(b.blockInBox, b.previousInBox);
    b.surfaceXyz.resize(static_cast<std::size_t>(nx) * kept * 3);
    b.surfaceRgba.resize(static_cast<std::size_t>(nx) * kept * 4);
    b.blockInBox.resize(static_cast<std::size_t>(nx));
    b.blockColumn.resize(static_cast<std::size_t>(nx));
    std::vector<int>& rows = b.keptScratch;
    rows.resize(kept);
    b.surfaceInBox = true;
    for (int k = 0; k < nx; ++k) {
        const int column = history_.storageColumn(k);
        const int from = blockOf[static_cast<std::size_t>(column)];
        const float x = history_.xForOffset(k);
        float* p = &b.surfaceXyz[static_cast<std::size_t>(k) * kept * 3];
        std::uint8_t* c = &b.surfaceRgba[static_cast<std::size_t>(k) * kept * 4];
        bool inBox = true;
        if (from >= 0) {
            std::copy_n(&b.previousXyz[static_cast<std::size_t>(from) * kept * 3], kept * 3, p);
            std::copy_n(&b.previousRgba[static_cast<std::size_t>(from) * kept * 4], kept * 4, c);
            // Only x depends on the place in the ring; y, z and the colours were copied unchanged.
            for (std::size_t i = 0; i < kept; ++i)
                p[3 * i] = x;
            inBox = b.previousInBox[static_cast<std::size_t>(from)] != 0;
        } else {
            const ZEVOSurfaceVertex* vertices = history_.columnForOffset(k);
            const ZEVOSurfaceRGBA* colors = history_.colorsForOffset(k);
            // The runs are shared, but which rows stand for them is chosen from this column's own
            // vertices; position and colour are then taken from the same row.
            ZEVOSurfaceRows::keptRows(vertices, b.runs, rows.data());
            for (std::size_t i = 0; i < kept; ++i) {
                const ZEVOSurfaceVertex& v = vertices[rows[i]];
                p[3 * i] = x;
                p[3 * i + 1] = v.y;
                p[3 * i + 2] = v.z;
                std::copy_n(colors[rows[i]].begin(), 4, c + 4 * i);
                // Both limits count as inside. A NaN fails the comparisons, so its block counts as
                // outside and the clip planes stay on.
                inBox = inBox && v.z >= -0.5f && v.z <= 0.5f;
            }
        }
        // Recorded for the next update, which finds this block again by its storage column.
        b.blockColumn[static_cast<std::size_t>(k)] = column;
        b.blockInBox[static_cast<std::size_t>(k)] = inBox;
        b.surfaceInBox = b.surfaceInBox && inBox;
    }
}

// Estimates how many device pixels the rows span on the screen, by projecting the box's four edges
// along Y, and lets ZEVOSurfaceRows turn that into a cell height in y. A result of 0 means that no
// row is dropped; it is returned whenever the estimate cannot be made.
float ZEVOOpenGLDataView3D::surfaceRowCellLocked(const ZEVOSceneCamera& c, double deviceWidth,
                                                 double deviceHeight) const
{
    const int nx = history_.xBufferLength();
    const int ny = history_.yBufferLength();
    if (nx < 1 || ny < 2 || history_.vertexBufferLength() < nx * ny || deviceWidth <= 0.0 || deviceHeight <= 0.0)
        return 0.0f;
    // The camera as the GL side loads it.
    QMatrix4x4 m;
    // Half the height of the near plane at distance 0.2; the last factor turns degrees into
    // radians. An aperture of 90 gives 0.2 * tan 45 = 0.2, and a zoom of 0.5 halves the window and
    // so doubles the picture.
    const double h = 0.2 * std::tan(c.aperture * 0.5 * 0.0174532925);
    m.frustum(static_cast<float>(-h * c.horzZoom), static_cast<float>(h * c.horzZoom),
              static_cast<float>(-h * c.vertZoom), static_cast<float>(h * c.vertZoom), 0.2f, 20.0f);
    const QVector3D eye(static_cast<float>(c.viewPos[0]), static_cast<float>(c.viewPos[1]),
                        static_cast<float>(c.viewPos[2]));
    const QVector3D dir(static_cast<float>(c.viewDir[0]), static_cast<float>(c.viewDir[1]),
                        static_cast<float>(c.viewDir[2]));
    m.lookAt(
        eye, eye + dir,
        QVector3D(static_cast<float>(c.viewUp[0]), static_cast<float>(c.viewUp[1]), static_cast<float>(c.viewUp[2])));
    // Each rotate() multiplies from the right, so a point is turned by the object rotation first,
    // then the world rotation, then the pending trackball one. A zero angle or an axis of length 0
    // is passed over.
    for (const float* r : {c.trackballRotation, c.worldRotation, c.objectRotation})
        if (r[0] != 0.0f && (r[1] != 0.0f || r[2] != 0.0f || r[3] != 0.0f))
            m.rotate(r[0], r[1], r[2], r[3]);
    // The first and last columns with the lowest and highest box value give the four edges; the
    // widest spread found on them sets the cell for the whole surface.
    const float xs[2] = {history_.xForOffset(0), history_.xForOffset(nx - 1)};
    const float y0 = history_.columnForOffset(0)[0].y;
    const float y1 = history_.columnForOffset(0)[ny - 1].y;
    // The rows' span along each edge of the box, as dense as its densest
    // eighth, so perspective never spreads rows more than the cells allow.
    constexpr int kPieces = 8;
    double pixels = 0.0;
    for (float x : xs)
        for (float z : {-0.5f, 0.5f}) {
            QPointF last;
            for (int i = 0; i <= kPieces; ++i) {
                const float y = y0 + (y1 - y0) * static_cast<float>(i) / kPieces;
                const QVector4D p = m.map(QVector4D(x, y, z, 1.0f));
                // Through or behind the eye: every row is kept.
                if (p.w() < 0.2f)
                    return 0.0f;
                // Clip coordinates from -1 to 1 become pixels: 0.5 in a view 800 wide lands at
                // 600. Only distances are used, so the direction of Y does not matter.
                const QPointF s((p.x() / p.w() + 1.0f) * 0.5 * deviceWidth,
                                (p.y() / p.w() + 1.0f) * 0.5 * deviceHeight);
                // An eighth that covers 90 pixels counts as an edge of 720, as if the rows were
                // spread that widely throughout. Rows further from the eye are thus kept more
                // densely than they need.
                if (i > 0)
                    pixels = std::max(pixels, std::hypot(s.x() - last.x(), s.y() - last.y()) * kPieces);
                last = s;
            }
        }
    return ZEVOSurfaceRows::cellHeight(y0, y1, pixels);
}

// ---- overlays ------------------------------------------------------------------

void ZEVOOpenGLDataView3D::appendFlatGridLocked(ZEVOTraceScene& scene) const
{
    const ZEVOSceneColor color = opaque(gridColor());
    const ZEVOTraceCamera& cam = camera();
    const double cx = cam.viewPos[0];
    const double cy = cam.viewPos[1];
    const float hz = horzZoomLevel();
    const float vz = vertZoomLevel();
    ZEVOScenePrimitive& lines = scene.add(Kind::Lines, color, gridWidth());
    for (int i = -4; i <= 4; ++i) {
        // The nine lines hang on the camera, so they keep their place in the view while the map
        // moves: at centre 0.25 and zoom 0.5 they run from -0.15 to 0.65 in steps of 0.1.
        const auto x = static_cast<float>(cx + hz * 0.2 * i);
        ZEVOTraceScene::addSegment(lines, x, -1.0f, x, 1.0f);
    }
    if (logScaleY()) {
        ZEVOScenePrimitive& decades = scene.add(Kind::Lines, color, gridWidth() + 0.5f);
        // These lines belong to fixed values, so unlike the linear ones they move with the map.
        // Positions are shifted down by 1 to start at the world's lower edge, and major lines are
        // drawn half a unit wider.
        for (const auto& line :
             ZEVOTraceGeometry::logGridLines(minYValue(), maxYValue(), ZEVOTraceGeometry::kLogGridFirstY)) {
            const float y = line.position - 1.0f;
            ZEVOTraceScene::addSegment(line.major ? decades : lines, -1.0f, y, 2.0f, y);
        }
    } else {
        for (int i = -4; i <= 4; ++i) {
            const auto y = static_cast<float>(cy + vz * 0.2 * i);
            ZEVOTraceScene::addSegment(lines, -1.0f, y, 1.0f, y);
        }
    }
    scene.addVisibleFrame(color, cx, cy, hz, vz);
}

void ZEVOOpenGLDataView3D::appendFlatCursorLocked(ZEVOTraceScene& scene, std::uint32_t cursor) const
{
    auto* self = const_cast<ZEVOOpenGLDataView3D*>(this);
    // A cursor on a column that has not been filled yet is left out.
    if (self->cursorIndexRef(cursor, 0) >= history_.numColumns())
        return;
    const float cx = cursorLocation_[cursor][0];
    const float cy = cursorLocation_[cursor][1];
    const ZEVOSceneColor color = opaque(cursorColor(cursor));
    ZEVOScenePrimitive& lines = scene.add(Kind::Lines, color, cursorWidth());
    ZEVOTraceScene::addSegment(lines, cx, -1.0f, cx, 1.0f);
    ZEVOTraceScene::addSegment(lines, -1.0f, cy, 1.0f, cy);
    const std::int32_t count = harmonicCursorCount(cursor);
    if (count == 0)
        return;
    ZEVOScenePrimitive& harmonics = scene.add(Kind::Lines, color, cursorWidth());
    harmonics.stipplePattern = 0x0FFF;
    harmonics.stippleFactor = 1;
    // A harmonic lies at a multiple of the cursor's height above the bottom edge: with cy at -0.8
    // the height is 0.2, so the second is at -0.6 and the third at -0.4. A count of 3 draws k = 2,
    // 3 and 4. At the very bottom the height is 0 and only the count ends the loop.
    for (int k = 2; k - 2 < count && k * (cy + 1.0f) <= 2.0f; ++k) {
        const float y = k * (cy + 1.0f) - 1.0f;
        ZEVOTraceScene::addSegment(harmonics, -1.0f, y, 1.0f, y);
    }
}

// Reads the arrays made by updateBatchesLocked(), which must have run for this frame. A column's
// block starts at offset * keptRows vertices; x comes from the caller, so a cursor can use its
// own. Without surface arrays the full column is taken, and a missing column adds nothing.
void ZEVOOpenGLDataView3D::appendSurfaceColumnLocked(std::vector<float>& xyz, int offset, float x) const
{
    const Batches& b = batches_;
    if (!b.surfaceXyz.empty()) {
        const float* p = &b.surfaceXyz[static_cast<std::size_t>(offset) * b.keptRows * 3];
        for (int i = 0; i < b.keptRows; ++i)
            push3(xyz, x, p[3 * i + 1], p[3 * i + 2]);
        return;
    }
    if (const ZEVOSurfaceVertex* column = history_.columnForOffset(offset))
        for (int r = 0; r < history_.yBufferLength(); ++r)
            push3(xyz, x, column[r].y, column[r].z);
}

void ZEVOOpenGLDataView3D::appendSurfaceRowLocked(std::vector<float>& xyz, int row, const float* y) const
{
    const Batches& b = batches_;
    const int nx = history_.xBufferLength();
    // With no kept rows to follow, the line runs through the row's own vertices.
    if (b.surfaceXyz.empty()) {
        for (int k = 0; k < nx; ++k) {
            const ZEVOSurfaceVertex& v = history_.columnForOffset(k)[row];
            push3(xyz, history_.xForOffset(k), y ? *y : v.y, v.z);
        }
        return;
    }
    // Along the strips' rungs, at each column the kept vertex nearer the row.
    const int first = ZEVOSurfaceRows::keptIndexOfRow(b.runs, row);
    const bool pair = ZEVOSurfaceRows::runLength(b.runs, row) > 1;
    const float rowY = history_.columnForOffset(0)[row].y;
    for (int k = 0; k < nx; ++k) {
        const float* p = &b.surfaceXyz[(static_cast<std::size_t>(k) * b.keptRows + first) * 3];
        // A run of several rows keeps two vertices, and p[1] and p[4] are their y values. For a
        // row at 0.30 with vertices at 0.27 and 0.31 the second is taken; a tie keeps the first.
        // The choice is made per column, as each may have kept different rows.
        if (pair && std::fabs(p[4] - rowY) < std::fabs(p[1] - rowY))
            p += 3;
        push3(xyz, p[0], y ? *y : p[1], p[2]);
    }
}

void ZEVOOpenGLDataView3D::append3DGridLocked(std::vector<Lines3D>& lines) const
{
    const int ny = history_.yBufferLength();
    Lines3D strip;
    strip.mode = GL_LINE_STRIP;
    strip.color = opaque(gridColor());
    strip.width = gridWidth();
    // The one strip is refilled for each line and copied into the list, so colour and width need
    // setting only once.
    for (int k : history_.xIdxOffsets()) {
        if (!history_.columnForOffset(k))
            continue;
        strip.xyz.clear();
        appendSurfaceColumnLocked(strip.xyz, k, history_.xForOffset(k));
        lines.push_back(strip);
    }
    const auto rowStrip = [&](int r) {
        // Also refuses row 0 of an empty history.
        if (r < 0 || r >= ny)
            return;
        strip.xyz.clear();
        appendSurfaceRowLocked(strip.xyz, r, nullptr);
        lines.push_back(strip);
    };
    // A logarithmic scale gets eleven extra rows across the lowest tenth, besides the ordinary
    // ones below: with 500 rows they are 0, 5, 10 and so on up to 50. With few rows, rounding can
    // give the same row twice, which merely draws it again.
    if (logScaleY())
        for (int k = 0; k <= 10; ++k)
            rowStrip(static_cast<int>(std::lround(ny * k / 100.0)));
    for (int r : history_.yIdxOffsets())
        rowStrip(r);
}

void ZEVOOpenGLDataView3D::append3DCursorLocked(std::vector<Lines3D>& lines, std::uint32_t cursor) const
{
    auto* self = const_cast<ZEVOOpenGLDataView3D*>(this);
    const int index = self->cursorIndexRef(cursor, 0);
    const int row = self->cursorIndexRef(cursor, 1);
    if (index >= history_.numColumns())
        return;
    const float cx = cursorLocation_[cursor][0];
    const float cy = cursorLocation_[cursor][1];
    Lines3D l;
    l.color = opaque(cursorColor(cursor));
    l.width = cursorWidth();
    l.mode = GL_LINES;
    // The needle is longer than the box on purpose: drawSurfaceGL() has its clip planes on for
    // these lines and cuts it at the floor and the top.
    push3(l.xyz, cx, cy, -1.0f);
    push3(l.xyz, cx, cy, 1.0f);
    lines.push_back(l);

    l.mode = GL_LINE_STRIP;
    l.xyz.clear();
    appendSurfaceColumnLocked(l.xyz, index, cx);
    lines.push_back(l);
    l.xyz.clear();
    // For a row outside the history the strip stays empty, and drawLines3D() skips empty strips.
    if (row >= 0 && row < history_.yBufferLength())
        appendSurfaceRowLocked(l.xyz, row, &cy);
    lines.push_back(l);

    const std::int32_t count = harmonicCursorCount(cursor);
    if (count == 0)
        return;
    l.mode = GL_LINES;
    l.xyz.clear();
    l.stipple = 0x0FFF;
    // The flat map's harmonic rule, here as needles standing in the cursor's column.
    for (int k = 2; k - 2 < count && k * (cy + 1.0f) <= 2.0f; ++k) {
        const float y = k * (cy + 1.0f) - 1.0f;
        push3(l.xyz, cx, y, -1.0f);
        push3(l.xyz, cx, y, 1.0f);
    }
    lines.push_back(l);
}

namespace {

// The floor z = -0.5, the back wall y = -1 and the side wall x = -1.
void appendAxes(std::vector<float>& xyz)
{
    const auto seg = [&](float x1, float y1, float z1, float x2, float y2, float z2) {
        push3(xyz, x1, y1, z1);
        push3(xyz, x2, y2, z2);
    };
    // X and Y lines are 0.2 apart; Z has half the range, so its lines are 0.1 apart and run from
    // -0.4 to 0.4. The box's edges are not among them and follow below.
    for (int i = -4; i <= 4; ++i) {
        const float t = 0.2f * i;
        seg(t, -1.0f, -0.5f, t, 1.0f, -0.5f);
        seg(-1.0f, t, -0.5f, 1.0f, t, -0.5f);
        seg(t, -1.0f, -0.5f, t, -1.0f, 0.5f);
        seg(-1.0f, t, -0.5f, -1.0f, t, 0.5f);
        const float z = 0.1f * i;
        seg(-1.0f, -1.0f, z, 1.0f, -1.0f, z);
        seg(-1.0f, -1.0f, z, -1.0f, 1.0f, z);
    }
    // Outlines of the floor and the two walls.
    for (float s : {-1.0f, 1.0f}) {
        seg(-1.0f, s, -0.5f, 1.0f, s, -0.5f);
        seg(s, -1.0f, -0.5f, s, 1.0f, -0.5f);
        seg(s, -1.0f, -0.5f, s, -1.0f, 0.5f);
        seg(-1.0f, s, -0.5f, -1.0f, s, 0.5f);
    }
    // The top edges of the two walls, the only outlines still open; their lower edges are shared
    // with the floor.
    seg(-1.0f, -1.0f, 0.5f, 1.0f, -1.0f, 0.5f);
    seg(-1.0f, -1.0f, 0.5f, -1.0f, 1.0f, 0.5f);
}

} // namespace

// Gathers what one frame draws, and its order matters. The camera is copied first because the
// surface's row cell depends on it, the decimation is settled before the batches that use it, and
// the batches are finished before the grid and cursors, which follow the kept rows. Callers hold
// the view lock throughout, so the parts of a frame fit together.
void ZEVOOpenGLDataView3D::buildFrameLocked(Frame& frame, float width, float height)
{
    resizeGL();
    const ZEVOTraceCamera& cam = camera();
    ZEVOSceneCamera& sc = frame.camera;
    std::copy(std::begin(cam.viewPos), std::end(cam.viewPos), sc.viewPos);
    std::copy(std::begin(cam.viewDir), std::end(cam.viewDir), sc.viewDir);
    std::copy(std::begin(cam.viewUp), std::end(cam.viewUp), sc.viewUp);
    sc.aperture = cam.aperture;
    sc.horzZoom = horzZoomLevel();
    sc.vertZoom = vertZoomLevel();
    const ZEVORotation pending = pendingTrackballRotation();
    for (int i = 0; i < 4; ++i) {
        sc.trackballRotation[i] = pending[i];
        sc.worldRotation[i] = worldRotationRef()[i];
        sc.objectRotation[i] = objectRotationRef()[i];
    }
    frame.background = opaque(backgroundColor());
    frame.meshColor = opaque(meshColor_);
    frame.type = surfaceType_;
    frame.surface = shouldDrawSurface_;
    frame.mesh = shouldDrawMesh_;
    frame.meshType = meshType_;
    frame.meshWidth = meshWidth_;

    const bool flat = ZEVOSurfaceCamera::isFlat(surfaceType_);
    if (flat)
        history_.updateDecimationFactors(decimateVertices(), decimationThreshold(), horzZoomLevel(), vertZoomLevel(),
                                         width, height);
    const double ratio = devicePixelRatioF();
    // The painter shows the 3-D types as a map too, so it needs the whole history and no thinned
    // surface, just like a flat type.
    const bool mapped = flat || !drawsWithOpenGL();
    // A 3-D type under OpenGL gets a real row cell, and the full copy only for mesh type 2, whose
    // rows drawSurfaceGL() draws from it.
    updateBatchesLocked(mapped ? -1.0f : surfaceRowCellLocked(sc, width * ratio, height * ratio),
                        mapped || (shouldDrawMesh_ && meshType_ == 2));

    frame.flatLines.clear();
    frame.flatLines.background = frame.background;
    frame.flatLines.camera = sc;
    if (!ZEVOSurfaceCamera::isFlat(surfaceType_) && !drawsWithOpenGL()) {
        // The painter shows the 3-D types as the flat map, seen as the flat map is.
        ZEVOTraceCamera flat = cam;
        // Works on a copy, so the user's 3-D camera is untouched. Only position and aperture are
        // carried over; the zoom stays the current one.
        ZEVOSurfaceCamera::flatCamera(flat, cameraFrame());
        std::copy(std::begin(flat.viewPos), std::end(flat.viewPos), frame.flatLines.camera.viewPos);
        frame.flatLines.camera.aperture = flat.aperture;
    }
    frame.flatLines.viewWidth = cam.viewWidth;
    frame.flatLines.viewHeight = cam.viewHeight;
    frame.lines3D.clear();
    frame.axes3D.clear();
    // The painter shows every type as the flat map, with its grid and cursors.
    if (ZEVOSurfaceCamera::isFlat(surfaceType_) || !drawsWithOpenGL()) {
        if (drawsGrid())
            appendFlatGridLocked(frame.flatLines);
        for (std::uint32_t c = 0; c < kCursorCount; ++c)
            if (drawCursorRef(c))
                appendFlatCursorLocked(frame.flatLines, c);
    }
    QPointF begin;
    QPointF end;
    if (dragZoomOutline(begin, end)) {
        const auto bx = static_cast<float>(begin.x());
        const auto by = static_cast<float>(begin.y());
        const auto ex = static_cast<float>(end.x());
        const auto ey = static_cast<float>(end.y());
        // The two patterns share no bits, so the loops interleave: at factor 2 they give two
        // pixels black, two open, two white and two open. The outline thus shows on dark and light
        // colours alike.
        for (auto [r, g, b, pattern] : {std::tuple {0.0f, 0.0f, 0.0f, 0x8888}, std::tuple {1.0f, 1.0f, 1.0f, 0x2222}}) {
            ZEVOScenePrimitive& loop = frame.flatLines.add(Kind::OutlinedQuads, {r, g, b, 1.0f}, 1.0f);
            loop.stipplePattern = static_cast<std::uint16_t>(pattern);
            loop.stippleFactor = 2;
            loop.points = {bx, by, bx, ey, ex, ey, ex, by};
        }
    }
    // The zoom outline above was added for flat and 3-D types alike; from here on only the 3-D
    // lists are filled, and for a flat type they stay empty.
    if (ZEVOSurfaceCamera::isFlat(surfaceType_))
        return;
    if (shouldDraw3DAxes_) {
        Lines3D axes;
        axes.mode = GL_LINES;
        axes.color = opaque(gridColor());
        axes.width = gridWidth();
        appendAxes(axes.xyz);
        frame.axes3D.push_back(std::move(axes));
    }
    if (drawsGrid())
        append3DGridLocked(frame.lines3D);
    for (std::uint32_t c = 0; c < kCursorCount; ++c)
        if (drawCursorRef(c))
            append3DCursorLocked(frame.lines3D, c);
}

// ---- OpenGL ------------------------------------------------------------------------

void ZEVOOpenGLDataView3D::prepareOpenGL(QOpenGLFunctions_2_1& gl)
{
    std::lock_guard<std::mutex> lock(viewLock());
    ZEVOSceneGLRenderer::prepare(gl);
    const ZEVOColorRGBA& b = backgroundColor();
    gl.glClearColor(b[0], b[1], b[2], 1.0f);
    // Calls the camera object directly, because the view's own resetCamera() would take the lock
    // already held here.
    surfaceCamera_.resetCamera(cameraRef(), surfaceType_, cameraFrame());
}

namespace {

void drawLines3D(QOpenGLFunctions_2_1& gl, const std::vector<float>& xyz, GLenum mode, const ZEVOSceneColor& color,
                 float width, std::uint16_t stipple, int factor)
{
    if (xyz.empty())
        return;
    gl.glColor4f(color.r, color.g, color.b, 1.0f);
    gl.glLineWidth(width);
    // 0xFFFF stands for a solid line, which needs no stippling. Where it is switched on it is
    // switched off again below, so the next line starts solid.
    if (stipple != 0xFFFF) {
        gl.glEnable(GL_LINE_STIPPLE);
        gl.glLineStipple(factor, stipple);
    }
    // The points come from client memory, so no array buffer may be bound here; otherwise OpenGL
    // would read the address as an offset into it.
    gl.glVertexPointer(3, GL_FLOAT, 0, xyz.data());
    gl.glDrawArrays(mode, 0, static_cast<GLsizei>(xyz.size() / 3));
    if (stipple != 0xFFFF)
        gl.glDisable(GL_LINE_STIPPLE);
}

// Lines3D is the view's own type.
template <class Lines> void drawAll(QOpenGLFunctions_2_1& gl, const std::vector<Lines>& lines)
{
    for (const auto& l : lines)
        drawLines3D(gl, l.xyz, l.mode, l.color, l.width, l.stipple, l.stippleFactor);
}

// The fills are opaque, so blending changes none of their pixels; and
// while smoothed lines are enabled, Mesa's software rasteriser sends every
// offset triangle through its slow primitive pipeline (three times the
// set-up time of the surface). Both are off while a fill is drawn; between
// draws the view keeps them on, as the scene renderer expects.
void beginOpaqueFill(QOpenGLFunctions_2_1& gl)
{
    gl.glDisable(GL_BLEND);
    gl.glDisable(GL_LINE_SMOOTH);
}

void endOpaqueFill(QOpenGLFunctions_2_1& gl)
{
    gl.glEnable(GL_BLEND);
    gl.glEnable(GL_LINE_SMOOTH);
}

// Points are one unit larger than the lines are wide: width 1 gives points of size 2.
void meshState(QOpenGLFunctions_2_1& gl, const ZEVOSceneColor& color, float width)
{
    gl.glColor4f(color.r, color.g, color.b, 1.0f);
    gl.glLineWidth(width);
    gl.glPointSize(width + 1.0f);
}

} // namespace

void ZEVOOpenGLDataView3D::uploadBatchesGL(QOpenGLFunctions_2_1& gl, bool flat)
{
    const Batches& b = batches_;
    Uploads& u = uploads_;
    // OpenGL never hands out 0 as a buffer name, so 0 means that nothing has been made yet. Needs
    // the context current.
    if (!u.vertices) {
        gl.glGenBuffers(1, &u.vertices);
        gl.glGenBuffers(1, &u.colors);
        gl.glGenBuffers(1, &u.surfaceIndexes);
        gl.glGenTextures(1, &u.texture);
        gl.glGetIntegerv(GL_MAX_TEXTURE_SIZE, &u.maxTextureSize);
    }
    // The flat map needs only its texture and bands, the surface only its
    // buffers: each is sent when it is drawn.
    if (!flat && u.bufferGeneration != b.surfaceGeneration) {
        u.bufferGeneration = b.surfaceGeneration;
        gl.glBindBuffer(GL_ARRAY_BUFFER, u.vertices);
        gl.glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(b.surfaceXyz.size() * sizeof(float)),
                        b.surfaceXyz.data(), GL_DYNAMIC_DRAW);
        gl.glBindBuffer(GL_ARRAY_BUFFER, u.colors);
        gl.glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(b.surfaceRgba.size()), b.surfaceRgba.data(),
                        GL_DYNAMIC_DRAW);
        gl.glBindBuffer(GL_ARRAY_BUFFER, 0);
    }
    if (flat && u.textureGeneration != b.generation) {
        u.textureGeneration = b.generation;
        // drawFlatGL() repeats this test before it uses the texture, so the two must stay alike.
        // When it fails, the strips are drawn instead.
        if (b.evenColumns && b.rows <= u.maxTextureSize && b.columns <= u.maxTextureSize) {
            // Column after column: a row of texels is one column of the history.
            gl.glBindTexture(GL_TEXTURE_2D, u.texture);
            gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            // The texture's width is the row count and its height the column count, so s runs
            // along Y and t along X.
            gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, b.rows, b.columns, 0, GL_RGBA, GL_UNSIGNED_BYTE, b.rgba.data());
            gl.glBindTexture(GL_TEXTURE_2D, 0);
        }
        // The bands from the first column to the last, through every row.
        u.band.clear();
        if (b.columns > 1) {
            const float xFirst = b.xyz[0];
            const float xLast = b.xyz[static_cast<std::size_t>(b.columns - 1) * b.rows * 3];
            // Texture coordinates aim at texel centres, so the outer columns show their exact
            // colours. With four columns t runs from 0.125 to 0.875, and column 1, a third of the
            // way along, falls on 0.375, the centre of its texel.
            const float tFirst = 0.5f / static_cast<float>(b.columns);
            const float tLast = 1.0f - tFirst;
            // Each row adds a left and a right vertex, so the list is one triangle strip climbing
            // through the rows. It uses their own y values, which may be unevenly spaced.
            for (int r = 0; r < b.rows; ++r) {
                const float y = b.xyz[static_cast<std::size_t>(r) * 3 + 1];
                const float s = (static_cast<float>(r) + 0.5f) / static_cast<float>(b.rows);
                u.band.insert(u.band.end(), {xFirst, y, s, tFirst, xLast, y, s, tLast});
            }
        }
    }
    // The indexes are sent on their own count because plain appends change vertices and colours
    // but not the strips.
    if (u.shape != b.shape) {
        u.shape = b.shape;
        gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, u.surfaceIndexes);
        gl.glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                        static_cast<GLsizeiptr>(b.surfaceIndexes.size() * sizeof(std::uint32_t)),
                        b.surfaceIndexes.data(), GL_STATIC_DRAW);
        gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
}

void ZEVOOpenGLDataView3D::drawFlatGL(QOpenGLFunctions_2_1& gl, const Frame& f)
{
    const Batches& b = batches_;
    const Uploads& u = uploads_;
    gl.glDisable(GL_CLIP_PLANE2);
    gl.glDisable(GL_CLIP_PLANE3);
    // The map and its mesh lie in one plane, so the order of drawing decides what is on top, not
    // the depth.
    gl.glDepthFunc(GL_ALWAYS);
    if (b.xyz.empty())
        return;
    gl.glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    beginOpaqueFill(gl);
    if (b.evenColumns && b.rows <= u.maxTextureSize && b.columns <= u.maxTextureSize && !u.band.empty()) {
        // The texture's linear filter blends neighbouring cells as the
        // strips' smooth shading does, at a fraction of the vertices.
        gl.glEnable(GL_TEXTURE_2D);
        gl.glBindTexture(GL_TEXTURE_2D, u.texture);
        // Takes the texel colour as it is, instead of tinting it with the current drawing colour.
        gl.glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
        gl.glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        // Four floats make up a vertex: x and y at the start, s and t two floats further on.
        gl.glVertexPointer(2, GL_FLOAT, 4 * sizeof(float), u.band.data());
        gl.glTexCoordPointer(2, GL_FLOAT, 4 * sizeof(float), u.band.data() + 2);
        gl.glDrawArrays(GL_TRIANGLE_STRIP, 0, static_cast<GLsizei>(u.band.size() / 4));
        gl.glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        gl.glBindTexture(GL_TEXTURE_2D, 0);
        gl.glDisable(GL_TEXTURE_2D);
    } else {
        // z is left out, so the map lies in the plane z = 0.
        gl.glVertexPointer(2, GL_FLOAT, 3 * sizeof(float), b.xyz.data());
        gl.glEnableClientState(GL_COLOR_ARRAY);
        gl.glColorPointer(4, GL_UNSIGNED_BYTE, 0, b.rgba.data());
        gl.glDrawElements(GL_TRIANGLE_STRIP, static_cast<GLsizei>(b.flatIndexes.size()), GL_UNSIGNED_INT,
                          b.flatIndexes.data());
        gl.glDisableClientState(GL_COLOR_ARRAY);
    }
    endOpaqueFill(gl);
    if (!f.mesh)
        return;
    meshState(gl, f.meshColor, f.meshWidth);
    // The texture path leaves the pointer on the bands, so it is set to the history's vertices
    // before a mesh is drawn.
    gl.glVertexPointer(2, GL_FLOAT, 3 * sizeof(float), b.xyz.data());
    const int ny = b.rows;
    if (f.meshType == 1) {
        // Steps by the decimation factor, so the mesh thins out together with the map; column k
        // starts at vertex k * ny.
        for (int k = 0; k < b.columns; k += static_cast<int>(b.h))
            gl.glDrawArrays(GL_LINE_STRIP, k * ny, ny);
    } else if (f.meshType == 2) {
        for (int r = 0; r < ny; r += static_cast<int>(b.v))
            gl.glDrawElements(GL_LINE_STRIP, b.columns, GL_UNSIGNED_INT,
                              b.rowIndexes.data() + static_cast<std::size_t>(r) * b.columns);
    } else {
        // The same strips again: type 0 draws front faces as outlines, higher types as points, and
        // back faces are points in both cases. Filling is restored afterwards.
        gl.glPolygonMode(GL_FRONT, f.meshType == 0 ? GL_LINE : GL_POINT);
        gl.glPolygonMode(GL_BACK, GL_POINT);
        gl.glDrawElements(GL_TRIANGLE_STRIP, static_cast<GLsizei>(b.flatIndexes.size()), GL_UNSIGNED_INT,
                          b.flatIndexes.data());
        gl.glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    }
}

// Draws the axes, then the surface, its mesh and last the lines lying on it. Needs the camera
// loaded and the buffers uploaded. Client arrays and buffer objects alternate here, so each
// binding has to be undone before the next client pointer is set.
void ZEVOOpenGLDataView3D::drawSurfaceGL(QOpenGLFunctions_2_1& gl, const Frame& f)
{
    const Batches& b = batches_;
    const Uploads& u = uploads_;
    // The clip planes are given in object space, after the camera.
    const GLdouble below[4] = {0.0, 0.0, -1.0, 0.5001};
    // A plane keeps the points where its sum is not negative: the first keeps z up to 0.5001, this
    // one z from -0.5001 up. The small margin keeps rounding from cutting values that lie exactly
    // on the box.
    const GLdouble above[4] = {0.0, 0.0, 1.0, 0.5001};
    gl.glClipPlane(GL_CLIP_PLANE2, below);
    gl.glClipPlane(GL_CLIP_PLANE3, above);
    gl.glEnable(GL_CLIP_PLANE2);
    gl.glEnable(GL_CLIP_PLANE3);
    gl.glDepthFunc(GL_LEQUAL);
    drawAll(gl, f.axes3D);
    if (b.surfaceXyz.empty()) {
        drawAll(gl, f.lines3D);
        return;
    }
    // Within the box the planes cut nothing; testing every vertex
    // against them is then wasted.
    if (b.surfaceInBox) {
        gl.glDisable(GL_CLIP_PLANE2);
        gl.glDisable(GL_CLIP_PLANE3);
    }
    // Places not filled yet are left out. With four filled columns and three kept rows, the count
    // below is 3 * 8 - 2 = 22 indexes; a single column makes no strip.
    const int filled = std::min(b.filled, b.surfaceColumns);
    // The filled column pairs, without the join after the last.
    const auto count = static_cast<GLsizei>(filled > 1 ? (filled - 1) * b.surfaceStripLength - 2 : 0);
    gl.glBindBuffer(GL_ARRAY_BUFFER, u.vertices);
    gl.glVertexPointer(3, GL_FLOAT, 0, nullptr);
    gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, u.surfaceIndexes);
    // The fill is pushed back only for lines drawn over it.
    const bool offset = f.mesh || !f.lines3D.empty();
    if (f.surface && count > 0) {
        if (offset)
            gl.glEnable(GL_POLYGON_OFFSET_FILL);
        // The vertex pointer has already noted its own buffer, so binding the colours now does not
        // disturb it.
        gl.glBindBuffer(GL_ARRAY_BUFFER, u.colors);
        gl.glEnableClientState(GL_COLOR_ARRAY);
        gl.glColorPointer(4, GL_UNSIGNED_BYTE, 0, nullptr);
        gl.glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        beginOpaqueFill(gl);
        gl.glDrawElements(GL_TRIANGLE_STRIP, count, GL_UNSIGNED_INT, nullptr);
        endOpaqueFill(gl);
        gl.glDisableClientState(GL_COLOR_ARRAY);
        gl.glDisable(GL_POLYGON_OFFSET_FILL);
    }
    // The same strips are drawn once more as outlines or points, so this mesh follows the kept
    // rows exactly.
    if (f.mesh && (f.meshType == 0 || f.meshType >= 3) && count > 0) {
        meshState(gl, f.meshColor, f.meshWidth);
        gl.glPolygonMode(GL_FRONT_AND_BACK, f.meshType == 0 ? GL_LINE : GL_POINT);
        gl.glDrawElements(GL_TRIANGLE_STRIP, count, GL_UNSIGNED_INT, nullptr);
        gl.glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    }
    // Mesh type 2 below passes its indexes from client memory, which works only with no index
    // buffer bound.
    gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    if (f.mesh && f.meshType == 1) {
        meshState(gl, f.meshColor, f.meshWidth);
        // Each kept column is one block of keptRows vertices, still read from the vertex buffer
        // set above.
        for (int k = 0; k < filled; ++k)
            gl.glDrawArrays(GL_LINE_STRIP, k * b.keptRows, b.keptRows);
    }
    gl.glBindBuffer(GL_ARRAY_BUFFER, 0);
    // Switched on again even if the surface lies within the box, because the cursor needles reach
    // beyond it.
    gl.glEnable(GL_CLIP_PLANE2);
    gl.glEnable(GL_CLIP_PLANE3);
    if (f.mesh && f.meshType == 2) {
        meshState(gl, f.meshColor, f.meshWidth);
        // Drawn from the full history copy, which buildFrameLocked() requests for this mesh type.
        // Each row's list is in ring order, so taking only its first filled indexes stops at the
        // last filled column.
        gl.glVertexPointer(3, GL_FLOAT, 0, b.xyz.data());
        for (int r = 0; r < b.rows; ++r)
            gl.glDrawElements(GL_LINE_STRIP, filled, GL_UNSIGNED_INT,
                              b.rowIndexes.data() + static_cast<std::size_t>(r) * b.columns);
    }
    drawAll(gl, f.lines3D);
    if (!f.surface)
        gl.glDepthFunc(GL_ALWAYS);
}

// Holds the lock only while the frame is built, so the thread that hands in data does not wait for
// the OpenGL calls. What is drawn afterwards lies in frame_ and batches_, which belong to the main
// thread.
void ZEVOOpenGLDataView3D::drawOpenGL(QOpenGLFunctions_2_1& gl, int deviceWidth, int deviceHeight)
{
    bool report;
    {
        std::lock_guard<std::mutex> lock(viewLock());
        buildFrameLocked(frame_, static_cast<float>(width()), static_cast<float>(height()));
        report = newData();
    }
    gl.glViewport(0, 0, deviceWidth, deviceHeight);
    // Comes before drawSurfaceGL(), whose clip planes are fixed by the matrix in force when they
    // are set.
    ZEVOSceneGLRenderer::loadCamera(gl, frame_.camera);
    gl.glClearColor(frame_.background.r, frame_.background.g, frame_.background.b, 1.0f);
    gl.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Types above 2 draw nothing.
    if (frame_.type <= 2) {
        uploadBatchesGL(gl, ZEVOSurfaceCamera::isFlat(frame_.type));
        gl.glEnableClientState(GL_VERTEX_ARRAY);
        if (ZEVOSurfaceCamera::isFlat(frame_.type))
            drawFlatGL(gl, frame_);
        else
            drawSurfaceGL(gl, frame_);
        // The scene's flat lines and the zoom outline are drawn last, neither clipped nor hidden
        // by the surface.
        gl.glDisable(GL_CLIP_PLANE2);
        gl.glDisable(GL_CLIP_PLANE3);
        gl.glDepthFunc(GL_ALWAYS);
        ZEVOSceneGLRenderer::drawPrimitives(gl, frame_.flatLines);
        gl.glDisableClientState(GL_VERTEX_ARRAY);
    }
    gl.glFlush();
    glReportError(gl);
    // Left until the lock is released and the picture is drawn; the flag was read together with
    // the data shown.
    if (report)
        startCursorReport();
}

// ---- QPainter ------------------------------------------------------------------------

void ZEVOOpenGLDataView3D::drawWithPainter(QPainter& painter, const QRectF& target)
{
    {
        std::lock_guard<std::mutex> lock(viewLock());
        buildFrameLocked(frame_, static_cast<float>(target.width()), static_cast<float>(target.height()));
    }
    painter.save();
    painter.fillRect(target, QColor::fromRgbF(frame_.background.r, frame_.background.g, frame_.background.b));
    const Batches& b = batches_;
    // The camera of the flat lines, not the frame's own: for the 3-D types it is the substitute
    // made in buildFrameLocked().
    const ZEVOSceneCamera flat = frame_.flatLines.camera;
    const double halfW = flat.visibleHalfWidth();
    const double halfH = flat.visibleHalfHeight();
    const int w = static_cast<int>(target.width());
    const int h = static_cast<int>(target.height());
    if (!b.xyz.empty() && b.columns > 1 && b.rows > 1 && w > 0 && h > 0 && halfW > 0.0 && halfH > 0.0) {
        // Each pixel takes the colour of the vertex at or below-left of it,
        // as the map's strips start at their vertices.
        std::vector<int> columnAt(static_cast<std::size_t>(w), -1);
        std::vector<int> rowAt(static_cast<std::size_t>(h), -1);
        const float xFirst = b.xyz[0];
        const float xLast = b.xyz[static_cast<std::size_t>(b.columns - 1) * b.rows * 3];
        // X grows to the right and Y upwards, so both searches only advance.
        int k = 0;
        for (int px = 0; px < w; ++px) {
            // Takes the pixel's centre: four pixels over a half width of 1 around 0 give -0.75,
            // -0.25, 0.25 and 0.75.
            const double x = flat.viewPos[0] - halfW + (px + 0.5) * 2.0 * halfW / w;
            // Pixels beside the map keep -1 and stay transparent in the image, so the background
            // shows there.
            if (x < std::min(xFirst, xLast) || x > std::max(xFirst, xLast))
                continue;
            // Stops at the last but one column, since the last only closes the cell before it:
            // with five columns k ends at 3.
            while (k + 1 < b.columns - 1 && b.xyz[static_cast<std::size_t>(k + 1) * b.rows * 3] <= x)
                ++k;
            columnAt[static_cast<std::size_t>(px)] = k;
        }
        const float yFirst = b.xyz[1];
        const float yLast = b.xyz[static_cast<std::size_t>(b.rows - 1) * 3 + 1];
        int r = 0;
        // Goes from the bottom line upwards, because pixel lines count down while y grows up;
        // otherwise r would have to go back.
        for (int py = h - 1; py >= 0; --py) {
            const double y = flat.viewPos[1] + halfH - (py + 0.5) * 2.0 * halfH / h;
            if (y < std::min(yFirst, yLast) || y > std::max(yFirst, yLast))
                continue;
            while (r + 1 < b.rows - 1 && b.xyz[static_cast<std::size_t>(r + 1) * 3 + 1] <= y)
                ++r;
            rowAt[static_cast<std::size_t>(py)] = r;
        }
        QImage image(w, h, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        for (int py = 0; py < h; ++py) {
            const int row = rowAt[static_cast<std::size_t>(py)];
            if (row < 0)
                continue;
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(py));
            for (int px = 0; px < w; ++px) {
                const int column = columnAt[static_cast<std::size_t>(px)];
                if (column < 0)
                    continue;
                // Four bytes per vertex, column after column: with 100 rows, column 2, row 5
                // starts at byte 820.
                const std::uint8_t* c = &b.rgba[(static_cast<std::size_t>(column) * b.rows + row) * 4];
                // qRgb() sets full opacity, so the stored alpha plays no part, as in the OpenGL
                // fill.
                line[px] = qRgb(c[0], c[1], c[2]);
            }
        }
        painter.drawImage(target.topLeft(), image);
    }
    ZEVOScenePainterRenderer::drawPrimitives(painter, frame_.flatLines, target);
    painter.restore();
}
