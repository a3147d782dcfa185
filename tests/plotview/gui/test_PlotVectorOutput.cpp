// The plot's vector picture as outside readers see it: PDF pages made by
// ZEVODisplayImaging rendered by pdftoppm, a printout's header read by
// pdftotext, and the EPS rendered by Ghostscript against the PDF.
#include "PixelRuns.h"
#include "ShellCommand.h"
#include "ZEVOBoxView.h"
#include "ZEVODisplayImaging.h"
#include "ZEVOPlotView.h"

#include <QFile>
#include <QImage>
#include <QPrinter>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace plottest;
using tsl::test::runCommand;
using tsl::test::shellQuote;

namespace {

// Turns the plot's PDF and EPS bytes into rasters with command line renderers and judges the
// pixels. pdfRaster writes the bytes into a temporary folder, has pdftoppm render them at 72 dots
// an inch, so that one point is one pixel, and returns the image. The colour tests then pick out
// the lines that columnRuns and rowRuns locate. The window test adds pdftotext for the words and
// Ghostscript for the EPS, and the last one bounds the size of a page with a very long trace.
bool grey(QRgb p) { return qRed(p) > 30 && qRed(p) < 110 && std::abs(qRed(p) - qBlue(p)) < 12; }
bool blue(QRgb p) { return qBlue(p) > 120 && qRed(p) < 80 && qBlue(p) > 1.5 * qGreen(p); }

// A 600 × 400 plot over X 0 … 10, Y −1 … 1: grey grid on black, a flat
// trace of 11 samples at 0 and a blue cursor with its bar at sample 5.
struct PagePlot {
    PagePlot()
    {
        plot.resize(600, 400);
        plot.setAxis(0.0, 10.0, -1.0, 1.0);
        plot.setBackgroundColor(Qt::black);
        plot.setGridColor(QColor(64, 64, 64));
        plot.setOutlineColor(QColor(64, 64, 64));
        plot.setGridWidth(1.0f);
        plot.setDrawsGrid(true);
        plot.setNumberOfGridLines(4);
        const std::vector<float> y(11, 0.0f);
        plot.traceList().push_back(std::make_unique<ZEVOTrace>(y.data(), y.size()));
        plot.findLongestTrace();
        plot.setSelectedTrace(plot.traceList().front().get());
        // Only its cursor shows.
        plot.selectedTrace()->setShouldDraw(false);
        // Eleven samples over X 0 … 10 put sample i at x = i, so index 5 stands at x = 5, which is
        // column 5 × 60 = 300 of 600.
        plot.selectedTrace()->setCursorIndex1(5);
        ZEVOCursor& cursor = plot.cursor(0);
        // This colour passes blue(), since 255 is above 1.5 × 128 = 192, and fails grey(), whose
        // red must be above 30. The grid's 64, 64, 64 does the opposite, so the two tests keep
        // cursor and grid apart.
        cursor.setPathColor(QColor(0, 128, 255));
        // The qualified name picks the setter of the base class ZEVOPathElement, whatever
        // ZEVOCursor declares under that name.
        cursor.ZEVOPathElement::setPathWidth(1.0);
        cursor.setDrawHorizontalBar(true);
        cursor.setShouldDraw(true);
    }
    ZEVOLinePlot plot;
};

// Uses the same two file names on each call, so a second call in one folder overwrites the first
// page. The image returned earlier is already in memory and is not affected. Failures are recorded
// with EXPECT because ASSERT cannot be used in a function that returns a value. If no picture can
// be loaded the result is a null image, whose size fails the callers' size checks.
QImage pdfRaster(const QByteArray& pdf, const QString& folder)
{
    const std::string in = (folder + "/page.pdf").toStdString();
    QFile file(QString::fromStdString(in));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(pdf);
    // Closing flushes the buffered bytes, so pdftoppm reads a complete file.
    file.close();
    const std::string out = (folder + "/page").toStdString();
    // With -singlefile pdftoppm writes the first page and adds just ".png" to the output name,
    // with no page number, which is the name loaded below.
    const auto result = runCommand("pdftoppm -r 72 -png -singlefile " + shellQuote(in) + " " + shellQuote(out));
    EXPECT_EQ(result.exitCode, 0) << result.output;
    return QImage(QString::fromStdString(out + ".png")).convertToFormat(QImage::Format_RGB32);
}

} // namespace

