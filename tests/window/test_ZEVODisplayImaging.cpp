// A tool window's display frame given away: as PDF, EPS and TIFF files read
// back by readers we did not write (pdfinfo, pdftoppm, Ghostscript,
// Pillow), whose rasters must agree with each other and with the plot on
// screen; on the clipboard; on paper through a script; and the failures.
#include "ShellCommand.h"
#include "WindowFixture.h"

#include "ScriptCommand.h"
#include "UserDefaults.h"
#include "ZEVOBoxView.h"
#include "ZEVODisplayImaging.h"
#include "ZEVOOpenGLDataView.h"
#include "ZEVOQuartzAxisView.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QFile>
#include <QGridLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

using namespace tsl::test;

namespace {

// The plot has a fixed size so that the screen and the files can be compared column by column.
// With the axes of 52 and 36 beside it, the box needs at least 532 by 356.
constexpr int kPlotWidth = 480;
constexpr int kPlotHeight = 320;
constexpr std::uint32_t kBins = 1024;

// The dialog on the screen now, if any.
QDialog* visibleDialog()
{
    // A dialog with a parent is still a top-level widget in Qt, so sheets are found too. The tests
    // use the null answer as proof that nothing opened.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QDialog*>(top); d && d->isVisible())
            return d;
    return nullptr;
}

// The display as a tool lays it out: the vertical axis left of the plot,
// the horizontal one below, in a box.
class ImagingWindow : public ZEVODataViewWinController {
public:
    using ZEVODataViewWinController::ZEVODataViewWinController;

