/*
 * Decides at construction between a child OpenGL surface and QPainter; from then on a null
 * surface_ steers redraw requests, painting and capture to the painter route. A surface that
 * reports failure is dropped, and the widget paints itself from the next update. Capture brings
 * both routes to one form, an opaque RGBA picture in view pixels.
 */
#include "ZEVOOpenGLPlotBase.h"

#include "CustomOpenGL.h"

#include <QPainter>

#include <algorithm>

ZEVOOpenGLPlotBase::ZEVOOpenGLPlotBase(QWidget* parent) : QWidget(parent)
{
    // Qt then does not erase the background, so the painting has to cover the whole widget.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    if (CustomOpenGL::isOpenGLAvailable())
        surface_ = new CustomOpenGLSurface(this, *this);
}

ZEVOOpenGLPlotBase::~ZEVOOpenGLPlotBase() = default;

ZEVOPlotRGBA ZEVOOpenGLPlotBase::colorRGBA(const QColor& color)
{
    if (!color.isValid())
        return {};
    const QColor rgb = color.toRgb();
    return {rgb.redF(), rgb.greenF(), rgb.blueF(), rgb.alphaF()};
}

void ZEVOOpenGLPlotBase::setNumberOfGridLines(std::size_t n) { numberOfGridLines_ = std::min(n, kMaxGridLines); }

// NaN also becomes 1, since its comparison with 0 is false.
void ZEVOOpenGLPlotBase::setGridWidth(float width) { gridWidth_ = width > 0.0f ? width : 1.0f; }

QOpenGLWidget* ZEVOOpenGLPlotBase::openGLSurface() const { return surface_; }

QImage ZEVOOpenGLPlotBase::bitmapInsideRect(const QRect& rect)
{
    const QRect whole = this->rect();
    const QRect wanted = rect.isEmpty() ? whole : rect;
    if (wanted.isEmpty())
        return {};
    QImage picture;
    if (surface_) {
        picture = surface_->grabFramebuffer();
        // The grab is in device pixels: at ratio 2 a 400 × 300 view gives 800 × 600, scaled back
        // here so that rect addresses view pixels.
        picture.setDevicePixelRatio(1.0);
        if (picture.size() != whole.size())
            picture = picture.scaled(whole.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    } else {
        picture = QImage(whole.size(), QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::black);
        QPainter painter(&picture);
        drawWithPainter(painter, QRectF(whole));
    }
    QImage bitmap(wanted.size(), QImage::Format_RGBA8888);
    if (bitmap.isNull())
        return {};
    bitmap.fill(Qt::black);
    {
        // Only the part inside the view is copied, to its place in the bitmap.
        QPainter painter(&bitmap);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        const QRect inside = wanted.intersected(whole);
        // A rectangle starting at x = -10 has its inside part start at 0, so it is drawn at 10 and
        // ten columns stay black.
        painter.drawImage(inside.topLeft() - wanted.topLeft(), picture, inside);
    }
    for (int row = 0; row < bitmap.height(); ++row) {
        uchar* pixel = bitmap.scanLine(row);
        for (int column = 0; column < bitmap.width(); ++column)
            pixel[4 * column + 3] = 255;
    }
    return bitmap;
}

void ZEVOOpenGLPlotBase::requestDisplay()
{
    if (surface_)
        surface_->update();
    else
        update();
}

void ZEVOOpenGLPlotBase::prepareOpenGL(QOpenGLFunctions_2_1&) {}

void ZEVOOpenGLPlotBase::paintEvent(QPaintEvent*)
{
    if (surface_)
        return;
    QPainter painter(this);
    drawWithPainter(painter, QRectF(rect()));
}

void ZEVOOpenGLPlotBase::surfaceGLFailed()
{
    surface_ = nullptr;
    update();
}
