#pragma once
// The plot area of the trace-drawing tools: up to 16 traces of float
// samples in world units (X over [0, 2], or [-1, 1] when bipolar; likewise
// Y), each with optional X positions, over a grid, with two cursors per
// trace (harmonic cursors, horizontal level bars), a selection region and
// a drag-zoom rectangle; zoom and pan through a camera looking down at the
// data plane; decimation of long traces to the columns of the view.
//
// Threads: trace data may arrive on the device's worker thread; every
// change of the trace store and the cursor tables is made under the view
// lock, and a frame is built from them under the same lock, then drawn
// after it is released. Drawing, mouse handling and zooming run on the main
// thread; operations that ask for display may be called from any thread.
// The 17th trace is refused with an alert shown on the main thread.

#include "CustomOpenGL.h"
#include "ZEVOTraceCamera.h"
#include "ZEVOTraceScene.h"
#include "ZEVOTrackball.h"

#include <QPointF>
#include <QRectF>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class ZEVOTraceViewWindow;

class ZEVOOpenGLDataView : public CustomOpenGL {
    Q_OBJECT
public:
    static constexpr std::uint32_t kMaxTraces = 16;
    static constexpr std::uint32_t kCursorCount = 2;

    // A view set up from the user defaults: colours ("BackgroundColorKey",
    // "GridColorKey", "SelectionColorKey", "CursorColorKey",
    // "CursorColor2Key", "TextColorKey", "TextBackgroundColorKey",
    // "TraceColor1Key" ... "TraceColor16Key"; an absent colour is black),
    // widths ("TraceWidthKey", "CursorWidthKey", "GridWidthKey") and
    // decimation ("TraceDecimationTypeKey", "TraceDecimationThresholdKey");
    // decimation off, no traces, mouse mode 0, zoom 1.
    explicit ZEVOOpenGLDataView(QWidget* parent = nullptr);
    ~ZEVOOpenGLDataView() override;

    // The window that receives the view's reports; not owned.
    void setDataWindowController(ZEVOTraceViewWindow* window);
    ZEVOTraceViewWindow* dataWindowController() const;

    // ---- trace store -------------------------------------------------
    // A new capacity for trace `index` (emptying it) or, at index ==
    // numberOfTraces(), a new trace of that capacity.
    void setTraceBufferLength(std::uint32_t length, std::uint32_t index);
    // Copies `length` samples, every `stride`-th float of `data`, into trace
    // `index`, growing it when needed; at an index past the last trace a
    // new trace is added. No redraw.
    void setTraceData(const float* data, std::uint32_t index, std::uint32_t length, std::uint32_t stride);
    // setTraceData with the Y values, then the X positions the same way;
    // marks new data and asks for display.
    void setYData(const float* yData, const float* xData, std::uint32_t index, std::uint32_t length,
                  std::uint32_t stride);
    // A new trace at the end holding exactly these samples.
    void addTraceData(const float* data, std::uint32_t length, std::uint32_t stride);
    // X positions of trace `index`, in a buffer of the trace's capacity;
    // more values than that are refused with an alert and not written.
    void addXData(const float* xData, std::uint32_t index, std::uint32_t length, std::uint32_t stride);
    void reduceNumberOfTracesTo(std::uint32_t count);
    void resetTraceLengthAtIndex(std::uint32_t index);
    std::uint32_t numberOfTraces() const;
    std::uint32_t traceLength(std::uint32_t index) const; // filled samples
    std::uint32_t traceBufferLength(std::uint32_t index) const; // capacity
    bool hasXData(std::uint32_t index) const;
    void setDrawTrace(bool draw, std::uint32_t index);
    bool shouldDrawTrace(std::uint32_t index) const;

    // ---- appearance and scales -----------------------------------------
    void setColor(const ZEVOColorRGBA& color, std::uint32_t trace); // red, green, blue
    void setPrefColor(const tsl::Color& color, std::uint32_t trace);
    const ZEVOColorRGBA& getColorForTrace(std::uint32_t trace) const;
    void setCursorColor(const tsl::Color& color, std::uint32_t cursor);
    const ZEVOColorRGBA& cursorColor(std::uint32_t cursor) const;
    void setSelectionColor(const tsl::Color& color);
    const ZEVOColorRGBA& selectionColor() const { return selectionColor_; }
    // Widths of 0 or less become 1.
    void setTraceWidth(float width);
    float traceWidth() const { return traceWidth_; }
    void setCursorWidth(float width);
    float cursorWidth() const { return cursorWidth_; }
    void setDecimateVertices(bool decimate);
    bool decimateVertices() const { return decimateVertices_; }
    void setDecimationThreshold(float threshold);
    float decimationThreshold() const { return decimationThreshold_; }
    // 0 every D-th sample, otherwise the min/max envelope.
    void setTraceDecimationType(std::uint32_t type);
    std::uint32_t traceDecimationType() const { return traceDecimationType_; }
    // Axis ranges in physical units, for the logarithmic grid.
    void setMaxXValue(float maxValue, float minValue);
    void setMaxYValue(float maxValue, float minValue);
    void setIsBipolarInX(bool bipolar);
    bool isBipolarInX() const { return isBipolarInX_; }
    void setIsBipolarInY(bool bipolar);
    bool isBipolarInY() const { return isBipolarInY_; }
    // Switching the logarithmic X scale on moves every cursor index down by
    // one (sample 0 sits at the axis start), switching it off moves it back.
    void setLogScaleX(bool on) override;

