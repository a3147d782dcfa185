#pragma once
// Base of the plot views: the four display colours, grid width, the
// logarithmic-scale flags, the view lock, and the choice of renderer.
//
// Where an OpenGL context can be made the view draws through a child
// QOpenGLWidget (a compatibility-profile context, so fixed-function drawing
// works); elsewhere (QT_QPA_PLATFORM=offscreen, a display without GL) the
// view paints the same picture with QPainter itself. A subclass gives both
// drawing routines, normally as two renderers of one scene description.
// The view itself takes every mouse, wheel and key event either way.

#include "ColorDefaults.h"
#include "CustomOpenGLSurface.h"
#include "ZEVOPageForm.h"

#include <QWidget>

#include <array>
#include <cstdint>
#include <mutex>

class QOpenGLFunctions_2_1;
class QOpenGLWidget;
class QSurfaceFormat;

// r, g, b, a as 32-bit floats.
using ZEVOColorRGBA = std::array<float, 4>;

class CustomOpenGL : public QWidget, public ZEVOPageForm, private CustomOpenGLSurface::Client {
    Q_OBJECT
public:
    explicit CustomOpenGL(QWidget* parent = nullptr);
    ~CustomOpenGL() override;

    // Whether views of this process can draw with OpenGL: a context of the
    // view's format can be made current and offers the fixed-function calls,
    // on a platform whose windows can show a QOpenGLWidget. Asked once, on
    // the main thread, after the application object exists.
    static bool isOpenGLAvailable();
    // Double buffered, 16-bit depth, swap interval 1, compatibility profile.
    static QSurfaceFormat surfaceFormat();

    // The GL surface, or none while the view paints with QPainter.
    QOpenGLWidget* openGLSurface() const;
    bool drawsWithOpenGL() const { return surface_ != nullptr; }

    // Colours are taken as device RGB; only red, green and blue are stored,
    // alpha stays as it was (0 unless a subclass sets it).
    void setBackgroundColor(const tsl::Color& color);
    void setTextColor(const tsl::Color& color);
    void setTextBackgroundColor(const tsl::Color& color);
    void setGridColor(const tsl::Color& color);
    const ZEVOColorRGBA& backgroundColor() const { return backgroundColor_; }
    const ZEVOColorRGBA& textColor() const { return textColor_; }
    const ZEVOColorRGBA& textBackgroundColor() const { return textBackgroundColor_; }
    const ZEVOColorRGBA& gridColor() const { return gridColor_; }

    // A width of 0 or less becomes 1.
    void setGridWidth(float width);
    float gridWidth() const { return gridWidth_; }
    void setDrawsGridZVO(bool draws);
    bool drawsGrid() const { return drawsGrid_; }

    bool logScaleX() const { return logScaleX_; }
    virtual void setLogScaleX(bool on) { logScaleX_ = on; }
    bool logScaleY() const { return logScaleY_; }
    virtual void setLogScaleY(bool on) { logScaleY_ = on; }

    // The value at x of the line through (x1, y1) and (x2, y2).
    static float linInterp(float x, float x1, float x2, float y1, float y2);
    // The same between two 8-bit values, truncated; the low 8 bits.
    static std::uint8_t linInterpUByte(float x, float x1, float x2, std::uint8_t y1, std::uint8_t y2);

    // An opaque image of that part of the view, top row first, or of the
    // whole view for an empty rectangle; a null image when the view has no
    // area. Main thread only.
    QImage bitmapInsideRect(const QRect& rect = QRect());

    // The view on a page or in an exported image, drawn into `target` of
    // any painter. The base draws its bitmap; views with a vector form of
    // their picture draw that.
    virtual void drawPrintForm(QPainter& painter, const QRectF& target);
    // ZEVOPageForm: drawPrintForm.
    void drawPageForm(QPainter& painter, const QRectF& target) override { drawPrintForm(painter, target); }

    // Serialises drawing and data changes (not recursive).
    std::mutex& viewLock() { return viewLock_; }

    // Asks for a redraw; safe from any thread (the redraw itself runs on
    // the main thread).
    void requestDisplay();

protected:
    // GL hooks, called with the surface's context current.
    virtual void prepareOpenGL(QOpenGLFunctions_2_1& gl);
    virtual void drawOpenGL(QOpenGLFunctions_2_1& gl, int deviceWidth, int deviceHeight) = 0;
    // The QPainter picture of the whole view into `target`.
    virtual void drawWithPainter(QPainter& painter, const QRectF& target) = 0;

    void paintEvent(QPaintEvent* event) override;

    ZEVOColorRGBA backgroundColor_ {};
    ZEVOColorRGBA textColor_ {};
    ZEVOColorRGBA textBackgroundColor_ {};
    ZEVOColorRGBA gridColor_ {};
    bool drawsGrid_ = false;
    mutable std::mutex viewLock_;
    float gridWidth_ = 0.0f;
    bool logScaleX_ = false;
    bool logScaleY_ = false;

private:
    void prepareSurfaceGL(QOpenGLFunctions_2_1& gl) override { prepareOpenGL(gl); }
    void drawSurfaceGL(QOpenGLFunctions_2_1& gl, int w, int h) override { drawOpenGL(gl, w, h); }
    // No usable context after all: paint with QPainter.
    void surfaceGLFailed() override;

    CustomOpenGLSurface* surface_ = nullptr;
};

// The clock and the error log of the GL views.
// Seconds of a monotonic clock.
double currentTime();
// Stores the current time as the start mark of reportError and answers it.
double setStartTime();
// Logs "Error: <text> (at time: <seconds since the start mark> secs)."
void reportError(const char* text);
// Takes the current OpenGL error: 0 logs nothing; any other is logged by
// name through reportError and returned.
unsigned glReportError(QOpenGLFunctions_2_1& gl);
