// The line plot's vector picture: what pages, exported images and the
// screen without GL show. Lengths (line widths, dashes) are device units
// of the painter, never stretched by the plot's unequal scales.
#include "ZEVOLinePlot.h"

#include "ZEVOLinePlotGrid.h"
#include "ZEVOPathLabel.h"
#include "ZEVOPlotGradient.h"
#include "ZEVOTexture2D.h"
#include "ZEVOTracePathVertices.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <utility>

namespace {

// The vector grid divides the area in ten, whatever the screen's count.
constexpr int kPageGridLines = 9;
constexpr double kOutlineWidth = 3.0;
// The logarithmic lines of the page begin here: none lies below it.
constexpr double kPageLogSearchStart = 0.0001;

// Only an alpha of zero or less becomes 1; a partial alpha such as 0.5 is kept.
QColor opaque(const ZEVOPlotRGBA& c) { return QColor::fromRgbF(c[0], c[1], c[2], c[3] > 0.0f ? c[3] : 1.0f); }

// Bevel joins keep sharp peaks of a trace from growing long mitre spikes, and flat caps end a line
// exactly at its last point.
QPen pen(const QColor& color, double width)
{
    QPen p(color, width);
    p.setJoinStyle(Qt::BevelJoin);
    p.setCapStyle(Qt::FlatCap);
    return p;
}

// Device coordinates of the area, origin at its bottom left, y up. The
// one turn of the painter's y axis.
void turnToBottomLeft(QPainter& painter, const QRectF& rect)
{
    // The shift must come before the flip, or it would be mirrored as well. With the bottom at
    // 100, y 30 lands on 70.
    painter.translate(rect.left(), rect.bottom());
    painter.scale(1.0, -1.0);
}

// Plot coordinates to device units of the area.
struct Mapping {
    // x0 and y0 are the window's lower left corner, xs and ys the device units for one plot unit:
    // x0 2 and xs 50 put x 5 at 150. Points are scaled here and not by the painter, which is what
    // keeps pens and dashes unstretched.
    double x0, y0, xs, ys;
    QPointF operator()(double x, double y) const { return {(x - x0) * xs, (y - y0) * ys}; }
};

} // namespace

// An uninitialized plot is skipped only if it draws with OpenGL. drawRectQuartz makes the whole
// plot picture, and what belongs to the screen alone is added over it.
void ZEVOLinePlot::drawWithPainter(QPainter& painter, const QRectF& target)
{
    if (!doneInitializing_ && drawsWithOpenGL())
        return;
    std::lock_guard<std::recursive_mutex> lock(viewLock());
    drawRectQuartz(painter, target);
    // What the screen shows besides: the selection band under the pass's
    // picture would hide the traces, so it is translucent over them, and
    // the rubber band of a zoom drag.
    painter.save();
    painter.setClipRect(target, Qt::IntersectClip);
    // drawRectQuartz restored the painter on its way out, so the clip and the turn are set up
    // again.
    turnToBottomLeft(painter, target);
    const double spanX = horzZoomLevel_ * range_.width();
    // The spans are the visible part of the range. Range 0 to 10 at zoom level 0.5 with its centre
    // at 5 shows 2.5 to 7.5, and a target 400 wide gives 80 units for each plot unit.
    const double spanY = vertZoomLevel_ * range_.height();
    const Mapping map {camera_.viewPos.x - spanX / 2.0, camera_.viewPos.y - spanY / 2.0, target.width() / spanX,
                       target.height() / spanY};
    if (selectionRegion_.shouldDraw()) {
        const QPointF o = selectionRegion_.regionRect().topLeft();
        const QPointF t = selectionRegion_.terminus();
        QColor band = selectionRegion_.regionColor();
        if (band.isValid()) {
            // The cap only lowers: an alpha of 1 becomes 0.5, one of 0.2 stays.
            band.setAlphaF(std::min<float>(band.alphaF(), 0.5f));
            painter.fillRect(QRectF(map(o.x(), o.y()), map(t.x(), t.y())).normalized(), band);
        }
    }
    if (gDragZoom_) {
        // A drag may run left or down, which gives a negative width or height; normalized swaps
        // the corners.
        const QRectF rubber = QRectF(map(mouseSelectionBegin_.x(), mouseSelectionBegin_.y()),
                                     map(mouseSelectionEnd_.x(), mouseSelectionEnd_.y()))
                                  .normalized();
        // Dash lengths count in pen widths, here 1, so each colour draws 2 and skips 6. The offset
        // of 4 puts the white dashes in the middle of the black ones' gaps.
        for (const auto& [color, offset] : {std::pair {QColor(Qt::black), 0.0}, std::pair {QColor(Qt::white), 4.0}}) {
            QPen dashes(color, 1.0);
            dashes.setDashPattern({2.0, 6.0});
            dashes.setDashOffset(offset);
            painter.setPen(dashes);
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(rubber);
        }
    }
    painter.restore();
    newData_ = false;
}

