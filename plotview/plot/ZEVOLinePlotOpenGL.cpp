// The line plot's screen picture with OpenGL, in plot coordinates (the
// camera's projection shows the visible window): background, selection
// band, grid and outline, traces, cursors, auxiliary traces with their
// labels and the rubber band of a zoom drag, all under the view lock.
#include "ZEVOLinePlot.h"

#include "ZEVOLinePlotGrid.h"
#include "ZEVOPathLabel.h"
#include "ZEVOTexture2D.h"
#include "ZEVOTracePathVertices.h"
#include "ZEVOTraceSpans.h"

#include <QOpenGLFunctions_2_1>

#include <algorithm>
#include <array>
#include <mutex>

namespace {

void color(QOpenGLFunctions_2_1& gl, const ZEVOPlotRGBA& c) { gl.glColor4f(c[0], c[1], c[2], c[3]); }

// An invalid QColor is drawn in black. Both overloads end in the same glColor4f call, which sets
// the current colour for what is drawn next without a colour array.
void color(QOpenGLFunctions_2_1& gl, const QColor& c)
{
    const ZEVOPlotRGBA rgba = ZEVOOpenGLPlotBase::colorRGBA(c.isValid() ? c : QColor(Qt::black));
    color(gl, rgba);
}

// Takes a flat list of x, y pairs, four floats a segment, so 12 floats are 6 vertices and 3
// separate lines. GL reads the list from client memory during the draw call, and GL_VERTEX_ARRAY
// must already be enabled.
void drawSegments(QOpenGLFunctions_2_1& gl, const std::vector<float>& xy)
{
    if (xy.empty())
        return;
    gl.glVertexPointer(2, GL_FLOAT, 0, xy.data());
    gl.glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(xy.size() / 2));
}

// One segment with the current colour and width. The local array may end with the call, because
// glDrawArrays has read client memory by the time it returns; the pointer left in GL is stale, so
// each later draw sets its own.
void line(QOpenGLFunctions_2_1& gl, double x1, double y1, double x2, double y2)
{
    const std::array<float, 4> xy = {float(x1), float(y1), float(x2), float(y2)};
    gl.glVertexPointer(2, GL_FLOAT, 0, xy.data());
    gl.glDrawArrays(GL_LINES, 0, 2);
}

} // namespace