    // Both pointers stay null until awakeFromNib has run. The trace is a child of the box and is
    // destroyed with it.
    ZEVOBoxView* box = nullptr;
    ZEVOOpenGLDataView* trace = nullptr;

protected:
    // Builds the views in code and hands them to the controller before setting up the window. The
    // corner view fills the cell where the two axes meet.
    void awakeFromNib() override
    {
        box = new ZEVOBoxView;
        auto* grid = new QGridLayout(box);
        // With margins and spacing at zero the layout adds no gaps of its own between the axes and
        // the plot.
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setSpacing(0);
        trace = new ZEVOOpenGLDataView(box);
        trace->setFixedSize(kPlotWidth, kPlotHeight);
        auto* horizontal = new ZEVOQuartzAxisView(box);
        auto* vertical = new ZEVOQuartzAxisView(box);
        auto* corner = new ZEVOQuartzAxisView(box);
        horizontal->setAxisType(0);
        vertical->setAxisType(1);
        vertical->setFixedWidth(52);
        horizontal->setFixedHeight(36);
        corner->setFixedSize(52, 36);
        grid->addWidget(vertical, 0, 0);
        grid->addWidget(trace, 0, 1);
        grid->addWidget(corner, 1, 0);
        grid->addWidget(horizontal, 1, 1);
        setViewBorder(box);
        setDataView(trace);
        setAxisViews(horizontal, vertical, corner);
        setupStandardWindow("ImagingToolbar");
    }
};

class DisplayImaging : public WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        plug("Scope", 1, 1);
        makeController();
        // A failed assertion leaves SetUp here with no window made, which is why TearDown tests
        // the pointer before closing it.
        ASSERT_TRUE(folder.isValid());
        window_ = std::make_unique<ImagingWindow>("Imaging");
        delegate.add(window_.get());
        window_->showWindow(nullptr);
        window = window_.get();
        ZEVOOpenGLDataView& view = *window->trace;
        // Each element gets its own strong colour: grey grid, green trace, blue cursor, magenta
        // selection on black. Counting and locating by pixel colour depends on these staying
        // distinct.
        view.setBackgroundColor(tsl::Color::deviceRGB(0, 0, 0));
        view.setGridColor(tsl::Color::deviceRGB(0.25, 0.25, 0.25));
        view.setGridWidth(1.0f);
        view.setPrefColor(tsl::Color::deviceRGB(0, 1, 0), 0);
        view.setCursorColor(tsl::Color::deviceRGB(0, 0.5, 1), 0);
        view.setCursorWidth(1.0f);
        view.setTraceWidth(1.0f);
        view.setSelectionColor(tsl::Color::deviceRGB(1, 0, 1));
        // Lets the pending events run, so that layout and first painting are done before a test
        // measures anything.
        pump(std::chrono::milliseconds(50));
    }
    void TearDown() override
    {
        // The window is closed through the delegate while it still exists, then destroyed, and the
        // base fixture is taken down last.
        if (window_)
            window_->closeModule(&delegate);
        window_.reset();
        WindowFixture::TearDown();
    }

    // The spectrum of a sine on a zoomed logarithmic axis: its DC line
    // infinitely low, one bin far below the plot, the cursor on the peak
    // with three harmonics and its level bar, and a selection on screen.
    void showLogSpectrum()
    {
        ZEVOOpenGLDataView& view = *window->trace;
        spectrum.assign(kBins, 0.2f);
        std::vector<float> x(kBins);
        for (std::uint32_t i = 0; i < kBins; ++i) {
            // Spreads the bins logarithmically over 0 to about 2: bin 0 gives 0, bin 99 gives 2 *
            // 2 / 3.01 = 1.33, and the last one lands just above 2.
            x[i] = float(2.0 * std::log10(i + 1.0) / std::log10(kBins - 1.0));
            // A bell two bins wide over a floor of 0.2: bin 100 reaches 1.8, bin 102 about 1.17,
            // and bins further away fall back to the floor.
            spectrum[i] = 0.2f + 1.6f * float(std::exp(-0.5 * std::pow((double(i) - 100.0) / 2.0, 2.0)));
        }
        // Set after the loop, which would otherwise overwrite both. One value is infinite and the
        // other finite but huge, so drawing has to cope with each kind.
        spectrum[0] = -std::numeric_limits<float>::infinity();
        spectrum[400] = -1e30f;
        view.setIsBipolarInY(false);
        view.setLogScaleX(true);
        // The last bin's value is 1023 * 23.4375 = 23976.5625; the second argument is the step
        // from one bin to the next.
        view.setMaxXValue(float((kBins - 1) * 23.4375), 23.4375f);
        view.setYData(spectrum.data(), x.data(), 0, kBins, 1);
        view.setHorzZoomLevel(0.5f);
        view.setCameraViewPositionFromScrollerX(0.8f);
        view.setCursorIndex(99, 0);
        view.setDrawCursor(true, 0);
        // Three harmonics beside the cursor itself make the four cursor columns that the
        // comparison with the screen expects.
        view.setHarmonicCursorCount(3, 0);
        view.setHorzCursorBarIndex(0, 0);
        // The range includes bin 400, the one far below the plot.
        selectOnScreen(300, 500);
    }

    // A sine on a bipolar X axis (linear), cursor in the left half.
    void showBipolarSine()
    {
        ZEVOOpenGLDataView& view = *window->trace;
        std::vector<float> y(1000);
        std::vector<float> x(1000);
        for (std::size_t i = 0; i < y.size(); ++i) {
            // Three full periods over 1000 samples with a peak of 0.8, while X runs from -1 to
            // 0.998.
            y[i] = float(0.8 * std::sin(2.0 * 3.14159265358979 * 3.0 * double(i) / 1000.0));
            x[i] = float(2.0 * double(i) / 1000.0 - 1.0);
        }
        // The formats test draws the spectrum first and this sine next in the same window, so
        // everything the spectrum set must be undone: log scale, trace, harmonics, level bar and
        // zoom. A harmonic left on would add cursor columns.
        view.setLogScaleX(false);
        view.reduceNumberOfTracesTo(0);
        view.setHarmonicCursorCount(0, 0);
        view.setHorzCursorBarIndex(-1, 0);
        view.setIsBipolarInX(true);
        view.setIsBipolarInY(true);
        view.setHorzZoomLevel(1.0f);
        view.setVertZoomLevel(1.0f);
        view.resetView();
        view.setYData(y.data(), x.data(), 0, 1000, 1);
        // Sample 210 lies at X = 2 * 210 / 1000 - 1 = -0.58.
        view.setCursorIndex(210, 0);
        view.setDrawCursor(true, 0);
        selectOnScreen(600, 800);
    }

    void selectOnScreen(std::int32_t from, std::int32_t to)
    {
        ZEVOOpenGLDataView& view = *window->trace;
        view.setSelectionStartIndex(from);
        view.setSelectionEndIndex(to);
        // The two indices alone are not enough: the region also has to be switched on. The pause
        // lets the repaint happen before the screen is read.
        view.setDrawSelectionRegion(true);
        view.setNeedsDisplay(true);
        pump(std::chrono::milliseconds(100));
    }

    std::string at(const std::string& name) const { return folder.path().toStdString() + "/" + name; }
    static QByteArray read(const std::string& path)
    {
        QFile file(QString::fromStdString(path));
        // A file that cannot be opened gives an empty array, which then fails the caller's check
        // of the first bytes.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The four files, the grab, and what the readers make of them.
    QJsonObject exportAndMeasure(const std::string& stem)
    {
        // The files are written while the selection is still on screen, so that the readers can
        // show that it was left out. The capital EPS checks that the case of the extension does
        // not matter.
        EXPECT_TRUE(window->copyDisplayToFile(at(stem + ".pdf")));
        EXPECT_TRUE(window->copyDisplayToFile(at(stem + ".EPS")));
        EXPECT_TRUE(window->copyDisplayToFile(at(stem + ".tif")));
        // The screen with its selection, then without, where the grid under
        // it shows as on paper.
        screenSelectionPixels = 0;
        const QImage selected = window->trace->bitmapInsideRect();
        for (int r = 0; r < selected.height(); ++r)
            for (int c = 0; c < selected.width(); ++c) {
                // Counts magenta pixels: red and blue both high, green low. The cursor's blue has
                // no red and the trace's green neither red nor blue, so neither is counted.
                const QRgb p = selected.pixel(c, r);
                screenSelectionPixels += qRed(p) > 150 && qBlue(p) > 150 && qGreen(p) < 90;
            }
        // Must come after the exports and the count above. The grab needs the grid lines
        // uncovered, because their columns are compared with those in the files.
        window->trace->setDrawSelectionRegion(false);
        window->trace->setNeedsDisplay(true);
        pump(std::chrono::milliseconds(100));
        const QImage grab = window->trace->bitmapInsideRect();
        EXPECT_TRUE(grab.save(QString::fromStdString(at(stem + "-grab.png"))));
        // The files hold the whole box while the grab holds the plot alone. This offset and the
        // plot's size tell the script which part of each file corresponds to the grab.
        const QPoint plot = window->trace->mapTo(window->box, QPoint(0, 0));
        const CommandResult result = runReferenceScript(
            "tests/window/display_rasters.py",
            shellQuote(at(stem + ".pdf")) + " " + shellQuote(at(stem + ".EPS")) + " " + shellQuote(at(stem + ".tif"))
                + " " + shellQuote(at(stem + "-grab.png")) + " " + std::to_string(plot.x()) + " "
                + std::to_string(plot.y()) + " " + std::to_string(kPlotWidth) + " " + std::to_string(kPlotHeight));
        // The script's own output goes into the failure message. A failure does not end the
        // function, since it has a value to return.
        EXPECT_EQ(result.exitCode, 0) << result.output;
        // For a person to look at, when asked to.
        if (const char* keep = std::getenv("TESSALINE_TEST_IMAGES"))
            for (const char* suffix : {".pdf", ".EPS", ".tif", "-grab.png"})
                QFile::copy(QString::fromStdString(at(stem + suffix)),
                            QString("%1/%2%3").arg(keep, stem.c_str(), suffix));
        // Output that is not JSON gives an empty object, which the caller asserts against before
        // it reads any measurement.
        return QJsonDocument::fromJson(QByteArray::fromStdString(result.output)).object();
    }

    static std::vector<double> numbers(const QJsonValue& value)
    {
        // A missing key or a value that is not an array gives an empty list, so an absent
        // measurement shows up as a count of 0.
        std::vector<double> out;
        for (const QJsonValue& v : value.toArray())
            out.push_back(v.toDouble());
        return out;
    }

    // Within a pixel, leaving out columns where a cursor covers the line
    // (each renderer lets a different share of it show through the dashes).
    static void expectSameColumns(std::vector<double> a, std::vector<double> b, const std::vector<double>& cursors,
                                  const char* what)
    {
        // Removes the columns closer than 3 pixels to a cursor: with a cursor at 100, column 98
        // goes and column 97 stays. Both lists are copies, so the caller's measurements are
        // untouched, and an empty cursor list removes nothing.
        const auto clear = [&cursors](std::vector<double>& columns) {
            std::erase_if(columns, [&cursors](double c) {
                return std::any_of(cursors.begin(), cursors.end(), [c](double k) { return std::abs(c - k) < 3.0; });
            });
        };
        clear(a);
        clear(b);
        // A different count ends the comparison here, which also keeps the loop from reading past
        // the end of the shorter list. It leaves this helper only; the test itself goes on.
        ASSERT_EQ(a.size(), b.size()) << what;
        for (std::size_t i = 0; i < a.size(); ++i)
            EXPECT_NEAR(a[i], b[i], 1.0) << what << " " << i;
    }

    ImagingWindow* window = nullptr;
    std::unique_ptr<ImagingWindow> window_;
    std::vector<float> spectrum;
    // Filled anew by each exportAndMeasure call, so it must be read before the next one.
    int screenSelectionPixels = 0;
    // The directory and all files written to it are deleted with the fixture.
    QTemporaryDir folder;
};

} // namespace

