/*
 * Keeps a child widget the size of its parent and passes its set-up and paint calls to the client
 * once the OpenGL 2.1 functions are resolved. gl_ stays null if that fails, which stops painting
 * until the queued clean-up has run.
 */
#include "CustomOpenGLSurface.h"

#include "CustomOpenGL.h"

#include <QEvent>
#include <QMetaObject>
#include <QOpenGLFunctions_2_1>
#include <QOpenGLVersionFunctionsFactory>

CustomOpenGLSurface::CustomOpenGLSurface(QWidget* parent, Client& client) : QOpenGLWidget(parent), client_(client)
{
    setFormat(CustomOpenGL::surfaceFormat());
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(parent->rect());
    parent->installEventFilter(this);
}

bool CustomOpenGLSurface::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(QRect(QPoint(0, 0), parentWidget()->size()));
    // The base's answer is passed on, so the parent still handles its own resize.
    return QOpenGLWidget::eventFilter(watched, event);
}

void CustomOpenGLSurface::initializeGL()
{
    gl_ = QOpenGLVersionFunctionsFactory::get<QOpenGLFunctions_2_1>(context());
    if (!gl_ || !gl_->initializeOpenGLFunctions()) {
        gl_ = nullptr;
        // Not from inside the surface's own GL call.
        QMetaObject::invokeMethod(
            this,
            [this] {
                hide();
                parentWidget()->removeEventFilter(this);
                // The client lets go of its pointer before the surface is deleted.
                client_.surfaceGLFailed();
                deleteLater();
            },
            Qt::QueuedConnection);
        return;
    }
    client_.prepareSurfaceGL(*gl_);
}

void CustomOpenGLSurface::paintGL()
{
    if (!gl_)
        return;
    const qreal ratio = devicePixelRatioF();
    // Hooks get device pixels: 300 by 200 at ratio 1.5 becomes 450 by 300.
    client_.drawSurfaceGL(*gl_, static_cast<int>(width() * ratio), static_cast<int>(height() * ratio));
}
