/*
 * Paints a finished bar-meter scene, once through fixed-function OpenGL and once through QPainter.
 * Both paths clear to the background, fill the quads with their gradients and then hand the
 * scene's line part to the matching shared renderer. The GL path leaves the world-to-screen
 * mapping to the loaded camera, while the painter path works it out for the quads from the
 * camera's visible half extents. Neither changes the scene, so it must be built before the call.
 */
#include "ZEVOBarMeterRenderers.h"

#include "ZEVOBarMeterScene.h"
#include "ZEVOSceneGLRenderer.h"
#include "ZEVOScenePainterRenderer.h"

#include <QLinearGradient>
#include <QOpenGLFunctions_2_1>
#include <QPainter>

#include <algorithm>

namespace {

// The clamp keeps each channel within the 0 to 1 range of ordinary QColor RGB. Alpha is fixed at
// 1, so bars and background cover what lies beneath.
QColor colorOf(const ZEVOSceneColor& c)
{
    return QColor::fromRgbF(std::clamp(c.r, 0.0f, 1.0f), std::clamp(c.g, 0.0f, 1.0f), std::clamp(c.b, 0.0f, 1.0f),
                            1.0f);
}

} // namespace

namespace ZEVOBarMeterGLRenderer {

void render(QOpenGLFunctions_2_1& gl, const ZEVOBarMeterScene& scene, int deviceWidth, int deviceHeight)
{
    gl.glViewport(0, 0, deviceWidth, deviceHeight);
    ZEVOSceneGLRenderer::loadCamera(gl, scene.lines.camera);
    const ZEVOSceneColor& bg = scene.lines.background;
    gl.glClearColor(bg.r, bg.g, bg.b, 1.0f);
    gl.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    gl.glBegin(GL_QUADS);
    // Only per-vertex calls such as colour and vertex may stand between glBegin and glEnd, so the
    // loop changes no other GL state.
    for (const ZEVOBarQuad& q : scene.quads) {
        const ZEVOSceneColor& a = q.fromColor;
        const ZEVOSceneColor& b = q.toColor;
        // Corners counter-clockwise from the foot; the foot pair in the
        // lower colour.
        if (q.alongY) {
            gl.glColor4f(a.r, a.g, a.b, 1.0f);
            gl.glVertex2f(q.x0, q.y0);
            gl.glVertex2f(q.x1, q.y0);
            gl.glColor4f(b.r, b.g, b.b, 1.0f);
            gl.glVertex2f(q.x1, q.y1);
            gl.glVertex2f(q.x0, q.y1);
        } else {
            // A horizontal bar has its foot on the left edge, so both x0 corners take the lower
            // colour.
            gl.glColor4f(a.r, a.g, a.b, 1.0f);
            gl.glVertex2f(q.x0, q.y1);
            gl.glVertex2f(q.x0, q.y0);
            gl.glColor4f(b.r, b.g, b.b, 1.0f);
            gl.glVertex2f(q.x1, q.y0);
            gl.glVertex2f(q.x1, q.y1);
        }
    }
    gl.glEnd();
    gl.glEnableClientState(GL_VERTEX_ARRAY);
    ZEVOSceneGLRenderer::drawPrimitives(gl, scene.lines);
    gl.glDisableClientState(GL_VERTEX_ARRAY);
}

} // namespace ZEVOBarMeterGLRenderer

namespace ZEVOBarMeterPainterRenderer {

void render(QPainter& painter, const ZEVOBarMeterScene& scene, const QRectF& target)
{
    painter.save();
    painter.setClipRect(target);
    const ZEVOSceneColor& bg = scene.lines.background;
    painter.fillRect(target, colorOf(bg));
    const ZEVOSceneCamera& cam = scene.lines.camera;
    const double halfW = cam.visibleHalfWidth();
    const double halfH = cam.visibleHalfHeight();
    // A zero extent would divide by zero in the scales below. The bars are then left out, but the
    // background and the line pass still run.
    if (halfW > 0.0 && halfH > 0.0) {
        const double left = cam.viewPos[0] - halfW;
        const double bottom = cam.viewPos[1] - halfH;
        const double sx = target.width() / (2.0 * halfW);
        const double sy = target.height() / (2.0 * halfH);
        // World y grows upwards and painter y downwards, hence the subtraction from the bottom.
        // With a visible range of 0 to 1 and a target from 0 to 200, y = 0.25 lands at 150.
        const auto map = [&](float x, float y) {
            return QPointF(target.left() + (x - left) * sx, target.bottom() - (y - bottom) * sy);
        };
        painter.setPen(Qt::NoPen);
        for (const ZEVOBarQuad& q : scene.quads) {
            const QPointF p0 = map(q.x0, q.y0);
            const QPointF p1 = map(q.x1, q.y1);
            // Foot and end share one coordinate, so the gradient runs straight along the bar; a
            // line from p0 to p1 would slant it.
            const QPointF foot = q.alongY ? QPointF(p0.x(), p0.y()) : QPointF(p0.x(), p1.y());
            const QPointF end = q.alongY ? QPointF(p0.x(), p1.y()) : QPointF(p1.x(), p1.y());
            QLinearGradient gradient(foot, end);
            gradient.setColorAt(0.0, colorOf(q.fromColor));
            gradient.setColorAt(1.0, colorOf(q.toColor));
            // Neighbouring bands overlap by a pixel, so no seam of the
            // background shows between them.
            QRectF band = QRectF(p0, p1).normalized();
            band = q.alongY ? band.adjusted(0, -0.5, 0, 0.5) : band.adjusted(-0.5, 0, 0.5, 0);
            painter.fillRect(band, gradient);
        }
    }
    ZEVOScenePainterRenderer::drawPrimitives(painter, scene.lines, target);
    painter.restore();
}

} // namespace ZEVOBarMeterPainterRenderer