// Sets both matrices from projection_ and camera_, clears, then sends the layers out back to
// front. The helpers share GL state and the plot's scratch buffers, so each one draws what it has
// built before the next one runs.
void ZEVOLinePlot::drawOpenGL(QOpenGLFunctions_2_1& gl, int deviceWidth, int deviceHeight)
{
    if (!doneInitializing_)
        return;
    // Held until the picture is done, since traces, range and buffers are read throughout. The
    // mutex is recursive, so a method called from here may lock it again on this thread.
    std::lock_guard<std::recursive_mutex> lock(viewLock());
    resizeGL();
    gl.glViewport(0, 0, deviceWidth, deviceHeight);
    gl.glMatrixMode(GL_PROJECTION);
    // glFrustum multiplies onto the current matrix; without the identity the projections of
    // successive pictures would pile up.
    gl.glLoadIdentity();
    gl.glFrustum(projection_.left, projection_.right, projection_.bottom, projection_.top, projection_.nearPlane,
                 projection_.farPlane);
    gl.glMatrixMode(GL_MODELVIEW);
    const std::array<float, 16> modelView = ZEVOLinePlotGeometry::modelView(camera_);
    // This replaces the matrix outright, so no identity is needed here. The matrix mode stays at
    // GL_MODELVIEW.
    gl.glLoadMatrixf(modelView.data());
    const ZEVOPlotRGBA& bg = backgroundColor();
    gl.glClearColor(bg[0], bg[1], bg[2], bg[3]);
    gl.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    gl.glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);

    if (selectionRegion_.shouldDraw()) {
        const QPointF o = selectionRegion_.regionRect().topLeft();
        const QPointF t = selectionRegion_.terminus();
        // The corners go round the edge, as GL_QUADS needs: o (1, 2) and t (5, 8) give (1, 2), (1,
        // 8), (5, 8), (5, 2). Diagonal neighbours in the list would fold the quad into a bow tie.
        const std::array<float, 8> quad = {float(o.x()), float(o.y()), float(o.x()), float(t.y()),
                                           float(t.x()), float(t.y()), float(t.x()), float(o.y())};
        color(gl, selectionRegion_.regionColor());
        gl.glVertexPointer(2, GL_FLOAT, 0, quad.data());
        gl.glDrawArrays(GL_QUADS, 0, 4);
    }

    // The lines here run parallel to the axes, and smoothing would blur them over neighbouring
    // pixels. Smoothing is on afterwards whatever it was before, and the traces and cursors drawn
    // next rely on that.
    const auto gridAndOutline = [&] {
        gl.glDisable(GL_LINE_SMOOTH);
        if (drawsGrid())
            drawMajorGrid(gl);
        drawOutline(gl);
        gl.glEnable(GL_LINE_SMOOTH);
    };
    if (!drawsGridOverData())
        gridAndOutline();
    // Cleared before the traces are read, so a flag raised in the course of the drawing outlives
    // this pass.
    newData_ = false;
    if (drawAuxTracesFirst_)
        drawAuxTraces(gl, deviceWidth, deviceHeight);
    // What is drawn last lies on top. Traces A, B, C go out as C, B, A when the first is to be on
    // top, else as A, B, C.
    if (drawFirstTraceOnTop_) {
        for (auto t = traces_.rbegin(); t != traces_.rend(); ++t)
            drawTrace(gl, **t, deviceWidth);
    } else {
        for (const std::unique_ptr<ZEVOTrace>& t : traces_)
            drawTrace(gl, *t, deviceWidth);
    }
    if (drawsGridOverData())
        gridAndOutline();
    drawCursors(gl);
    // In this order the auxiliary traces and their labels also cover the cursors and a grid drawn
    // over the data.
    if (!drawAuxTracesFirst_)
        drawAuxTraces(gl, deviceWidth, deviceHeight);

    if (gDragZoom_) {
        const QPointF b = mouseSelectionBegin_, e = mouseSelectionEnd_;
        // Crisp dashes: smoothing would blend them into the picture.
        gl.glDisable(GL_LINE_SMOOTH);
        gl.glEnable(GL_LINE_STIPPLE);
        gl.glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        gl.glLineWidth(1.0f);
        // The two passes run along the same edges with patterns that mesh. With factor 2 each bit
        // covers two pixels: 0x2222 lights pixels 2 and 3 of every 8 in white, 0x8888 lights 6 and
        // 7 in black. One of the two colours thus stands out on a light or a dark ground.
        for (const auto& [c, pattern] : {std::pair {0.0f, GLushort(0x8888)}, std::pair {1.0f, GLushort(0x2222)}}) {
            gl.glColor4f(c, c, c, 1.0f);
            gl.glLineStipple(2, pattern);
            gl.glBegin(GL_QUADS);
            gl.glVertex2d(b.x(), b.y());
            gl.glVertex2d(b.x(), e.y());
            gl.glVertex2d(e.x(), e.y());
            gl.glVertex2d(e.x(), b.y());
            gl.glEnd();
        }
        // The stipple, smoothing and polygon mode go back to what the rest of the drawing expects;
        // a polygon mode left at GL_LINE would turn filled shapes into outlines.
        gl.glDisable(GL_LINE_STIPPLE);
        gl.glEnable(GL_LINE_SMOOTH);
        gl.glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    }
}

