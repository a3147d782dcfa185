/*
 * Keeps a line plot's camera, zoom, scratch buffers and bar colours in step with its axis range,
 * traces and user defaults. The zoom and scroller setters clamp the camera centre to the limits
 * for the current zoom, report the window to the delegate and then rebuild the projection. Vertex,
 * colour and slot storage is sized when the trace list or the colour map changes. Colour schemes
 * pass through the colour map setter, which takes its division values from the range of that
 * moment, so the range has to be set first.
 */
#include "ZEVOLinePlot.h"

#include "UserDefaults.h"
#include "ZEVOLinePlotDelegate.h"
#include "ZEVOPlotDefaults.h"
#include "ZEVOSceneGLRenderer.h"

#include <QOpenGLFunctions_2_1>
#include <QPainter>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <optional>
#include <string>

namespace {

QColor rgb(float r, float g, float b, float a = 1.0f) { return QColor::fromRgbF(r, g, b, a); }

// Vertices of the bar colour storage per colour-map entry.
constexpr std::size_t kBarVerticesPerColor = 256;
constexpr std::size_t kTraceVertexFloor = 2048;

} // namespace

ZEVOLinePlot::ZEVOLinePlot(QWidget* parent) : ZEVOOpenGLPlotBase(parent)
{
    // With four-byte floats this is 1240 values, or 310 RGBA colours, and the next line makes room
    // for the same 310 vertices at two floats each.
    barColorData_.reserve(4960 / sizeof(float));
    traceVertexBuffer_.reserve(2480 / sizeof(float));
    // 50 lines with ticks at both ends: 200 vertices.
    gridVertexBuffer_.reserve(2 * 4 * kMaxGridLines);
    sizeBarScratch(kSlotTableFloor);
    resetCamera();
    applyUserDefaults();
    resizeGL();
    setMouseCursorImage();
}

ZEVOLinePlot::~ZEVOLinePlot() = default;

void ZEVOLinePlot::applyUserDefaults()
{
    const tsl::UserDefaults& defaults = tsl::UserDefaults::standard();
    const QColor grid = ZEVODefaultColor("GridColorKey").value_or(QColor());
    // The qualified calls run the base class's setters directly, past any override.
    ZEVOOpenGLPlotBase::setGridColor(grid);
    ZEVOOpenGLPlotBase::setOutlineColor(grid);
    ZEVOOpenGLPlotBase::setBackgroundColor(ZEVODefaultColor("BackgroundColorKey").value_or(QColor()));
    setTextColor(ZEVODefaultColor("TextColorKey").value_or(QColor()));
    setTextBackgroundColor(ZEVODefaultColor("TextBackgroundColorKey").value_or(QColor()));
    const double cursorWidth = defaults.doubleForKey("CursorWidthKey");
    for (ZEVOCursor& c : cursors_)
        c.ZEVOPathElement::setPathWidth(cursorWidth);
    // Without a stored colour the cursor keeps the one it has, whereas the grid, text and
    // background colours above fall back to an invalid QColor.
    if (const std::optional<QColor> color = ZEVODefaultColor("CursorColorKey"))
        cursors_[0].setPathColor(*color);
    if (const std::optional<QColor> color = ZEVODefaultColor("CursorColor2Key"))
        cursors_[1].setPathColor(*color);
    // An absent colour leaves the band without one.
    selectionRegion_.setRegionColor(ZEVODefaultColor("SelectionColorKey").value_or(QColor()));
    traceDecimationType_ = static_cast<unsigned>(defaults.integerForKey("TraceDecimationTypeKey"));
    traceDecimationThreshold_ = defaults.doubleForKey("TraceDecimationThresholdKey");
    const float gridWidth = defaults.floatForKey("GridWidthKey");
    ZEVOOpenGLPlotBase::setGridWidth(gridWidth);
    setOutlineWidth(gridWidth);
    // Not read from the defaults: applying them again switches decimation back on.
    decimateVertices_ = true;
}

std::vector<ZEVOPlotPathStyle*> ZEVOLinePlot::cursors() { return {&cursors_[0], &cursors_[1]}; }

