/*
 * Holds the state of a bar meter, lets callers change it under a lock, and turns it into a scene
 * whenever the view is painted or printed. Setters write into state_ while holding stateLock_;
 * several then ask for a redraw, while the others show up with the next frame. Each draw first
 * runs buildFrame, which copies the background and grid settings into the state and builds scene_,
 * and then passes that scene to the GL or painter renderer. Screen drawing also reports the
 * cursors to the window in between. Cursor moves and mouse clicks go through the same state.
 */
#include "ZEVOOpenGLBarMeterView.h"

#include "MainThread.h"
#include "UserDefaults.h"
#include "ZEVOBarMeterRenderers.h"
#include "ZEVOSceneGLRenderer.h"

#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <atomic>

namespace {

ZEVOSceneColor sceneColor(const tsl::Color& color)
{
    const std::array<double, 4> c = color.rgba();
    return {float(c[0]), float(c[1]), float(c[2]), float(c[3])};
}

ZEVOSceneColor sceneColor(const ZEVOColorRGBA& c) { return {c[0], c[1], c[2], 1.0f}; }

tsl::Color preferenceColor(const std::string& key)
{
    // A colour missing from the preferences becomes opaque black.
    return tsl::colorForKey(tsl::UserDefaults::standard(), key).value_or(tsl::Color::deviceRGB(0.0, 0.0, 0.0));
}

void defaultBarCountAlert(const std::string& title, const std::string& message)
{
    // Widgets may only be used on the GUI thread, so the box is made there. The lambda captures
    // copies of both strings, since the references may be gone by the time it runs.
    tsl::toMainThread([title, message] {
        auto* box = new QMessageBox(QMessageBox::Warning, QString::fromStdString(title),
                                    QString::fromStdString(message), QMessageBox::NoButton);
        box->addButton(QStringLiteral("Okay"), QMessageBox::AcceptRole);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setWindowModality(Qt::ApplicationModal);
        // open() returns without waiting for an answer, so nobody here can delete the box;
        // WA_DeleteOnClose does it.
        box->open();
    });
}

ZEVOOpenGLBarMeterView::BarCountAlert& barCountAlert()
{
    // One alert serves every view in the process, and setBarCountAlert replaces it for all of
    // them. The static is built on first use.
    static ZEVOOpenGLBarMeterView::BarCountAlert alert = defaultBarCountAlert;
    return alert;
}

} // namespace

ZEVOOpenGLBarMeterView::ZEVOOpenGLBarMeterView(QWidget* parent) : CustomOpenGL(parent)
{
    const tsl::UserDefaults& defaults = tsl::UserDefaults::standard();
    setStartTime();
    // The first orientation follows the widget's shape at construction; a square one gets vertical
    // bars.
    state_.vertical = width() <= height();
    const float cursorWidth = defaults.floatForKey("CursorWidthKey");
    // A width of zero or less from the preferences falls back to 1.
    state_.cursorWidth = cursorWidth > 0.0f ? cursorWidth : 1.0f;
    setGridWidth(1.0f);
    state_.cursorColor[0] = sceneColor(preferenceColor("CursorColorKey"));
    state_.cursorColor[1] = sceneColor(preferenceColor("CursorColor2Key"));
    setBackgroundColor(preferenceColor("BackgroundColorKey"));
    setGridColor(preferenceColor("GridColorKey"));
    setTextColor(tsl::Color::deviceRGB(0.0, 0.0, 0.0));
    setFocusPolicy(Qt::ClickFocus);
}

ZEVOOpenGLBarMeterView::~ZEVOOpenGLBarMeterView() = default;

void ZEVOOpenGLBarMeterView::setDataWindowController(ZEVOBarMeterWindow* window) { window_ = window; }

void ZEVOOpenGLBarMeterView::setBarCountAlert(BarCountAlert alert)
{
    // An empty function restores the message box, so the stored alert can be called without a
    // test.
    barCountAlert() = alert ? std::move(alert) : BarCountAlert(defaultBarCountAlert);
}

// Bars ----------------------------------------------------------------------

