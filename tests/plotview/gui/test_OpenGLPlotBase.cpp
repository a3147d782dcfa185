// The plot base's picture: drawn with GL where the display offers it and
// with QPainter offscreen, captured top row first and opaque; and a window
// holding a line plot reads well.
#include "PlotTestSupport.h"

#include "ReadabilityCheck.h"
#include "ZEVOOpenGLPlotBase.h"

#include <QGuiApplication>
#include <QOpenGLFunctions_2_1>
#include <QPainter>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

constexpr int kMarkerRows = 8;

// Dark blue, translucent, with a red marker along its top rows.
class MarkedPlot : public ZEVOOpenGLPlotBase {
protected:
    // The clear colour fills the view and a scissored second clear paints the marker, so no
    // geometry is needed. Clearing respects the scissor box, which is why the test is off for the
    // first clear and on for the second.
    void drawOpenGL(QOpenGLFunctions_2_1& gl, int w, int h) override
    {
        gl.glViewport(0, 0, w, h);
        gl.glDisable(GL_SCISSOR_TEST);
        gl.glClearColor(0.0f, 0.0f, 0.4f, 0.3f);
        gl.glClear(GL_COLOR_BUFFER_BIT);
        gl.glEnable(GL_SCISSOR_TEST);
        // OpenGL counts rows from the bottom, so the top eight begin at h - 8. A capture that was
        // not flipped would show the marker at the bottom.
        gl.glScissor(0, h - kMarkerRows, w, kMarkerRows);
        gl.glClearColor(1.0f, 0.0f, 0.0f, 0.5f);
        gl.glClear(GL_COLOR_BUFFER_BIT);
        // The scissor test is context state and would otherwise still cut off later drawing.
        gl.glDisable(GL_SCISSOR_TEST);
    }
    // The same picture for the QPainter form, where rows count from the top and the marker starts
    // at the target's own y.
    void drawWithPainter(QPainter& painter, const QRectF& target) override
    {
        painter.fillRect(target, QColor::fromRgbF(0.0f, 0.0f, 0.4f, 0.3f));
        painter.fillRect(QRectF(target.x(), target.y(), target.width(), kMarkerRows), Qt::red);
    }
};

bool offscreen() { return QGuiApplication::platformName() == QLatin1String("offscreen"); }

} // namespace

TEST(OpenGLPlotBase, CaptureIsTopRowFirstAndOpaque)
{
    MarkedPlot plot;
    plot.resize(517, 233);
    plot.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&plot));
    // Only the offscreen platform fixes the drawing form. Elsewhere it depends on the display, so
    // nothing is checked.
    if (offscreen()) {
        EXPECT_FALSE(plot.drawsWithOpenGL()) << "offscreen paints with QPainter";
    }

    const QImage bitmap = plot.bitmapInsideRect();
    ASSERT_FALSE(bitmap.isNull());
    EXPECT_EQ(bitmap.width(), 517);
    EXPECT_EQ(bitmap.height(), 233);
    // Four bytes for each of 517 pixels, with no padding.
    EXPECT_EQ(bitmap.bytesPerLine(), 2068);
    EXPECT_EQ(bitmap.format(), QImage::Format_RGBA8888);
    bool opaque = true;
    for (int y = 0; y < bitmap.height() && opaque; ++y) {
        const uchar* row = bitmap.constScanLine(y);
        // The fourth byte of each RGBA8888 pixel is its alpha.
        for (int x = 0; x < bitmap.width(); ++x)
            opaque = opaque && row[4 * x + 3] == 255;
    }
    EXPECT_TRUE(opaque) << "every alpha is 255";
    const uchar* top = bitmap.constScanLine(0);
    EXPECT_GT(top[0], 200) << "the marker is in the first rows";
    EXPECT_LT(top[2], 50);
    const uchar* bottom = bitmap.constScanLine(232);
    EXPECT_LT(bottom[0], 50);
    // Blue 0.4 is 102 of 255, and about 31 if blended over black at alpha 0.3. The limit of 20
    // admits both.
    EXPECT_GT(bottom[2], 20) << "the translucent background, made opaque";

    // A rectangle over the view's corner: its size, the outside black.
    const QImage corner = plot.bitmapInsideRect(QRect(500, -10, 40, 30));
    ASSERT_EQ(corner.size(), QSize(40, 30));
    EXPECT_EQ(corner.pixelColor(5, 12).red(), 255) << "the marker at its place";
    EXPECT_EQ(corner.pixelColor(30, 12), QColor(0, 0, 0)) << "past the view's right edge";
    EXPECT_EQ(corner.pixelColor(5, 2), QColor(0, 0, 0)) << "above its top";
    EXPECT_TRUE(plot.bitmapInsideRect(QRect(0, 0, 0, 5)).size() == QSize(517, 233)) << "empty is the whole view";
}

TEST(OpenGLPlotBase, AWindowWithALinePlotReadsWell)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* plot = new ZEVOLinePlot;
    plot->setMinimumSize(200, 120);
    // The layout hands the plot to the window as its child, so the window deletes it.
    layout->addWidget(plot);
    window.resize(640, 400);
    const std::vector<std::string> problems = tsl::test::readabilityProblemsWhenShown(&window);
    // The message is evaluated only on failure, when the list has a first entry.
    EXPECT_TRUE(problems.empty()) << problems.front();
    const QImage picture = plot->bitmapInsideRect();
    EXPECT_EQ(picture.size(), plot->size());
}