// Linear axes collect their lines in gridVertexBuffer_ and draw them in one call. Logarithmic axes
// draw line by line, because the line width cannot change within a draw call and decade lines are
// 0.5 wider.
void ZEVOLinePlot::drawMajorGrid(QOpenGLFunctions_2_1& gl)
{
    color(gl, gridColor());
    gl.glLineWidth(gridWidth());
    const std::size_t n = numberOfGridLines();
    // Type 1 replaces each full line by two short marks at opposite edges of the range; other
    // types draw the line right across.
    const bool ticks = gridLineType() == 1;
    const double w = range_.width(), h = range_.height();
    std::vector<float>& xy = gridVertexBuffer_;
    if (drawsVerticalGrid()) {
        // Five pixels expressed in plot units at zoom level 1: a range height of 10 on 500 pixels
        // gives 0.1. A view without height gives marks of no length instead of a division by zero.
        const double tick = camera_.viewHeight > 0 ? 5.0 * h / double(camera_.viewHeight) : 0.0;
        if (logScaleX_) {
            for (const ZEVOLinePlotGrid::LogLine& l :
                 ZEVOLinePlotGrid::logLines(range_.minX, range_.maxX, ZEVOLinePlotGrid::decadeBelow(range_.minX))) {
                // The line's value is turned into its place on the logarithmic axis, in the same
                // coordinates the traces use.
                const double x = ZEVOLogAxisPosition(l.value, range_.minX, range_.maxX);
                gl.glLineWidth(gridWidth() + (l.decade ? 0.5f : 0.0f));
                if (ticks) {
                    line(gl, x, range_.minY, x, range_.minY + tick);
                    line(gl, x, range_.maxY, x, range_.maxY - tick);
                } else {
                    line(gl, x, range_.minY, x, range_.maxY);
                }
            }
            // The last line may have been a decade, so the width is put back for the horizontal
            // grid.
            gl.glLineWidth(gridWidth());
        } else {
            xy.clear();
            // The lines are laid out for the visible window, given by its centre and width: a
            // range 10 wide at zoom level 0.5 shows 5.
            for (double x : ZEVOLinePlotGrid::windowLines(n, camera_.viewPos.x, w * horzZoomLevel_)) {
                if (ticks) {
                    xy.insert(xy.end(), {float(x), float(range_.minY), float(x), float(range_.minY + tick)});
                    xy.insert(xy.end(), {float(x), float(range_.maxY), float(x), float(range_.maxY - tick)});
                } else {
                    xy.insert(xy.end(), {float(x), float(range_.minY), float(x), float(range_.maxY)});
                }
            }
            drawSegments(gl, xy);
        }
    }
    if (drawsHorizontalGrid()) {
        const double tick = camera_.viewWidth > 0 ? 5.0 * w / double(camera_.viewWidth) : 0.0;
        if (logScaleY_) {
            for (const ZEVOLinePlotGrid::LogLine& l :
                 ZEVOLinePlotGrid::logLines(range_.minY, range_.maxY, ZEVOLinePlotGrid::decadeBelow(range_.minY))) {
                const double y = ZEVOLogAxisPosition(l.value, range_.minY, range_.maxY);
                gl.glLineWidth(gridWidth() + (l.decade ? 0.5f : 0.0f));
                if (ticks) {
                    line(gl, range_.minX, y, range_.minX + tick, y);
                    line(gl, range_.maxX, y, range_.maxX - tick, y);
                } else {
                    line(gl, range_.minX, y, range_.maxX, y);
                }
            }
            gl.glLineWidth(gridWidth());
        } else {
            // The vertical lines have been drawn by now, so the buffer can be filled afresh;
            // without the clear they would be drawn twice.
            xy.clear();
            for (double y : ZEVOLinePlotGrid::windowLines(n, camera_.viewPos.y, h * vertZoomLevel_)) {
                if (ticks) {
                    xy.insert(xy.end(), {float(range_.minX), float(y), float(range_.minX + tick), float(y)});
                    xy.insert(xy.end(), {float(range_.maxX), float(y), float(range_.maxX - tick), float(y)});
                } else {
                    xy.insert(xy.end(), {float(range_.minX), float(y), float(range_.maxX), float(y)});
                }
            }
            drawSegments(gl, xy);
        }
    }
}