// The pointers are borrowed from traces_ and dangle once their trace is destroyed.
std::vector<ZEVOPlotPathStyle*> ZEVOLinePlot::traces()
{
    std::vector<ZEVOPlotPathStyle*> styles;
    styles.reserve(traces_.size());
    for (const std::unique_ptr<ZEVOTrace>& t : traces_)
        styles.push_back(t.get());
    return styles;
}

void ZEVOLinePlot::prepareOpenGL(QOpenGLFunctions_2_1& gl)
{
    {
        std::lock_guard<std::recursive_mutex> lock(viewLock());
        // The swap interval is the surface format's (1: swaps wait for the
        // display refresh); the rest is the trace views' frame state.
        ZEVOSceneGLRenderer::prepare(gl);
        gl.glEnableClientState(GL_VERTEX_ARRAY);
        const ZEVOPlotRGBA& bg = backgroundColor();
        gl.glClearColor(bg[0], bg[1], bg[2], bg[3]);
        resetCamera();
    }
    // Set last, when the client state, clear colour and camera are in place.
    doneInitializing_ = true;
}

void ZEVOLinePlot::resizeEvent(QResizeEvent* event)
{
    ZEVOOpenGLPlotBase::resizeEvent(event);
    resizeGL();
}

// Camera and projection

void ZEVOLinePlot::resetCamera() { ZEVOLinePlotGeometry::resetCamera(camera_, range_); }

// projection_ is a stored result of the camera and both zoom levels, so it is stale after a change
// to any of them until this runs.
void ZEVOLinePlot::updateProjection()
{
    projection_ = ZEVOLinePlotGeometry::frustum(camera_, horzZoomLevel_, vertZoomLevel_);
}

void ZEVOLinePlot::resizeGL()
{
    const std::int64_t w = width();
    const std::int64_t h = height();
    if (w == camera_.viewWidth && h == camera_.viewHeight)
        return;
    camera_.viewWidth = w;
    camera_.viewHeight = h;
    camera_.vertPanScale = ZEVOLinePlotGeometry::panScale(h, vertZoomLevel_);
    camera_.horzPanScale = ZEVOLinePlotGeometry::panScale(w, horzZoomLevel_);
    updateProjection();
}

void ZEVOLinePlot::resetView()
{
    // Zoom goes first: both setters report to the delegate, and the axes are then synchronised at
    // the reset levels, before the camera itself is reset.
    setHorzZoomLevel(1.0);
    setVertZoomLevel(1.0);
    if (delegate_)
        delegate_->synchronizeAxesWithLinePlot();
    resetCamera();
    resizeGL();
}

void ZEVOLinePlot::setAxis(double minX, double maxX, double minY, double maxY)
{
    // The range must be replaced before resetView, whose zoom limits and camera reset both read
    // it.
    range_ = ZEVOLinePlotGeometry::normalizedRange(minX, maxX, minY, maxY);
    resetView();
    // resizeGL, the last step of resetView, returns early while the view size matches the
    // camera's, so the projection is rebuilt here in any case.
    updateProjection();
}

// Zoom and window

ZEVOWindowLimits ZEVOLinePlot::horzLimits() const
{
    return ZEVOLinePlotGeometry::windowLimits(range_.minX, range_.maxX, horzZoomLevel_);
}

ZEVOWindowLimits ZEVOLinePlot::vertLimits() const
{
    return ZEVOLinePlotGeometry::windowLimits(range_.minY, range_.maxY, vertZoomLevel_);
}

void ZEVOLinePlot::reportHorizontalWindow()
{
    if (delegate_)
        delegate_->updateHorizontalScrollBar(
            ZEVOLinePlotGeometry::horzScrollerPosition(camera_.viewPos.x, horzLimits()), horzZoomLevel_);
}

void ZEVOLinePlot::reportVerticalWindow()
{
    if (delegate_)
        delegate_->updateVerticalScrollBar(ZEVOLinePlotGeometry::vertScrollerPosition(camera_.viewPos.y, vertLimits()),
                                           vertZoomLevel_);
}

