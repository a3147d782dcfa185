#pragma once
// The interactive two-dimensional plot: an ordered list of traces inside a
// data range, two cursors and a selection band. The visible window is a
// share of the range on each axis (the zoom level, 0 < level ≤ 1) centred
// on a camera position that pans within the limits that keep the window
// inside the range; the plot reports the window to its delegate as a
// scroller position and a zoom level per axis.
//
// This class keeps the plot's state: creation defaults and the user's
// default look, the GL set-up, camera and projection, range, zoom and pan,
// the vertex buffers and the bar colour map (ZEVOLinePlot.cpp); the mouse
// and keyboard (ZEVOLinePlotMouse.cpp); and the points of its traces, made
// into its reused buffers for the renderers (ZEVOLinePlotPaths.cpp).
// Main thread only.

#include "ZEVOBarVertices.h"
#include "ZEVOCursor.h"
#include "ZEVOLinePlotGeometry.h"
#include "ZEVOOpenGLPlotBase.h"
#include "ZEVOPageForm.h"
#include "ZEVOPlotStyle.h"
#include "ZEVORegionElement.h"
#include "ZEVOTrace.h"

#include <QPointF>
#include <QRectF>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class ZEVOLinePlotDelegate;

class ZEVOLinePlot : public ZEVOOpenGLPlotBase, public ZEVOLinePlotStyle, public ZEVOPageForm {
    Q_OBJECT
public:
    enum MouseMode : int { DataCursorMode = 0, PanMode = 1, ZoomMode = 2 };

    // Traces and bar tables never hold less than this many samples' room.
    static constexpr std::size_t kSlotTableFloor = 128;

    explicit ZEVOLinePlot(QWidget* parent = nullptr);
    ~ZEVOLinePlot() override;

    // The look of the user's defaults: colours, widths, decimation.
    void applyUserDefaults();

    ZEVOLinePlotDelegate* delegate() const { return delegate_; }
    void setDelegate(ZEVOLinePlotDelegate* delegate) { delegate_ = delegate; }

    // ZEVOLinePlotStyle
    std::vector<ZEVOPlotPathStyle*> cursors() override;
    std::vector<ZEVOPlotPathStyle*> traces() override;
    ZEVOPlotRegionStyle* selectionRegion() override { return &selectionRegion_; }
    void setGridWidth(float width) override { ZEVOOpenGLPlotBase::setGridWidth(width); }
    void setTraceDecimationType(int type) override { traceDecimationType_ = static_cast<unsigned>(type); }
    void setTraceDecimationThreshold(float threshold) override { traceDecimationThreshold_ = threshold; }
    void setBackgroundColor(const QColor& color) override { ZEVOOpenGLPlotBase::setBackgroundColor(color); }
    void setGridColor(const QColor& color) override { ZEVOOpenGLPlotBase::setGridColor(color); }
    void setOutlineColor(const QColor& color) override { ZEVOOpenGLPlotBase::setOutlineColor(color); }

    // Elements. The traces are drawn in list order; after every change of
    // the list the owner calls findLongestTrace().
    std::vector<std::unique_ptr<ZEVOTrace>>& traceList() { return traces_; }
    std::vector<std::unique_ptr<ZEVOTrace>>& auxTraceList() { return auxTraces_; }
    ZEVOCursor& cursor(std::size_t index) { return cursors_[index ? 1 : 0]; }
    ZEVORegionElement& selectionBand() { return selectionRegion_; }
    ZEVOTrace* longestTrace() const { return longestTrace_; }
    ZEVOTrace* selectedTrace() const { return selectedTrace_; }
    void setSelectedTrace(ZEVOTrace* trace) { selectedTrace_ = trace; }

    // The first trace of the largest buffer length; sizes the vertex
    // buffer (and the bar tables) for it, never shrinking them.
    void findLongestTrace();
    // The trace vertex buffer holds max(n, 2048) vertices; n is the limit.
    void setTraceVertexCount(std::size_t n);
    std::size_t traceVertexCount() const { return traceVertexCount_; }
    std::size_t traceVertexBufferBytes() const { return traceVertexBuffer_.size() * sizeof(float); }
    const float* traceVertexBuffer() const { return traceVertexBuffer_.data(); }

