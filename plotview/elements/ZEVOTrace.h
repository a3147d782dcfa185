#pragma once
// One curve of a line plot: Y samples, optional X samples, the number of
// valid samples within the storage, and the sample index of each cursor.
//
// A trace without X samples (traceXPoints() null) is drawn against its
// sample index, spread evenly over the plot's X range. After any length
// operation traceLength() ≤ traceBufferLength(), and the sample pointers
// stay valid until the next one.

#include "ZEVOPathElement.h"
#include "ZEVOPlotStyle.h"

#include <cstddef>
#include <memory>
#include <vector>

class ZEVOPathLabel;

class ZEVOTrace : public ZEVOPathElement, public ZEVOPlotPathStyle {
public:
    enum Type : unsigned { Line = 0, Stepped = 1, Bars = 2 };

    ZEVOTrace();
    // n zero Y samples in storage, none valid yet, no X samples.
    explicit ZEVOTrace(std::size_t bufferLength);
    // n valid samples copied from the sources (X optional).
    ZEVOTrace(const float* yPoints, std::size_t length);
    ZEVOTrace(const float* yPoints, const float* xPoints, std::size_t length);

    void setPathWidth(float width) override { ZEVOPathElement::setPathWidth(width); }
    void setPathColor(const QColor& color) override { ZEVOPathElement::setPathColor(color); }

    unsigned traceType() const { return traceType_; }
    void setTraceType(unsigned type) { traceType_ = type; }
    const std::shared_ptr<ZEVOPathLabel>& traceLabel() const { return traceLabel_; }
    void setTraceLabel(std::shared_ptr<ZEVOPathLabel> label) { traceLabel_ = std::move(label); }

    // Null when the trace has no X samples.
    const float* traceXPoints() const { return hasX_ && !x_.empty() ? x_.data() : nullptr; }
    float* traceXPoints() { return hasX_ && !x_.empty() ? x_.data() : nullptr; }
    // Null only while the trace has no storage.
    const float* traceYPoints() const { return y_.empty() ? nullptr : y_.data(); }
    float* traceYPoints() { return y_.empty() ? nullptr : y_.data(); }
    const std::vector<float>& traceXData() const { return x_; }
    const std::vector<float>& traceYData() const { return y_; }

    std::size_t traceLength() const { return traceLength_; }
    std::size_t traceBufferLength() const { return bufferLength_; }

    // A new buffer length: cursors are clamped below it, both storages
    // resized (samples kept, new ones 0), the X samples then present, and
    // the valid length cut to it. The same length changes nothing.
    void setTraceBufferLength(std::size_t n);
    // Grows the storage as setTraceBufferLength when n exceeds it; then n
    // samples are valid.
    void setTraceLength(std::size_t n);
    // n valid samples, X copied from the source; no source removes the X
    // samples (their storage stays).
    void setXPoints(const float* source, std::size_t n);
    void setYPoints(const float* source, std::size_t n);

    // The sample at the cursor's index (cursor 0 is cursor 1, any other
    // cursor 2); 0 without samples.
    float xPointForCursor(std::size_t cursor) const;
    float yPointForCursor(std::size_t cursor) const;
    // X sample i, or 0 without X samples or past the valid length.
    float xPointAtIndex(std::size_t i) const;
    std::size_t indexForCursor(std::size_t cursor) const { return cursor ? cursorIndex2_ : cursorIndex1_; }
    // Stores the index clamped below the valid length (0 for an empty trace).
    void setCursorIndex(std::size_t index, std::size_t cursor);

    // Unclamped: the caller keeps them below traceLength().
    std::size_t cursorIndex1() const { return cursorIndex1_; }
    void setCursorIndex1(std::size_t index) { cursorIndex1_ = index; }
    std::size_t cursorIndex2() const { return cursorIndex2_; }
    void setCursorIndex2(std::size_t index) { cursorIndex2_ = index; }

private:
    void resizeStorage(std::size_t n);
    static float sampleAt(const std::vector<float>& storage, std::size_t i);

    unsigned traceType_ = Line;
    std::shared_ptr<ZEVOPathLabel> traceLabel_;
    std::vector<float> x_;
    std::vector<float> y_;
    bool hasX_ = false;
    std::size_t traceLength_ = 0;
    std::size_t bufferLength_ = 0;
    std::size_t cursorIndex1_ = 0;
    std::size_t cursorIndex2_ = 0;
};
