// The bar meter widget: bar storage, lines, cursors by click, and what it
// draws, counted in pixels of a grab, of its QPainter picture and of a PDF
// page rendered by poppler.
#include "ZEVOOpenGLBarMeterView.h"

#include "ShellCommand.h"
#include "TempDir.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPdfWriter>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Recorder : ZEVOBarMeterWindow {
    bool answers = true;
    int enables = 0;
    bool enableCursorCheckboxAction(ZEVOOpenGLBarMeterView*) override
    {
        ++enables;
        return answers;
    }
};

// Pixels of each kind in an image: red-ish bar top, blue-green body, the
// black background.
struct PixelCounts {
    int red = 0;
    int greenish = 0;
    int background = 0;
    int total = 0;
};

PixelCounts count(const QImage& image, int rows)
{
    PixelCounts n;
    for (int y = 0; y < rows && y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            ++n.total;
            if (c.red() > 200 && c.green() < 140 && c.blue() < 60)
                ++n.red;
            else if (c.green() > 100 && c.red() < 100)
                ++n.greenish;
            else if (c.red() < 20 && c.green() < 20 && c.blue() < 20)
                ++n.background;
        }
    return n;
}

// A meter with one vertical bar at 0.99 on black, no grid.
void setUp(ZEVOOpenGLBarMeterView& view)
{
    view.resize(120, 400);
    view.setBackgroundColor(tsl::Color::deviceRGB(0, 0, 0));
    view.setGridColor(tsl::Color::deviceRGB(0, 0, 0));
    view.setDrawVerticalBars(true);
    const float v = 0.99f;
    view.addBarData(&v, 1, 1);
}

// The share of rows, from the top, before the bar's colour begins; and the
// red share of the bar's top 2.5 %.
void expectBarAt099(const QImage& image, const char* what)
{
    ASSERT_FALSE(image.isNull()) << what;
    const int h = image.height();
    const int x = image.width() / 2;
    int firstColoured = -1;
    for (int y = 0; y < h; ++y) {
        const QColor c = image.pixelColor(x, y);
        if (c.red() + c.green() + c.blue() > 120) {
            firstColoured = y;
            break;
        }
    }
    ASSERT_GE(firstColoured, 0) << what;
    EXPECT_NEAR(double(firstColoured) / h, 0.01, 0.012) << what << ": the bar ends at 0.99";
    // The band from 0.975 to 0.99 is red to orange; below 0.975 yellow to
    // green; the lower half green to blue.
    const QColor top = image.pixelColor(x, int(h * 0.018));
    EXPECT_GT(top.red(), 200) << what;
    EXPECT_LT(top.blue(), 60) << what;
    const QColor middle = image.pixelColor(x, int(h * 0.25));
    EXPECT_GT(middle.green(), 150) << what;
    const QColor foot = image.pixelColor(x, int(h * 0.97));
    EXPECT_GT(foot.blue(), 150) << what << ": blue at the foot";
    EXPECT_LT(foot.red(), 60) << what;
    const PixelCounts all = count(image, h);
    EXPECT_GT(all.greenish, all.total / 3) << what;
}

} // namespace

TEST(BarMeterView, StoresAppendsAndBoundsItsBars)
{
    ZEVOOpenGLBarMeterView view;
    const float values[] = {0.1f, 0.2f, 0.3f, 0.4f};
    view.setBarData(values, 0, 2, 1);
    EXPECT_EQ(view.numberOfBars(), 2u);
    // Starting beyond the count appends at the end, not at the index.
    view.setBarData(values + 2, 7, 2, 1);
    ASSERT_EQ(view.numberOfBars(), 4u);
    EXPECT_FLOAT_EQ(view.barValue(2), 0.3f);
    EXPECT_FLOAT_EQ(view.barWidth(), 0.25f);
    // Strided input.
    view.setBarData(values, 0, 2, 2);
    EXPECT_FLOAT_EQ(view.barValue(1), 0.3f);

    // Lines come on with their data, even after being switched off.
    view.setDrawMaxLines(false);
    view.setBarMaxData(values, 0, 1, 1);
    EXPECT_TRUE(view.drawMaxLines());
    view.setBarPeakData(values, 0, 1, 1);
    EXPECT_TRUE(view.drawPeakLines());

    // The 257th bar raises the alert and the rest of the call is dropped.
    std::vector<std::string> alerts;
    ZEVOOpenGLBarMeterView::setBarCountAlert(
        [&alerts](const std::string& title, const std::string& message) { alerts.push_back(title + "|" + message); });
    std::vector<float> many(300, 0.5f);
    view.reduceNumberOfBarsTo(0);
    view.addBarData(many.data(), 300, 1);
    ZEVOOpenGLBarMeterView::setBarCountAlert(nullptr);
    EXPECT_EQ(view.numberOfBars(), 256u);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_NE(alerts[0].find("Maximum Bar Count Exceeded!|This plot already contains 256 bars."), std::string::npos);
}

