// What each tool plug-in shows besides its window: the toolbar icon the
// loader finds in the plug-in's resources, and a display frame that gives
// its plot away whole, read back from the grabbed PDF by pdftoppm.

#include "LoopbackOnlyProcess.h"
#include "ShellCommand.h"
#include "TempDir.h"

#include "ColorDefaults.h"
#include "CustomOpenGL.h"
#include "ScriptCommand.h"
#include "ZEVOBoxView.h"
#include "ZEVODataViewWinController.h"
#include "ZEVOPlugIn.h"
#include "ZEVOPlugInLoader.h"

#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QTest>

#include <gtest/gtest.h>

using namespace tsl::test;

namespace {

// The windows shown here find the loopback devices only, and their defaults
// stay in memory.
class LoopbackOnly : public ::testing::Environment {
public:
    void SetUp() override { useLoopbackOnlyProcess(); }
};

const auto* const loopbackOnly = ::testing::AddGlobalTestEnvironment(new LoopbackOnly);

std::optional<ZEVOLoadedPlugIn> loadTool(const std::string& bundleName)
{
    return ZEVOPlugInLoader::load(std::string(TESSALINE_PLUGIN_BUILD_DIR) + "/" + bundleName + ".so");
}

// Pixels of `image` within `area` whose colour is within 12 of `colour` in
// every component.
int pixelsOfColour(const QImage& image, const QRect& area, QColor colour)
{
    int count = 0;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) <= 12 && std::abs(c.green() - colour.green()) <= 12
                && std::abs(c.blue() - colour.blue()) <= 12)
                ++count;
        }
    return count;
}

} // namespace

TEST(ToolPlugInIcons, TheLoaderFindsEachToolsToolbarIcon)
{
    for (const char* bundle :
         {"FFT Analyzer", "Dual FFT Analyzer", "Octave Band Analyzer", "Sound Level Meter", "Signal Generator"}) {
        SCOPED_TRACE(bundle);
        const auto loaded = loadTool(bundle);
        ASSERT_TRUE(loaded);
        EXPECT_TRUE(QFile::exists(QStringLiteral(":/images/%1ToolIcon").arg(QString::fromUtf8(bundle))));
        ASSERT_FALSE(loaded->icon.isNull());
        // Drawn, not blank: some pixels opaque, some clear around the image.
        const QImage image = loaded->icon.pixmap(64, 64).toImage().convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(image.size(), QSize(64, 64));
        int opaque = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                opaque += qAlpha(image.pixel(x, y)) > 200;
        EXPECT_GT(opaque, 64 * 64 / 4);
        EXPECT_LT(opaque, 64 * 64);
    }
}

// Every analyzer window frames its plot in a ZEVOBoxView; its grab to PDF
// is the frame at one point a pixel, with the plot where the screen has it.
TEST(ToolPlugInDisplays, EachGrabToPdfHoldsThePlotWhereTheFrameShowsIt)
{
    const QColor plotColour(230, 20, 210); // no tool draws with it
    for (const char* bundle : {"FFT Analyzer", "Dual FFT Analyzer", "Octave Band Analyzer", "Sound Level Meter"}) {
        SCOPED_TRACE(bundle);
        const auto loaded = loadTool(bundle);
        ASSERT_TRUE(loaded);
        std::unique_ptr<ZEVOPlugIn> made = loaded->principalClass->initWithWindowName("Grabbed");
        auto* window = dynamic_cast<ZEVODataViewWinController*>(made.get());
        ASSERT_NE(window, nullptr);
        window->showWindow(nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));

        auto* frame = window->findChild<QWidget*>(QStringLiteral("viewBorder"));
        ASSERT_NE(frame, nullptr);
        EXPECT_NE(qobject_cast<ZEVOBoxView*>(frame), nullptr) << frame->metaObject()->className();
        // The one plot view in the frame: a trace view or a bar meter.
        const QList<CustomOpenGL*> plots = frame->findChildren<CustomOpenGL*>();
        ASSERT_EQ(plots.size(), 1);
        CustomOpenGL* plot = plots.front();
        plot->setBackgroundColor(tsl::Color::deviceRGB(plotColour.redF(), plotColour.greenF(), plotColour.blueF()));

        TempDir dir;
        const std::string pdf = dir.path() + "/grab.pdf";
        tsl::ScriptCommand grab("grab");
        grab.setDirectParameter(tsl::ScriptParameter(static_cast<tsl::ScriptableObject*>(window)));
        grab.setArgument("ToDirectory", tsl::Value(pdf));
        ASSERT_TRUE(window->handleGrabScriptCommand(grab)) << grab.errorNumber();
        const CommandResult r =
            runCommand("pdftoppm -png -r 72 -singlefile " + shellQuote(pdf) + " " + shellQuote(dir.path() + "/page"));
        ASSERT_EQ(r.exitCode, 0) << r.output;
        const QImage page =
            QImage(QString::fromStdString(dir.path() + "/page.png")).convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(page.size(), frame->size());

        const QRect plotArea(plot->mapTo(frame, QPoint(0, 0)), plot->size());
        const QRect inner = plotArea.adjusted(4, 4, -4, -4);
        const int inside = pixelsOfColour(page, inner, plotColour);
        EXPECT_GT(inside, inner.width() * inner.height() / 2) << "the plot's background is missing";
        EXPECT_EQ(pixelsOfColour(page, page.rect(), plotColour) - pixelsOfColour(page, plotArea, plotColour), 0)
            << "the plot's colour outside its place";
        // The frame's line round the page, as on the screen: its corners
        // are neither axis nor window background.
        for (const QPoint corner : {QPoint(0, 0), QPoint(page.width() - 1, page.height() - 1)}) {
            const QColor line = page.pixelColor(corner);
            EXPECT_LT(line.lightness(), 100) << line.name().toStdString();
        }
        window->hide();
    }
}
