/*
 * Keeps a curve's sample storage, valid length and cursor indices together. The sample setters set
 * the valid length first, which grows the storage when needed, and copy afterwards, so the
 * destination is large enough. Reads through the cursor and index getters give 0 instead of
 * running past the storage.
 */
#include "ZEVOTrace.h"

#include "ZEVOPathLabel.h"

#include <algorithm>

ZEVOTrace::ZEVOTrace() { setShouldDraw(true); }

ZEVOTrace::ZEVOTrace(std::size_t bufferLength) : y_(bufferLength, 0.0f), bufferLength_(bufferLength)
{
    setShouldDraw(true);
}

ZEVOTrace::ZEVOTrace(const float* yPoints, std::size_t length)
    : y_(yPoints, yPoints + length),
      traceLength_(length),
      bufferLength_(length)
{
    setShouldDraw(true);
}

ZEVOTrace::ZEVOTrace(const float* yPoints, const float* xPoints, std::size_t length)
    : x_(xPoints, xPoints + length),
      y_(yPoints, yPoints + length),
      hasX_(true),
      traceLength_(length),
      bufferLength_(length)
{
    setShouldDraw(true);
}

void ZEVOTrace::resizeStorage(std::size_t n)
{
    bufferLength_ = n;
    x_.resize(n, 0.0f);
    y_.resize(n, 0.0f);
    hasX_ = true;
}

void ZEVOTrace::setTraceBufferLength(std::size_t n)
{
    if (n == bufferLength_)
        return;
    // Shrinking from 100 to 40 moves a cursor at 70 to 39. For n = 0 the limit is 0, because n - 1
    // would wrap round.
    const std::size_t last = n ? n - 1 : 0;
    cursorIndex1_ = std::min(cursorIndex1_, last);
    cursorIndex2_ = std::min(cursorIndex2_, last);
    resizeStorage(n);
    traceLength_ = std::min(traceLength_, n);
}

void ZEVOTrace::setTraceLength(std::size_t n)
{
    if (n > bufferLength_)
        resizeStorage(n);
    // Lowering the count leaves storage and cursor indices as they are.
    traceLength_ = n;
}

void ZEVOTrace::setXPoints(const float* source, std::size_t n)
{
    setTraceLength(n);
    // The flag is cleared after setTraceLength, because growing the storage there sets it.
    if (!source) {
        hasX_ = false;
        return;
    }
    if (n == 0)
        return;
    // A trace built from Y samples alone has empty X storage although its buffer length may
    // already cover n, in which case setTraceLength did not grow it.
    if (x_.size() < bufferLength_)
        x_.resize(bufferLength_, 0.0f);
    hasX_ = true;
    std::copy(source, source + n, x_.begin());
}

void ZEVOTrace::setYPoints(const float* source, std::size_t n)
{
    setTraceLength(n);
    if (source && n > 0)
        std::copy(source, source + n, y_.begin());
}

float ZEVOTrace::sampleAt(const std::vector<float>& storage, std::size_t i)
{
    return i < storage.size() ? storage[i] : 0.0f;
}

float ZEVOTrace::xPointForCursor(std::size_t cursor) const
{
    return traceXPoints() ? sampleAt(x_, indexForCursor(cursor)) : 0.0f;
}

float ZEVOTrace::yPointForCursor(std::size_t cursor) const
{
    return traceYPoints() ? sampleAt(y_, indexForCursor(cursor)) : 0.0f;
}

float ZEVOTrace::xPointAtIndex(std::size_t i) const
{
    if (!traceXPoints() || i >= traceLength_)
        return 0.0f;
    return sampleAt(x_, i);
}

void ZEVOTrace::setCursorIndex(std::size_t index, std::size_t cursor)
{
    // With 10 valid samples an index of 25 is stored as 9.
    const std::size_t stored = traceLength_ ? std::min(index, traceLength_ - 1) : 0;
    (cursor ? cursorIndex2_ : cursorIndex1_) = stored;
}
