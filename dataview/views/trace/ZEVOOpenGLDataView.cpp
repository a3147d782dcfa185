/*
 * Holds the traces of a plot, each with a y buffer, a count of valid samples and optional x
 * positions, together with their colours, widths and cursor positions. Writers change the store
 * under viewLock_, and the Locked helpers expect their caller to hold it. Replaced buffers are
 * mostly swapped into locals declared outside the lock, so they are freed after it is released,
 * and alerts are raised only then too. The pointer to the window has its own mutex inside the
 * shared link_. Appearance starts from the user defaults, which the constructor reads.
 */
#include "ZEVOOpenGLDataView.h"

#include "ZEVOCursorGeometry.h"
#include "ZEVOTraceViewWindow.h"

#include "ColorDefaults.h"
#include "MainThread.h"
#include "UserDefaults.h"

#include <QMessageBox>
#include <QString>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// Strides 0 and 1 both mean dense data. The target must have room for length floats.
void copyStrided(float* to, const float* from, std::uint32_t length, std::uint32_t stride)
{
    // An empty channel may hand no buffer at all.
    if (length == 0)
        return;
    if (stride <= 1) {
        std::memcpy(to, from, sizeof(float) * length);
        return;
    }
    // The index is widened first, since i times stride can exceed 32 bits.
    for (std::uint32_t i = 0; i < length; ++i)
        to[i] = from[static_cast<std::size_t>(i) * stride];
}

// The field's alpha stays as it is, while storeRGBA overwrites it as well.
void storeRGB(ZEVOColorRGBA& field, const tsl::Color& color)
{
    const std::array<double, 4> rgba = color.rgba();
    for (int i = 0; i < 3; ++i)
        field[i] = static_cast<float>(rgba[i]);
}

void storeRGBA(ZEVOColorRGBA& field, const tsl::Color& color)
{
    const std::array<double, 4> rgba = color.rgba();
    for (int i = 0; i < 4; ++i)
        field[i] = static_cast<float>(rgba[i]);
}

// A key without a stored colour gives black.
tsl::Color preferenceColor(const tsl::UserDefaults& defaults, const std::string& key)
{
    return tsl::colorForKey(defaults, key).value_or(tsl::Color::deviceRGB(0.0, 0.0, 0.0));
}

void showAlert(QMessageBox::Icon icon, const QString& title, const QString& text)
{
    // The strings are captured by value because the caller's own may be gone by the time the main
    // thread runs this.
    tsl::toMainThread([icon, title, text] {
        auto* box = new QMessageBox(icon, title, text, QMessageBox::NoButton);
        box->addButton(QStringLiteral("Okay"), QMessageBox::AcceptRole);
        // The box has no parent, so closing it is what frees it. open() returns at once, so nobody
        // waits for the answer.
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setWindowModality(Qt::ApplicationModal);
        box->open();
    });
}

} // namespace

// link_ is shared so that whoever holds a copy can still lock its mutex after the view is gone,
// and then finds a null window.
ZEVOOpenGLDataView::ZEVOOpenGLDataView(QWidget* parent) : CustomOpenGL(parent), link_(std::make_shared<ReportLink>())
{
    drawTrace_.fill(true);
    resetCamera();
    readUserDefaults();
    setStartTime();
    resizeGL();
    setMouseCursorImage();
}

ZEVOOpenGLDataView::~ZEVOOpenGLDataView()
{
    // Waits for a report that is talking to the window right now.
    std::lock_guard<std::mutex> lock(link_->mutex);
    link_->window = nullptr;
}

