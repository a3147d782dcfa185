#pragma once
// Draws a trace scene with QPainter, for displays where no OpenGL context
// can be made: the same primitives, mapped from the world window the
// camera sees onto the target rectangle.

class QPainter;
class QRectF;
class ZEVOTraceScene;

namespace ZEVOScenePainterRenderer {

void render(QPainter& painter, const ZEVOTraceScene& scene, const QRectF& target);

// The primitives alone, over what is painted already.
void drawPrimitives(QPainter& painter, const ZEVOTraceScene& scene, const QRectF& target);

} // namespace ZEVOScenePainterRenderer
