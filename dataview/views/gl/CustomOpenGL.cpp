/*
 * Chooses once per process between OpenGL and QPainter and routes each redraw to the chosen one.
 * With OpenGL, a child surface covers the view and calls back into the drawing hooks, while the
 * view's own paint event does nothing; without it, or once the surface reports failure, the paint
 * event calls drawWithPainter. surface_ is the switch: paintEvent, requestDisplay and
 * bitmapInsideRect all test it. The free functions at the end keep a start time and write errors
 * to stderr.
 */
#include "CustomOpenGL.h"

#include "CustomOpenGLSurface.h"
#include "ZEVOInterpolator.h"
#include "ZEVOTraceGeometry.h"

#include <QGuiApplication>
#include <QImage>
#include <QMetaObject>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions_2_1>
#include <QOpenGLVersionFunctionsFactory>
#include <QPainter>
#include <QSurfaceFormat>
#include <QThread>

#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <string>

namespace {

bool probeOpenGL()
{
    if (!qGuiApp)
        return false;
    // These platforms cannot show a QOpenGLWidget even when a context can
    // be made (offscreen makes GLX contexts when a display is around).
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal")
        || platform == QLatin1String("linuxfb") || platform == QLatin1String("vnc"))
        return false;
    QOpenGLContext context;
    context.setFormat(CustomOpenGL::surfaceFormat());
    if (!context.create())
        return false;
    QOffscreenSurface surface;
    // The format the context really got, which may differ from the one asked for, so that the two
    // match in makeCurrent.
    surface.setFormat(context.format());
    surface.create();
    if (!surface.isValid() || !context.makeCurrent(&surface))
        return false;
    // A context can be made and still lack the fixed-function calls, so a core profile or missing
    // 2.1 functions count as no OpenGL.
    const bool fixedFunction = context.format().profile() != QSurfaceFormat::CoreProfile
        && QOpenGLVersionFunctionsFactory::get<QOpenGLFunctions_2_1>(&context) != nullptr;
    context.doneCurrent();
    return fixedFunction;
}

// Leaves field[3] alone and asks for no redraw; a caller that wants the new colour shown must call
// requestDisplay itself.
void storeRGB(ZEVOColorRGBA& field, const tsl::Color& color)
{
    const std::array<double, 4> rgba = color.rgba();
    field[0] = static_cast<float>(rgba[0]);
    field[1] = static_cast<float>(rgba[1]);
    field[2] = static_cast<float>(rgba[2]);
}

std::atomic<double> gStartTime {0.0};

} // namespace

CustomOpenGL::CustomOpenGL(QWidget* parent) : QWidget(parent)
{
    // Qt does not erase the background under such a widget, so drawWithPainter has to cover the
    // whole view.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    // The surface is a child, so Qt deletes it with the view. It calls the hooks only when its
    // context is set up or painted, not from this constructor, where the subclass's overrides do
    // not exist yet.
    if (isOpenGLAvailable())
        surface_ = new CustomOpenGLSurface(this, *this);
}

CustomOpenGL::~CustomOpenGL() = default;

bool CustomOpenGL::isOpenGLAvailable()
{
    // The first answer is kept for good: a call before the application object exists would store
    // false for the rest of the run.
    static const bool available = probeOpenGL();
    return available;
}

// Both the probe and the real surface ask for this format, so the probe's answer holds for the
// surface.
QSurfaceFormat CustomOpenGL::surfaceFormat()
{
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setVersion(2, 1);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
    format.setDepthBufferSize(16);
    format.setSwapInterval(1);
    return format;
}

QOpenGLWidget* CustomOpenGL::openGLSurface() const { return surface_; }

void CustomOpenGL::setBackgroundColor(const tsl::Color& color) { storeRGB(backgroundColor_, color); }

void CustomOpenGL::setTextColor(const tsl::Color& color) { storeRGB(textColor_, color); }

void CustomOpenGL::setTextBackgroundColor(const tsl::Color& color) { storeRGB(textBackgroundColor_, color); }

void CustomOpenGL::setGridColor(const tsl::Color& color) { storeRGB(gridColor_, color); }

// NaN fails the comparison too and becomes 1.
void CustomOpenGL::setGridWidth(float width) { gridWidth_ = width > 0.0f ? width : 1.0f; }

void CustomOpenGL::setDrawsGridZVO(bool draws)
{
    drawsGrid_ = draws;
    requestDisplay();
}

float CustomOpenGL::linInterp(float x, float x1, float x2, float y1, float y2)
{
    return ZEVOInterpolator::linInterp(x, x1, x2, y1, y2);
}