// Each display is exported once, and then every reader's result is checked on its own, against the
// screen and against the PDF. The readers report column positions, so a shift of more than one
// pixel in any format fails.
TEST_F(DisplayImaging, EachFormatIsReadByItsReaderAndTheRastersMatchTheScreen)
{
    struct Case {
        const char* name;
        bool logSpectrum;
        std::size_t cursors; // cursor columns in the plot
    };
    // The spectrum has the cursor and its three harmonics, the sine a single cursor.
    const Case cases[] = {
        {"log", true, 4},
        {"bipolar", false, 1},
    };
    // One screen pixel becomes one point on the page, so this size is expected as the PDF page
    // size, the EPS bounding box and the raster size alike.
    const QSize box = window->box->size();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.logSpectrum)
            showLogSpectrum();
        else
            showBipolarSine();
        const QJsonObject m = exportAndMeasure(c.name);
        ASSERT_FALSE(m.isEmpty());

        EXPECT_EQ(m["pages"].toString(), "1");
        EXPECT_EQ(m["page_size"].toString(), QString("%1 x %2 pts").arg(box.width()).arg(box.height()));
        const QByteArray eps = read(at(std::string(c.name) + ".EPS"));
        EXPECT_TRUE(eps.startsWith("%!PS-Adobe-3.0 EPSF-3.0")) << eps.left(40).toStdString();
        EXPECT_TRUE(eps.contains(QString("%%BoundingBox: 0 0 %1 %2\n").arg(box.width()).arg(box.height()).toLatin1()));
        const QByteArray tif = read(at(std::string(c.name) + ".tif"));
        // TIFF files start with II or MM according to their byte order, and both are accepted.
        EXPECT_TRUE(tif.startsWith("II*") || tif.startsWith("MM")) << "TIFF";

        for (const char* reader : {"pdf", "eps", "tif"}) {
            SCOPED_TRACE(reader);
            const QJsonObject r = m[reader].toObject();
            EXPECT_EQ(r["size"].toArray(), QJsonArray({box.width(), box.height()}));
            // No magenta may be left in the file, although the selection was on screen during the
            // export.
            EXPECT_EQ(r["selection"].toInt(), 0);
            EXPECT_EQ(numbers(r["cursor"]).size(), c.cursors);
            EXPECT_GE(numbers(r["grid"]).size(), 3u);
            const QJsonObject grab = m["grab"].toObject();
            const std::vector<double> cursors = numbers(grab["cursor"]);
            // The grid is compared with the columns near a cursor left out. The cursors themselves
            // are compared in full, hence the empty list in the next call.
            expectSameColumns(numbers(r["grid"]), numbers(grab["grid"]), cursors, "grid against the screen");
            expectSameColumns(numbers(r["cursor"]), cursors, {}, "cursors against the screen");
            expectSameColumns(numbers(r["grid"]), numbers(m["pdf"].toObject()["grid"]), cursors,
                              "grid against the PDF");
        }
        // The screen showed the selection the page leaves out.
        EXPECT_GT(screenSelectionPixels, 1000);
    }
}