TEST(PlotVectorOutput, APdfPageShowsTheDataWhereTheScalesPutIt)
{
    PagePlot page;
    QTemporaryDir folder;
    const QImage withCursor = pdfRaster(ZEVODisplayImaging(&page.plot, nullptr).pdfData(), folder.path());
    ASSERT_EQ(withCursor.size(), QSize(600, 400));
    const std::vector<double> cursorColumns = columnRuns(withCursor, blue, 0.5);
    ASSERT_EQ(cursorColumns.size(), 1u);
    EXPECT_NEAR(cursorColumns[0], 300.0, 1.0) << "x = 5 at 60 points a unit";
    const std::vector<double> barRows = rowRuns(withCursor, blue, 0.5);
    ASSERT_EQ(barRows.size(), 1u);
    EXPECT_NEAR(barRows[0], 200.0, 1.0) << "y = 0 at 200 points a unit from the bottom";

    // The cursor at column 300 and its bar at row 200 lie on the fifth grid line of each
    // direction. They are hidden for the second picture so that all nine grid lines can be found
    // in grey.
    page.plot.cursor(0).setShouldDraw(false);
    const QImage grid = pdfRaster(ZEVODisplayImaging(&page.plot, nullptr).pdfData(), folder.path());
    const std::vector<double> columns = columnRuns(grid, grey, 0.5);
    const std::vector<double> rows = rowRuns(grid, grey, 0.5);
    // Nine inside, whatever the screen's count, and the outline at the edges.
    std::vector<double> insideColumns, insideRows;
    std::copy_if(columns.begin(), columns.end(), std::back_inserter(insideColumns),
                 [](double c) { return c > 4 && c < 596; });
    std::copy_if(rows.begin(), rows.end(), std::back_inserter(insideRows), [](double r) { return r > 4 && r < 396; });
    ASSERT_EQ(insideColumns.size(), 9u);
    ASSERT_EQ(insideRows.size(), 9u);
    // Ten divisions of 600 × 400 are 60 columns and 40 rows each: i = 0 gives 60 and 40, i = 8
    // gives 540 and 360. The setNumberOfGridLines(4) of PagePlot has no effect on the page.
    for (std::size_t i = 0; i < 9; ++i) {
        EXPECT_NEAR(insideColumns[i], 60.0 * double(i + 1), 1.0);
        EXPECT_NEAR(insideRows[i], 40.0 * double(i + 1), 1.0);
    }
}