    // Drawing options.
    bool fillTraces() const { return fillTraces_; }
    void setFillTraces(bool fill) { fillTraces_ = fill; }
    bool drawFirstTraceOnTop() const { return drawFirstTraceOnTop_; }
    void setDrawFirstTraceOnTop(bool onTop) { drawFirstTraceOnTop_ = onTop; }
    bool drawAuxTraces() const { return drawAuxTraces_; }
    void setDrawAuxTraces(bool draw) { drawAuxTraces_ = draw; }
    bool drawAuxTracesFirst() const { return drawAuxTracesFirst_; }
    void setDrawAuxTracesFirst(bool first) { drawAuxTracesFirst_ = first; }
    bool drawBothCursors() const { return drawBothCursors_; }
    void setDrawBothCursors(bool both) { drawBothCursors_ = both; }
    bool supportPeakTrack() const { return supportPeakTrack_; }
    void setSupportPeakTrack(bool support) { supportPeakTrack_ = support; }
    bool logScaleX() const { return logScaleX_; }
    void setLogScaleX(bool on) { logScaleX_ = on; }
    bool logScaleY() const { return logScaleY_; }
    void setLogScaleY(bool on) { logScaleY_ = on; }
    bool decimateVertices() const { return decimateVertices_; }
    void setDecimateVertices(bool on) { decimateVertices_ = on; }
    std::uint32_t traceDecimation() const { return traceDecimation_; }
    unsigned traceDecimationType() const { return traceDecimationType_; }
    double traceDecimationThreshold() const { return traceDecimationThreshold_; }
    bool newData() const { return newData_; }
    void setNewData(bool on) { newData_ = on; }
    bool doneInitializing() const { return doneInitializing_; }

    // Range. Equal ends widen (see ZEVOLinePlotGeometry::normalizedRange);
    // then zoom and window are reset.
    void setAxis(double minX, double maxX, double minY, double maxY);
    const ZEVOPlotRange& range() const { return range_; }
    double minXValue() const { return range_.minX; }
    double maxXValue() const { return range_.maxX; }
    double minYValue() const { return range_.minY; }
    double maxYValue() const { return range_.maxY; }
    void setMinXValue(double v) { range_.minX = v; }
    void setMaxXValue(double v) { range_.maxX = v; }
    void setMinYValue(double v) { range_.minY = v; }
    void setMaxYValue(double v) { range_.maxY = v; }

    // Camera and projection.
    void resetCamera();
    void updateProjection();
    void resizeGL();
    void resetView();
    const ZEVOLinePlotCamera& camera() const { return camera_; }
    const ZEVOPlotFrustum& projection() const { return projection_; }

    // Zoom levels in (0, 1]: larger ones become 1, others (0, negative, not
    // a number) are refused. Each change clamps the window centre and is
    // reported; the vertical level never shows less than 5.01e-6 units.
    void setHorzZoomLevel(double zoom);
    void setVertZoomLevel(double zoom);
    double horzZoomLevel() const { return horzZoomLevel_; }
    double vertZoomLevel() const { return vertZoomLevel_; }
    void updateHorzZoomLevel(bool zoomIn);
    void updateVertZoomLevel(bool zoomIn);
    void zoomInHorizontally(bool zoomIn) { updateHorzZoomLevel(zoomIn); }
    void zoomInVertically(bool zoomIn) { updateVertZoomLevel(zoomIn); }
    // The window's place within its limits, 0 at zoom level 1; vertical
    // from the top.
    double horzPanOffset() const;
    double vertPanOffset() const;
    // Scroller input 0 … 1 (vertical: 0 at the top); redraws.
    void setCameraViewPositionFromScrollerX(double position);
    void setCameraViewPositionFromScrollerY(double position);
    // Moves the window by pixel deltas (y down) so the content follows
    // the pointer; reported, not redrawn.
    void panInX(double dx, double dy);

    // Bar colours. Schemes 0 … 6, any other the four-colour default; the
    // division points follow the current range, so set the scheme again
    // after changing it.
    void setBarColorScheme(int scheme);
    int barColorScheme() const { return barColorScheme_; }
    // At least one colour; division points spread evenly over the range of
    // the value axis.
    void setColorMap(const std::vector<QColor>& colors);
    const std::vector<QColor>& colorMap() const { return colorMap_; }
    // Taken only when count is the number of colours in the map.
    void setColorMapDivPoints(const float* points, std::size_t count);
    const std::vector<float>& colorMapDivPoints() const { return colorMapDivPoints_; }
    const std::vector<ZEVOPlotRGBA>& colorMapRGBA() const { return colorMapRGBA_; }
    bool solidTopColor() const { return solidTopColor_; }
    void setSolidTopColor(bool solid) { solidTopColor_ = solid; }
    bool drawVerticalBars() const { return drawVerticalBars_; }
    void setDrawVerticalBars(bool vertical) { drawVerticalBars_ = vertical; }
    float barWidthScale() const { return barWidthScale_; }
    void setBarWidthScale(float scale) { barWidthScale_ = scale; }
    std::size_t barVertexCount() const { return barVertexCount_; }
    std::size_t barColorDataBytes() const { return barColorData_.size() * sizeof(float); }