void ZEVOLinePlot::setHorzZoomLevel(double zoom)
{
    // A level of 0 (a band without width) would divide the pan scale and
    // the frustum by zero.
    if (!(std::isfinite(zoom) && zoom > 0.0))
        return;
    horzZoomLevel_ = std::min(zoom, 1.0);
    camera_.horzPanScale = ZEVOLinePlotGeometry::panScale(camera_.viewWidth, horzZoomLevel_);
    // horzLimits reads the level stored above, so the clamp has to follow that assignment, and the
    // report has to follow the clamp to send the final centre.
    camera_.viewPos.x = ZEVOLinePlotGeometry::clampCentre(camera_.viewPos.x, horzLimits());
    reportHorizontalWindow();
    // Taken only after the delegate has been called, so its callback does not run under this lock.
    std::lock_guard<std::recursive_mutex> lock(viewLock());
    updateProjection();
}

void ZEVOLinePlot::setVertZoomLevel(double zoom)
{
    if (!(std::isfinite(zoom) && zoom > 0.0))
        return;
    // The floor, which depends on the height of the range, is applied after the cap at 1, so the
    // stored level can differ from the one asked for.
    vertZoomLevel_ = ZEVOLinePlotGeometry::flooredVertZoom(std::min(zoom, 1.0), range_.height());
    camera_.vertPanScale = ZEVOLinePlotGeometry::panScale(camera_.viewHeight, vertZoomLevel_);
    camera_.viewPos.y = ZEVOLinePlotGeometry::clampCentre(camera_.viewPos.y, vertLimits());
    reportVerticalWindow();
    std::lock_guard<std::recursive_mutex> lock(viewLock());
    updateProjection();
}

void ZEVOLinePlot::updateHorzZoomLevel(bool zoomIn)
{
    setHorzZoomLevel(ZEVOLinePlotGeometry::nextZoomLevel(horzZoomLevel_, zoomIn));
}

void ZEVOLinePlot::updateVertZoomLevel(bool zoomIn)
{
    setVertZoomLevel(ZEVOLinePlotGeometry::nextZoomLevel(vertZoomLevel_, zoomIn));
}

// The inverse of setCameraViewPositionFromScrollerX: limits of 2 and 8 with the centre at 5 give
// 0.5. Level 1 answers 0 without dividing by the distance between the limits.
double ZEVOLinePlot::horzPanOffset() const
{
    if (horzZoomLevel_ == 1.0)
        return 0.0;
    const ZEVOWindowLimits limits = horzLimits();
    return (camera_.viewPos.x - limits.lo) / (limits.hi - limits.lo);
}

double ZEVOLinePlot::vertPanOffset() const
{
    if (vertZoomLevel_ == 1.0)
        return 0.0;
    const ZEVOWindowLimits limits = vertLimits();
    // Measured down from the upper limit: limits of −0.5 and 0.5 with the centre at 0.25 give
    // 0.25.
    return (limits.hi - camera_.viewPos.y) / (limits.hi - limits.lo);
}

void ZEVOLinePlot::setCameraViewPositionFromScrollerX(double position)
{
    const ZEVOWindowLimits limits = horzLimits();
    camera_.viewPos.x = ZEVOLinePlotGeometry::clampCentre(limits.lo + position * (limits.hi - limits.lo), limits);
    reportHorizontalWindow();
    updateProjection();
    requestDisplay();
}

void ZEVOLinePlot::setCameraViewPositionFromScrollerY(double position)
{
    const ZEVOWindowLimits limits = vertLimits();
    // Position 0 is the top, hence 1 − position: 0.25 between limits of −0.5 and 0.5 puts the
    // centre at 0.25, matching vertPanOffset. Positions outside 0 … 1 are held at the limits.
    camera_.viewPos.y =
        ZEVOLinePlotGeometry::clampCentre(limits.lo + (1.0 - position) * (limits.hi - limits.lo), limits);
    reportVerticalWindow();
    updateProjection();
    requestDisplay();
}

