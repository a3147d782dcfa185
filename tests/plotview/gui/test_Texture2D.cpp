// Textures of the line plot: power-of-two sizes with the content's far
// corner, raw formats, corners of the drawn quads, and a string drawn in
// its colour where the content lies.
#include "ZEVOTexture2D.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace {

// Checks the textures on the processor side, with no GL context, by reading sizes, pixel bytes and
// quad corners. A string texture gets power-of-two sides, and maxS and maxT say how far its
// content reaches into them. The quads use those two values as texture coordinates, so that the
// padding stays out of the picture. The last test reads the bytes themselves to see where the
// glyphs went and in which colour.
struct StringCase {
    double w, h;
    std::size_t pixelsWide, pixelsHigh;
    float maxS, maxT;
};

} // namespace

TEST(Texture2D, AStringTextureIsThePowerOfTwoCoveringItsDimensions)
{
    // maxS is the asked width over the texture's width, 100 / 128 = 0.78125, and maxT likewise 20
    // / 32 = 0.625. The last case has its fraction dropped before the power of two is chosen, so
    // 64.9 stays at 64 instead of going to 128.
    const StringCase cases[] = {
        {100, 20, 128, 32, 0.78125f, 0.625f},
        {64, 16, 64, 16, 1.0f, 1.0f},
        {1, 1, 1, 1, 1.0f, 1.0f},
        {64.9, 16.5, 64, 16, 64.9f / 64.0f, 16.5f / 16.0f},
    };
    for (const StringCase& c : cases) {
        const ZEVOTexture2D texture("label", QSizeF(c.w, c.h), Qt::white, QColor(), "Sans", 12.0);
        EXPECT_EQ(texture.pixelsWide(), c.pixelsWide) << c.w;
        EXPECT_EQ(texture.pixelsHigh(), c.pixelsHigh) << c.h;
        EXPECT_FLOAT_EQ(texture.maxS(), c.maxS) << c.w;
        EXPECT_FLOAT_EQ(texture.maxT(), c.maxT) << c.h;
        EXPECT_EQ(texture.pixelFormat(), ZEVOTexture2D::RGBA8888);
        EXPECT_EQ(texture.pixels().size(), 4 * c.pixelsWide * c.pixelsHigh);
        EXPECT_EQ(texture.name(), 0u) << "no GL texture before it is drawn";
    }
    EXPECT_EQ(ZEVOTexture2D::powerOfTwoAtLeast(0.3), 1u);
    EXPECT_EQ(ZEVOTexture2D::powerOfTwoAtLeast(129.0), 256u);
}

TEST(Texture2D, RawPixelsInTheThreeFormatsAndNoOther)
{
    // Holds 8 × 4 pixels at four bytes, enough for the widest of the three formats. The narrower
    // ones need just the first part of it.
    const std::vector<std::uint8_t> pixels(4 * 8 * 4, 0x7f);
    for (int format : {1, 2, 3}) {
        const ZEVOTexture2D texture(pixels.data(), format, 8, 4, QSizeF(6, 3));
        EXPECT_EQ(texture.pixelFormat(), format);
        EXPECT_FLOAT_EQ(texture.maxS(), 0.75f);
        EXPECT_FLOAT_EQ(texture.maxT(), 0.75f);
        // Formats 1, 2 and 3 take 4, 2 and 1 bytes a pixel, and 8 × 4 makes 32 pixels.
        const std::size_t bytes = format == 1 ? 4 : format == 2 ? 2 : 1;
        EXPECT_EQ(texture.pixels().size(), bytes * 32);
    }
    for (int format : {0, 4, -1})
        EXPECT_THROW(ZEVOTexture2D(pixels.data(), format, 8, 4, QSizeF(8, 4)), std::invalid_argument) << format;
    EXPECT_THROW(ZEVOTexture2D(nullptr, 1, 8, 4, QSizeF(8, 4)), std::invalid_argument);
    EXPECT_THROW(ZEVOTexture2D(pixels.data(), 1, 0, 4, QSizeF(8, 4)), std::invalid_argument);
}