TEST_F(DisplayImaging, ExportDrawsTheBufferWithoutChangingIt)
{
    showLogSpectrum();
    ASSERT_TRUE(window->copyDisplayToFile(at("x.pdf")));
    // Built after the export, so it shows the trace as the export left it.
    ZEVOTraceScene screen;
    window->trace->buildScene(screen);
    bool sawTrace = false;
    for (std::size_t i = 0; i < screen.size(); ++i) {
        if (screen[i].kind != ZEVOScenePrimitive::Kind::LineStrip)
            continue;
        sawTrace = true;
        // Points are stored as X and Y in turn, so element 1 is the first Y value, the infinite DC
        // line. Had the export replaced it in the buffer with a drawable number, this would be
        // finite.
        EXPECT_TRUE(std::isinf(screen[i].points[1])); // the first value, as stored
    }
    // Without this the test would pass on a scene that has no line strip at all.
    EXPECT_TRUE(sawTrace);
}

TEST_F(DisplayImaging, OnlyTifGivesTiffAndAnythingButEpsGivesPdf)
{
    showBipolarSine();
    // The spelling "tiff" is not taken as "tif" and gives a PDF, as do "ps" and no extension at
    // all. Case is ignored: "TIF" and "Eps" get their own formats.
    const struct {
        const char* file;
        const char* magic;
    } cases[] = {{"x.tiff", "%PDF"}, {"x.ps", "%PDF"}, {"x", "%PDF"}, {"x.TIF", "II*"}, {"x.Eps", "%!PS-Adobe"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(window->copyDisplayToFile(at(c.file)));
        const QByteArray data = read(at(c.file));
        EXPECT_TRUE(data.startsWith(c.magic) || (QByteArray(c.magic) == "II*" && data.startsWith("MM")));
    }
}

TEST_F(DisplayImaging, TheClipboardGetsTiffForTifAndPdfForEverythingElse)
{
    showBipolarSine();
    // Unlike a file, the clipboard has no EPS form: asking for it gives PDF.
    const struct {
        const char* type;
        const char* mime;
        const char* magic;
    } cases[] = {{"tif", "image/tiff", "II*"},
                 {"TIF", "image/tiff", "II*"},
                 {"eps", "application/pdf", "%PDF"},
                 {"pdf", "application/pdf", "%PDF"}};
    QClipboard* clipboard = QApplication::clipboard();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        // Emptied before each case, so that data from the case before cannot satisfy the checks.
        clipboard->clear();
        ASSERT_TRUE(window->copyDisplayToClipboard(c.type));
        const QMimeData* mime = clipboard->mimeData();
        ASSERT_NE(mime, nullptr);
        EXPECT_TRUE(mime->hasFormat(c.mime));
        const QByteArray data = mime->data(c.mime);
        EXPECT_TRUE(data.startsWith(c.magic) || (QByteArray(c.magic) == "II*" && data.startsWith("MM")));
        EXPECT_GT(data.size(), 1000);
    }
    clipboard->clear();
    // The plain copy command names no type and gives PDF.
    window->copy(nullptr);
    ASSERT_NE(clipboard->mimeData(), nullptr);
    EXPECT_TRUE(clipboard->mimeData()->data("application/pdf").startsWith("%PDF"));

    // Without a display frame nothing can be made: false, the clipboard as it was.
    EXPECT_FALSE(ZEVODisplayImaging(nullptr, window).copyDisplayToClipboard("tif"));
    // The PDF from the copy above is still there, so the failed call did not empty the clipboard.
    EXPECT_TRUE(clipboard->mimeData()->hasFormat("application/pdf"));
}

