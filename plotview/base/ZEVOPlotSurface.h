#pragma once
// The OpenGL surface of a line plot: a child QOpenGLWidget covering the
// plot that hands its GL calls to the plot's hooks. It takes no input.

#include <QOpenGLWidget>

class QOpenGLFunctions_2_1;
class ZEVOOpenGLPlotBase;

class ZEVOPlotSurface : public QOpenGLWidget {
    Q_OBJECT
public:
    explicit ZEVOPlotSurface(ZEVOOpenGLPlotBase* owner);

protected:
    void initializeGL() override;
    void paintGL() override;

private:
    ZEVOOpenGLPlotBase* owner_;
    QOpenGLFunctions_2_1* gl_ = nullptr;
};
