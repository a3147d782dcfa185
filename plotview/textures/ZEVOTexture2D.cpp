/*
 * Keeps a picture as CPU pixels and turns it into a GL texture when it is drawn. Both constructors
 * end in store(), which replaces the pixels, records how much of the texture the content covers
 * and marks the GL copy stale. A string takes the detour through renderString(), which paints it
 * into an image first. draw() calls bind(), which makes a name for the current context if needed
 * and uploads only while stale. The quad methods need no context; they use only the stored sizes.
 */
#include "ZEVOTexture2D.h"

#include <QImage>
#include <QOpenGLFunctions>
#include <QOpenGLFunctions_2_1>
#include <QPainter>
#include <QSurface>

#include <cmath>
#include <cstring>

namespace {

// Zero stands for an unknown format; the raw-pixel constructor rejects it before store() sizes a
// buffer with it.
std::size_t bytesPerPixel(int format)
{
    switch (format) {
    case ZEVOTexture2D::RGBA8888: return 4;
    case ZEVOTexture2D::RGB565: return 2;
    case ZEVOTexture2D::Alpha8: return 1;
    default: return 0;
    }
}

} // namespace

ZEVOTexture2D::ZEVOTexture2D(const void* data, int format, int width, int height, const QSizeF& content)
{
    if (bytesPerPixel(format) == 0)
        throw std::invalid_argument("unknown pixel format");
    // Sizes must be positive before store() casts them to size_t, where a negative int would
    // become a huge count.
    if (!data || width <= 0 || height <= 0)
        throw std::invalid_argument("a texture needs pixels");
    store(data, format, width, height, content);
}

ZEVOTexture2D::ZEVOTexture2D(const QString& text, const QSizeF& dimensions, const QColor& textColor,
                             const QColor& backgroundColor, const QString& fontName, double fontSize)
    : texString_(text),
      stringRectSize_(dimensions)
{
    attributes_.font = QFont(fontName);
    // QFont takes only sizes above zero; for anything else the font keeps its default size.
    if (fontSize > 0.0 && std::isfinite(fontSize))
        attributes_.font.setPointSizeF(fontSize);
    attributes_.foreground = textColor;
    attributes_.background = backgroundColor;
    renderString();
}

ZEVOTexture2D::~ZEVOTexture2D() { releaseName(); }

std::size_t ZEVOTexture2D::powerOfTwoAtLeast(double extent)
{
    // 100.7 is floored to 100 and gives 128; zero, negative and non-finite extents give 1.
    const double whole = std::isfinite(extent) && extent > 1.0 ? std::floor(extent) : 1.0;
    std::size_t n = 1;
    // Dimensions past the largest texture any GL offers are not pictures.
    while (static_cast<double>(n) < whole && n < (std::size_t {1} << 20))
        n <<= 1;
    return n;
}

void ZEVOTexture2D::store(const void* data, int format, int width, int height, const QSizeF& content)
{
    // The product is taken in size_t, so it does not overflow int; the source rows must be packed
    // without padding.
    const std::size_t bytes = bytesPerPixel(format) * std::size_t(width) * std::size_t(height);
    pixels_.resize(bytes);
    std::memcpy(pixels_.data(), data, bytes);
    format_ = format;
    width_ = std::size_t(width);
    height_ = std::size_t(height);
    size_ = content;
    // Content 100 wide in a texture 128 wide gives 0.78125, the s at which the picture ends.
    maxS_ = static_cast<float>(content.width() / double(width));
    maxT_ = static_cast<float>(content.height() / double(height));
    stale_ = true;
}

void ZEVOTexture2D::renderString()
{
    const auto w = static_cast<int>(powerOfTwoAtLeast(stringRectSize_.width()));
    const auto h = static_cast<int>(powerOfTwoAtLeast(stringRectSize_.height()));
    QImage image(w, h, QImage::Format_RGBA8888_Premultiplied);
    // A new QImage holds uninitialised memory, so it is cleared even when no background is drawn.
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image's bits are read.
        QPainter painter(&image);
        const QRectF area(QPointF(0, 0), stringRectSize_);
        if (attributes_.background.isValid())
            painter.fillRect(area, attributes_.background);
        if (attributes_.foreground.isValid()) {
            painter.setRenderHint(QPainter::TextAntialiasing);
            painter.setFont(attributes_.font);
            painter.setPen(attributes_.foreground);
            painter.drawText(area, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, texString_);
        }
    }
    // Rows of four-byte pixels meet QImage's four-byte row alignment unpadded, as store() needs.
    store(image.constBits(), RGBA8888, w, h, stringRectSize_);
}

// For string textures only: with raw pixels the redraw would replace the picture. The other text
// setters merely store their value, which shows at the next redraw.
void ZEVOTexture2D::setTextColor(const QColor& color)
{
    attributes_.foreground = color;
    if (color.isValid())
        renderString();
}

