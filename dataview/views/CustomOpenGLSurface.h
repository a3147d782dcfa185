#pragma once
// The OpenGL drawing surface of a CustomOpenGL view: a child QOpenGLWidget
// covering the view that hands its GL calls to the view's hooks. It takes
// no input, so the view under it receives every event.

#include <QOpenGLWidget>

class CustomOpenGL;
class QOpenGLFunctions_2_1;

class CustomOpenGLSurface : public QOpenGLWidget {
    Q_OBJECT
public:
    explicit CustomOpenGLSurface(CustomOpenGL* owner);

protected:
    void initializeGL() override;
    void paintGL() override;

private:
    CustomOpenGL* owner_;
    QOpenGLFunctions_2_1* gl_ = nullptr;
};
