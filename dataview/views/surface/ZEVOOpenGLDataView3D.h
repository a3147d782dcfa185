#pragma once
// A history of equally long vectors (the spectrogram's spectra) as a flat
// colour map seen from above (surface type 0 or below) or as a coloured
// surface in a 3-D box (types 1 and 2, drawn alike) that the user rotates,
// pans and dollies; two cursors (a column and a row) with harmonic lines.
// World space is the cube -1 ... 1 in X and Y; values run -0.5 ... 0.5.
//
// Threads: the owner hands data on the device's worker thread (under its
// own drawing lock); every setter changes only the CPU-side history under
// the view lock and marks the drawing stale. The drawing batches are
// rebuilt from it, and drawn, on the main thread; requestDisplay() is safe
// from anywhere. Without OpenGL the flat map, grid and cursors are painted
// with QPainter (3-D types show the flat map).

#include "ZEVOOpenGLDataView.h"
#include "ZEVOSurfaceCamera.h"
#include "ZEVOSurfaceHistory.h"

#include <cstdint>
#include <vector>

class ZEVOOpenGLDataView3D : public ZEVOOpenGLDataView {
    Q_OBJECT
public:
    // Surface on, mesh off, 3-D axes on, mesh type 0, flat map, bipolar in
    // X and Y, colour scheme 0, mesh in the grid colour and width.
    explicit ZEVOOpenGLDataView3D(QWidget* parent = nullptr);
    ~ZEVOOpenGLDataView3D() override;

    // ---- data --------------------------------------------------------------
    // At the current size: clears the picture to the background and the
    // heights to 0, keeping the ring. Otherwise new, empty buffers; both
    // cursors go to column and row 0.
    void setDataBufferSize(int xLength, int yLength);
    void setXData(const float* x, int length);
    void setYData(const float* y, int length);
    void setZData(const float* data, int xLength, int yLength, int columnLength);
    void setZData(const float* z, const float* x, int xLength, const float* y, int yLength);
    // One column over the oldest; another length is ignored. The owner
    // calls redraw() when it has appended its columns.
    void appendZData(const float* data, int length);
    void setFirstColumnIndex(int index);

    // ---- colour --------------------------------------------------------------
    void setColorScheme(int scheme);
    std::vector<ZEVOSurfaceRGB> getColorScheme(int scheme) const;
    // An empty map is refused.
    void setColorMap(const std::vector<ZEVOSurfaceRGB>& colors);

    // ---- display options -------------------------------------------------------
    int surfaceType() const { return surfaceType_; }
    // Leaving 3-D saves its camera and rotation, coming back restores them;
    // reports the scroll bars, redraws.
    void setSurfaceType(int type);
    bool shouldDrawSurface() const { return shouldDrawSurface_; }
    void setShouldDrawSurface(bool draw);
    bool shouldDrawMesh() const { return shouldDrawMesh_; }
    void setShouldDrawMesh(bool draw);
    // 0 quads, 1 lines along Y per column, 2 lines along X per row, 3 or
    // more points.
    int meshType() const { return meshType_; }
    void setMeshType(int type);
    bool shouldDraw3DAxes() const { return shouldDraw3DAxes_; }
    void setShouldDraw3DAxes(bool draw);
    void setMeshWidth(float width);
    void setMeshColor(const tsl::Color& color);
    // The base's setters, then the same for the mesh.
    void setGridWidth(float width);
    void setGridColor(const tsl::Color& color);
    // Marks the drawing stale and asks for display.
    void redraw();

    // ---- camera ----------------------------------------------------------------
    void resetCamera();
    void setRotation(const ZEVORotation& rotation);
    void addRotation(const ZEVORotation& rotation);
    void panInX(float dx, float dy) override;

    // ---- cursors -------------------------------------------------------------
    int cursorXIndexForCursor(std::uint32_t cursor) const;
    int cursorYIndexForCursor(std::uint32_t cursor) const;
    void setCursorXIndex(int index, std::uint32_t cursor);
    void setCursorYIndex(int index, std::uint32_t cursor);
    // Signed steps in X (columns) and Y (rows), clamped; shows the cursor
    // and reports it.
    void moveCursor(std::uint32_t cursor, std::int32_t amount);
    void moveCursorUp(std::uint32_t cursor, std::int32_t amount);
    void resetCursors();
    // The cursor's place (x, y) in world units.
    std::array<float, 2> cursorLocation(std::uint32_t cursor) const;
    // Switching on moves both cursors one row down, off one row up.
    void setLogScaleY(bool on) override;

