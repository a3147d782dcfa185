/*
 * Fetches the OpenGL 2.1 functions once a context exists, then passes each paint to the owning
 * view. When they can't be had, gl_ stays null and painting does nothing.
 */
#include "CustomOpenGLSurface.h"

#include "CustomOpenGL.h"

#include <QMetaObject>
#include <QOpenGLFunctions_2_1>
#include <QOpenGLVersionFunctionsFactory>

CustomOpenGLSurface::CustomOpenGLSurface(CustomOpenGL* owner) : QOpenGLWidget(owner), owner_(owner)
{
    setFormat(CustomOpenGL::surfaceFormat());
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

void CustomOpenGLSurface::initializeGL()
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

void CustomOpenGLSurface::paintGL()
{
    if (!gl_)
        return;
    // The widget's size is in logical units, the drawing surface in device pixels: 400 wide at
    // ratio 1.5 passes 600.
    const qreal ratio = devicePixelRatioF();
    owner_->drawOpenGL(*gl_, static_cast<int>(width() * ratio), static_cast<int>(height() * ratio));
}