void ZEVOOpenGLBarMeterView::appendBars(const float* data, std::uint32_t count, std::uint32_t stride)
{
    // The caller holds stateLock_. With 250 bars present and 10 to add, six are stored, the alert
    // is raised once and the last four are dropped.
    for (std::uint32_t k = 0; k < count; ++k) {
        if (state_.numberOfBars >= kMaxBars) {
            char message[200];
            std::snprintf(message, sizeof message,
                          "This plot already contains %u bars. Please remove some before adding more, or choose "
                          "another plot to view the desired bar.",
                          kMaxBars);
            barCountAlert()("Maximum Bar Count Exceeded!", message);
            return;
        }
        // The stride counts floats, not bytes: a stride of 2 reads elements 0, 2, 4 and so on.
        state_.values[state_.numberOfBars++] = data[std::size_t(k) * stride];
        // Updated after each bar, so the sides match the count even when the limit ends the loop
        // early.
        state_.updateBarCoordinates();
    }
}

void ZEVOOpenGLBarMeterView::setBarData(const float* data, std::uint32_t first, std::uint32_t count,
                                        std::uint32_t stride)
{
    if (!data)
        return;
    {
        std::lock_guard lock(stateLock_);
        for (std::uint32_t k = 0; k < count; ++k) {
            // The sum is taken in 64 bits, because a large first index plus k could wrap round in
            // 32 bits and overwrite a low bar.
            const std::uint64_t bar = std::uint64_t(first) + k;
            if (bar >= kMaxBars)
                continue;
            if (bar >= state_.numberOfBars) {
                // From the first index past the existing bars, the remaining values are appended
                // as new bars. With three bars, first = 2 and count = 4, bar 2 is overwritten and
                // three bars follow. Appending starts right after the last bar, whatever the index
                // was.
                appendBars(data + std::size_t(k) * stride, count - k, stride);
                break;
            }
            state_.values[bar] = data[std::size_t(k) * stride];
        }
    }
    // The lock is already released here, so this call isn't holding what buildFrame needs.
    requestDisplay();
}

void ZEVOOpenGLBarMeterView::addBarData(const float* data, std::uint32_t count, std::uint32_t stride)
{
    if (!data)
        return;
    {
        std::lock_guard lock(stateLock_);
        appendBars(data, count, stride);
    }
    requestDisplay();
}

// Shared by the maximum and peak setters, which pass the array and flag to change. Values for bars
// that don't exist are skipped and create none, unlike in setBarData. Any data that isn't null
// switches the lines on, and no redraw is requested here.
void ZEVOOpenGLBarMeterView::setLines(std::array<float, kMaxBars>& field, bool& drawFlag, const float* data,
                                      std::uint32_t first, std::uint32_t count, std::uint32_t stride)
{
    if (!data)
        return;
    std::lock_guard lock(stateLock_);
    for (std::uint32_t k = 0; k < count; ++k) {
        const std::uint64_t bar = std::uint64_t(first) + k;
        if (bar < kMaxBars && bar < state_.numberOfBars)
            field[bar] = data[std::size_t(k) * stride];
    }
    drawFlag = true;
}

void ZEVOOpenGLBarMeterView::setBarMaxData(const float* data, std::uint32_t first, std::uint32_t count,
                                           std::uint32_t stride)
{
    setLines(state_.maxValues, state_.drawMaxLines, data, first, count, stride);
}

void ZEVOOpenGLBarMeterView::setBarPeakData(const float* data, std::uint32_t first, std::uint32_t count,
                                            std::uint32_t stride)
{
    setLines(state_.peakValues, state_.drawPeakLines, data, first, count, stride);
}

void ZEVOOpenGLBarMeterView::reduceNumberOfBarsTo(std::uint32_t count)
{
    {
        std::lock_guard lock(stateLock_);
        state_.numberOfBars = std::min(count, kMaxBars);
        // The sides depend on the count, so they are computed again. A count of 0 leaves the old
        // sides and width in place.
        state_.updateBarCoordinates();
    }
    requestDisplay();
}

std::uint32_t ZEVOOpenGLBarMeterView::numberOfBars() const
{
    std::lock_guard lock(stateLock_);
    return state_.numberOfBars;
}