TEST_F(DisplayImaging, AFileThatCannotBeWrittenAnswersFalseAndOnlyAPersonIsShownWhy)
{
    showBipolarSine();
    // Stands in for the alert display and records what would be shown, so the test needs nobody to
    // dismiss it.
    ScriptedPresenter presenter;
    // The folder "missing" is not created, so no file can be opened there.
    const std::string unwritable = at("missing/x.pdf");
    EXPECT_FALSE(window->copyDisplayToFile(unwritable));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(unwritable)));
    // For a person: an informational sheet on the window, which returns at once.
    ASSERT_EQ(presenter.sheets.size(), 1u);
    EXPECT_EQ(presenter.sheets[0].style, ZEVOWindowAlert::Style::Informational);
    EXPECT_NE(presenter.sheets[0].title.find("x.pdf"), std::string::npos);
    EXPECT_FALSE(presenter.sheets[0].message.empty());
    EXPECT_EQ(presenter.sheets[0].window, window);
    EXPECT_TRUE(presenter.alerts.empty());

    // For a script: the command answers false and nothing opens.
    auto grab = std::make_unique<tsl::ScriptCommand>("grab");
    grab->setDirectParameter(tsl::ScriptParameter(static_cast<tsl::ScriptableObject*>(window)));
    grab->setArgument("ToDirectory", tsl::Value(at("missing/d.tiff")));
    {
        // Marks the command as running for this block, which is how the window can tell a script's
        // request from a person's. The result is read after the block has ended.
        tsl::ScriptCommand::Execution running(*grab);
        EXPECT_FALSE(window->handleGrabScriptCommand(*grab));
    }
    EXPECT_EQ(grab->result().value(), tsl::Value(false));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(at("missing/d.tif"))));
    // The one sheet is still the one from the person's attempt above.
    EXPECT_EQ(presenter.sheets.size(), 1u);
    EXPECT_TRUE(presenter.alerts.empty());
}

TEST_F(DisplayImaging, AScriptPrintsToAPdfPrinterWithoutADialog)
{
    showBipolarSine();
    // This printer is shared by all windows and keeps its settings between prints, so each test
    // sets what it needs and clears the file name afterwards.
    QPrinter& printer = ZEVODisplayImaging::sharedPrinter();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(at("printed.pdf")));
    auto print = std::make_unique<tsl::ScriptCommand>("print");
    print->setDirectParameter(tsl::ScriptParameter(static_cast<tsl::ScriptableObject*>(window)));
    print->setArgument("ShowPrintDialog", tsl::Value(false));
    {
        tsl::ScriptCommand::Execution running(*print);
        EXPECT_TRUE(window->handlePrintScriptCommand(*print));
    }
    // Cleared so that a later print does not write to this file.
    printer.setOutputFileName(QString());
    EXPECT_EQ(print->errorNumber(), 0);
    EXPECT_EQ(visibleDialog(), nullptr);
    const CommandResult info = runCommand("pdfinfo " + shellQuote(at("printed.pdf")));
    ASSERT_EQ(info.exitCode, 0);
    EXPECT_NE(info.output.find("Pages:           1\n"), std::string::npos) << info.output;
}

