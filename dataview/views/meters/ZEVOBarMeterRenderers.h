#pragma once
// Draws a bar-meter scene: with fixed-function OpenGL on screen (the caller's
// context current), or with QPainter for print, images and displays without
// GL. Both draw the bars' gradients first and the scene's lines over them.

class QOpenGLFunctions_2_1;
class QPainter;
class QRectF;
class ZEVOBarMeterScene;

namespace ZEVOBarMeterGLRenderer {
void render(QOpenGLFunctions_2_1& gl, const ZEVOBarMeterScene& scene, int deviceWidth, int deviceHeight);
}

namespace ZEVOBarMeterPainterRenderer {
void render(QPainter& painter, const ZEVOBarMeterScene& scene, const QRectF& target);
}