float ZEVOOpenGLBarMeterView::barValue(std::uint32_t bar) const
{
    std::lock_guard lock(stateLock_);
    // The index is checked against the capacity, not the present count, so a removed bar still
    // reports its last value.
    return bar < kMaxBars ? state_.values[bar] : 0.0f;
}

float ZEVOOpenGLBarMeterView::barWidth() const
{
    std::lock_guard lock(stateLock_);
    return state_.barWidth;
}

// Colours ---------------------------------------------------------------------

void ZEVOOpenGLBarMeterView::setColorScheme(std::int32_t scheme)
{
    {
        std::lock_guard lock(stateLock_);
        state_.colorMap.setColorScheme(scheme);
    }
    requestDisplay();
}

void ZEVOOpenGLBarMeterView::setColorMap(const std::vector<tsl::Color>& colors)
{
    // The colours are converted before the lock is taken, which keeps the locked part short.
    std::vector<ZEVOSceneColor> map;
    for (const tsl::Color& c : colors)
        map.push_back(sceneColor(c));
    {
        std::lock_guard lock(stateLock_);
        state_.colorMap.setColors(map);
    }
    requestDisplay();
}

void ZEVOOpenGLBarMeterView::setColorMapDivPoints(const float* points, std::uint32_t count)
{
    if (!points)
        return;
    std::lock_guard lock(stateLock_);
    // The map ignores the points unless there is one per current colour, so a new colour map has
    // to be set before its points.
    state_.colorMap.setDivisionPoints(std::vector<float>(points, points + count));
}

bool ZEVOOpenGLBarMeterView::solidTopColor() const
{
    std::lock_guard lock(stateLock_);
    return state_.colorMap.solidTopColor();
}

void ZEVOOpenGLBarMeterView::setSolidTopColor(bool solid)
{
    std::lock_guard lock(stateLock_);
    state_.colorMap.setSolidTopColor(solid);
}

ZEVOBarMeterColorMap ZEVOOpenGLBarMeterView::colorMap() const
{
    std::lock_guard lock(stateLock_);
    // Returns a copy made under the lock, which the caller can read while other threads change the
    // view's own map.
    return state_.colorMap;
}

// Orientation and lines -----------------------------------------------------------

bool ZEVOOpenGLBarMeterView::drawVerticalBars() const
{
    std::lock_guard lock(stateLock_);
    return state_.vertical;
}

void ZEVOOpenGLBarMeterView::setDrawVerticalBars(bool vertical)
{
    {
        std::lock_guard lock(stateLock_);
        state_.vertical = vertical;
    }
    requestDisplay();
}

bool ZEVOOpenGLBarMeterView::drawMaxLines() const
{
    std::lock_guard lock(stateLock_);
    return state_.drawMaxLines;
}

void ZEVOOpenGLBarMeterView::setDrawMaxLines(bool draw)
{
    std::lock_guard lock(stateLock_);
    state_.drawMaxLines = draw;
}

bool ZEVOOpenGLBarMeterView::drawPeakLines() const
{
    std::lock_guard lock(stateLock_);
    return state_.drawPeakLines;
}

void ZEVOOpenGLBarMeterView::setDrawPeakLines(bool draw)
{
    std::lock_guard lock(stateLock_);
    state_.drawPeakLines = draw;
}

void ZEVOOpenGLBarMeterView::setDrawsGridFST(bool draws)
{
    setDrawsGridZVO(draws);
    requestDisplay();
}

// Cursors -----------------------------------------------------------------------

std::uint32_t ZEVOOpenGLBarMeterView::cursorIndex(std::uint32_t cursor) const
{
    std::lock_guard lock(stateLock_);
    return cursor < 2 ? state_.cursorIndex[cursor] : 0;
}

void ZEVOOpenGLBarMeterView::refreshCursor(std::uint32_t cursor)
{
    // The caller holds stateLock_ and passes cursor 0 or 1. The bar centre goes to the cross axis
    // and the value to the bar axis: for bar 1 of four with value 0.8, a vertical meter gives x =
    // 0.375 and y = 0.8, a horizontal one the reverse.
    const std::uint32_t bar = state_.cursorIndex[cursor];
    const float value = bar < kMaxBars ? state_.values[bar] : 0.0f;
    const float centre = bar < kMaxBars ? state_.barCentre(bar) : 0.0f;
    cursorXValue_[cursor] = state_.vertical ? centre : value;
    cursorYValue_[cursor] = state_.vertical ? value : centre;
}