// Can be called again to return to the stored preferences; this also switches decimation off and
// overwrites colours and widths set since.
void ZEVOOpenGLDataView::readUserDefaults()
{
    const tsl::UserDefaults& defaults = tsl::UserDefaults::standard();
    decimateVertices_ = false;
    traceDecimationType_ = static_cast<std::uint32_t>(defaults.integerForKey("TraceDecimationTypeKey"));
    decimationThreshold_ = defaults.floatForKey("TraceDecimationThresholdKey");
    // The trace and cursor width setters replace a stored value of zero or less by 1.
    setTraceWidth(defaults.floatForKey("TraceWidthKey"));
    setCursorWidth(defaults.floatForKey("CursorWidthKey"));
    setGridWidth(defaults.floatForKey("GridWidthKey"));
    setBackgroundColor(preferenceColor(defaults, "BackgroundColorKey"));
    setGridColor(preferenceColor(defaults, "GridColorKey"));
    setSelectionColor(preferenceColor(defaults, "SelectionColorKey"));
    setCursorColor(preferenceColor(defaults, "CursorColorKey"), 0);
    setCursorColor(preferenceColor(defaults, "CursorColor2Key"), 1);
    setTextColor(preferenceColor(defaults, "TextColorKey"));
    setTextBackgroundColor(preferenceColor(defaults, "TextBackgroundColorKey"));
    // Keys count from 1 and traces from 0, so trace 0 takes its colour from TraceColor1Key.
    for (std::uint32_t i = 0; i < kMaxTraces; ++i)
        setPrefColor(preferenceColor(defaults, "TraceColor" + std::to_string(i + 1) + "Key"), i);
}

// The window is not owned: the view keeps the bare pointer and clears it in its destructor.
void ZEVOOpenGLDataView::setDataWindowController(ZEVOTraceViewWindow* window)
{
    std::lock_guard<std::mutex> lock(link_->mutex);
    link_->window = window;
}

// The mutex covers only the reading of the pointer, so it does not keep the window alive for the
// caller.
ZEVOTraceViewWindow* ZEVOOpenGLDataView::dataWindowController() const
{
    std::lock_guard<std::mutex> lock(link_->mutex);
    return link_->window;
}

void ZEVOOpenGLDataView::showTraceCountAlert() const
{
    showAlert(QMessageBox::Warning, QStringLiteral("Maximum Trace Count Exceeded!"),
              QString::asprintf("This plot already contains %d traces. Please remove some before adding more, "
                                "or choose another plot to view the desired trace.",
                                static_cast<int>(kMaxTraces)));
}

void ZEVOOpenGLDataView::showXLengthAlert() const
{
    showAlert(QMessageBox::Critical, QStringLiteral("X Data length disagrees with current trace length!"), QString());
}

// ---- trace store ------------------------------------------------------

void ZEVOOpenGLDataView::setTraceBufferLength(std::uint32_t length, std::uint32_t index)
{
    // Allocated and zeroed before the lock is taken, to keep the time under it short.
    std::vector<float> fresh(length, 0.0f);
    std::vector<float> oldY;
    std::vector<float> oldX;
    bool refused = false;
    {
        std::lock_guard<std::mutex> lock(viewLock_);
        if (index < numberOfTraces_) {
            Trace& t = traces_[index];
            // At the same capacity the samples, their count and the x positions all survive.
            if (length == t.y.size())
                return;
            oldY.swap(t.y);
            oldX.swap(t.x);
            t.y.swap(fresh);
            // The capacity is new but no sample is valid yet. The x positions went with the old
            // buffer, since they were sized for it.
            t.length = 0;
        } else if (index == numberOfTraces_) {
            if (numberOfTraces_ >= kMaxTraces) {
                refused = true;
            } else {
                Trace& t = traces_[index];
                oldY.swap(t.y);
                oldX.swap(t.x);
                t.y.swap(fresh);
                t.length = 0;
                ++numberOfTraces_;
            }
        }
    }
    if (refused)
        showTraceCountAlert();
}

// The caller holds viewLock_ and passes two empty vectors that outlive the lock; they take away
// whatever the slot still held. Null data gives a trace of zeros that still counts length samples.
bool ZEVOOpenGLDataView::addTraceLocked(const float* data, std::uint32_t length, std::uint32_t stride,
                                        std::vector<float>& oldY, std::vector<float>& oldX)
{
    if (numberOfTraces_ >= kMaxTraces)
        return false;
    Trace& t = traces_[numberOfTraces_];
    oldY.swap(t.y);
    oldX.swap(t.x);
    t.y.assign(length, 0.0f);
    if (data && length)
        copyStrided(t.y.data(), data, length, stride);
    t.length = length;
    ++numberOfTraces_;
    return true;
}