// Pans both axes: the centre moves against dx but along dy. With a range 10 wide and a pan scale
// of 100, a dx of 50 moves it by 50 · 10 / 2 / 100 = 2.5 to the left, unless a limit stops it.
void ZEVOLinePlot::panInX(double dx, double dy)
{
    // Before the view has a size there is no pixel scale to pan by.
    if (camera_.horzPanScale > 0.0)
        camera_.viewPos.x = ZEVOLinePlotGeometry::clampCentre(
            camera_.viewPos.x - dx * range_.width() / 2.0 / camera_.horzPanScale, horzLimits());
    reportHorizontalWindow();
    if (camera_.vertPanScale > 0.0)
        camera_.viewPos.y = ZEVOLinePlotGeometry::clampCentre(
            camera_.viewPos.y + dy * range_.height() / 2.0 / camera_.vertPanScale, vertLimits());
    reportVerticalWindow();
    // Advances by the whole step even where a limit held the centre back.
    gDollyPanStartPoint_ += QPointF(dx, dy);
}

// Vertex buffers

void ZEVOLinePlot::setTraceVertexCount(std::size_t n)
{
    // Two floats a vertex. The buffer keeps room for at least 2048 vertices while the count
    // records the number asked for, so n = 0 leaves 4096 floats and a count of 0.
    traceVertexBuffer_.resize(2 * std::max(n, kTraceVertexFloor));
    traceVertexCount_ = n;
}

// longestTrace_ points into traces_ without owning anything, so this must run again after the list
// changes. Of equally long traces the first is kept.
void ZEVOLinePlot::findLongestTrace()
{
    if (traces_.empty()) {
        longestTrace_ = nullptr;
        setTraceVertexCount(0);
        return;
    }
    longestTrace_ = traces_.front().get();
    for (const std::unique_ptr<ZEVOTrace>& t : traces_)
        if (t->traceBufferLength() > longestTrace_->traceBufferLength())
            longestTrace_ = t.get();
    const std::size_t length = longestTrace_->traceBufferLength();
    // 5000 samples ask for 5100 vertices, or 10200 when filled, where each point is paired with
    // one on the baseline. The slack of 100 spares a resize each time the trace grows a little.
    if (traceVertexCount_ < length + 2)
        setTraceVertexCount(fillTraces_ ? 2 * (length + 100) : length + 100);
    // Must follow setTraceVertexCount, which can shrink the vertex buffer; this brings it back to
    // two vertices for every slot.
    sizeBarScratch(length);
}

void ZEVOLinePlot::sizeBarScratch(std::size_t samples)
{
    // Bar and stepped traces of any length: their slot tables, colours and
    // vector records are sized here, with the trace list, never in a frame.
    const std::size_t slotCount = std::max({samples, kSlotTableFloor, barLeftSides_.size()});
    // The tables only grow, since slotCount is never below their present size; a shorter trace
    // leaves them alone.
    if (barLeftSides_.size() < slotCount) {
        barLeftSides_.resize(slotCount, 0.0f);
        barRightSides_.resize(slotCount, 0.0f);
        steppedStrokes_.resize(slotCount);
    }
    // A stepped trace needs two vertices a slot and bars need barVertexCount_; the larger wins, at
    // four floats a colour.
    const std::size_t colorVertices = std::max(barVertexCount_, 2 * slotCount);
    if (traceVertexBuffer_.size() < 2 * 2 * slotCount)
        traceVertexBuffer_.resize(2 * 2 * slotCount, 0.0f);
    if (barColorData_.size() < 4 * colorVertices)
        barColorData_.resize(4 * colorVertices, 0.0f);
    // Depends on the map as well as the slots, which is why setColorMap calls this too: 5 colours
    // over 2000 slots need 4 · 2000 = 8000 records.
    const std::size_t records = ZEVOBarGradientRecordCount(colorMap_.size(), slotCount);
    if (colorComponentArray_.size() < records)
        colorComponentArray_.resize(records);
}

// Bar colours