// The frame follows the visible window, not the range, so it stays at the picture's edge under pan
// and zoom. Each line runs the full length of the range and the projection cuts off the rest.
void ZEVOLinePlot::drawOutline(QOpenGLFunctions_2_1& gl)
{
    color(gl, outlineColor());
    // glLineWidth rejects a width of zero or less and would keep the grid's width.
    gl.glLineWidth(outlineWidth() > 0.0f ? outlineWidth() : 1.0f);
    const double hx = range_.width() * horzZoomLevel_ / 2.0;
    const double hy = range_.height() * vertZoomLevel_ / 2.0;
    // The plot units of one pixel in the window: width 10 at zoom level 0.5 gives hx 2.5, and on
    // 500 pixels px is 0.01.
    const double px = camera_.viewWidth > 0 ? 2.0 * hx / double(camera_.viewWidth) : 0.0;
    const double py = camera_.viewHeight > 0 ? 2.0 * hy / double(camera_.viewHeight) : 0.0;
    const double cx = camera_.viewPos.x, cy = camera_.viewPos.y;
    line(gl, cx - hx + px / 2.0, range_.minY, cx - hx + px / 2.0, range_.maxY);
    line(gl, range_.minX, cy - hy + py / 2.0, range_.maxX, cy - hy + py / 2.0);
    line(gl, cx + hx, range_.minY, cx + hx, range_.maxY);
    line(gl, range_.minX, cy + hy - py / 2.0, range_.maxX, cy + hy - py / 2.0);
}

// Bars and stepped traces bring a colour for each vertex, line traces have one colour. Every make
// call overwrites the same vertex buffer, so its result must be drawn before the next call.
void ZEVOLinePlot::drawTrace(QOpenGLFunctions_2_1& gl, const ZEVOTrace& trace, int deviceWidth)
{
    if (!trace.shouldDraw())
        return;
    if (trace.traceType() == ZEVOTrace::Bars || trace.traceType() == ZEVOTrace::Stepped) {
        gl.glEnableClientState(GL_COLOR_ARRAY);
        if (trace.traceType() == ZEVOTrace::Bars) {
            const std::size_t n = trace.traceYPoints() ? trace.traceLength() : 0;
            for (std::size_t bar = 0; bar < n; ++bar) {
                // Each bar is a strip of its own; a single strip for all would join neighbouring
                // bars with triangles.
                const std::size_t count = makeBarVertices(trace, bar);
                gl.glVertexPointer(2, GL_FLOAT, 0, traceVertexBuffer());
                gl.glColorPointer(4, GL_FLOAT, 0, barColorData());
                gl.glDrawArrays(GL_TRIANGLE_STRIP, 0, static_cast<GLsizei>(count));
            }
        } else {
            gl.glLineWidth(static_cast<float>(std::max(trace.pathWidth(), 1.0)));
            const std::size_t count = makeSteppedVertices(trace);
            gl.glVertexPointer(2, GL_FLOAT, 0, traceVertexBuffer());
            gl.glColorPointer(4, GL_FLOAT, 0, barColorData());
            gl.glDrawArrays(GL_LINE_STRIP, 0, static_cast<GLsizei>(count));
        }
        // Left enabled, the array would override glColor4f for later primitives. The current
        // colour is undefined after such a draw, so whatever follows has to set its own.
        gl.glDisableClientState(GL_COLOR_ARRAY);
        return;
    }
    const std::size_t count = makeLineTraceVertices(trace, deviceWidth);
    if (count == 0)
        return;
    color(gl, trace.pathColor());
    // Thin lines keep their width here, 0.5 stays 0.5, and only zero or less becomes 1; stepped
    // traces are raised to at least 1.
    gl.glLineWidth(static_cast<float>(trace.pathWidth() > 0.0 ? trace.pathWidth() : 1.0));
    // On 800 pixels, 801 vertices take the spans and 800 still go out as a strip. A filled trace
    // never does, since its vertices describe triangles and not a curve.
    if (!fillTraces_ && deviceWidth > 0 && count > std::size_t(deviceWidth)) {
        // More than a vertex a pixel column: one span a column lights the
        // same pixels at a fraction of the cost, unsmoothed.
        const double pixelX = range_.width() * horzZoomLevel_ / deviceWidth;
        const double pixelY =
            camera_.viewHeight > 0 ? range_.height() * vertZoomLevel_ / double(camera_.viewHeight) : 0.0;
        spanStrip_.assign(traceVertexBuffer(), traceVertexBuffer() + 2 * count);
        // The spans are appended, so those of the trace before must go first.
        spanSegments_.clear();
        ZEVOAppendTraceSpans(spanStrip_, {static_cast<float>(1.5 * pixelX), static_cast<float>(pixelY)}, spanSegments_);
        gl.glDisable(GL_LINE_SMOOTH);
        drawSegments(gl, spanSegments_);
        gl.glEnable(GL_LINE_SMOOTH);
        return;
    }
    gl.glVertexPointer(2, GL_FLOAT, 0, traceVertexBuffer());
    // The primitive has to match the layout that makeLineTraceVertices chose for a filled or an
    // open trace.
    gl.glDrawArrays(fillTraces_ ? GL_TRIANGLE_STRIP : GL_LINE_STRIP, 0, static_cast<GLsizei>(count));
}