    // A snapshot of the history, for tests and the owner's read-outs.
    ZEVOSurfaceHistory history() const;
    unsigned horizontalDecimation() const;
    unsigned verticalDecimation() const;
    // Vertices per column the 3-D surface drew last (main thread).
    int surfaceRowsKept() const { return batches_.keptRows; }

protected:
    void prepareOpenGL(QOpenGLFunctions_2_1& gl) override;
    void drawOpenGL(QOpenGLFunctions_2_1& gl, int deviceWidth, int deviceHeight) override;
    void drawWithPainter(QPainter& painter, const QRectF& target) override;
    void mouseDown(const QPointF& point, bool rightButton) override;
    void mouseDolly(const QPointF& point) override;
    void setMouseCursorImage() override;

private:
    struct Lines3D {
        unsigned mode = 0; // GL_LINES or GL_LINE_STRIP
        ZEVOSceneColor color;
        float width = 1.0f;
        std::uint16_t stipple = 0xFFFF;
        int stippleFactor = 1;
        std::vector<float> xyz;
    };
    // What one frame draws, made under the view lock and drawn after it.
    struct Frame {
        ZEVOSceneCamera camera;
        ZEVOSceneColor background;
        ZEVOSceneColor meshColor;
        int type = 0;
        bool surface = true;
        bool mesh = false;
        int meshType = 0;
        float meshWidth = 1.0f;
        ZEVOTraceScene flatLines; // grid, cursors and the zoom outline
        std::vector<Lines3D> lines3D; // the same in 3-D, with the axes
        std::vector<Lines3D> axes3D;
    };
    // The history in ring order (x of the ring offset, y, z), with the
    // strip indexes of the surface and the flat map.
    struct Batches {
        std::uint64_t generation = ~std::uint64_t {0};
        unsigned h = 0;
        unsigned v = 0;
        int columns = 0;
        int rows = 0;
        int filled = 0;
        std::vector<float> xyz;
        std::vector<std::uint8_t> rgba;
        // Strips joined into one by repeating their end vertices.
        std::vector<std::uint32_t> flatIndexes; // the flat map's strips
        std::vector<std::uint32_t> rowIndexes; // row after row, across columns
        // The 3-D surface: the rows each column keeps (ZEVOSurfaceRows), in
        // ring order, with its strips column pair after pair.
        std::vector<int> runs;
        int keptRows = 0;
        std::vector<float> surfaceXyz;
        std::vector<std::uint8_t> surfaceRgba;
        // Per block: the storage column it holds, and whether its kept values
        // lie inside the box; per storage column, its block before an update.
        std::vector<int> blockColumn;
        std::vector<std::uint8_t> blockInBox;
        std::vector<int> blockOfColumn;
        // The last arrays, reused at the next update, and one column's kept rows.
        std::vector<float> previousXyz;
        std::vector<std::uint8_t> previousRgba;
        std::vector<std::uint8_t> previousInBox;
        std::vector<int> keptScratch;
        // The history's generation, layout and next column the arrays hold.
        std::uint64_t surfaceSeen = ~std::uint64_t {0};
        std::uint64_t surfaceLayoutSeen = ~std::uint64_t {0};
        int surfaceNext = 0;
        std::vector<std::uint32_t> surfaceIndexes;
        std::size_t surfaceStripLength = 0; // indexes a column pair takes, with its join
        int surfaceColumns = 0; // the columns the surface arrays and indexes hold
        // No kept value lies beyond the box, so the clip planes cut nothing.
        bool surfaceInBox = true;
        std::uint64_t surfaceGeneration = 0; // counts rebuilds of the surface arrays
        // Evenly spaced columns let the flat map be one texture over row bands.
        bool evenColumns = false;
        std::uint64_t shape = 0; // counts changes of the index arrays
    };
    // The GL side of the batches; main thread, with the context current.
    struct Uploads {
        unsigned vertices = 0;
        unsigned colors = 0;
        unsigned texture = 0;
        unsigned surfaceIndexes = 0;
        std::uint64_t bufferGeneration = ~std::uint64_t {0};
        std::uint64_t textureGeneration = ~std::uint64_t {0};
        std::uint64_t shape = ~std::uint64_t {0};
        int maxTextureSize = 0;
        std::vector<float> band; // the flat map's row bands: x, y, s, t
    };

    ZEVOSurfaceCamera::Frame cameraFrame() const;
    void reportScrollBars();
    void locateCursorLocked(std::uint32_t cursor);
    // Shows a moved cursor, ticks the window's box and reports it.
    void cursorMoved(std::uint32_t cursor);
    void placeCursor3D(const QPointF& point, bool rightButton);

    // Callers hold the view lock.
    void buildFrameLocked(Frame& frame, float width, float height);
    void appendFlatGridLocked(ZEVOTraceScene& scene) const;
    void appendFlatCursorLocked(ZEVOTraceScene& scene, std::uint32_t cursor) const;
    void append3DGridLocked(std::vector<Lines3D>& lines) const;
    void append3DCursorLocked(std::vector<Lines3D>& lines, std::uint32_t cursor) const;
    // Lines that lie on the surface follow its kept rows, so the surface
    // never hides them: a column at x, a row at its own y or at *y.
    void appendSurfaceColumnLocked(std::vector<float>& xyz, int offset, float x) const;
    void appendSurfaceRowLocked(std::vector<float>& xyz, int row, const float* y) const;
    // A negative rowCell leaves the surface arrays empty (the flat map
    // needs none); 0 keeps every row. The whole history in ring order is
    // copied only where `whole` asks for it (the flat map, the painter and
    // the 3-D row mesh draw from it).
    void updateBatchesLocked(float rowCell, bool whole);
    void updateWholeLocked();
    void updateSurfaceLocked(float rowCell);
    // The surface's row cell for the frame's camera, in a view of device
    // pixels.
    float surfaceRowCellLocked(const ZEVOSceneCamera& camera, double deviceWidth, double deviceHeight) const;

    void uploadBatchesGL(QOpenGLFunctions_2_1& gl, bool flat);
    void drawFlatGL(QOpenGLFunctions_2_1& gl, const Frame& frame);
    void drawSurfaceGL(QOpenGLFunctions_2_1& gl, const Frame& frame);

    ZEVOSurfaceHistory history_;
    ZEVOSurfaceCamera surfaceCamera_;
    int colorScheme_ = 0;
    int surfaceType_ = 0;
    bool shouldDrawSurface_ = true;
    bool shouldDrawMesh_ = false;
    bool shouldDraw3DAxes_ = true;
    int meshType_ = 0;
    float meshWidth_ = 1.0f;
    ZEVOColorRGBA meshColor_ {};
    std::array<std::array<float, 2>, kCursorCount> cursorLocation_ {};
    // Main thread only.
    Batches batches_;
    Uploads uploads_;
    Frame frame_;
};