void ZEVOOpenGLDataView::addTraceData(const float* data, std::uint32_t length, std::uint32_t stride)
{
    std::vector<float> oldY;
    std::vector<float> oldX;
    bool added;
    {
        std::lock_guard<std::mutex> lock(viewLock_);
        added = addTraceLocked(data, length, stride, oldY, oldX);
    }
    if (!added)
        showTraceCountAlert();
}

// An index past the end appends: with 3 traces, index 9 becomes trace 3. For an existing trace the
// buffer only grows. Writing 600 samples into a buffer of 1000 leaves the capacity at 1000 and
// sets the valid count to 600, so the old samples behind it no longer count.
void ZEVOOpenGLDataView::setTraceData(const float* data, std::uint32_t index, std::uint32_t length,
                                      std::uint32_t stride)
{
    std::vector<float> oldY;
    std::vector<float> oldX;
    bool refused = false;
    {
        std::lock_guard<std::mutex> lock(viewLock_);
        if (index >= numberOfTraces_) {
            refused = !addTraceLocked(data, length, stride, oldY, oldX);
        } else {
            Trace& t = traces_[index];
            if (length > t.y.size()) {
                // A longer trace loses its x positions here, because they no longer match the
                // capacity; they have to be supplied again.
                oldY.swap(t.y);
                oldX.swap(t.x);
                t.y.assign(length, 0.0f);
            }
            if (data && length)
                copyStrided(t.y.data(), data, length, stride);
            t.length = length;
        }
    }
    if (refused)
        showTraceCountAlert();
}

// Replaces a trace's x positions and then places the last trace's cursors. The caller holds
// viewLock_ and shows the alert itself if tooLong comes back true.
void ZEVOOpenGLDataView::addXDataLocked(const float* xData, std::uint32_t index, std::uint32_t length,
                                        std::uint32_t stride, std::vector<float>& oldX, bool& tooLong)
{
    Trace& t = traces_[index];
    const auto capacity = static_cast<std::uint32_t>(t.y.size());
    // Sized to the y capacity and not to length, so each y slot has an x. Positions not supplied
    // stay 0, and all of them do when xData is null.
    std::vector<float> fresh(capacity, 0.0f);
    // Surplus positions are dropped by the copy below; the flag only reports it.
    tooLong = length > capacity;
    if (xData)
        copyStrided(fresh.data(), xData, std::min(length, capacity), stride);
    oldX.swap(t.x);
    t.x.swap(fresh);

    // The last trace's cursors follow trace 0 in proportion.
    if (numberOfTraces_ == 0)
        return;
    const std::uint32_t last = numberOfTraces_ - 1;
    const std::int64_t nL = static_cast<std::int64_t>(traces_[last].y.size());
    const std::int64_t n0 = static_cast<std::int64_t>(traces_[0].y.size());
    for (std::uint32_t c = 0; c < kCursorCount; ++c) {
        // Without samples in trace 0 there is no proportion to carry over, and the division below
        // would fail.
        if (n0 == 0) {
            cursorIndex_[c][last] = 0;
            continue;
        }
        // With 1000 samples in trace 0 and 500 in the last trace, a cursor at 400 lands on 200.
        // The product is formed in 64 bits because two large 32-bit counts would overflow. When
        // the last trace is trace 0 itself, a valid index comes out unchanged.
        const std::int64_t carried = nL * static_cast<std::uint32_t>(cursorIndex_[c][0]) / n0;
        cursorIndex_[c][last] = static_cast<std::int32_t>(std::min(nL - 1, carried));
    }
    // An empty last trace makes the minimum above -1. Cursor 0 goes back to 0 because it is used
    // as an index next.
    if (cursorIndex_[0][last] < 0 || cursorIndex_[0][last] >= nL)
        cursorIndex_[0][last] = 0;
    const Trace& lt = traces_[last];
    const auto k = static_cast<std::uint32_t>(cursorIndex_[0][last]);
    // Compared with the valid count and not the capacity, so a cursor beyond the current samples
    // reads 0 instead of an old value.
    cursorYValue_[last] = k < lt.length ? lt.y[k] : 0.0f;
}