void ZEVOOpenGLBarMeterView::setCursorIndex(std::uint32_t bar, std::uint32_t cursor)
{
    // An index beyond the present bars is accepted up to the capacity; the scene then draws the
    // cursor at the last bar. This call doesn't switch the cursor on.
    if (cursor > 1 || bar >= kMaxBars)
        return;
    {
        std::lock_guard lock(stateLock_);
        state_.cursorIndex[cursor] = bar;
        refreshCursor(cursor);
    }
    requestDisplay();
}

void ZEVOOpenGLBarMeterView::moveCursor(std::uint32_t cursor, std::int32_t amount)
{
    if (cursor > 1)
        return;
    {
        std::lock_guard lock(stateLock_);
        if (state_.numberOfBars == 0)
            return;
        // Signed 64-bit arithmetic lets index 0 moved by -1 become -1 and clamp to 0, where
        // unsigned arithmetic would wrap to a huge index.
        const std::int64_t last = std::int64_t(state_.numberOfBars) - 1;
        std::int64_t at = 0;
        // A hidden cursor has no position to move from, so it enters at the last bar for a
        // negative amount and at bar 0 otherwise. The size of the amount counts only once it is
        // visible.
        if (!state_.drawCursor[cursor])
            at = amount < 0 ? last : 0;
        else
            at = std::clamp<std::int64_t>(std::int64_t(state_.cursorIndex[cursor]) + amount, 0, last);
        state_.cursorIndex[cursor] = std::uint32_t(at);
        refreshCursor(cursor);
        state_.drawCursor[cursor] = true;
    }
    requestDisplay();
}

void ZEVOOpenGLBarMeterView::setDrawCursor(bool draw, std::uint32_t cursor)
{
    if (cursor > 1)
        return;
    {
        std::lock_guard lock(stateLock_);
        state_.drawCursor[cursor] = draw;
    }
    requestDisplay();
}

bool ZEVOOpenGLBarMeterView::shouldDrawCursor(std::uint32_t cursor) const
{
    std::lock_guard lock(stateLock_);
    // The range test comes first, so an index past the two cursors is never read.
    return cursor < 2 && state_.drawCursor[cursor];
}

void ZEVOOpenGLBarMeterView::setDrawHorzCursorBar(bool draw, std::uint32_t cursor)
{
    if (cursor > 1)
        return;
    {
        std::lock_guard lock(stateLock_);
        state_.drawLevelLine[cursor] = draw;
    }
    requestDisplay();
}

void ZEVOOpenGLBarMeterView::setCursorColor(const tsl::Color& color, std::uint32_t cursor)
{
    if (cursor > 1)
        return;
    std::lock_guard lock(stateLock_);
    state_.cursorColor[cursor] = sceneColor(color);
}

float ZEVOOpenGLBarMeterView::cursorXValue(std::uint32_t cursor) const
{
    std::lock_guard lock(stateLock_);
    return cursor < 2 ? cursorXValue_[cursor] : 0.0f;
}

float ZEVOOpenGLBarMeterView::cursorYValue(std::uint32_t cursor) const
{
    std::lock_guard lock(stateLock_);
    return cursor < 2 ? cursorYValue_[cursor] : 0.0f;
}

float ZEVOOpenGLBarMeterView::cursorWidth() const
{
    std::lock_guard lock(stateLock_);
    return state_.cursorWidth;
}

// Zoom and scroll -----------------------------------------------------------------

void ZEVOOpenGLBarMeterView::confineCamera()
{
    // The visible window stays inside the bar area: at zoom level z it is z
    // wide, so its centre keeps z / 2 from either edge.
    state_.centerX = std::clamp(state_.centerX, state_.horzZoom / 2.0f, 1.0f - state_.horzZoom / 2.0f);
    // std::clamp needs its lower bound not to exceed the upper one, which holds while the zoom is
    // at most 1. At zoom 1 both bounds are 0.5 and the centre is fixed.
    state_.centerY = std::clamp(state_.centerY, state_.vertZoom / 2.0f, 1.0f - state_.vertZoom / 2.0f);
}