TEST_F(DisplayImaging, AScriptsPrintOpensNoDialogAndAnswersWhyItDidNotPrint)
{
    showBipolarSine();
    // Runs one print command that is expected to fail and hands it back, because the error number
    // and text are kept in the command itself.
    const auto print = [this](bool dialog) {
        auto command = std::make_unique<tsl::ScriptCommand>("print");
        command->setDirectParameter(tsl::ScriptParameter(static_cast<tsl::ScriptableObject*>(window)));
        command->setArgument("ShowPrintDialog", tsl::Value(dialog));
        EXPECT_FALSE(window->handlePrintScriptCommand(*command));
        return command;
    };
    // No person answers a script's dialog: the error comes at once.
    const auto withDialog = print(true);
    EXPECT_EQ(withDialog->errorNumber(), -1708);
    EXPECT_EQ(withDialog->errorString(), "A script cannot show the print dialog: it opens for a person only.");
    EXPECT_EQ(visibleDialog(), nullptr);
    // A printer that takes no page is an error, not a quiet false.
    QPrinter& printer = ZEVODisplayImaging::sharedPrinter();
    printer.setOutputFormat(QPrinter::PdfFormat);
    // The folder does not exist, so the printer cannot start the page.
    printer.setOutputFileName(QString::fromStdString(at("no such folder/printed.pdf")));
    const auto unprinted = print(false);
    printer.setOutputFileName(QString());
    EXPECT_EQ(unprinted->errorNumber(), -10000);
    EXPECT_EQ(unprinted->errorString(), "The display could not be printed: no printer took the page.");

    ScriptedPresenter presenter;
    // Without a display frame there is no picture to print. This is the route a person takes, so
    // the failure appears as a sheet and not as a command error.
    ZEVODisplayImaging(nullptr, window).printToolDisplay();
    ASSERT_EQ(presenter.sheets.size(), 1u);
    EXPECT_EQ(presenter.sheets[0].style, ZEVOWindowAlert::Style::Critical);
    EXPECT_EQ(presenter.sheets[0].title, "Print Error");
    EXPECT_EQ(presenter.sheets[0].message, "Could not generate image data for printing.");
    EXPECT_EQ(presenter.sheets[0].buttons, std::vector<std::string> {"OK"});
}

TEST_F(DisplayImaging, ThePrintMenusDialogIsASheetOnTheWindow)
{
    showBipolarSine();
    // Returns while the dialog is still open; otherwise the next line could not find it. Rejecting
    // it at the end keeps it from staying open into the teardown.
    window->printDisplay(true);
    QDialog* dialog = visibleDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    EXPECT_EQ(dialog->parentWidget(), window);
    dialog->reject();
}

// The rows and columns of a printed page (pdftoppm at 72 dpi) that the
// display covers: its dark background against the white paper, below the
// title in the top margin.
struct PrintedPlace {
    QSize page;
    QRect display;
};

static PrintedPlace printedPlace(const std::string& pdf, const std::string& png)
{
    // The title in the top margin is dark as well and would stretch the measured area upwards, so
    // the search starts at the printable area. At 72 dpi one pixel is one point, so the margin can
    // serve as a row number.
    const int firstRow = int(ZEVODisplayImaging::sharedPrinter().pageLayout().paintRect(QPageLayout::Point).top());
    // pdftoppm adds ".png" to the name it is given, so the four last characters are cut off:
    // "script.png" is passed as "script".
    const CommandResult raster = runCommand("pdftoppm -r 72 -png -singlefile " + shellQuote(pdf) + " "
                                            + shellQuote(png.substr(0, png.size() - 4)));
    EXPECT_EQ(raster.exitCode, 0);
    const QImage image(QString::fromStdString(png));
    PrintedPlace place {image.size(), QRect()};
    // Uniting one-pixel rectangles gives the smallest rectangle around all dark pixels. It stays
    // empty if the page has none, and the callers assert against that.
    for (int r = firstRow; r < image.height(); ++r)
        for (int c = 0; c < image.width(); ++c)
            if (qGray(image.pixel(c, r)) < 64)
                place.display |= QRect(c, r, 1, 1);
    return place;
}

