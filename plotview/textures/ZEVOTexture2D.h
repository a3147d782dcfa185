#pragma once
// One 2-D texture of the line plot: a picture from raw pixels, or a string
// drawn with a font and colours into a power-of-two RGBA image, shown as a
// textured quadrilateral. The pixels are kept on the CPU side; the GL
// texture is made on first use in the context that draws it and made again
// when the picture changes. The vector renderer draws the string itself
// (texString and fontAttributes). Main thread only.

#include <QColor>
#include <QFont>
#include <QOpenGLContext>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

class QOpenGLFunctions_2_1;

// The four corners of a drawn texture, for one triangle strip: bottom
// left, bottom right, top left, top right; x y z each, and s t each. The
// texture's first row is its top.
struct ZEVOTextureQuad {
    std::array<float, 12> vertices {};
    std::array<float, 8> texCoords {};
};

// What a string texture is drawn with.
struct ZEVOTextAttributes {
    QFont font;
    QColor foreground; // invalid: none
    QColor background; // invalid: none
};

class ZEVOTexture2D {
public:
    // Pixel formats of raw data.
    enum PixelFormat : int { RGBA8888 = 1, RGB565 = 2, Alpha8 = 3 };

    // Copies width × height pixels of `format`; content is the part of
    // the texture that holds the picture. Throws std::invalid_argument for
    // a format outside the three, a size without pixels or no data.
    ZEVOTexture2D(const void* data, int format, int width, int height, const QSizeF& content);
    // The string drawn into a power-of-two image covering `dimensions`.
    // An invalid colour draws none; a font name the system lacks falls
    // back to its nearest.
    ZEVOTexture2D(const QString& text, const QSizeF& dimensions, const QColor& textColor, const QColor& backgroundColor,
                  const QString& fontName, double fontSize);
    ~ZEVOTexture2D();
    ZEVOTexture2D(const ZEVOTexture2D&) = delete;
    ZEVOTexture2D& operator=(const ZEVOTexture2D&) = delete;

    // The smallest power of two not below the whole part of `extent`.
    static std::size_t powerOfTwoAtLeast(double extent);

    // A string texture's colour: the string is drawn again in it; an
    // invalid colour only clears it.
    void setTextColor(const QColor& color);
    QColor textColor() const { return attributes_.foreground; }
    QColor textBackgroundColor() const { return attributes_.background; }
    void setTextBackgroundColor(const QColor& color) { attributes_.background = color; }

    const QString& texString() const { return texString_; }
    void setTexString(const QString& text) { texString_ = text; }
    QSizeF stringRectSize() const { return stringRectSize_; }
    void setStringRectSize(const QSizeF& size) { stringRectSize_ = size; }
    const ZEVOTextAttributes& fontAttributes() const { return attributes_; }
    void setFontAttributes(const ZEVOTextAttributes& attributes) { attributes_ = attributes; }

    QSizeF contentSize() const { return size_; }
    int pixelFormat() const { return format_; }
    std::size_t pixelsWide() const { return width_; }
    std::size_t pixelsHigh() const { return height_; }
    float maxS() const { return maxS_; }
    float maxT() const { return maxT_; }
    // The GL texture name, 0 before the first upload.
    std::uint32_t name() const { return name_; }
    // The pixels as uploaded, rows top first.
    const std::vector<std::uint8_t>& pixels() const { return pixels_; }

    // Corners: centred on p; left edge at p.x, centred on p.y, scaled;
    // stretched over a rectangle (its y axis upwards).
    ZEVOTextureQuad quadAtPoint(const QPointF& p) const;
    ZEVOTextureQuad quadAtPoint(const QPointF& p, double xScale, double yScale) const;
    ZEVOTextureQuad quadInRect(const QRectF& rect) const;

    // Draws the quad with the texture bound; the caller has 2-D texturing
    // and the vertex and texture-coordinate arrays on. A context current.
    void draw(QOpenGLFunctions_2_1& gl, const ZEVOTextureQuad& quad);

    // "<ZEVOTexture2D 0x…> name N, W x H, maxS 0.78, maxT 0.63".
    QString description() const;

private:
    void renderString();
    void store(const void* data, int format, int width, int height, const QSizeF& content);
    void bind(QOpenGLFunctions_2_1& gl);
    void releaseName();
    ZEVOTextureQuad quad(double left, double bottom, double w, double h) const;

    QString texString_;
    QSizeF stringRectSize_;
    ZEVOTextAttributes attributes_;
    std::vector<std::uint8_t> pixels_;
    QSizeF size_;
    std::size_t width_ = 0;
    std::size_t height_ = 0;
    int format_ = RGBA8888;
    float maxS_ = 0.0f;
    float maxT_ = 0.0f;
    std::uint32_t name_ = 0;
    // The context the name belongs to; gone with it.
    QPointer<QOpenGLContext> context_;
    bool stale_ = true;
};
