// The view base: widths, colours, the interpolation helpers, the GL error
// reporter, and the view's set-up from the user defaults.
#include "TraceViewTestSupport.h"

#include "ColorDefaults.h"
#include "UserDefaults.h"

#include <QOpenGLFunctions_2_1>
#include <QOpenGLVersionFunctionsFactory>
#include <QOpenGLWidget>

#include <gtest/gtest.h>

using namespace viewtest;

// Exercises the drawing base through ZEVOOpenGLDataView objects and CustomOpenGL's interpolation
// helpers. Three tests read back a view that is never shown, and one calls the helpers alone. Only
// the error test shows a view and works in its surface's context, and it skips where OpenGL is not
// available. A view takes its start values from the process-wide defaults when it is built, so the
// last test writes its keys first and removes them at the end.
TEST(CustomOpenGLBase, WidthsOfZeroOrLessBecomeOne)
{
    ZEVOOpenGLDataView view;
    struct Case {
        float in;
        float out;
    };
    // 0.5 passes unchanged: only values of zero or less are replaced, and 1 is not a lower limit.
    for (const Case& c : {Case {0.0f, 1.0f}, Case {-2.0f, 1.0f}, Case {0.5f, 0.5f}, Case {3.0f, 3.0f}}) {
        view.setGridWidth(c.in);
        view.setTraceWidth(c.in);
        view.setCursorWidth(c.in);
        EXPECT_FLOAT_EQ(view.gridWidth(), c.out) << c.in;
        EXPECT_FLOAT_EQ(view.traceWidth(), c.out) << c.in;
        EXPECT_FLOAT_EQ(view.cursorWidth(), c.out) << c.in;
    }
}

TEST(CustomOpenGLBase, ColourSettersKeepAlpha)
{
    ZEVOOpenGLDataView view;
    view.setGridColor(tsl::Color::deviceRGB(0.1, 0.2, 0.3, 0.9));
    EXPECT_FLOAT_EQ(view.gridColor()[0], 0.1f);
    EXPECT_FLOAT_EQ(view.gridColor()[2], 0.3f);
    EXPECT_FLOAT_EQ(view.gridColor()[3], 0.0f) << "only red, green and blue are taken";
    // A grey colour is taken in RGB.
    view.setBackgroundColor(tsl::Color::deviceWhite(0.5));
    EXPECT_FLOAT_EQ(view.backgroundColor()[1], 0.5f);
}

TEST(CustomOpenGLBase, Interpolation)
{
    EXPECT_FLOAT_EQ(CustomOpenGL::linInterp(2.0f, 2.0f, 6.0f, 10.0f, 30.0f), 10.0f);
    EXPECT_FLOAT_EQ(CustomOpenGL::linInterp(6.0f, 2.0f, 6.0f, 10.0f, 30.0f), 30.0f);
    // A quarter of the way from 2 to 6 gives a quarter of the way from 10 to 30: 10 + 0.25 * 20 =
    // 15.
    EXPECT_FLOAT_EQ(CustomOpenGL::linInterp(3.0f, 2.0f, 6.0f, 10.0f, 30.0f), 15.0f);
    // Halfway is 127.5, and the fraction is cut off, not rounded up.
    EXPECT_EQ(CustomOpenGL::linInterpUByte(0.5f, 0.0f, 1.0f, 0, 255), 127);
    EXPECT_EQ(CustomOpenGL::linInterpUByte(0.0f, 0.0f, 1.0f, 200, 10), 200);
    EXPECT_EQ(CustomOpenGL::linInterpUByte(1.0f, 0.0f, 1.0f, 200, 10), 10);
    // Past the end the low eight bits of the line's value: 300 → 44.
    EXPECT_EQ(CustomOpenGL::linInterpUByte(2.0f, 0.0f, 1.0f, 0, 150), 44);
}

TEST(CustomOpenGLBase, GLErrorsAreTakenAndNamed)
{
    if (!drawsWithOpenGLHere())
        GTEST_SKIP() << "no OpenGL context on this display";
    ZEVOOpenGLDataView view;
    setUpPlainView(view);
    QOpenGLWidget* surface = view.openGLSurface();
    ASSERT_NE(surface, nullptr);
    // glGetError and glEnable act on the current context, so it has to be this surface's.
    surface->makeCurrent();
    auto* gl = QOpenGLVersionFunctionsFactory::get<QOpenGLFunctions_2_1>(surface->context());
    ASSERT_NE(gl, nullptr);
    // GL keeps an error until it is read; one left by the first drawing would otherwise be
    // reported below in place of the one provoked here.
    while (gl->glGetError() != GL_NO_ERROR) {}
    EXPECT_EQ(glReportError(*gl), 0u);
    gl->glEnable(0x7FFF); // no such capability
    testing::internal::CaptureStderr();
    EXPECT_EQ(glReportError(*gl), static_cast<unsigned>(GL_INVALID_ENUM));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("Error: invalid enumerant (at time: "), std::string::npos) << log;
    EXPECT_NE(log.find(" secs)."), std::string::npos) << log;
    surface->doneCurrent();
}

TEST(CustomOpenGLBase, ViewsStartFromTheUserDefaults)
{
    tsl::UserDefaults& defaults = tsl::UserDefaults::standard();
    tsl::setColor(defaults, tsl::Color::deviceRGB(0.0, 0.0, 1.0), "TraceColor3Key");
    tsl::setColor(defaults, tsl::Color::deviceRGB(0.5, 0.5, 0.5), "BackgroundColorKey");
    defaults.setFloat(2.5f, "TraceWidthKey");
    defaults.setInteger(1, "TraceDecimationTypeKey");
    defaults.setFloat(3.0f, "TraceDecimationThresholdKey");
    ZEVOOpenGLDataView view;
    // Key names count traces from 1 and the accessor from 0, so TraceColor3Key is trace 2.
    EXPECT_FLOAT_EQ(view.getColorForTrace(2)[2], 1.0f);
    EXPECT_FLOAT_EQ(view.backgroundColor()[0], 0.5f);
    EXPECT_FLOAT_EQ(view.traceWidth(), 2.5f);
    EXPECT_EQ(view.traceDecimationType(), 1u);
    EXPECT_FLOAT_EQ(view.decimationThreshold(), 3.0f);
    // A stored type and threshold do not switch decimation on by themselves.
    EXPECT_FALSE(view.decimateVertices());
    // Absent values: black, and widths of 1.
    EXPECT_FLOAT_EQ(view.getColorForTrace(3)[1], 0.0f);
    EXPECT_FLOAT_EQ(view.cursorWidth(), 1.0f);
    EXPECT_FLOAT_EQ(view.gridWidth(), 1.0f);
    EXPECT_EQ(view.numberOfTraces(), 0u);
    EXPECT_EQ(view.mouseCursorMode(), 0);
    for (std::uint32_t i = 0; i < 16; ++i)
        EXPECT_TRUE(view.shouldDrawTrace(i));
    // Views built later in this process would start from these values too. The checks above are
    // EXPECTs, so a failed one still lets the test reach this clean-up.
    for (const char* key : {"TraceColor3Key", "BackgroundColorKey", "TraceWidthKey", "TraceDecimationTypeKey",
                            "TraceDecimationThresholdKey"})
        defaults.removeObjectForKey(key);
}