    // ---- camera and zoom -----------------------------------------------
    // Half the visible world span; 1 shows the whole range.
    float horzZoomLevel() const { return horzZoomLevel_; }
    float vertZoomLevel() const { return vertZoomLevel_; }
    // Stores the level (a level that is not positive is ignored), keeps the
    // camera within the range and reports the scroll-bar position.
    void setHorzZoomLevel(float level);
    void setVertZoomLevel(float level);
    // true halves the level; false doubles it up to 1.
    void zoomInHorizontally(bool zoomIn);
    void zoomInVertically(bool zoomIn);
    // Scroll-bar position 0...1 (left end; top end) to the camera.
    void setCameraViewPositionFromScrollerX(float position);
    void setCameraViewPositionFromScrollerY(float position);
    // Moves the camera by a drag of (dx, dy) points; no redraw.
    virtual void panInX(float dx, float dy);
    virtual void resetCamera();
    void resetView();
    const ZEVOTraceCamera& camera() const { return camera_; }
    // The rotation point the camera is given (the 3-D view sets it).
    void setOrigin(double x, double y, double z);

    // World rotation (angle in degrees and axis), for the 3-D view.
    ZEVORotation rotationZVO() const { return worldRotation_; }
    void setRotation(const ZEVORotation& rotation);
    void addRotation(const ZEVORotation& rotation);
    void resetRotation();

    // Forwards to the window's printing.
    void print(QObject* sender);

    // ---- cursors -------------------------------------------------------
    // The largest capacity and the first trace that has it (0, 0 without
    // traces): the reference trace of cursor moves.
    std::uint32_t getMaxTraceLength(std::uint32_t* index) const;
    // The cursor's index on a trace; a trace past the last reads trace 0.
    std::int32_t cursorIndex(std::uint32_t cursor, std::uint32_t trace) const;
    // The same index on every trace; marks new data, no redraw.
    void setCursorIndex(std::uint32_t index, std::uint32_t cursor);
    void moveCursor(std::uint32_t cursor, std::int32_t amount);
    // Moves cursor 0 (the window's cursor-left and cursor-right).
    void moveCursor(std::int32_t amount);
    void setDrawCursor(bool draw, std::uint32_t cursor);
    bool shouldDrawCursor(std::uint32_t cursor) const;
    void setHarmonicCursorCount(std::int32_t count, std::uint32_t cursor);
    std::int32_t harmonicCursorCount(std::uint32_t cursor) const;
    // Trace < 0 hides the cursor's horizontal bar; 0...15 shows that
    // trace's value; larger changes nothing. Redraws.
    void setHorzCursorBarIndex(std::int32_t trace, std::uint32_t cursor);
    bool drawsHorzCursorBar(std::uint32_t cursor) const;
    std::uint32_t horzCursorBarIndex(std::uint32_t cursor) const;
    // Keeps the cursors of a trace in proportion before its capacity
    // changes to `newCapacity`.
    void resetCursorIndex(std::uint32_t newCapacity, std::uint32_t trace);
    // Sample index at a world X on a logarithmic X axis; 0 without X data.
    std::int32_t getLogCursorIndex(float worldX, std::int32_t trace) const;
    // Y value of a trace at the cursor last drawn or set.
    float cursorYValue(std::uint32_t trace) const;

    // ---- selection -----------------------------------------------------
    void setDrawSelectionRegion(bool draw);
    bool drawSelectionRegion() const { return drawSelectionRegion_; }
    // Reference-trace indexes; readable from a report thread.
    std::int32_t selectionStartIndex() const { return selectionStartIndex_.load(); }
    void setSelectionStartIndex(std::int32_t index);
    std::int32_t selectionEndIndex() const { return selectionEndIndex_.load(); }
    void setSelectionEndIndex(std::int32_t index);
    // In view points, Y from the top.
    QRectF selectionRegion() const { return selectionRegion_; }