void ZEVOLinePlot::setColorMap(const std::vector<QColor>& colors)
{
    // An empty list keeps the previous map, so the later steps can rely on at least one colour.
    if (colors.empty())
        return;
    colorMap_ = colors;
    const double r = drawVerticalBars_ ? range_.height() : range_.width();
    const double m = drawVerticalBars_ ? range_.minY : range_.minX;
    const std::size_t n = colors.size();
    colorMapRGBA_.assign(n, ZEVOPlotRGBA {});
    colorMapDivPoints_.assign(n, 0.0f);
    for (std::size_t i = 0; i < n; ++i) {
        const ZEVOPlotRGBA c = colorRGBA(colors[i]);
        // Alpha is forced to 1 here, while colorMap_ keeps the colours as given.
        colorMapRGBA_[i] = {c[0], c[1], c[2], 1.0f};
        // Spaces the entries evenly: five colours over 0 … 100 land on 0, 25, 50, 75 and 100. A
        // single colour sits at the minimum, as n − 1 would divide by zero.
        colorMapDivPoints_[i] = n == 1
            ? static_cast<float>(m)
            : static_cast<float>(m + static_cast<double>(i) * r / static_cast<double>(n - 1));
    }
    // Grows only: five colours ask for 1280 vertices, or 5120 floats, and a smaller map later
    // keeps that room.
    if (barVertexCount_ < kBarVerticesPerColor * n) {
        barVertexCount_ = kBarVerticesPerColor * n;
        if (barColorData_.size() < 4 * barVertexCount_)
            barColorData_.resize(4 * barVertexCount_, 0.0f);
    }
    sizeBarScratch(longestTrace_ ? longestTrace_->traceBufferLength() : 0);
}

void ZEVOLinePlot::setColorMapDivPoints(const float* points, std::size_t count)
{
    // The count has to match the current map, so the map is set first. The values are copied and
    // must ascend, which is not checked here.
    if (!points || count != colorMap_.size())
        return;
    colorMapDivPoints_.assign(points, points + count);
}

void ZEVOLinePlot::setBarColorScheme(int scheme)
{
    barColorScheme_ = scheme;
    const auto r = static_cast<float>(drawVerticalBars_ ? range_.height() : range_.width());
    const auto m = static_cast<float>(drawVerticalBars_ ? range_.minY : range_.minX);
    const QColor blue = rgb(0, 0, 1), cyan = rgb(0, 1, 1), green = rgb(0, 1, 0), yellow = rgb(1, 1, 0),
                 red = rgb(1, 0, 0), white = rgb(1, 1, 1), black = rgb(0, 0, 0);
    std::vector<QColor> colors;
    std::vector<float> fractions;
    bool solid = false;
    switch (scheme) {
    case 0: colors = {blue, cyan, green, yellow, red}; break;
    case 1: colors = {black, white}; break;
    case 2: colors = {white, black}; break;
    case 3:
        colors = {blue, green, yellow, red, red};
        fractions = {0.0f, 0.4f, 0.8f, 0.975f, 1.0f};
        solid = true;
        break;
    case 4:
        // These alphas stay in colorMap_ only; setColorMap makes the bar colours opaque.
        colors = {rgb(1, 1, 1, 0.6f), rgb(0, 1, 0, 0.6f), yellow, red, red};
        fractions = {0.0f, 0.4f, 0.8f, 0.975f, 1.0f};
        solid = true;
        break;
    case 5: colors = {white, green}; break;
    case 6: colors = {blue, green}; break;
    // Any other number selects this scheme.
    default:
        colors = {blue, green, yellow, red};
        fractions = {0.0f, 0.5f, 0.975f, 1.0f};
        solid = true;
        break;
    }
    // Has to come before the division values: it fixes their number and resets them to even
    // spacing, which would overwrite the fractions. Over 0 … 200, scheme 3 then gets about 0, 80,
    // 160, 195 and 200.
    setColorMap(colors);
    if (!fractions.empty()) {
        std::vector<float> points(fractions.size());
        std::transform(fractions.begin(), fractions.end(), points.begin(), [&](float f) { return m + f * r; });
        setColorMapDivPoints(points.data(), points.size());
    }
    // With this set the top segment starts in the last colour, so the default scheme is plain red
    // from 0.975 of the range upwards instead of fading from yellow.
    solidTopColor_ = solid;
}
