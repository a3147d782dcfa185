// The QPainter renderer with coordinates a damaged project can give: lines
// reaching 1e30 pixels away, infinities and NaN. They must draw their
// visible part, as the same line kept inside the view does, and return.
#include "ZEVOScenePainterRenderer.h"
#include "ZEVOTraceScene.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QRectF>

#include <limits>

namespace {

// Image, target rectangle and the line scenes share this size, so the pixel limits in the tests
// can be given as parts of kWidth.
constexpr int kWidth = 320;
constexpr int kHeight = 200;
const ZEVOSceneColor kWhite {1.0f, 1.0f, 1.0f, 1.0f};

QImage draw(const ZEVOTraceScene& scene)
{
    QImage image(kWidth, kHeight, QImage::Format_ARGB32);
    // A new QImage of this format holds undefined pixels, so without the fill the lit count and
    // the image comparisons would be random.
    image.fill(Qt::black);
    QPainter painter(&image);
    ZEVOScenePainterRenderer::render(painter, scene, QRectF(0, 0, kWidth, kHeight));
    // The return value is formed before the local painter is destroyed, so painting has to end
    // here, not in the destructor.
    painter.end();
    return image;
}

// A horizontal line through the middle of the view, from x0 to x1 (world).
ZEVOTraceScene horizontalLine(ZEVOScenePrimitive::Kind kind, float x0, float x1, std::uint16_t stipple = 0xFFFF)
{
    ZEVOTraceScene scene;
    scene.viewWidth = kWidth;
    scene.viewHeight = kHeight;
    ZEVOScenePrimitive& p = scene.add(kind, kWhite, 1.0f);
    p.stipplePattern = stipple;
    // The height comes from the scene's own camera, so the line stays in view if the default
    // camera position changes.
    const float y = float(scene.camera.viewPos[1]);
    if (kind == ZEVOScenePrimitive::Kind::LineStrip)
        p.points = {x0, y, x1, y};
    else
        ZEVOTraceScene::addSegment(p, x0, y, x1, y);
    return scene;
}

// Counts a pixel with any red at all, so the soft edge of a smoothed line counts too.
int litPixels(const QImage& image)
{
    int lit = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            lit += qRed(image.pixel(x, y)) > 0;
    return lit;
}

} // namespace

// The reference line runs 1% past each side of the view, so its ends are hidden just like those of
// the far ones. The ASSERT keeps two empty images from passing as equal.
TEST(ScenePainterRenderer, AFarReachingLineDrawsItsVisiblePartAsAnInsideOneDoes)
{
    const ZEVOSceneCamera camera;
    const float centre = float(camera.viewPos[0]);
    const float inside = float(camera.visibleHalfWidth() * 1.01);
    for (const auto kind : {ZEVOScenePrimitive::Kind::Lines, ZEVOScenePrimitive::Kind::LineStrip}) {
        const QImage reference = draw(horizontalLine(kind, centre - inside, centre + inside));
        ASSERT_GT(litPixels(reference), kWidth / 2);
        for (const float far : {1e30f, 1e12f, std::numeric_limits<float>::max()}) {
            const QImage clipped = draw(horizontalLine(kind, centre - far, centre + far));
            EXPECT_EQ(clipped, reference) << "reach " << far;
        }
    }
}

TEST(ScenePainterRenderer, DashedLinesAndOutlinesOfAnyReachReturnAndShow)
{
    const float far = 1e30f;
    // 0x0F0F has 8 of its 16 bits set, so about half the line shows. The bounds are loose: more
    // than 80 lit pixels, fewer than 960, which is three full rows.
    const QImage dashed = draw(horizontalLine(ZEVOScenePrimitive::Kind::Lines, -far, far, 0x0F0F));
    EXPECT_GT(litPixels(dashed), kWidth / 4);
    EXPECT_LT(litPixels(dashed), 3 * kWidth);

    ZEVOTraceScene scene;
    ZEVOScenePrimitive& outline = scene.add(ZEVOScenePrimitive::Kind::OutlinedQuads, kWhite, 1.0f);
    outline.stipplePattern = 0x00FF;
    outline.points = {-far, -far, far, -far, far, far, -far, far};
    ZEVOScenePrimitive& filled = scene.add(ZEVOScenePrimitive::Kind::FilledQuads, kWhite, 1.0f);
    filled.points = {-far, -far, far, -far, far, far, -far, far};
    // The outline's edges lie far outside the view, so the filled quad must light all 320 x 200 =
    // 64000 pixels; the outline only has to return.
    EXPECT_EQ(litPixels(draw(scene)), kWidth * kHeight);
}

// Every strip point has at least one bad coordinate. The quad has two good corners, (1, 0) and (1,
// 1), and must still draw nothing.
TEST(ScenePainterRenderer, PointsThatAreNotNumbersAreLeftOut)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    ZEVOTraceScene scene;
    ZEVOScenePrimitive& strip = scene.add(ZEVOScenePrimitive::Kind::LineStrip, kWhite, 1.0f);
    strip.points = {nan, 0.0f, inf, 0.0f, 0.0f, -inf, nan, nan};
    ZEVOScenePrimitive& quads = scene.add(ZEVOScenePrimitive::Kind::FilledQuads, kWhite, 1.0f);
    quads.points = {nan, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f, inf};
    EXPECT_EQ(litPixels(draw(scene)), 0);
}