std::uint8_t CustomOpenGL::linInterpUByte(float x, float x1, float x2, std::uint8_t y1, std::uint8_t y2)
{
    return ZEVOInterpolator::linInterpUByte(x, x1, x2, y1, y2);
}

QImage CustomOpenGL::bitmapInsideRect(const QRect& rect)
{
    const QRect whole = this->rect();
    // An empty rectangle means the whole view, but a non-empty one lying wholly outside it ends in
    // a null image.
    const QRect part = rect.isEmpty() ? whole : rect.intersected(whole);
    if (part.isEmpty())
        return {};
    QImage image;
    if (surface_) {
        image = surface_->grabFramebuffer();
        image.setDevicePixelRatio(1.0);
        const qreal ratio = surface_->devicePixelRatioF();
        // The grabbed image is in device pixels: at ratio 2, a part at (10, 5) of 100 by 50 is cut
        // out at (20, 10) with 200 by 100. The QPainter branch below gives one pixel for each view
        // unit instead.
        const QRect device(static_cast<int>(part.x() * ratio), static_cast<int>(part.y() * ratio),
                           static_cast<int>(part.width() * ratio), static_cast<int>(part.height() * ratio));
        image = image.copy(device);
    } else {
        image = QImage(part.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        QPainter painter(&image);
        // The picture is laid out for the whole view and shifted, so the part looks as it does on
        // screen and the rest falls outside the image.
        painter.translate(-part.topLeft());
        drawWithPainter(painter, QRectF(whole));
    }
    return image.convertToFormat(QImage::Format_RGB32);
}

void CustomOpenGL::drawPrintForm(QPainter& painter, const QRectF& target)
{
    const QImage image = bitmapInsideRect();
    if (!image.isNull())
        painter.drawImage(target, image);
}

void CustomOpenGL::requestDisplay()
{
    // update() belongs to the widget's thread; from elsewhere it is queued.
    if (QThread::currentThread() != thread()) {
        // The queued call runs on the widget's thread, passes the check above and goes on to the
        // update; surface_ is therefore read on that thread alone. Qt drops the call if the view
        // is destroyed first.
        QMetaObject::invokeMethod(
            this, [this] { requestDisplay(); }, Qt::QueuedConnection);
        return;
    }
    // Updating the view itself would show nothing here, since its paintEvent returns at once while
    // there is a surface.
    if (surface_)
        surface_->update();
    else
        update();
}

void CustomOpenGL::prepareOpenGL(QOpenGLFunctions_2_1&) {}

void CustomOpenGL::paintEvent(QPaintEvent*)
{
    if (surface_)
        return;
    QPainter painter(this);
    drawWithPainter(painter, QRectF(rect()));
}

void CustomOpenGL::surfaceGLFailed()
{
    // Only the pointer is dropped, as the surface deletes itself. From here on the update reaches
    // drawWithPainter.
    surface_ = nullptr;
    update();
}

double currentTime()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

double setStartTime()
{
    const double now = currentTime();
    gStartTime.store(now);
    return now;
}

void reportError(const char* text)
{
    // Until setStartTime has run the mark is 0, and the time counts from the clock's own epoch.
    const auto seconds = static_cast<float>(currentTime() - gStartTime.load());
    char number[64];
    const auto r =
        std::to_chars(number, number + sizeof number, static_cast<double>(seconds), std::chars_format::fixed, 1);
    // to_chars writes no terminating zero, so r.ptr marks the end; 12.34 seconds reads "12.3",
    // whatever the locale.
    const std::string line = std::string("Error: ") + text + " (at time: " + std::string(number, r.ptr) + " secs).";
    std::fprintf(stderr, "%s\n", line.c_str());
}

unsigned glReportError(QOpenGLFunctions_2_1& gl)
{
    // Needs a current context. Reading an error also clears it, so a second call does not report
    // the same one again.
    const GLenum error = gl.glGetError();
    if (error == GL_NO_ERROR)
        return 0;
    const char* text = "unknown error";
    switch (error) {
    case GL_INVALID_ENUM: text = "invalid enumerant"; break;
    case GL_INVALID_VALUE: text = "invalid value"; break;
    case GL_INVALID_OPERATION: text = "invalid operation"; break;
    case GL_STACK_OVERFLOW: text = "stack overflow"; break;
    case GL_STACK_UNDERFLOW: text = "stack underflow"; break;
    case GL_OUT_OF_MEMORY: text = "out of memory"; break;
    case 0x0506: text = "invalid framebuffer operation"; break;
    default: break;
    }
    reportError(text);
    return error;
}