    // ---- mouse ---------------------------------------------------------
    // 0 select, 1 pan, 2 zoom, 3 trackball.
    void setMouseCursorMode(std::int32_t mode);
    std::int32_t mouseCursorMode() const { return mouseCursorMode_; }
    // The zoom value shared by the dolly gestures of every trace view.
    static float dollyZoomValue();

    void setNewData(bool newData) { newData_.store(newData); }
    bool newData() const { return newData_.load(); }
    // Sends the cursor report to the window now, on the calling thread.
    void sendUpdateMessageToWindowController();
    // Asks for display from any thread.
    void setNeedsDisplay(bool needsDisplay);

    // The frame as it would be drawn now; takes the view lock. Also sends
    // the pending cursor report, as drawing does.
    void buildScene(ZEVOTraceScene& scene);

    // The page form of the picture for a page area `width` by `height`
    // points: the same traces, grid and cursors as the screen, laid out by
    // the page's own mapping, without the selection region and drag-zoom
    // rectangle; taken under the view lock, the trace buffers unchanged.
    void buildPrintScene(ZEVOTraceScene& scene, double width, double height);
    // Draws that page form into `target` of any painter (PDF, image, printer).
    void drawPrintForm(QPainter& painter, const QRectF& target) override;

protected:
    void drawOpenGL(QOpenGLFunctions_2_1& gl, int deviceWidth, int deviceHeight) override;
    void drawWithPainter(QPainter& painter, const QRectF& target) override;
    void prepareOpenGL(QOpenGLFunctions_2_1& gl) override;
    void resizeEvent(QResizeEvent* event) override;

    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;

    // The 3-D view starts its trackball drags here; `point` has Y from the
    // bottom of the view.
    void startMouseTrackball(const QPointF& point);
    // A press in the view (Y from the top), after the modifiers are read;
    // `rightButton` includes Ctrl-click. Dispatches by mouse mode.
    virtual void mouseDown(const QPointF& point, bool rightButton);
    void startMousePan(const QPointF& point);
    void startMouseDolly(const QPointF& point);
    // Records a zoom click at that world point; the release zooms, a drag
    // turns it into a drag-zoom rectangle.
    void startMouseZoom(const QPointF& worldPoint);
    // A dolly drag at `point` (Y from the top).
    virtual void mouseDolly(const QPointF& point);
    virtual void setMouseCursorImage();
    // Sends the cursor table to the window on a short thread of its own,
    // when the window takes cursor reports.
    void startCursorReport();
    // Stores the view size and pan scales when the size changed; callers
    // hold the view lock.
    void resizeGL();

    // The fields a subclass drawing its own scene works with; callers hold
    // the view lock where the field is one the lock guards.
    ZEVOTraceCamera& cameraRef() { return camera_; }
    ZEVORotation& worldRotationRef() { return worldRotation_; }
    ZEVORotation& objectRotationRef() { return objectRotation_; }
    const double* origin() const { return origin_; }
    // The rotation of a trackball drag in progress; angle 0 otherwise.
    ZEVORotation pendingTrackballRotation() const;
    // Entry 0 of a cursor is its column, entry 1 its row in the 3-D view.
    std::int32_t& cursorIndexRef(std::uint32_t cursor, std::uint32_t entry) { return cursorIndex_[cursor][entry]; }
    bool& drawCursorRef(std::uint32_t cursor) { return drawCursor_[cursor]; }
    std::uint32_t& numberOfTracesRef() { return numberOfTraces_; }
    float minYValue() const { return minYValue_; }
    float maxYValue() const { return maxYValue_; }
    bool altKeyDown() const { return altKeyDown_; }
    bool shiftKeyDown() const { return shiftKeyDown_; }
    bool controlKeyDown() const { return controlKeyDown_; }
    QPointF& dollyPanStartPoint() { return dollyPanStartPoint_; }
    // The drag-zoom rectangle being drawn, in world units; false when none.
    bool dragZoomOutline(QPointF& begin, QPointF& end) const;

private:
    struct Trace {
        std::vector<float> y; // capacity = y.size()
        std::vector<float> x; // empty, or the capacity
        std::uint32_t length = 0;
        // The points it is drawn over: a trace that got shorter keeps its
        // larger buffer. Before its first data, its buffer.
        std::uint32_t shownPoints() const { return length > 0 ? length : static_cast<std::uint32_t>(y.size()); }
    };
    // The window as the report threads reach it: cleared, under its
    // mutex, before the view or its window goes away.
    struct ReportLink {
        std::mutex mutex;
        ZEVOTraceViewWindow* window = nullptr;
    };
    enum class Button { Left, Right, Other, None };

    void readUserDefaults();
    void showTraceCountAlert() const;
    void showXLengthAlert() const;