TEST_F(DisplayImaging, PrintsFitTheDisplayToThePageCentredAcrossAndAtTheTopForAPerson)
{
    showBipolarSine();
    QPrinter& printer = ZEVODisplayImaging::sharedPrinter();
    printer.setOutputFormat(QPrinter::PdfFormat);
    // A5 is about 420 points wide and the display at least 532, so it cannot fit at its own size.
    printer.setPageSize(QPageSize(QPageSize::A5)); // narrower than the display: it is scaled down
    printer.setPageOrientation(QPageLayout::Portrait);
    const QSize box = window->box->size();

    // A script's print keeps the vertical place the settings have: in the
    // middle until a person prints.
    ZEVODisplayImaging::sharedPrintSettings().verticallyCentred = true;
    printer.setOutputFileName(QString::fromStdString(at("script.pdf")));
    ASSERT_TRUE(window->printDisplay(false));
    const PrintedPlace middle = printedPlace(at("script.pdf"), at("script.png"));
    ASSERT_FALSE(middle.display.isEmpty());
    // Fitted: as wide as the printable area, in proportion.
    const QRectF paintable = printer.pageLayout().paintRect(QPageLayout::Point);
    // The width alone could also be met by a stretched picture, so the proportions are checked in
    // the next line.
    EXPECT_NEAR(middle.display.width(), paintable.width(), 2.0);
    EXPECT_NEAR(double(middle.display.height()) / middle.display.width(), double(box.height()) / box.width(), 0.02);
    EXPECT_NEAR(middle.display.center().x(), middle.page.width() / 2.0, 2.0);
    // The vertical middle is that of the printable area and not of the page, because the top and
    // bottom margins may differ.
    EXPECT_NEAR(middle.display.center().y(), paintable.center().y(), 2.0);

    // A person's print, through the dialog, puts it at the top of the page.
    printer.setOutputFileName(QString::fromStdString(at("person.pdf")));
    window->printToolDisplay(nullptr);
    QDialog* dialog = visibleDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->accept();
    // Gives the print time to finish after the dialog is accepted. The file name may be cleared
    // only after this, as it is still needed until then.
    pump(std::chrono::milliseconds(50));
    printer.setOutputFileName(QString());
    const PrintedPlace top = printedPlace(at("person.pdf"), at("person.png"));
    ASSERT_FALSE(top.display.isEmpty());
    EXPECT_NEAR(top.display.top(), paintable.top(), 2.0);
    EXPECT_NEAR(top.display.width(), middle.display.width(), 2.0);
    // The person's print also changed the shared setting, so a script's print after it would be
    // placed at the top too.
    EXPECT_FALSE(ZEVODisplayImaging::sharedPrintSettings().verticallyCentred);
}

TEST_F(DisplayImaging, PageSetupIsASheetOnTheWindow)
{
    // Opens the sheet and returns, like the print dialog, so the test can inspect it and then
    // close it.
    window->runPageLayout(nullptr);
    QDialog* dialog = visibleDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    EXPECT_EQ(dialog->parentWidget(), window);
    dialog->reject();
}

// The words pdftotext finds on each page of a PDF (-bbox: boxes in points
// from the page's top left corner).
struct PrintedWord {
    // Counted from 0, so a print of one page has all its words on page 0.
    int page = 0;
    QRectF box;
    QString text;
};

static std::vector<PrintedWord> printedWords(const std::string& pdf, QSizeF* pageSize = nullptr)
{
    const CommandResult bbox = runCommand("pdftotext -bbox " + shellQuote(pdf) + " -");
    EXPECT_EQ(bbox.exitCode, 0);
    const QString html = QString::fromStdString(bbox.output);
    std::vector<PrintedWord> words;
    // Starts at -1 because each page tag raises it before the words of that page are read.
    int page = -1;
    // One pattern matches two kinds of tag: groups 1 and 2 hold a page's width and height, groups
    // 3 to 7 a word's box and text. An empty group 1 therefore means a word.
    static const QRegularExpression tag(QStringLiteral(
        R"re(<page width="([\d.]+)" height="([\d.]+)">|<word xMin="([\d.-]+)" yMin="([\d.-]+)" xMax="([\d.-]+)" yMax="([\d.-]+)">([^<]*)</word>)re"));
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (!m.captured(1).isEmpty()) {
            ++page;
            // Overwritten at every page, so the caller gets the size of the last one.
            if (pageSize)
                *pageSize = QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble());
            continue;
        }
        words.push_back({page,
                         QRectF(QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()),
                                QPointF(m.captured(5).toDouble(), m.captured(6).toDouble())),
                         m.captured(7)});
    }
    return words;
}

// The union of the boxes of the words above `limit` on one page: the header
// line.
static QRectF headerLine(const std::vector<PrintedWord>& words, int page, double limit, QString* text = nullptr)
{
    QRectF line;
    for (const PrintedWord& word : words) {
        // A word counts if its box ends at or above the limit. With a top margin of 54, a word
        // ending at 51 belongs to the header and an axis label ending at 70 does not.
        if (word.page != page || word.box.bottom() > limit)
            continue;
        // The first word sets the rectangle and the others extend it. It stays null if no word
        // qualifies, which a caller can test for.
        line = line.isNull() ? word.box : line.united(word.box);
        if (text)
            *text += (text->isEmpty() ? QString() : QStringLiteral(" ")) + word.text;
    }
    return line;
}

