#pragma once
// Draws a trace scene with fixed-function OpenGL (compatibility profile):
// a frustum scaled by the zoom levels, the camera looking down at the data
// plane, vertex arrays for the primitives. The caller's context is current.

class QOpenGLFunctions_2_1;
class ZEVOTraceScene;
struct ZEVOSceneCamera;

namespace ZEVOSceneGLRenderer {

// The state every trace frame relies on: depth test that always passes
// (drawing order decides what is on top), alpha blending, smooth lines.
void prepare(QOpenGLFunctions_2_1& gl);

// Projection and model-view of the camera, for views that draw more
// (the 3-D view) on top of the same camera.
void loadCamera(QOpenGLFunctions_2_1& gl, const ZEVOSceneCamera& camera);

// Viewport, camera, clear to the background, then every primitive in order
// (without the depth test, which prepare() leaves on for other drawing).
void render(QOpenGLFunctions_2_1& gl, const ZEVOTraceScene& scene, int deviceWidth, int deviceHeight);

// The primitives alone, over what is drawn already; the vertex array is
// enabled by the caller.
void drawPrimitives(QOpenGLFunctions_2_1& gl, const ZEVOTraceScene& scene);

} // namespace ZEVOSceneGLRenderer