    // Callers hold the view lock.
    bool addTraceLocked(const float* data, std::uint32_t length, std::uint32_t stride, std::vector<float>& oldY,
                        std::vector<float>& oldX);
    void addXDataLocked(const float* xData, std::uint32_t index, std::uint32_t length, std::uint32_t stride,
                        std::vector<float>& oldX, bool& tooLong);
    std::uint32_t referenceTraceLocked(std::uint32_t* capacity) const;
    void refreshCursorYValuesLocked(std::uint32_t cursor);
    void appendGridLocked(ZEVOTraceScene& scene) const;
    void appendCursorLocked(ZEVOTraceScene& scene, std::uint32_t cursor) const;
    void appendTracesLocked(ZEVOTraceScene& scene) const;
    void appendPrintGridLocked(ZEVOTraceScene& scene) const;
    void appendPrintCursorLocked(ZEVOTraceScene& scene, std::uint32_t cursor) const;
    void appendPrintTracesLocked(ZEVOTraceScene& scene, double width) const;
    void updateSelectionIndices();
    void updateSelectionVertices();

    void startSelectionReport();
    void reportHorzScroller();
    void reportVertScroller();

    void updateModifiers(Qt::KeyboardModifiers modifiers);
    void placeCursor(const QPointF& point, bool rightButton);
    void mousePan(const QPointF& point);
    void mouseSelection(const QPointF& point);
    void zoomSelection(const QPointF& point);
    void dragged(const QPointF& point);
    void released(Button button);
    void endDragZoom();
    void endZoomClick(bool rightButton);
    void foldTrackballRotation();

    std::shared_ptr<ReportLink> link_;

    std::array<bool, kMaxTraces> drawTrace_ {};
    std::array<bool, kCursorCount> drawCursor_ {};
    std::atomic<bool> newData_ {false};
    bool drawSelectionRegion_ = false;
    QRectF selectionRegion_;
    QPointF selectionBegin_;
    QPointF selectionEnd_;
    std::atomic<std::int32_t> selectionStartIndex_ {0};
    std::atomic<std::int32_t> selectionEndIndex_ {0};
    float selectionVertexX1_ = 0.0f;
    float selectionVertexX2_ = 0.0f;
    float selectionVertexY1_ = -1.0f;
    float selectionVertexY2_ = 2.0f;
    bool isBipolarInX_ = false;
    bool isBipolarInY_ = true;

    std::array<Trace, kMaxTraces> traces_;
    std::uint32_t numberOfTraces_ = 0;
    std::array<std::array<std::int32_t, kMaxTraces>, kCursorCount> cursorIndex_ {};
    std::array<std::uint32_t, kCursorCount> horzCursorBarIndex_ {};
    std::array<bool, kCursorCount> drawHorzCursorBar_ {};
    std::array<float, kMaxTraces> cursorYValue_ {};
    std::array<std::int32_t, kCursorCount> harmonicCursorCount_ {};

    float minXValue_ = 0.0f;
    float maxXValue_ = 0.0f;
    float minYValue_ = 0.0f;
    float maxYValue_ = 0.0f;
    bool decimateVertices_ = false;
    float decimationThreshold_ = 0.0f;
    std::uint32_t traceDecimationType_ = 0;
    std::array<ZEVOColorRGBA, kMaxTraces> traceColors_ {};
    std::array<ZEVOColorRGBA, kCursorCount> cursorColor_ {};
    ZEVOColorRGBA selectionColor_ {};
    float traceWidth_ = 1.0f;
    float cursorWidth_ = 1.0f;
    float horzZoomLevel_ = 1.0f;
    float vertZoomLevel_ = 1.0f;
    double origin_[3] = {0.0, 0.0, 0.0};
    ZEVOTraceCamera camera_;
    ZEVORotation worldRotation_ {};
    ZEVORotation objectRotation_ {};
    QRectF zoomRegion_; // world units

    std::int32_t mouseCursorMode_ = 0;
    bool altKeyDown_ = false;
    bool shiftKeyDown_ = false;
    bool controlKeyDown_ = false;
    QPointF mouseDownLocation_;
    QPointF dollyPanStartPoint_;
    ZEVOTrackball trackball_;
    ZEVORotation trackBallRotation_ {};
    Button pressedButton_ = Button::None;
    bool gSelection_ = false;
    bool gDolly_ = false;
    bool gPan_ = false;
    bool gDragZoom_ = false;
    bool gZoom_ = false;
    bool gTrackball_ = false;

    ZEVOTraceScene scene_; // the frame being drawn, reused
    mutable std::vector<float> spanScratch_; // a dense strip before it becomes spans; under viewLock_
};