    // The points of a trace in the reused buffers, for the renderers; no
    // allocation once findLongestTrace has sized them. Line traces: into
    // the trace vertex buffer with the decimation chosen for `drawWidth`
    // pixels, at most traceVertexCount. Answers the vertices written.
    // The filled form (pairs from the bottom of the range) as fillTraces
    // says, unless `outline` asks for the points alone.
    std::size_t makeLineTraceVertices(const ZEVOTrace& trace, double drawWidth, bool outline = false);
    // Bar i of a bar trace: positions in the trace vertex buffer, colours
    // in the bar colour data (one strip).
    std::size_t makeBarVertices(const ZEVOTrace& trace, std::size_t bar);
    // A stepped trace: positions and colours of its one strip.
    std::size_t makeSteppedVertices(const ZEVOTrace& trace);
    // The vector forms: a bar trace's gradient records, a stepped trace's
    // strokes.
    std::size_t makeBarGradientRecords(const ZEVOTrace& trace);
    std::size_t makeSteppedStrokes(const ZEVOTrace& trace);
    const float* barColorData() const { return barColorData_.data(); }
    const ZEVOBarGradientRecord* barGradientRecords() const { return colorComponentArray_.data(); }
    const ZEVOSteppedStroke* steppedStrokes() const { return steppedStrokes_.data(); }
    const float* barLeftSides() const { return barLeftSides_.data(); }
    const float* barRightSides() const { return barRightSides_.data(); }

    // The X at which a cursor or harmonic line at sample `index` of the
    // selected trace stands: its X sample, or the index spread evenly over
    // the range; mapped on a logarithmic axis.
    double cursorXAtIndex(const ZEVOTrace& selected, std::size_t index) const;

    // The vector picture (ZEVOLinePlotVector.cpp): background, grid,
    // outline, traces, bars, cursors and labels into `rect` of any
    // painter, in its device units; no selection band, no zoom band.
    void drawRectQuartz(QPainter& painter, const QRectF& rect);
    // ZEVOPageForm: drawRectQuartz over the target.
    void drawPageForm(QPainter& painter, const QRectF& target) override { drawRectQuartz(painter, target); }

    // Mouse and keyboard (ZEVOLinePlotMouse.cpp).
    int mouseCursorMode() const { return mouseCursorMode_; }
    void setMouseCursorMode(int mode);
    std::ptrdiff_t selectionStartIndex() const { return selectionStartIndex_; }
    std::ptrdiff_t selectionEndIndex() const { return selectionEndIndex_; }
    void setSelectionStartIndex(std::ptrdiff_t index);
    void setSelectionEndIndex(std::ptrdiff_t index);
    // Steps cursor c (0 cursor 1, else cursor 2) on the selected trace and
    // places it proportionally on the others; reported, not redrawn.
    void moveCursor(std::size_t cursor, std::ptrdiff_t steps);
    // Drag state the renderers show.
    bool isDraggingZoomBand() const { return gDragZoom_; }
    QRectF zoomRegion() const { return zoomRegion_; }
    QPointF mouseSelectionBegin() const { return mouseSelectionBegin_; }
    QPointF mouseSelectionEnd() const { return mouseSelectionEnd_; }
    // The dolly level all plots of the process share.
    static double dollyLevel();

protected:
    void prepareOpenGL(QOpenGLFunctions_2_1& gl) override;
    void drawOpenGL(QOpenGLFunctions_2_1& gl, int deviceWidth, int deviceHeight) override;
    void drawWithPainter(QPainter& painter, const QRectF& target) override;

    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;

private:
    void reportHorizontalWindow();
    void reportVerticalWindow();
    ZEVOWindowLimits horzLimits() const;
    ZEVOWindowLimits vertLimits() const;
    void sizeBarScratch(std::size_t samples);
    ZEVOBarInput barInput(const ZEVOTrace& trace, bool inset);