TEST(Texture2D, QuadsHaveTheirCornersAndTheFirstRowOnTop)
{
    const ZEVOTexture2D texture("label", QSizeF(100, 20), Qt::white, QColor(), "Sans", 12.0);
    // Without scales the point is the centre: 50 ± 50 across and 50 ± 10 up and down. Each corner
    // takes three floats, x, y and z.
    const ZEVOTextureQuad centred = texture.quadAtPoint(QPointF(50, 50));
    const std::array<float, 12> centredCorners = {0, 40, 0, 100, 40, 0, 0, 60, 0, 100, 60, 0};
    for (std::size_t i = 0; i < 12; ++i)
        EXPECT_FLOAT_EQ(centred.vertices[i], centredCorners[i]) << i;
    // With scales the point is the middle of the left edge, so x runs from 50 to 150 while y stays
    // 40 … 60.
    const ZEVOTextureQuad scaled = texture.quadAtPoint(QPointF(50, 50), 1.0, 1.0);
    const std::array<float, 12> scaledCorners = {50, 40, 0, 150, 40, 0, 50, 60, 0, 150, 60, 0};
    for (std::size_t i = 0; i < 12; ++i)
        EXPECT_FLOAT_EQ(scaled.vertices[i], scaledCorners[i]) << i;
    // Half the width is 50. Twice the height is 40, split evenly about y = 0 into −20 and 20.
    const ZEVOTextureQuad half = texture.quadAtPoint(QPointF(0, 0), 0.5, 2.0);
    EXPECT_FLOAT_EQ(half.vertices[3], 50.0f);
    EXPECT_FLOAT_EQ(half.vertices[1], -20.0f);
    EXPECT_FLOAT_EQ(half.vertices[10], 20.0f);
    const ZEVOTextureQuad stretched = texture.quadInRect(QRectF(10, 5, 30, 7));
    EXPECT_FLOAT_EQ(stretched.vertices[0], 10.0f);
    EXPECT_FLOAT_EQ(stretched.vertices[1], 5.0f);
    EXPECT_FLOAT_EQ(stretched.vertices[9], 40.0f);
    EXPECT_FLOAT_EQ(stretched.vertices[10], 12.0f);
    // Bottom left, bottom right, top left, top right.
    const std::array<float, 8> coords = {0, 0.625f, 0.78125f, 0.625f, 0, 0, 0.78125f, 0};
    // The lower corners carry t = 0.625 and the upper ones t = 0. The first row of pixels
    // therefore appears on top even though y grows upward.
    for (std::size_t i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ(centred.texCoords[i], coords[i]) << i;
    EXPECT_TRUE(texture.description().contains(QStringLiteral("128 x 32, maxS 0.78, maxT 0.63")))
        << texture.description().toStdString();
}

TEST(Texture2D, TheStringIsDrawnInItsColourInsideTheContent)
{
    ZEVOTexture2D texture("WWWW", QSizeF(100, 20), QColor(255, 0, 0), QColor(), "Sans", 14.0);
    // Reads the texture by reference, so the same lambda sees the new pixels after the colour
    // changes. Four bytes a pixel, row by row, with rows pixelsWide long and not just as long as
    // the content.
    const auto redPixels = [&](int fromX, int toX, int fromY, int toY) {
        int n = 0;
        for (int y = fromY; y < toY; ++y)
            for (int x = fromX; x < toX; ++x) {
                const std::uint8_t* p = &texture.pixels()[4 * (std::size_t(y) * texture.pixelsWide() + x)];
                n += p[0] > 128 && p[1] < 60 && p[3] > 128;
            }
        return n;
    };
    EXPECT_GT(redPixels(0, 100, 0, 20), 20) << "the glyphs";
    // The texture is 128 × 32 for content of 100 × 20, so columns 100 to 127 and rows 20 to 31 are
    // padding and must stay empty.
    EXPECT_EQ(redPixels(100, 128, 0, 32), 0) << "nothing past the content's width";
    EXPECT_EQ(redPixels(0, 128, 20, 32), 0) << "nothing below its height";

    texture.setTextColor(QColor(0, 0, 255));
    EXPECT_EQ(redPixels(0, 100, 0, 20), 0) << "drawn again in the new colour";
    EXPECT_EQ(texture.textColor(), QColor(0, 0, 255));
    texture.setTextColor(QColor());
    EXPECT_FALSE(texture.textColor().isValid());
}