void ZEVOLinePlot::drawCursors(QOpenGLFunctions_2_1& gl)
{
    if (traces_.empty())
        return;
    const ZEVOTrace* selected = selectedTrace_;
    for (std::size_t c = 0; c < 2; ++c) {
        const ZEVOCursor& cursor = cursors_[c];
        if (!cursor.shouldDraw())
            continue;
        color(gl, cursor.pathColor());
        gl.glLineWidth(static_cast<float>(cursor.pathWidth() > 0.0 ? cursor.pathWidth() : 1.0));
        // Without a selected trace the cursor stands at the left end of the range.
        const double x = selected ? cursorXAtIndex(*selected, selected->indexForCursor(c)) : range_.minX;
        line(gl, x, range_.minY, x, range_.maxY);
        // The bar may belong to another trace than the selected one. Its index is checked because
        // the list can be shorter than the index stored in the cursor.
        if (cursor.drawHorizontalBar() && cursor.horizontalBarIndex() < traces_.size()) {
            const double y = traces_[cursor.horizontalBarIndex()]->yPointForCursor(c);
            line(gl, range_.minX, y, range_.maxX, y);
        }
        if (!selected || cursor.harmonicCursorCount() == 0)
            continue;
        gl.glEnable(GL_LINE_STIPPLE);
        gl.glLineStipple(1, 0x0FFF);
        const std::size_t B = selected->traceBufferLength();
        const std::size_t i = selected->indexForCursor(c);
        // Harmonics stand at whole multiples of the cursor's index. Index 30 with 3 harmonics in a
        // buffer of 100 gives 60 and 90; 120 is past the end, and as the products only grow, the
        // loop can stop there.
        for (std::size_t k = 2; k <= cursor.harmonicCursorCount() + 1; ++k) {
            if (i * k >= B)
                break;
            const double hx = cursorXAtIndex(*selected, i * k);
            line(gl, hx, range_.minY, hx, range_.maxY);
        }
        gl.glDisable(GL_LINE_STIPPLE);
    }
}

// The labels come in a second loop, so that no auxiliary trace covers the label of another.
void ZEVOLinePlot::drawAuxTraces(QOpenGLFunctions_2_1& gl, int deviceWidth, int deviceHeight)
{
    for (const std::unique_ptr<ZEVOTrace>& t : auxTraces_)
        drawTrace(gl, *t, deviceWidth);
    // Plot units for 0.4 of a pixel at zoom level 1: a range of 10 on 800 pixels gives 0.005. They
    // scale the label's quad.
    const double sx = deviceWidth > 0 ? 0.4 * range_.width() / deviceWidth : 0.0;
    const double sy = deviceHeight > 0 ? 0.4 * range_.height() / deviceHeight : 0.0;
    bool texturing = false;
    for (const std::unique_ptr<ZEVOTrace>& t : auxTraces_) {
        const std::shared_ptr<ZEVOPathLabel>& label = t->traceLabel();
        if (!label || !label->shouldDraw() || !label->labelTexture())
            continue;
        // Texturing is switched on at the first label that has a texture, so a plot without labels
        // leaves this state alone. White is needed because GL by default multiplies the texture by
        // the current colour, and the last trace's colour would tint the text.
        if (!texturing) {
            gl.glEnable(GL_TEXTURE_2D);
            gl.glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            gl.glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
            texturing = true;
        }
        ZEVOTexture2D& texture = *label->labelTexture();
        texture.draw(gl, texture.quadAtPoint(label->location(), sx, sy));
    }
    if (texturing) {
        gl.glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        gl.glDisable(GL_TEXTURE_2D);
        // The texture draw left its own vertex pointer; the next primitive
        // sets its own.
    }
}