void ZEVOOpenGLDataView::addXData(const float* xData, std::uint32_t index, std::uint32_t length, std::uint32_t stride)
{
    // The limit is the number of slots, not of traces in use.
    if (index >= kMaxTraces) {
        showTraceCountAlert();
        return;
    }
    std::vector<float> oldX;
    bool tooLong = false;
    {
        std::lock_guard<std::mutex> lock(viewLock_);
        addXDataLocked(xData, index, length, stride, oldX, tooLong);
    }
    if (tooLong)
        showXLengthAlert();
}

// Stores y and x under one lock, so no other holder of the lock sees new samples with old
// positions. As in setTraceData, an index past the end appends.
void ZEVOOpenGLDataView::setYData(const float* yData, const float* xData, std::uint32_t index, std::uint32_t length,
                                  std::uint32_t stride)
{
    std::vector<float> oldY;
    std::vector<float> oldX;
    bool refused = false;
    bool tooLong = false;
    {
        std::lock_guard<std::mutex> lock(viewLock_);
        std::uint32_t target = index;
        if (index >= numberOfTraces_) {
            refused = !addTraceLocked(yData, length, stride, oldY, oldX);
            // After a successful append this is the new trace, whatever index was asked for.
            target = numberOfTraces_ - 1;
        } else {
            Trace& t = traces_[index];
            if (length > t.y.size()) {
                oldY.swap(t.y);
                oldX.swap(t.x);
                t.y.assign(length, 0.0f);
            }
            if (yData && length)
                copyStrided(t.y.data(), yData, length, stride);
            t.length = length;
        }
        // A refused trace has no X positions to take; trace 15 keeps its own.
        if (!refused) {
            Trace& t = traces_[target];
            // Existing positions are overwritten in place, cut to their buffer, and the cursors
            // stay where they are. A new trace, one whose y buffer just grew, or a null xData goes
            // through addXDataLocked instead, which builds a fresh buffer and moves the last
            // trace's cursors.
            if (!t.x.empty() && xData) {
                copyStrided(t.x.data(), xData, std::min<std::uint32_t>(length, static_cast<std::uint32_t>(t.x.size())),
                            stride);
            } else {
                std::vector<float> previousX;
                addXDataLocked(xData, target, length, stride, previousX, tooLong);
            }
        }
    }
    if (refused)
        showTraceCountAlert();
    if (tooLong)
        showXLengthAlert();
    // Set before the display request, so that the redraw it leads to finds the flag.
    newData_.store(true);
    requestDisplay();
}

// Can only shrink: a count at or above the current one changes nothing.
void ZEVOOpenGLDataView::reduceNumberOfTracesTo(std::uint32_t count)
{
    // Declared outside the lock's scope, so the removed buffers are freed when the function
    // returns and not while others wait for the lock.
    std::array<Trace, kMaxTraces> removed;
    {
        std::lock_guard<std::mutex> lock(viewLock_);
        if (count >= numberOfTraces_)
            return;
        for (std::uint32_t i = count; i < numberOfTraces_; ++i) {
            removed[i].y.swap(traces_[i].y);
            removed[i].x.swap(traces_[i].x);
            traces_[i].length = 0;
        }
        numberOfTraces_ = count;
    }
}

// Empties the trace but keeps its buffers, so the next data of up to the same size needs no
// allocation.
void ZEVOOpenGLDataView::resetTraceLengthAtIndex(std::uint32_t index)
{
    std::lock_guard<std::mutex> lock(viewLock_);
    if (index < numberOfTraces_)
        traces_[index].length = 0;
}

std::uint32_t ZEVOOpenGLDataView::numberOfTraces() const
{
    std::lock_guard<std::mutex> lock(viewLock_);
    return numberOfTraces_;
}

std::uint32_t ZEVOOpenGLDataView::traceLength(std::uint32_t index) const
{
    std::lock_guard<std::mutex> lock(viewLock_);
    return index < numberOfTraces_ ? traces_[index].length : 0;
}

