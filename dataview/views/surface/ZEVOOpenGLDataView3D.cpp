// The 3-D view's data, colour map and display options.
#include "ZEVOOpenGLDataView3D.h"

#include <algorithm>

ZEVOOpenGLDataView3D::ZEVOOpenGLDataView3D(QWidget* parent) : ZEVOOpenGLDataView(parent)
{
    // The base has read the colours, widths and decimation defaults.
    setIsBipolarInX(true);
    setIsBipolarInY(true);
    // The mesh starts with the grid's width and colour; setGridWidth and setGridColor later carry
    // it along again.
    meshWidth_ = gridWidth();
    meshColor_ = gridColor();
    for (std::uint32_t c = 0; c < kCursorCount; ++c) {
        setCursorIndex(0, c);
        setHorzCursorBarIndex(0, c);
        setHorzCursorBarIndex(-1, c);
    }
    resetCursors();
    resetCamera();
    // The scheme is built with the background colour, so the base's defaults must be loaded by
    // now.
    setColorScheme(0);
}

ZEVOOpenGLDataView3D::~ZEVOOpenGLDataView3D() = default;

// ---- data ------------------------------------------------------------------

void ZEVOOpenGLDataView3D::setDataBufferSize(int xLength, int yLength)
{
    bool cleared;
    {
        // One hold of the lock covers the history and the cursors, so a thread that takes it sees
        // both changes or neither. The block ends before redraw is called, and the flag is
        // declared outside to outlive it.
        std::lock_guard<std::mutex> lock(viewLock());
        const ZEVOColorRGBA& b = backgroundColor();
        cleared = history_.setDataBufferSize(xLength, yLength, {b[0], b[1], b[2]});
        if (!cleared) {
            for (std::uint32_t c = 0; c < kCursorCount; ++c) {
                cursorIndexRef(c, 0) = 0;
                cursorIndexRef(c, 1) = 0;
                cursorLocation_[c] = {-1.0f, -1.0f};
            }
        }
    }
    if (cleared)
        redraw();
}

void ZEVOOpenGLDataView3D::setXData(const float* x, int length)
{
    std::lock_guard<std::mutex> lock(viewLock());
    history_.setXData(x, length);
}

void ZEVOOpenGLDataView3D::setYData(const float* y, int length)
{
    std::lock_guard<std::mutex> lock(viewLock());
    history_.setYData(y, length);
}

void ZEVOOpenGLDataView3D::setZData(const float* data, int xLength, int yLength, int columnLength)
{
    // An empty surface is ignored: the former data stays and no display is requested.
    if (xLength < 1 || yLength < 1)
        return;
    {
        std::lock_guard<std::mutex> lock(viewLock());
        history_.setZData(data, xLength, yLength, columnLength);
        numberOfTracesRef() = 1;
    }
    redraw();
}

// Takes no lock itself: the three calls each lock viewLock(), a std::mutex that one thread may not
// lock twice.
void ZEVOOpenGLDataView3D::setZData(const float* z, const float* x, int xLength, const float* y, int yLength)
{
    setZData(z, xLength, yLength, yLength);
    setXData(x, xLength);
    setYData(y, yLength);
}

// Unlike setZData, this asks for no display, so the new data shows with the next one requested
// elsewhere.
void ZEVOOpenGLDataView3D::appendZData(const float* data, int length)
{
    std::lock_guard<std::mutex> lock(viewLock());
    if (history_.appendZData(data, length))
        numberOfTracesRef() = 1;
}

void ZEVOOpenGLDataView3D::setFirstColumnIndex(int index)
{
    {
        std::lock_guard<std::mutex> lock(viewLock());
        history_.setFirstColumnIndex(index);
    }
    redraw();
}

// The copy is made before the lock is released, so the caller gets one consistent state and needs
// no lock to read it.
ZEVOSurfaceHistory ZEVOOpenGLDataView3D::history() const
{
    std::lock_guard<std::mutex> lock(const_cast<ZEVOOpenGLDataView3D*>(this)->viewLock());
    return history_;
}

unsigned ZEVOOpenGLDataView3D::horizontalDecimation() const
{
    std::lock_guard<std::mutex> lock(const_cast<ZEVOOpenGLDataView3D*>(this)->viewLock());
    return history_.horizontalDecimation();
}

unsigned ZEVOOpenGLDataView3D::verticalDecimation() const
{
    std::lock_guard<std::mutex> lock(const_cast<ZEVOOpenGLDataView3D*>(this)->viewLock());
    return history_.verticalDecimation();
}

// ---- colour ------------------------------------------------------------------

std::vector<ZEVOSurfaceRGB> ZEVOOpenGLDataView3D::getColorScheme(int scheme) const
{
    // Only red, green and blue are passed on, taken from the background at the time of this call.
    const ZEVOColorRGBA& b = backgroundColor();
    return ZEVOSurfaceHistory::colorScheme(scheme, {b[0], b[1], b[2]});
}

void ZEVOOpenGLDataView3D::setColorScheme(int scheme)
{
    // The number is kept even when setColorMap returns early; setColorMap on its own leaves it
    // unchanged.
    colorScheme_ = scheme;
    setColorMap(getColorScheme(scheme));
}

void ZEVOOpenGLDataView3D::setColorMap(const std::vector<ZEVOSurfaceRGB>& colors)
{
    {
        std::lock_guard<std::mutex> lock(viewLock());
        // When the history answers false, no display is requested; the return also releases the
        // lock.
        if (!history_.setColorMap(colors))
            return;
    }
    requestDisplay();
}

// ---- display options -------------------------------------------------------------

void ZEVOOpenGLDataView3D::setShouldDrawSurface(bool draw)
{
    shouldDrawSurface_ = draw;
    redraw();
}

void ZEVOOpenGLDataView3D::setShouldDrawMesh(bool draw)
{
    shouldDrawMesh_ = draw;
    redraw();
}

void ZEVOOpenGLDataView3D::setMeshType(int type)
{
    meshType_ = type;
    redraw();
}

void ZEVOOpenGLDataView3D::setShouldDraw3DAxes(bool draw)
{
    shouldDraw3DAxes_ = draw;
    requestDisplay();
}

// Stored only, as in setMeshColor; the change shows with the next display that another call
// requests.
void ZEVOOpenGLDataView3D::setMeshWidth(float width) { meshWidth_ = width; }

void ZEVOOpenGLDataView3D::setMeshColor(const tsl::Color& color)
{
    const std::array<double, 4> rgba = color.rgba();
    for (int i = 0; i < 4; ++i)
        meshColor_[i] = static_cast<float>(rgba[i]);
}

// The base goes first, because the mesh takes the width read back from gridWidth(), whatever the
// base made of the argument. A width set earlier with setMeshWidth is lost here.
void ZEVOOpenGLDataView3D::setGridWidth(float width)
{
    CustomOpenGL::setGridWidth(width);
    meshWidth_ = gridWidth();
}

// The mesh follows the grid's colour, so a separate mesh colour has to be set after this call.
void ZEVOOpenGLDataView3D::setGridColor(const tsl::Color& color)
{
    CustomOpenGL::setGridColor(color);
    setMeshColor(color);
}

void ZEVOOpenGLDataView3D::redraw()
{
    // The batches follow the history's generation; a display rebuilds them.
    requestDisplay();
}