TEST(BarMeterView, ClicksPlaceTheCursorTheButtonsName)
{
    ZEVOOpenGLBarMeterView view;
    view.resize(400, 400);
    view.setDrawVerticalBars(true);
    const float values[] = {0.1f, 0.5f, 0.9f, 0.3f};
    view.addBarData(values, 4, 1);
    Recorder window;
    view.setDataWindowController(&window);
    struct Case {
        Qt::MouseButton button;
        Qt::KeyboardModifiers modifiers;
        int x;
        std::uint32_t cursor;
        std::uint32_t bar;
    };
    const Case cases[] = {
        {Qt::LeftButton, Qt::NoModifier, 10, 0, 0},
        {Qt::LeftButton, Qt::ShiftModifier, 150, 1, 1},
        {Qt::RightButton, Qt::NoModifier, 250, 1, 2},
        {Qt::RightButton, Qt::ShiftModifier, 390, 0, 3},
        // Control-click acts as a right click; with Shift it places cursor 0.
        {Qt::LeftButton, Qt::ControlModifier, 120, 1, 1},
        {Qt::LeftButton, Qt::ControlModifier | Qt::ShiftModifier, 220, 0, 2},
    };
    for (const Case& c : cases) {
        QTest::mouseClick(&view, c.button, c.modifiers, QPoint(c.x, 200));
        EXPECT_EQ(view.cursorIndex(c.cursor), c.bar) << c.x;
        EXPECT_TRUE(view.shouldDrawCursor(c.cursor)) << c.x;
        EXPECT_FLOAT_EQ(view.cursorYValue(c.cursor), values[c.bar]) << c.x;
        EXPECT_FLOAT_EQ(view.cursorXValue(c.cursor), 0.125f + 0.25f * float(c.bar)) << c.x;
    }
    EXPECT_EQ(window.enables, 6);
    // A window without a cursor check box: the cursor goes hidden again.
    window.answers = false;
    view.setDrawCursor(false, 0);
    QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, QPoint(300, 200));
    EXPECT_EQ(view.cursorIndex(0), 3u);
    EXPECT_FALSE(view.shouldDrawCursor(0));

    // Keys move the cursor within the bars.
    view.moveCursor(1, -10);
    EXPECT_EQ(view.cursorIndex(1), 0u);
    view.setDrawCursor(false, 1);
    view.moveCursor(1, -1);
    EXPECT_EQ(view.cursorIndex(1), 3u) << "a hidden cursor goes to the last bar for a negative move";
    view.moveCursor(1, 5);
    EXPECT_EQ(view.cursorIndex(1), 3u);
}

TEST(BarMeterView, HorizontalBarsTakeClicksAlongTheirHeight)
{
    ZEVOOpenGLBarMeterView view;
    view.resize(400, 200);
    view.setDrawVerticalBars(false);
    const float values[] = {0.2f, 0.7f};
    view.addBarData(values, 2, 1);
    Recorder window;
    view.setDataWindowController(&window);
    // The bottom half is bar 0.
    QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, QPoint(50, 190));
    EXPECT_EQ(view.cursorIndex(0), 0u);
    QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, QPoint(50, 10));
    EXPECT_EQ(view.cursorIndex(0), 1u);
    EXPECT_FLOAT_EQ(view.cursorXValue(0), 0.7f) << "the value is X for horizontal bars";
}

TEST(BarMeterView, ABarAt099InAGrabInItsPictureAndOnAPdfPage)
{
    ZEVOOpenGLBarMeterView view;
    setUp(view);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QApplication::processEvents();

    expectBarAt099(view.bitmapInsideRect(), "grab");

    QImage picture(120, 400, QImage::Format_RGB32);
    {
        QPainter painter(&picture);
        view.printTo(painter, QRectF(0, 0, 120, 400));
    }
    expectBarAt099(picture, "QPainter");

    tsl::test::TempDir dir;
    const std::string pdf = dir.path() + "/meter.pdf";
    {
        QPdfWriter writer(QString::fromStdString(pdf));
        writer.setPageSize(QPageSize(QSizeF(120, 400), QPageSize::Point));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setResolution(72);
        QPainter painter(&writer);
        view.printTo(painter, QRectF(0, 0, 120, 400));
    }
    const tsl::test::CommandResult r =
        tsl::test::runCommand("pdftoppm -png -r 72 -singlefile " + tsl::test::shellQuote(pdf) + " "
                              + tsl::test::shellQuote(dir.path() + "/page"));
    ASSERT_EQ(r.exitCode, 0) << r.output;
    QImage page(QString::fromStdString(dir.path() + "/page.png"));
    expectBarAt099(page.convertToFormat(QImage::Format_RGB32), "PDF");
}