ZEVOTextureQuad ZEVOTexture2D::quad(double left, double bottom, double w, double h) const
{
    ZEVOTextureQuad q;
    const auto l = static_cast<float>(left), b = static_cast<float>(bottom);
    const auto r = static_cast<float>(left + w), t = static_cast<float>(bottom + h);
    q.vertices = {l, b, 0.0f, r, b, 0.0f, l, t, 0.0f, r, t, 0.0f};
    // The bottom corners take maxT_ and the top ones 0, because t grows downwards from the first
    // row.
    q.texCoords = {0.0f, maxT_, maxS_, maxT_, 0.0f, 0.0f, maxS_, 0.0f};
    return q;
}

ZEVOTextureQuad ZEVOTexture2D::quadAtPoint(const QPointF& p) const
{
    // Texture size times covered share gives back the content size: 128 × 0.78125 = 100, so the
    // left edge lies 50 left of p.
    const double w = double(width_) * maxS_;
    const double h = double(height_) * maxT_;
    return quad(p.x() - w / 2.0, p.y() - h / 2.0, w, h);
}

ZEVOTextureQuad ZEVOTexture2D::quadAtPoint(const QPointF& p, double xScale, double yScale) const
{
    const double w = double(width_) * maxS_ * xScale;
    const double h = double(height_) * maxT_ * yScale;
    return quad(p.x(), p.y() - h / 2.0, w, h);
}

ZEVOTextureQuad ZEVOTexture2D::quadInRect(const QRectF& rect) const
{
    // QRectF's top() is the smaller y, which is the lower edge when y points upwards.
    return quad(rect.left(), rect.top(), rect.width(), rect.height());
}

void ZEVOTexture2D::bind(QOpenGLFunctions_2_1& gl)
{
    QOpenGLContext* current = QOpenGLContext::currentContext();
    if (name_ && context_ != current) {
        // Another context draws it now: the old name stays with its own.
        releaseName();
        stale_ = true;
    }
    if (!name_) {
        GLuint made = 0;
        gl.glGenTextures(1, &made);
        name_ = made;
        context_ = current;
        stale_ = true;
    }
    gl.glBindTexture(GL_TEXTURE_2D, name_);
    if (!stale_)
        return;
    // Only level 0 is uploaded; GL's default minifying filter wants mipmaps and would leave the
    // texture incomplete.
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    // With GL's default of 4, an Alpha8 row 5 pixels wide would be read as 8 bytes and the rows
    // would shear.
    gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const auto w = static_cast<GLsizei>(width_), h = static_cast<GLsizei>(height_);
    switch (format_) {
    case RGBA8888:
        gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels_.data());
        break;
    case RGB565:
        gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, w, h, 0, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, pixels_.data());
        break;
    // Only Alpha8 is left here, since the constructors let no other format in.
    default: gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, w, h, 0, GL_ALPHA, GL_UNSIGNED_BYTE, pixels_.data()); break;
    }
    gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    stale_ = false;
}

void ZEVOTexture2D::draw(QOpenGLFunctions_2_1& gl, const ZEVOTextureQuad& q)
{
    GLint previous = 0;
    gl.glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    bind(gl);
    // These are client memory addresses, so no buffer may be bound to GL_ARRAY_BUFFER, or GL would
    // take them as offsets.
    gl.glVertexPointer(3, GL_FLOAT, 0, q.vertices.data());
    gl.glTexCoordPointer(2, GL_FLOAT, 0, q.texCoords.data());
    gl.glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    gl.glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
}

void ZEVOTexture2D::releaseName()
{
    if (!name_)
        return;
    // The name is freed in its own context; a context already gone took
    // its textures with it.
    if (context_) {
        QOpenGLContext* current = QOpenGLContext::currentContext();
        QSurface* surface = current ? current->surface() : nullptr;
        const bool switched = current != context_ && context_->surface() && context_->makeCurrent(context_->surface());
        // Names are numbered per context or share group, so deleting in the wrong one could hit an
        // unrelated texture. If the owner cannot be made current, the name is only forgotten.
        if (current == context_ || switched) {
            const GLuint doomed = name_;
            context_->functions()->glDeleteTextures(1, &doomed);
        }
        // The caller's context is put back, as bind() goes on to use it.
        if (switched) {
            context_->doneCurrent();
            if (current && surface)
                current->makeCurrent(surface);
        }
    }
    name_ = 0;
    context_ = nullptr;
}

QString ZEVOTexture2D::description() const
{
    return QStringLiteral("<ZEVOTexture2D %1> name %2, %3 x %4, maxS %5, maxT %6")
        .arg(QString::asprintf("%p", static_cast<const void*>(this)))
        .arg(name_)
        .arg(width_)
        .arg(height_)
        .arg(double(maxS_), 0, 'f', 2)
        .arg(double(maxT_), 0, 'f', 2);
}