// This is the capacity, which can be larger than the valid count that traceLength gives.
std::uint32_t ZEVOOpenGLDataView::traceBufferLength(std::uint32_t index) const
{
    std::lock_guard<std::mutex> lock(viewLock_);
    return index < numberOfTraces_ ? static_cast<std::uint32_t>(traces_[index].y.size()) : 0;
}

bool ZEVOOpenGLDataView::hasXData(std::uint32_t index) const
{
    std::lock_guard<std::mutex> lock(viewLock_);
    return index < numberOfTraces_ && !traces_[index].x.empty();
}

// The flag belongs to the slot, not the trace: it can be set before the trace exists, and it
// remains when the trace is removed.
void ZEVOOpenGLDataView::setDrawTrace(bool draw, std::uint32_t index)
{
    if (index < kMaxTraces)
        drawTrace_[index] = draw;
}

bool ZEVOOpenGLDataView::shouldDrawTrace(std::uint32_t index) const { return index < kMaxTraces && drawTrace_[index]; }

// ---- appearance -------------------------------------------------------

void ZEVOOpenGLDataView::setColor(const ZEVOColorRGBA& color, std::uint32_t trace)
{
    if (trace >= kMaxTraces)
        return;
    for (int i = 0; i < 3; ++i)
        traceColors_[trace][i] = color[i];
}

void ZEVOOpenGLDataView::setPrefColor(const tsl::Color& color, std::uint32_t trace)
{
    if (trace < kMaxTraces)
        storeRGB(traceColors_[trace], color);
}

// An index past the end gets the last slot's colour, so the reference is valid for any argument.
const ZEVOColorRGBA& ZEVOOpenGLDataView::getColorForTrace(std::uint32_t trace) const
{
    return traceColors_[std::min(trace, kMaxTraces - 1)];
}

void ZEVOOpenGLDataView::setCursorColor(const tsl::Color& color, std::uint32_t cursor)
{
    if (cursor < kCursorCount)
        storeRGBA(cursorColor_[cursor], color);
}

const ZEVOColorRGBA& ZEVOOpenGLDataView::cursorColor(std::uint32_t cursor) const
{
    return cursorColor_[std::min(cursor, kCursorCount - 1)];
}

void ZEVOOpenGLDataView::setSelectionColor(const tsl::Color& color) { storeRGBA(selectionColor_, color); }

// Zero, negative and NaN widths all fail the comparison and become 1.
void ZEVOOpenGLDataView::setTraceWidth(float width) { traceWidth_ = width > 0.0f ? width : 1.0f; }

void ZEVOOpenGLDataView::setCursorWidth(float width) { cursorWidth_ = width > 0.0f ? width : 1.0f; }

void ZEVOOpenGLDataView::setDecimateVertices(bool decimate) { decimateVertices_ = decimate; }

void ZEVOOpenGLDataView::setDecimationThreshold(float threshold) { decimationThreshold_ = threshold; }

void ZEVOOpenGLDataView::setTraceDecimationType(std::uint32_t type) { traceDecimationType_ = type; }

// The upper limit comes first in the argument list, here and in setMaxYValue. Neither asks for a
// redraw.
void ZEVOOpenGLDataView::setMaxXValue(float maxValue, float minValue)
{
    maxXValue_ = maxValue;
    minXValue_ = minValue;
}

void ZEVOOpenGLDataView::setMaxYValue(float maxValue, float minValue)
{
    maxYValue_ = maxValue;
    minYValue_ = minValue;
}

// The flag is set before the camera is reset and the redraw requested, so both work with the new
// range. setIsBipolarInY follows the same order.
void ZEVOOpenGLDataView::setIsBipolarInX(bool bipolar)
{
    isBipolarInX_ = bipolar;
    resetCamera();
    requestDisplay();
}

void ZEVOOpenGLDataView::setIsBipolarInY(bool bipolar)
{
    isBipolarInY_ = bipolar;
    resetCamera();
    requestDisplay();
}

void ZEVOOpenGLDataView::print(QObject* sender)
{
    // The cast gives null both without a window and for a window that doesn't implement printing,
    // and the call then does nothing.
    if (auto* printing = dynamic_cast<ZEVOTraceViewPrinting*>(dataWindowController()))
        printing->print(sender);
}