TEST(PlotVectorOutput, APrintoutToAFileCarriesTheHeaderAndTheEpsMatchesThePdf)
{
    QWidget window;
    window.setWindowTitle(QStringLiteral("Decay Probe 42"));
    // The window owns its layout and, through addWidget, the view, so the plain pointers need no
    // delete. Both go when the window leaves scope.
    auto* layout = new QVBoxLayout(&window);
    auto* view = new ZEVOPlotView;
    layout->addWidget(view);
    window.resize(640, 420);
    window.show();
    view->setAxis(0.0f, 10.0f, -1.0f, 1.0f);
    view->setBackgroundColor(Qt::white);
    view->linePlot()->setBackgroundColor(Qt::black);
    view->linePlot()->setGridColor(QColor(64, 64, 64));
    std::vector<float> y(500);
    for (std::size_t i = 0; i < y.size(); ++i)
        y[i] = static_cast<float>(0.8 * std::sin(double(i) / 40.0));
    view->plotData(y.data(), y.size());

    QTemporaryDir folder;
    const QString printed = folder.path() + "/printed.pdf";
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(printed);
    // The title set on the window is what must turn up as header text in the printed file.
    ASSERT_TRUE(ZEVODisplayImaging::paintOnPrinter(*view, printer, false));
    // The final "-" makes pdftotext write to standard output, where runCommand collects it.
    const auto text = runCommand("pdftotext " + shellQuote(printed.toStdString()) + " -");
    EXPECT_EQ(text.exitCode, 0);
    EXPECT_NE(text.output.find("Decay Probe 42"), std::string::npos) << text.output;
    EXPECT_NE(text.output.find("Amplitude"), std::string::npos) << "the axis titles are text on the page";

    // A frame holding the plot view: EPS through Ghostscript and PDF
    // through poppler show the same picture.
    ZEVOBoxView frame;
    frame.resize(500, 320);
    auto* inside = new ZEVOPlotView(&frame);
    // Leaves a border of one pixel on each side of the 500 × 320 frame.
    inside->setGeometry(1, 1, 498, 318);
    inside->setAxis(0.0f, 10.0f, -1.0f, 1.0f);
    inside->linePlot()->setBackgroundColor(Qt::black);
    inside->linePlot()->setGridColor(QColor(64, 64, 64));
    inside->plotData(y.data(), y.size());
    const ZEVODisplayImaging imaging(&frame, &window);
    const QImage pdf = pdfRaster(imaging.pdfData(), folder.path());
    const QString epsPath = folder.path() + "/frame.eps";
    {
        // The inner scope destroys the QFile and so closes it before Ghostscript opens the path.
        QFile eps(epsPath);
        ASSERT_TRUE(eps.open(QIODevice::WriteOnly));
        eps.write(imaging.epsData());
    }
    const QString epsPng = folder.path() + "/eps.png";
    // -dEPSCrop takes the page size from the bounding box and -r72 gives one pixel a point, so the
    // raster can match the PDF's size. The alpha bits smooth edges, which keeps them comparable
    // with poppler's smoothed ones.
    const auto gs = runCommand("gs -q -dSAFER -dBATCH -dNOPAUSE -dEPSCrop -sDEVICE=png16m -r72 -dTextAlphaBits=4 "
                               "-dGraphicsAlphaBits=4 -sOutputFile="
                               + shellQuote(epsPng.toStdString()) + " " + shellQuote(epsPath.toStdString()));
    ASSERT_EQ(gs.exitCode, 0) << gs.output;
    const QImage eps = QImage(epsPng).convertToFormat(QImage::Format_RGB32);
    // For a person to look at, when asked to.
    if (const char* keep = std::getenv("TESSALINE_TEST_IMAGES")) {
        pdf.save(QString("%1/plot-frame-pdf.png").arg(keep));
        eps.save(QString("%1/plot-frame-eps.png").arg(keep));
        window.grab().save(QString("%1/plot-window.png").arg(keep));
        QFile::copy(printed, QString("%1/plot-printed.pdf").arg(keep));
    }
    // Both sizes are asserted before the loops, because the comparison reads the EPS raster at the
    // PDF raster's coordinates.
    ASSERT_EQ(pdf.size(), QSize(500, 320));
    ASSERT_EQ(eps.size(), pdf.size());
    // The view was never shown: laid out for its size all the same, its
    // plot fills the frame within the margins.
    int black = 0;
    for (int r = 0; r < pdf.height(); ++r)
        for (int c = 0; c < pdf.width(); ++c)
            black += qGray(pdf.pixel(c, r)) < 20;
    // The layout takes 77 columns and 48 rows from the view for axes and margins, which leaves 421
    // × 270 = 113670 pixels. At least 70 % of them, about 79600, must be black; the rest allows
    // for the trace and the grid, whose grey of 64 does not count.
    EXPECT_GT(black, 0.7 * (498 - 77) * (318 - 48));
    double difference = 0;
    for (int r = 0; r < pdf.height(); ++r)
        for (int c = 0; c < pdf.width(); ++c)
            difference += std::abs(qGray(pdf.pixel(c, r)) - qGray(eps.pixel(c, r)));
    EXPECT_LT(difference / (pdf.width() * pdf.height()), 6.0) << "mean grey difference of the two rasters";
}

// Three million floats take about 12 MB, so a page under 1 MiB has a third of a byte for each
// sample. It can only pass if the trace is reduced before it is written.
TEST(PlotVectorOutput, APdfOfThreeMillionSamplesStaysSmall)
{
    ZEVOLinePlot plot;
    plot.resize(600, 400);
    plot.setAxis(0.0, 1.0, -1.0, 1.0);
    // The application's decimation: envelopes of three samples a point.
    plot.setTraceDecimationType(1);
    plot.setTraceDecimationThreshold(3.0f);
    std::vector<float> y(3072000);
    // One sample in seven has the full height and the others half of it, so neighbouring samples
    // differ widely. Each of the 600 columns covers 5120 samples.
    for (std::size_t i = 0; i < y.size(); ++i)
        y[i] = static_cast<float>(std::sin(double(i) * 0.001) * (i % 7 == 0 ? 1.0 : 0.5));
    plot.traceList().push_back(std::make_unique<ZEVOTrace>(y.data(), y.size()));
    plot.findLongestTrace();
    plot.traceList().back()->setShouldDraw(true);
    plot.traceList().back()->setPathColor(Qt::green);
    const QByteArray pdf = ZEVODisplayImaging(&plot, nullptr).pdfData();
    ASSERT_FALSE(pdf.isEmpty());
    EXPECT_LT(pdf.size(), 1024 * 1024);
    QTemporaryDir folder;
    const QImage page = pdfRaster(pdf, folder.path());
    // A single column in the middle of the page is enough to show that the reduced trace still
    // leaves ink.
    int green = 0;
    for (int r = 0; r < page.height(); ++r)
        green += qGreen(page.pixel(300, r)) > 128;
    EXPECT_GT(green, 0) << "the envelope is drawn";
}