class PrintedHeader : public DisplayImaging {
protected:
    void SetUp() override
    {
        DisplayImaging::SetUp();
        // A fixed font and size make the measured heights and widths comparable between prints.
        tsl::UserDefaults::standard().setString("DejaVu Sans", "FontName");
        tsl::UserDefaults::standard().setFloat(12.0f, "FontSize");
        QPrinter& printer = ZEVODisplayImaging::sharedPrinter();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setPageOrientation(QPageLayout::Portrait);
        // The order is left, top, right, bottom. Equal side margins put the middle of the
        // printable area at the middle of the page, and the larger top margin leaves room for the
        // title.
        printer.setPageMargins(QMarginsF(36, 54, 36, 36), QPageLayout::Point);
    }

    // Prints through the script path into `name` and answers its words.
    std::vector<PrintedWord> print(const std::string& name)
    {
        QPrinter& printer = ZEVODisplayImaging::sharedPrinter();
        printer.setOutputFileName(QString::fromStdString(at(name)));
        EXPECT_TRUE(window->printDisplay(false));
        printer.setOutputFileName(QString());
        // Also stores the page size in the member page, so comparisons with its width must come
        // after a print.
        return printedWords(at(name), &page);
    }

    double topMargin() const
    {
        // Read anew on each call, because turning the page can change which margin is at the top.
        return ZEVODisplayImaging::sharedPrinter().pageLayout().paintRect(QPageLayout::Point).top();
    }

    QSizeF page;
};

TEST_F(PrintedHeader, EveryPageIsHeadedByTheTitleCentredAQuarterLineAboveThePrintableArea)
{
    struct Case {
        const char* title;
        QPageLayout::Orientation orientation;
    };
    // Six groups of W stand on each side of the middle word. Trimming the last space keeps the two
    // halves equally wide, so the word "Centre" lies exactly in the middle of the title.
    const QString side = QString(QStringLiteral("WWWWWWWWWW ")).repeated(6);
    const QString wide = side + QStringLiteral("Centre ") + side.trimmed();
    for (const Case& c :
         {Case {"Oscilloscope 1", QPageLayout::Portrait}, Case {"FFT Analyzer 2", QPageLayout::Landscape}}) {
        SCOPED_TRACE(c.title);
        window->setWindowTitle(QString::fromUtf8(c.title));
        // Set before the print and before the margin is read, since both depend on it.
        ZEVODisplayImaging::sharedPrinter().setPageOrientation(c.orientation);
        const std::vector<PrintedWord> words = print("header.pdf");
        const double margin = topMargin();
        QString text;
        const QRectF line = headerLine(words, 0, margin, &text);
        // The words are joined again with single spaces, so this also shows that nothing else is
        // printed in the top margin.
        EXPECT_EQ(text, QString::fromUtf8(c.title));
        EXPECT_NEAR(line.center().x(), page.width() / 2.0, 1.0);
        // The line stands wholly in the margin: its bottom (the font's
        // descent below the baseline) a quarter line above the printable area.
        EXPECT_LT(line.bottom(), margin);
        EXPECT_GT(line.top(), margin - 3.0 * line.height());
        for (const PrintedWord& word : words)
            EXPECT_EQ(word.page, 0) << "one page per print";
    }

    // pdftotext leaves out what lies off the page, so the wide title is
    // symmetric about its middle word: that word centred and the visible
    // rest reaching both edges show it overflows both sides alike.
    ZEVODisplayImaging::sharedPrinter().setPageOrientation(QPageLayout::Portrait);
    window->setWindowTitle(wide);
    const std::vector<PrintedWord> words = print("wide.pdf");
    const QRectF line = headerLine(words, 0, topMargin());
    const auto middle =
        std::find_if(words.begin(), words.end(), [](const PrintedWord& w) { return w.text == "Centre"; });
    ASSERT_NE(middle, words.end());
    EXPECT_NEAR(middle->box.center().x(), page.width() / 2.0, 1.0);
    // The text must come within 12 points of both edges, which a title cut or shrunk to the
    // printable area, with margins of 36, would not do.
    EXPECT_LT(line.left(), 12.0);
    EXPECT_GT(line.right(), page.width() - 12.0);
}

TEST_F(PrintedHeader, ANewFontSizeShowsInTheNextPrint)
{
    window->setWindowTitle(QStringLiteral("Spectrogram"));
    const QRectF small = headerLine(print("small.pdf"), 0, topMargin());
    ASSERT_FALSE(small.isNull());
    // Changed between two prints of the same window. A font kept from the first print would give a
    // ratio of 1 instead of 24.5 / 12, about 2.04.
    tsl::UserDefaults::standard().setFloat(24.5f, "FontSize");
    const QRectF large = headerLine(print("large.pdf"), 0, topMargin());
    ASSERT_FALSE(large.isNull());
    EXPECT_NEAR(large.height() / small.height(), 24.5 / 12.0, 0.1);
    EXPECT_NEAR(large.width() / small.width(), 24.5 / 12.0, 0.15);
    EXPECT_NEAR(large.center().x(), page.width() / 2.0, 1.0);
}
