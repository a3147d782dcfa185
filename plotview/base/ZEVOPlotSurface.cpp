/*
 * Resolves the OpenGL 2.1 functions once the context exists, then passes preparation and each
 * frame to the owning plot. While the functions are unresolved a frame draws nothing.
 */
#include "ZEVOPlotSurface.h"

#include "CustomOpenGL.h"
#include "ZEVOOpenGLPlotBase.h"

#include <QMetaObject>
#include <QOpenGLFunctions_2_1>
#include <QOpenGLVersionFunctionsFactory>

ZEVOPlotSurface::ZEVOPlotSurface(ZEVOOpenGLPlotBase* owner) : QOpenGLWidget(owner), owner_(owner)
{
    // The format has to be set before Qt creates the context, hence in the constructor.
    setFormat(CustomOpenGL::surfaceFormat());
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

void ZEVOPlotSurface::initializeGL()
{
    gl_ = QOpenGLVersionFunctionsFactory::get<QOpenGLFunctions_2_1>(context());
    if (!gl_ || !gl_->initializeOpenGLFunctions()) {
        gl_ = nullptr;
        // Not from inside the surface's own GL call: it is deleted there.
        QMetaObject::invokeMethod(
            owner_, [owner = owner_] { owner->openGLFailed(); }, Qt::QueuedConnection);
        return;
    }
    owner_->prepareOpenGL(*gl_);
}

void ZEVOPlotSurface::paintGL()
{
    if (!gl_)
        return;
    // Widget sizes are logical: a width of 400 at ratio 1.5 is 600 device pixels.
    const qreal ratio = devicePixelRatioF();
    owner_->drawOpenGL(*gl_, static_cast<int>(width() * ratio), static_cast<int>(height() * ratio));
}