void ZEVOOpenGLBarMeterView::setHorzZoomLevel(bool zoomIn)
{
    std::lock_guard lock(stateLock_);
    // Zooming in halves the visible part. Zooming out doubles it only from 0.5 or below, so the
    // steps run 1, 0.5, 0.25 and back, and never pass 1.
    if (zoomIn)
        state_.horzZoom *= 0.5f;
    else if (state_.horzZoom <= 0.5f)
        state_.horzZoom *= 2.0f;
    // A wider window may stick out over the edge: a centre of 0.25 fits zoom 0.5 but has to move
    // to 0.5 at zoom 1.
    confineCamera();
}

void ZEVOOpenGLBarMeterView::setVertZoomLevel(bool zoomIn)
{
    std::lock_guard lock(stateLock_);
    if (zoomIn)
        state_.vertZoom *= 0.5f;
    else if (state_.vertZoom <= 0.5f)
        state_.vertZoom *= 2.0f;
    confineCamera();
}

void ZEVOOpenGLBarMeterView::zoomInHorizontally(bool zoomIn)
{
    // The level setter takes and releases the lock itself and requests no redraw, so that is done
    // here.
    setHorzZoomLevel(zoomIn);
    requestDisplay();
}

void ZEVOOpenGLBarMeterView::zoomInVertically(bool zoomIn)
{
    setVertZoomLevel(zoomIn);
    requestDisplay();
}

float ZEVOOpenGLBarMeterView::horzZoomLevel() const
{
    std::lock_guard lock(stateLock_);
    return state_.horzZoom;
}

float ZEVOOpenGLBarMeterView::vertZoomLevel() const
{
    std::lock_guard lock(stateLock_);
    return state_.vertZoom;
}

void ZEVOOpenGLBarMeterView::setCameraViewPositionFromScrollerX(float p)
{
    {
        std::lock_guard lock(stateLock_);
        const float z = state_.horzZoom;
        // Maps the scroller's 0 to 1 onto the allowed centres. At zoom 0.5, p = 0 gives 0.25 and p
        // = 1 gives 0.75; at zoom 1 the scroller has no effect.
        state_.centerX = z / 2.0f + std::clamp(p, 0.0f, 1.0f) * (1.0f - z);
        confineCamera();
    }
    requestDisplay();
}

void ZEVOOpenGLBarMeterView::setCameraViewPositionFromScrollerY(float p)
{
    {
        std::lock_guard lock(stateLock_);
        const float z = state_.vertZoom;
        // Runs the other way from x, because p = 0 means the top and world y grows upwards. At
        // zoom 0.5, p = 0 gives 0.75 and p = 1 gives 0.25.
        state_.centerY = 1.0f - z / 2.0f - std::clamp(p, 0.0f, 1.0f) * (1.0f - z);
        confineCamera();
    }
    requestDisplay();
}

void ZEVOOpenGLBarMeterView::resetCamera()
{
    {
        std::lock_guard lock(stateLock_);
        state_.centerX = 0.5f;
        state_.centerY = 0.5f;
        state_.horzZoom = 1.0f;
        state_.vertZoom = 1.0f;
    }
    requestDisplay();
}

// Drawing -------------------------------------------------------------------------

ZEVOBarMeterState ZEVOOpenGLBarMeterView::state() const
{
    std::lock_guard lock(stateLock_);
    // Background and grid settings are kept outside state_, so they are filled into the copy;
    // state_ itself stays untouched in this const method.
    ZEVOBarMeterState s = state_;
    s.background = sceneColor(backgroundColor_);
    s.gridColor = sceneColor(gridColor_);
    s.drawsGrid = drawsGrid_;
    s.gridWidth = gridWidth_;
    return s;
}

