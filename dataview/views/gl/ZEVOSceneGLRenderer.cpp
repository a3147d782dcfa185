/*
 * Turns a trace scene into fixed-function GL calls. prepare() sets the baseline state and has to
 * run before drawing, because drawPrimitives() assumes that baseline and issues only the
 * differences from it. render() sets viewport and camera, clears, then hands over to
 * drawPrimitives(), which reads the scene without changing it.
 */
#include "ZEVOSceneGLRenderer.h"

#include "ZEVOTraceScene.h"

#include <QOpenGLFunctions_2_1>

#include <cmath>

namespace ZEVOSceneGLRenderer {

namespace {

// A zero vector is left as it is, since dividing by its length would give NaN.
void normalise(double v[3])
{
    const double l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (l > 0.0) {
        v[0] /= l;
        v[1] /= l;
        v[2] /= l;
    }
}

void cross(const double a[3], const double b[3], double out[3])
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

// The look-at transform from eye along dir with the given up vector.
void lookAt(QOpenGLFunctions_2_1& gl, const double eye[3], const double dir[3], const double up[3])
{
    double f[3] = {dir[0], dir[1], dir[2]};
    normalise(f);
    double s[3];
    cross(f, up, s);
    normalise(s);
    double u[3];
    cross(s, f, u);
    // The rows are side, up and backward, written column by column as GL expects. With dir (0, 0,
    // -1) and up (0, 1, 0), s is (1, 0, 0) and u is (0, 1, 0), so the rotation is the identity.
    // The up vector must not be parallel to dir, or s becomes zero.
    const GLdouble m[16] = {s[0], u[0], -f[0], 0.0, s[1], u[1], -f[1], 0.0, s[2], u[2], -f[2], 0.0, 0.0, 0.0, 0.0, 1.0};
    gl.glMultMatrixd(m);
    // Multiplied last, so vertices are moved relative to the eye before they are turned.
    gl.glTranslated(-eye[0], -eye[1], -eye[2]);
}

void rotate(QOpenGLFunctions_2_1& gl, const float r[4])
{
    // The camera's default rotations have a zero axis as well as a zero angle, so they never reach
    // GL.
    if (r[0] != 0.0f)
        gl.glRotatef(r[0], r[1], r[2], r[3]);
}

GLenum modeOf(ZEVOScenePrimitive::Kind kind)
{
    switch (kind) {
    case ZEVOScenePrimitive::Kind::LineStrip: return GL_LINE_STRIP;
    case ZEVOScenePrimitive::Kind::Lines: return GL_LINES;
    case ZEVOScenePrimitive::Kind::FilledQuads:
    case ZEVOScenePrimitive::Kind::OutlinedQuads: return GL_QUADS;
    }
    return GL_LINES;
}

} // namespace

void prepare(QOpenGLFunctions_2_1& gl)
{
    gl.glEnable(GL_DEPTH_TEST);
    gl.glDepthFunc(GL_ALWAYS);
    gl.glEnable(GL_BLEND);
    gl.glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl.glEnable(GL_LINE_SMOOTH);
    gl.glShadeModel(GL_SMOOTH);
    gl.glFrontFace(GL_CCW);
    gl.glPolygonOffset(1.0f, 1.0f);
}

void loadCamera(QOpenGLFunctions_2_1& gl, const ZEVOSceneCamera& camera)
{
    gl.glMatrixMode(GL_PROJECTION);
    gl.glLoadIdentity();
    // Half height of the near plane at 0.2, with the aperture turned from degrees to radians.
    // Aperture 90 gives h = 0.2; a zoom of 0.5 then narrows the window to -0.1...0.1, which
    // doubles the magnification.
    const double h = 0.2 * std::tan(camera.aperture * 0.5 * 0.0174532925);
    gl.glFrustum(-h * camera.horzZoom, h * camera.horzZoom, -h * camera.vertZoom, h * camera.vertZoom, 0.2, 20.0);

    gl.glMatrixMode(GL_MODELVIEW);
    gl.glLoadIdentity();
    lookAt(gl, camera.viewPos, camera.viewDir, camera.viewUp);
    // GL applies the last matrix first: vertices get the object rotation, then the world's, then
    // the trackball's, then the view.
    rotate(gl, camera.trackballRotation);
    rotate(gl, camera.worldRotation);
    rotate(gl, camera.objectRotation);
}

void render(QOpenGLFunctions_2_1& gl, const ZEVOTraceScene& scene, int deviceWidth, int deviceHeight)
{
    gl.glViewport(0, 0, deviceWidth, deviceHeight);
    loadCamera(gl, scene.camera);
    gl.glClearColor(scene.background.r, scene.background.g, scene.background.b, 1.0f);
    // A flat scene is drawn in order, so a depth test that always passes
    // decides nothing: without it no fragment writes depth and the depth
    // buffer needs no clearing.
    gl.glDisable(GL_DEPTH_TEST);
    gl.glClear(GL_COLOR_BUFFER_BIT);
    gl.glEnableClientState(GL_VERTEX_ARRAY);
    drawPrimitives(gl, scene);
    gl.glDisableClientState(GL_VERTEX_ARRAY);
    gl.glEnable(GL_DEPTH_TEST);
}

void drawPrimitives(QOpenGLFunctions_2_1& gl, const ZEVOTraceScene& scene)
{
    // State is set only where it changes from the primitive before, starting
    // from what prepare() left, and is back as prepare() left it at the end
    // for whatever the caller draws next. An opaque unsmoothed primitive
    // needs no blending: with alpha 1 the blend gives the source colour.
    bool smooth = true;
    bool blend = true;
    // Width and colour start at values no ordinary primitive has, so the first one drawn sets
    // both.
    float width = -1.0f;
    ZEVOSceneColor color {-1.0f, -1.0f, -1.0f, -1.0f};
    for (std::size_t i = 0; i < scene.size(); ++i) {
        const ZEVOScenePrimitive& p = scene[i];
        const auto count = static_cast<GLsizei>(p.points.size() / 2);
        if (count == 0)
            continue;
        if (p.color.r != color.r || p.color.g != color.g || p.color.b != color.b || p.color.a != color.a) {
            color = p.color;
            gl.glColor4f(color.r, color.g, color.b, color.a);
        }
        if (p.width != width) {
            width = p.width;
            gl.glLineWidth(width);
        }
        if (p.smooth != smooth) {
            smooth = p.smooth;
            if (smooth)
                gl.glEnable(GL_LINE_SMOOTH);
            else
                gl.glDisable(GL_LINE_SMOOTH);
        }
        // Line smoothing puts edge coverage into alpha, so a smooth primitive needs blending even
        // at alpha 1.
        if (const bool wanted = p.smooth || p.color.a < 1.0f; wanted != blend) {
            blend = wanted;
            if (blend)
                gl.glEnable(GL_BLEND);
            else
                gl.glDisable(GL_BLEND);
        }
        const bool stippled = p.stipplePattern != 0xFFFF;
        if (stippled) {
            gl.glEnable(GL_LINE_STIPPLE);
            gl.glLineStipple(p.stippleFactor, p.stipplePattern);
        }
        const bool outline = p.kind == ZEVOScenePrimitive::Kind::OutlinedQuads;
        if (outline)
            gl.glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        // GL reads the packed x, y pairs straight from the vector during the draw call, so no
        // buffer may be bound to GL_ARRAY_BUFFER here.
        gl.glVertexPointer(2, GL_FLOAT, 0, p.points.data());
        gl.glDrawArrays(modeOf(p.kind), 0, count);
        if (outline)
            gl.glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        if (stippled)
            gl.glDisable(GL_LINE_STIPPLE);
    }
    // Colour and line width are not put back, so later drawing has to set its own.
    if (!smooth)
        gl.glEnable(GL_LINE_SMOOTH);
    if (!blend)
        gl.glEnable(GL_BLEND);
}

} // namespace ZEVOSceneGLRenderer