    // Mouse steps.
    void setMouseCursorImage();
    // The OpenGL pass (ZEVOLinePlotOpenGL.cpp).
    void drawMajorGrid(QOpenGLFunctions_2_1& gl);
    void drawOutline(QOpenGLFunctions_2_1& gl);
    void drawTrace(QOpenGLFunctions_2_1& gl, const ZEVOTrace& trace, int deviceWidth);
    void drawCursors(QOpenGLFunctions_2_1& gl);
    void drawAuxTraces(QOpenGLFunctions_2_1& gl, int deviceWidth, int deviceHeight);
    void storeModifiers(Qt::KeyboardModifiers modifiers);
    QPointF viewPoint(const QPointF& widgetPoint) const;
    std::size_t indexUnderPointer(double px, const ZEVOTrace& trace, bool logarithmic) const;
    void leftMouseDown(const QPointF& widgetPoint, Qt::KeyboardModifiers modifiers);
    void rightMouseDown(const QPointF& widgetPoint, Qt::KeyboardModifiers modifiers);
    void placeCursor(std::size_t cursor, double px, bool hideWithoutX);
    void mouseDragged(const QPointF& widgetPoint);
    void mouseUp(Qt::KeyboardModifiers modifiers);
    void rightMouseUp(Qt::KeyboardModifiers modifiers);
    void completeZoomClick(bool zoomIn, Qt::KeyboardModifiers modifiers);
    void mousePan(const QPointF& flipped);
    void mouseDolly(const QPointF& flipped);
    void mouseSelection(const QPointF& flipped);
    void zoomSelection(const QPointF& viewPoint);
    void updateSelectionIndices();
    void updateSelectionVertices();

    ZEVOLinePlotDelegate* delegate_ = nullptr;
    std::vector<std::unique_ptr<ZEVOTrace>> traces_;
    ZEVOTrace* longestTrace_ = nullptr;
    ZEVOTrace* selectedTrace_ = nullptr;
    bool fillTraces_ = false;
    bool drawFirstTraceOnTop_ = true;
    std::vector<std::unique_ptr<ZEVOTrace>> auxTraces_;
    bool drawAuxTraces_ = false;
    bool drawAuxTracesFirst_ = false;
    std::array<ZEVOCursor, 2> cursors_;
    bool drawBothCursors_ = false;
    bool supportPeakTrack_ = true;
    bool logScaleX_ = false;
    bool logScaleY_ = false;

    std::vector<QColor> colorMap_;
    std::vector<ZEVOBarGradientRecord> colorComponentArray_;
    std::vector<ZEVOPlotRGBA> colorMapRGBA_;
    std::vector<float> colorMapDivPoints_;
    float barWidthScale_ = 0.9f;
    int barColorScheme_ = 0;
    std::vector<float> barColorData_;
    std::size_t barVertexCount_ = 0;
    bool solidTopColor_ = false;
    bool drawVerticalBars_ = true;
    std::vector<float> barLeftSides_;
    std::vector<float> barRightSides_;
    std::vector<ZEVOSteppedStroke> steppedStrokes_;

    ZEVORegionElement selectionRegion_;
    QRectF mouseSelectionRegion_;
    QPointF mouseSelectionBegin_;
    QPointF mouseSelectionEnd_;
    std::ptrdiff_t selectionStartIndex_ = 0;
    std::ptrdiff_t selectionEndIndex_ = 0;
    bool newData_ = false;

    std::vector<float> traceVertexBuffer_;
    // The grid's segments and a dense trace's spans, kept from frame to
    // frame.
    std::vector<float> gridVertexBuffer_;
    std::vector<float> spanStrip_;
    std::vector<float> spanSegments_;
    std::size_t traceVertexCount_ = 0;
    double horzZoomLevel_ = 1.0;
    double vertZoomLevel_ = 1.0;
    bool decimateVertices_ = false;
    std::uint32_t traceDecimation_ = 0;
    unsigned traceDecimationType_ = 0;
    double traceDecimationThreshold_ = 0.0;
    ZEVOLinePlotCamera camera_;
    ZEVOPlotFrustum projection_ {};
    QRectF zoomRegion_;
    ZEVOPlotRange range_;

    int mouseCursorMode_ = DataCursorMode;
    bool altKeyDown_ = false;
    bool shiftKeyDown_ = false;
    bool controlKeyDown_ = false;
    QPointF mouseDownLocation_;
    QPointF gDollyPanStartPoint_;
    bool gSelection_ = false;
    bool gDolly_ = false;
    bool gPan_ = false;
    bool gDragZoom_ = false;
    bool gZoom_ = false;
    bool doneInitializing_ = false;
};
