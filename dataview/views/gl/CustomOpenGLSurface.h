#pragma once
// The OpenGL drawing surface of a view: a child QOpenGLWidget covering its
// parent, following the parent's size, that hands its GL calls to the
// view's hooks. It takes no input, so the view under it receives every
// event. Where no usable context can be made after all, it hides itself,
// tells the view (which then paints with QPainter) and goes away.

#include <QOpenGLWidget>

class QOpenGLFunctions_2_1;

class CustomOpenGLSurface : public QOpenGLWidget {
    Q_OBJECT
public:
    // What the view gives its surface.
    class Client {
    public:
        virtual ~Client() = default;
        // With the surface's context current.
        virtual void prepareSurfaceGL(QOpenGLFunctions_2_1& gl) = 0;
        virtual void drawSurfaceGL(QOpenGLFunctions_2_1& gl, int deviceWidth, int deviceHeight) = 0;
        // The surface is gone (deleted later); the view paints itself.
        virtual void surfaceGLFailed() = 0;
    };

    // A surface of CustomOpenGL::surfaceFormat() over `parent`.
    CustomOpenGLSurface(QWidget* parent, Client& client);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void initializeGL() override;
    void paintGL() override;

private:
    Client& client_;
    QOpenGLFunctions_2_1* gl_ = nullptr;
};