void ZEVOOpenGLBarMeterView::buildFrame()
{
    // Held for the whole build, so no setter can change bars or colours halfway through a frame.
    // The renderers later read only scene_, without the lock.
    std::lock_guard lock(stateLock_);
    state_.background = sceneColor(backgroundColor_);
    state_.gridColor = sceneColor(gridColor_);
    state_.drawsGrid = drawsGrid_;
    state_.gridWidth = gridWidth_;
    // The value under a visible cursor can change with new data while its index stays put, so its
    // coordinates are refreshed for each frame.
    for (std::uint32_t c = 0; c < 2; ++c)
        if (state_.drawCursor[c])
            refreshCursor(c);
    scene_.build(state_, width(), height());
}

void ZEVOOpenGLBarMeterView::reportCursors()
{
    if (!window_)
        return;
    // The indices are copied and the lock released before the window is called, so the window can
    // use this view's locking getters from inside the call.
    std::array<std::uint32_t, 2> cursors {};
    {
        std::lock_guard lock(stateLock_);
        cursors = state_.cursorIndex;
    }
    window_->updateCursorValuesAtIndex(cursors.data(), 1);
}

void ZEVOOpenGLBarMeterView::prepareOpenGL(QOpenGLFunctions_2_1& gl) { ZEVOSceneGLRenderer::prepare(gl); }

void ZEVOOpenGLBarMeterView::drawOpenGL(QOpenGLFunctions_2_1& gl, int deviceWidth, int deviceHeight)
{
    buildFrame();
    // Comes after buildFrame, so a window that asks for the cursor values gets those of this
    // frame.
    reportCursors();
    ZEVOBarMeterGLRenderer::render(gl, scene_, deviceWidth, deviceHeight);
    glReportError(gl);
}

void ZEVOOpenGLBarMeterView::drawWithPainter(QPainter& painter, const QRectF& target)
{
    buildFrame();
    reportCursors();
    ZEVOBarMeterPainterRenderer::render(painter, scene_, target);
}

void ZEVOOpenGLBarMeterView::printTo(QPainter& painter, const QRectF& target)
{
    // Printing rebuilds the scene from the current state but doesn't report the cursors, so it
    // causes no window update.
    buildFrame();
    ZEVOBarMeterPainterRenderer::render(painter, scene_, target);
}

// Mouse ---------------------------------------------------------------------------

void ZEVOOpenGLBarMeterView::mousePressEvent(QMouseEvent* event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    // A left click with Control counts as a right click.
    const bool right =
        event->button() == Qt::RightButton || (event->button() == Qt::LeftButton && (modifiers & Qt::ControlModifier));
    if (!right && event->button() != Qt::LeftButton)
        return;
    const bool shift = modifiers & Qt::ShiftModifier;
    // Left sets cursor 0 and right sets cursor 1; Shift swaps the two.
    const std::uint32_t cursor = right ? (shift ? 0 : 1) : (shift ? 1 : 0);
    {
        std::lock_guard lock(stateLock_);
        if (state_.numberOfBars == 0)
            return;
        const QPointF at = event->position();
        // Vertical bars lie side by side along x, horizontal ones are stacked from the bottom,
        // hence the flipped y. The max keeps an empty widget from dividing by zero.
        const float fraction =
            state_.vertical ? float(at.x() / std::max(1, width())) : float((height() - at.y()) / std::max(1, height()));
        // Takes the first bar whose upper side lies beyond the click. With four bars, 0.375 skips
        // 0.25 and stops at 0.5, which is bar 1. A fraction of 1 or more matches none and leaves
        // the index as it was.
        for (std::uint32_t i = 0; i < state_.numberOfBars; ++i) {
            if (state_.upperSides[i] > fraction) {
                state_.cursorIndex[cursor] = i;
                break;
            }
        }
        refreshCursor(cursor);
        state_.drawCursor[cursor] = true;
    }
    // The window is asked with the lock released and the cursor already switched on. Without a
    // window, or when it declines, the cursor is hidden again but keeps its new index.
    if (!window_ || !window_->enableCursorCheckboxAction(this)) {
        std::lock_guard lock(stateLock_);
        state_.drawCursor[cursor] = false;
    }
    requestDisplay();
}
