#pragma once
// Base of the line plots: the plot colours as float RGBA, grid and outline
// settings, the recursive lock that keeps a projection change out of a
// frame, and the capture of the plot's picture.
//
// Built like the trace views' CustomOpenGL: where this process can draw
// with OpenGL the plot draws through a child QOpenGLWidget of that format
// (compatibility profile, for fixed-function drawing); elsewhere it paints
// the same picture with QPainter itself. The plot takes every mouse, wheel
// and key event either way. Main thread only.

#include "CustomOpenGLSurface.h"
#include "ZEVOPlotRGBA.h"

#include <QImage>
#include <QWidget>

#include <cstddef>
#include <mutex>

class QOpenGLFunctions_2_1;
class QOpenGLWidget;
class QPainter;

class ZEVOOpenGLPlotBase : public QWidget, private CustomOpenGLSurface::Client {
    Q_OBJECT
public:
    static constexpr std::size_t kMaxGridLines = 50;

    explicit ZEVOOpenGLPlotBase(QWidget* parent = nullptr);
    ~ZEVOOpenGLPlotBase() override;

    // The four components of the colour as RGB; all 0 for an invalid colour.
    static ZEVOPlotRGBA colorRGBA(const QColor& color);

    // Colours are stored with their alpha; nothing is redrawn.
    void setBackgroundColor(const QColor& color) { backgroundColor_ = colorRGBA(color); }
    void setTextColor(const QColor& color) { textColor_ = colorRGBA(color); }
    void setTextBackgroundColor(const QColor& color) { textBackgroundColor_ = colorRGBA(color); }
    void setGridColor(const QColor& color) { gridColor_ = colorRGBA(color); }
    void setOutlineColor(const QColor& color) { outlineColor_ = colorRGBA(color); }
    const ZEVOPlotRGBA& backgroundColor() const { return backgroundColor_; }
    const ZEVOPlotRGBA& textColor() const { return textColor_; }
    const ZEVOPlotRGBA& textBackgroundColor() const { return textBackgroundColor_; }
    const ZEVOPlotRGBA& gridColor() const { return gridColor_; }
    const ZEVOPlotRGBA& outlineColor() const { return outlineColor_; }

    bool drawsGrid() const { return drawsGrid_; }
    void setDrawsGrid(bool draws) { drawsGrid_ = draws; }
    bool drawsGridOverData() const { return drawsGridOverData_; }
    void setDrawsGridOverData(bool over) { drawsGridOverData_ = over; }
    bool drawsVerticalGrid() const { return drawsVerticalGrid_; }
    void setDrawsVerticalGrid(bool draws) { drawsVerticalGrid_ = draws; }
    bool drawsHorizontalGrid() const { return drawsHorizontalGrid_; }
    void setDrawsHorizontalGrid(bool draws) { drawsHorizontalGrid_ = draws; }
    // Divisions per axis, at most kMaxGridLines.
    std::size_t numberOfGridLines() const { return numberOfGridLines_; }
    void setNumberOfGridLines(std::size_t n);
    // 0 full lines, 1 short ticks at the edges.
    unsigned gridLineType() const { return gridLineType_; }
    void setGridLineType(unsigned type) { gridLineType_ = type; }
    // A width of 0 or less becomes 1.
    float gridWidth() const { return gridWidth_; }
    void setGridWidth(float width);
    float outlineWidth() const { return outlineWidth_; }
    void setOutlineWidth(float width) { outlineWidth_ = width; }

    // Held while the GL state is prepared, for a whole frame, and around a
    // zoom change's projection update.
    std::recursive_mutex& viewLock() { return viewLock_; }

    // The GL surface, or none while the plot paints with QPainter.
    QOpenGLWidget* openGLSurface() const;
    bool drawsWithOpenGL() const { return surface_ != nullptr; }

    // The picture inside `rect` (view pixels; empty: the whole view) as
    // 8-bit RGBA, top row first, every alpha 255, rect's size. Parts of the
    // rectangle outside the view stay black. Null for a rectangle without
    // area. Between frames, main thread.
    QImage bitmapInsideRect(const QRect& rect = QRect());

    // Asks for a redraw.
    void requestDisplay();

protected:
    // GL hooks, called with the surface's context current.
    virtual void prepareOpenGL(QOpenGLFunctions_2_1& gl);
    virtual void drawOpenGL(QOpenGLFunctions_2_1& gl, int deviceWidth, int deviceHeight) = 0;
    // The QPainter picture of the whole view into `target`.
    virtual void drawWithPainter(QPainter& painter, const QRectF& target) = 0;

    void paintEvent(QPaintEvent* event) override;

private:
    void prepareSurfaceGL(QOpenGLFunctions_2_1& gl) override { prepareOpenGL(gl); }
    void drawSurfaceGL(QOpenGLFunctions_2_1& gl, int w, int h) override { drawOpenGL(gl, w, h); }
    // No usable context after all: paint with QPainter.
    void surfaceGLFailed() override;

    ZEVOPlotRGBA backgroundColor_ {};
    ZEVOPlotRGBA textColor_ {};
    ZEVOPlotRGBA textBackgroundColor_ {};
    bool drawsGrid_ = false;
    bool drawsGridOverData_ = false;
    bool drawsVerticalGrid_ = true;
    bool drawsHorizontalGrid_ = true;
    ZEVOPlotRGBA gridColor_ {};
    std::size_t numberOfGridLines_ = 9;
    unsigned gridLineType_ = 0;
    float gridWidth_ = 1.0f;
    ZEVOPlotRGBA outlineColor_ {};
    float outlineWidth_ = 0.0f;
    std::recursive_mutex viewLock_;

    CustomOpenGLSurface* surface_ = nullptr;
};