// Draws into any rectangle with the camera's current window. The painter comes back as it was, and
// the early return stands before save so that the pair stays balanced. The traces pass through the
// same reused buffers as on the screen, one at a time.
void ZEVOLinePlot::drawRectQuartz(QPainter& painter, const QRectF& rect)
{
    if (rect.isEmpty())
        return;
    painter.save();
    painter.setClipRect(rect, Qt::IntersectClip);
    // Filled before the turn, while rect still is in the painter's own coordinates.
    painter.fillRect(rect, opaque(backgroundColor()));
    turnToBottomLeft(painter, rect);
    painter.setRenderHint(QPainter::Antialiasing);
    const double w = rect.width();
    const double h = rect.height();
    const double spanX = horzZoomLevel_ * range_.width();
    const double spanY = vertZoomLevel_ * range_.height();
    const Mapping map {camera_.viewPos.x - spanX / 2.0, camera_.viewPos.y - spanY / 2.0, w / spanX, h / spanY};

    const auto drawGridAndOutline = [&] {
        if (drawsGrid()) {
            painter.setPen(pen(opaque(gridColor()), gridWidth()));
            if (drawsVerticalGrid()) {
                if (logScaleX_) {
                    for (const ZEVOLinePlotGrid::LogLine& line :
                         ZEVOLinePlotGrid::logLines(range_.minX, range_.maxX, kPageLogSearchStart)) {
                        const double p = ZEVOLogAxisPosition(line.value, range_.minX, range_.maxX);
                        // The same result as map gives for x, written from the middle of the area:
                        // a line at the camera's position falls on w / 2.
                        const double x = w / 2.0 + (p - camera_.viewPos.x) * w / spanX;
                        painter.setPen(pen(opaque(gridColor()), gridWidth() + (line.decade ? 0.5 : 0.0)));
                        painter.drawLine(QPointF(x, 0), QPointF(x, h));
                    }
                } else {
                    // Fixed tenths of the area, from 0.1 to 0.9 of its width, which do not move
                    // with pan or zoom.
                    for (int i = 1; i <= kPageGridLines; ++i)
                        painter.drawLine(QPointF(0.1 * i * w, 0), QPointF(0.1 * i * w, h));
                }
            }
            if (drawsHorizontalGrid()) {
                // The last logarithmic line may have left a wider pen.
                painter.setPen(pen(opaque(gridColor()), gridWidth()));
                for (int i = 1; i <= kPageGridLines; ++i)
                    painter.drawLine(QPointF(0, 0.1 * i * h), QPointF(w, 0.1 * i * h));
            }
        }
        // Half the stroke lies inside the clip.
        painter.setPen(pen(opaque(outlineColor()), kOutlineWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(0, 0, w, h));
    };

    const auto drawLineTrace = [&](const ZEVOTrace& trace) {
        // Asks for the bare curve even when traces are filled, because the path below adds the
        // area's sides and bottom itself.
        const std::size_t n = makeLineTraceVertices(trace, w, true);
        if (n == 0)
            return;
        const float* v = traceVertexBuffer();
        // The envelope's pairs never reach below the range's bottom.
        const auto y = [&](std::size_t i) {
            return traceDecimationType_ != 0 ? std::max<double>(v[2 * i + 1], range_.minY) : v[2 * i + 1];
        };
        QPainterPath path;
        const QColor color = trace.pathColor().isValid() ? trace.pathColor() : QColor(Qt::black);
        if (fillTraces_) {
            // The area starts on the range's bottom under the first point, follows the curve and
            // drops to the bottom under the last one. Without these two corners closing the path
            // would cut straight from the last point to the first.
            path.moveTo(map(v[0], range_.minY));
            for (std::size_t i = 0; i < n; ++i)
                path.lineTo(map(v[2 * i], y(i)));
            path.lineTo(map(v[2 * (n - 1)], range_.minY));
            path.closeSubpath();
            painter.setBrush(color);
        } else {
            path.moveTo(map(v[0], y(0)));
            for (std::size_t i = 1; i < n; ++i)
                path.lineTo(map(v[2 * i], y(i)));
            painter.setBrush(Qt::NoBrush);
        }
        painter.setPen(pen(color, std::max(trace.pathWidth(), 1.0)));
        painter.drawPath(path);
        // drawStepped sets no brush of its own; one left over here would fill its open paths.
        painter.setBrush(Qt::NoBrush);
    };

    const auto drawBars = [&](const ZEVOTrace& trace) {
        const std::size_t records = makeBarGradientRecords(trace);
        const ZEVOBarGradientRecord* r = barGradientRecords();
        painter.setPen(Qt::NoPen);
        for (std::size_t k = 0; k < records; ++k) {
            const ZEVOBarGradientRecord& g = r[k];
            // left and right bound the bar's slot, from and to its extent along the value axis.
            // Horizontal bars swap the two before mapping.
            const QPointF a = drawVerticalBars_ ? map(g.left, g.from) : map(g.from, g.left);
            const QPointF b = drawVerticalBars_ ? map(g.right, g.to) : map(g.to, g.right);
            // The gradient runs along the value axis only, so both ends share the slot's left
            // edge. They are mapped like the bar, since the brush works in the painter's
            // coordinates.
            const QPointF gs = drawVerticalBars_ ? map(g.left, g.gradientStart) : map(g.gradientStart, g.left);
            const QPointF ge = drawVerticalBars_ ? map(g.left, g.gradientEnd) : map(g.gradientEnd, g.left);
            painter.setBrush(ZEVOGradient(gs, ge, g.colors));
            painter.drawRect(QRectF(a, b).normalized());
        }
        painter.setBrush(Qt::NoBrush);
    };

    const auto drawStepped = [&](const ZEVOTrace& trace) {
        const std::size_t strokes = makeSteppedStrokes(trace);
        const ZEVOSteppedStroke* s = steppedStrokes();
        // Each stroke has its own colour and so needs its own pen and path. One point makes no
        // line, and at most three points of a stroke are read.
        for (std::size_t k = 0; k < strokes; ++k) {
            if (s[k].points < 2)
                continue;
            painter.setPen(pen(opaque(s[k].color), std::max(trace.pathWidth(), 1.0)));
            QPainterPath path(map(s[k].xy[0], s[k].xy[1]));
            for (std::size_t p = 1; p < s[k].points && p < 3; ++p)
                path.lineTo(map(s[k].xy[2 * p], s[k].xy[2 * p + 1]));
            painter.drawPath(path);
        }
    };

    const auto drawTrace = [&](const ZEVOTrace* trace) {
        if (!trace || !trace->shouldDraw())
            return;
        if (trace->traceType() == ZEVOTrace::Bars)
            drawBars(*trace);
        else if (trace->traceType() == ZEVOTrace::Stepped)
            drawStepped(*trace);
        else
            drawLineTrace(*trace);
    };

    // Each label follows its own trace, so a later auxiliary trace can cover an earlier label,
    // unlike in drawOpenGL. A hidden trace hides its label too.
    const auto drawAuxTraces = [&] {
        for (const std::unique_ptr<ZEVOTrace>& trace : auxTraces_) {
            drawTrace(trace.get());
            const std::shared_ptr<ZEVOPathLabel>& label = trace->traceLabel();
            if (!trace->shouldDraw() || !label || !label->shouldDraw() || !label->labelTexture())
                continue;
            const ZEVOTexture2D& texture = *label->labelTexture();
            // A copy, so setting the page's 12 points leaves the texture's own font alone.
            QFont font = texture.fontAttributes().font;
            font.setPointSizeF(12.0);
            const QPointF at = map(label->location().x(), label->location().y());
            painter.save();
            // Text reads the right way up: the area's own y axis again.
            painter.translate(at);
            // The second flip cancels the first; without it the text would stand on its head in
            // mirror writing.
            painter.scale(1.0, -1.0);
            painter.setFont(font);
            const QColor ink = texture.textColor().isValid() ? texture.textColor() : QColor(Qt::black);
            painter.setPen(ink);
            // The box starts at the label's point and is centred on it in height: 100 by 20
            // becomes 60 by 12, from 6 above to 6 below.
            const QSizeF box = texture.stringRectSize() * 0.6;
            painter.drawText(QRectF(QPointF(0, -box.height() / 2.0), box), Qt::AlignLeft | Qt::AlignVCenter,
                             texture.texString());
            painter.restore();
        }
    };

    if (!drawsGridOverData())
        drawGridAndOutline();
    if (drawAuxTracesFirst_)
        drawAuxTraces();
    // From a copy of the order, so the list may change under the pass.
    std::vector<const ZEVOTrace*> order;
    // Only the pointers are copied, so the traces themselves have to live until the pass is over.
    order.reserve(traces_.size());
    for (const std::unique_ptr<ZEVOTrace>& t : traces_)
        order.push_back(t.get());
    if (drawFirstTraceOnTop_)
        std::reverse(order.begin(), order.end());
    for (const ZEVOTrace* trace : order)
        drawTrace(trace);
    if (!drawAuxTracesFirst_)
        drawAuxTraces();
    // Here the grid also covers auxiliary traces drawn after the data; the cursors still come on
    // top of it.
    if (drawsGridOverData())
        drawGridAndOutline();

    // Both cursors, also without traces.
    const ZEVOTrace* selected = selectedTrace_;
    for (std::size_t c = 0; c < 2; ++c) {
        const ZEVOCursor& cursor = cursors_[c];
        if (!cursor.shouldDraw())
            continue;
        const QColor color = cursor.pathColor().isValid() ? cursor.pathColor() : QColor(Qt::black);
        QPen line = pen(color, std::max(cursor.pathWidth(), 1.0));
        painter.setPen(line);
        const double x = selected ? cursorXAtIndex(*selected, selected->indexForCursor(c)) : range_.minX;
        painter.drawLine(map(x, range_.minY), map(x, range_.maxY));
        // Without a selected trace only the vertical line at the range's left end is drawn, with
        // neither bar nor harmonics.
        if (!selected)
            continue;
        if (cursor.drawHorizontalBar() && cursor.horizontalBarIndex() < traces_.size()) {
            const double y = traces_[cursor.horizontalBarIndex()]->yPointForCursor(c);
            painter.drawLine(map(range_.minX, y), map(range_.maxX, y));
        }
        const std::size_t B = selected->traceBufferLength();
        const std::size_t i = selected->indexForCursor(c);
        // Qt counts dashes in pen widths, so dividing by the width keeps them at 12 on and 4 off:
        // width 2 gives 6 and 2. The next cursor begins with a solid pen of its own.
        line.setDashPattern({12.0 / line.widthF(), 4.0 / line.widthF()});
        painter.setPen(line);
        for (std::size_t k = 2; k <= cursor.harmonicCursorCount() + 1; ++k) {
            // The first multiple past the buffer ends the loop, as higher ones lie further out.
            // Without harmonics k starts above its limit and nothing is drawn.
            if (i * k >= B)
                break;
            const double hx = cursorXAtIndex(*selected, i * k);
            painter.drawLine(map(hx, range_.minY), map(hx, range_.maxY));
        }
    }
    painter.restore();
}
