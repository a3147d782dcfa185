// The Preferences window: its pages and their sizes, the Display page's
// table and controls, and what Apply, OK and Cancel do to the open tools
// and to user defaults.

#include "DisplayPrefsDoubles.h"

#include "ReadabilityCheck.h"
#include "SettingsFileStorage.h"
#include "TempDir.h"
#include "UserDefaults.h"
#include "ZEVOApplicationDefaults.h"
#include "ZEVOColorWell.h"
#include "ZEVODisplayElementModel.h"
#include "ZEVODisplayPrefsApply.h"
#include "ZEVODisplayPrefsPage.h"
#include "ZEVOGeneralPrefsPage.h"
#include "ZEVOPreferencesWindowController.h"
#include "ZEVOToolRegistry.h"
#include "ZVOPreferencesPane.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

using P = ZEVODisplayPrefs;
using W = ZEVOPreferencesWindowController;

// Components run from 0 to 1. Expected colours are built in device RGB so that they can be
// compared directly with those the page and the tools hold.
tsl::Color rgb(double r, double g, double b) { return tsl::Color::deviceRGB(r, g, b); }

// Runs a page switch and waits for the window to say it is done: on screen
// the page follows an animated resize.
bool switched(W& window, const std::function<bool()>& show)
{
    // The spy exists before show() is called, so a switch that finishes at once, inside the call,
    // is recorded too.
    QSignalSpy finished(&window, &W::pageSwitchFinished);
    if (!show())
        return false;
    // wait() sees only signals that come after it starts, so it is used just when none has arrived
    // yet. False after 20 seconds without one.
    return !finished.isEmpty() || finished.wait(20000);
}

// Gives each test a fresh window, a settings file of its own and two open tools that record what
// they are handed: one takes separate setter calls, the other has a plot view. User defaults are
// shared by the whole process, so the storage is swapped in before anything reads it and swapped
// out at the end.
class PreferencesWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The storage comes first: the defaults are registered on it, and the window loads its
        // values from it when it is made.
        useSettingsFile();
        ZEVOApplicationDefaults::registerDefaults(defaults());
        registry.addTool("Sample Meter", &meterKind, "", {});
        registry.addTool("Sample Plot", &plotKind, "", {});
        // Both tools are open before the window exists. A kind that made another type would leave
        // a null pointer here.
        meter = dynamic_cast<RecordingDisplayTool*>(registry.createModule("Sample Meter"));
        plot = dynamic_cast<RecordingPlotTool*>(registry.createModule("Sample Plot"));
        window = std::make_unique<W>();
        window->setModuleInstanceArrays(&registry);
        ZEVOPrefsChoosers choosers;
        // Replaces the colour dialog: notes the colour it was opened with and answers chosenColor,
        // where an empty optional means that the user cancelled. It captures the fixture, which
        // outlives the window.
        choosers.color = [this](const QColor& current, QWidget*) {
            offeredColor = current;
            return chosenColor;
        };
        choosers.font = [this](const QFont&, QWidget*) { return chosenFont; };
        window->setChoosers(choosers);
    }
    void TearDown() override
    {
        // The window goes while the registry and the settings file it works with are still there.
        // Only then does memory storage replace the file, so the shared defaults no longer point
        // into this test's directory.
        window.reset();
        tsl::UserDefaults::useStorageForTesting(std::make_unique<tsl::MemoryDefaultsStorage>());
    }
    void useSettingsFile()
    {
        tsl::UserDefaults::useStorageForTesting(std::make_unique<tsl::SettingsFileStorage>(settingsPath()));
    }
    std::string settingsPath() const { return dir / "Tessaline.conf"; }
    tsl::UserDefaults& defaults() { return tsl::UserDefaults::standard(); }
    ZEVODisplayPrefsPage& page() { return *window->displayPage(); }
    ZEVODisplayElementModel& table() { return *page().elementModel(); }
    QString cell(int row, int column) { return table().index(row, column).data().toString(); }
    void editThickness(int row, const QString& text)
    {
        // Edits through the model with the edit role, as a table's editor does. It requires the
        // edit to be accepted; refused texts are tried on the model directly.
        ASSERT_TRUE(table().setData(table().index(row, ZEVODisplayElementModel::ThicknessColumn), text, Qt::EditRole));
    }
    void enterThreshold(const QString& text)
    {
        // setText() does not emit editingFinished(), and the page takes the number on that signal,
        // so it is emitted by hand.
        page().thresholdField()->setText(text);
        emit page().thresholdField()->editingFinished();
    }

    tsl::test::TempDir dir;
    DisplayDoubleKind meterKind {"Sample Meter", DisplayDoubleKind::Make::Setters};
    // Twenty-five traces are more than the sixteen trace colours, so the tests can see the colours
    // start over.
    DisplayDoubleKind plotKind {"Sample Plot", DisplayDoubleKind::Make::Plot, 25};
    ZEVOToolRegistry registry;
    // Made by the registry; the fixture only looks at these two and never deletes them.
    RecordingDisplayTool* meter = nullptr;
    RecordingPlotTool* plot = nullptr;
    std::unique_ptr<W> window;
    // Empty until a test sets them, so a chooser opened unprepared acts as if cancelled.
    std::optional<QColor> chosenColor;
    std::optional<QFont> chosenFont;
    QColor offeredColor;
};

} // namespace

TEST_F(PreferencesWindow, TheTableNamesItsNineteenElementsWithTheirThicknesses)
{
    ASSERT_EQ(table().rowCount(), 19);
    EXPECT_EQ(cell(0, 0), "Grid");
    EXPECT_EQ(cell(1, 0), "Cursors");
    EXPECT_EQ(cell(2, 0), "Cursors");
    // Rows 0 to 2 are the grid and the two cursors, so row 3 is Trace 1 and row 18 is Trace 16.
    for (int row = 3; row < 19; ++row)
        EXPECT_EQ(cell(row, 0), QStringLiteral("Trace %1").arg(row - 2));
    EXPECT_EQ(table().headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "Display Element");
    EXPECT_EQ(table().headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "Element Thickness");
    EXPECT_EQ(table().headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), "Element Color");
    // The name column is fixed, while the thickness column can be edited.
    EXPECT_FALSE(table().flags(table().index(0, 0)) & Qt::ItemIsEditable);
    EXPECT_TRUE(table().flags(table().index(0, 1)) & Qt::ItemIsEditable);

    defaults().setFloat(0.5f, "GridWidthKey");
    defaults().setFloat(2.25f, "CursorWidthKey");
    defaults().setFloat(12.0f, "TraceWidthKey");
    // The values were written straight to user defaults, behind the window's back; this loads them
    // into the page.
    window->resetElementPrefs();
    EXPECT_EQ(cell(0, 1), "0.5");
    EXPECT_EQ(cell(1, 1), "2.2") << "%2.1f rounds half to even on 2.25";
    EXPECT_EQ(cell(18, 1), "12.0");
}

TEST_F(PreferencesWindow, OneEditSetsTheWidthOfEveryRowThatSharesIt)
{
    editThickness(9, "3.5"); // Trace 7
    for (int row = 3; row < 19; ++row)
        EXPECT_EQ(cell(row, 1), "3.5");
    EXPECT_EQ(cell(0, 1), "1.6") << "the grid keeps its own width";
    EXPECT_EQ(cell(1, 1), "1.6");
    editThickness(2, "0.8"); // the second cursor row
    EXPECT_EQ(cell(1, 1), "0.8");
    EXPECT_EQ(cell(2, 1), "0.8");

    // No positive finite width: nothing changes.
    for (const char* text : {"", "abc", "0", "-1", "inf", "nan"})
        EXPECT_FALSE(table().setData(table().index(0, 1), QString::fromLatin1(text), Qt::EditRole)) << text;
    // Still the default, after six refused texts.
    EXPECT_EQ(cell(0, 1), "1.6");

    window->applyButtonAction();
    EXPECT_EQ(meter->traceWidth, 3.5f);
    EXPECT_EQ(meter->cursorWidth, 0.8f);
    EXPECT_EQ(meter->gridWidth, 1.6f);
    // All 25 traces take the one width, including those past the sixteen the table lists.
    for (const RecordingPath& trace : plot->view.plot.traceList)
        EXPECT_EQ(trace.width, 3.5f);
    EXPECT_EQ(plot->view.plot.cursorList[1].width, 0.8f);
}

TEST_F(PreferencesWindow, AColourChosenForARowOrAWellLandsAtItsIndex)
{
    chosenColor = QColor(255, 128, 0);
    // Row and colour index are the same number: row 5 is Trace 3, whose default colour is yellow.
    page().colorClick(5); // Trace 3
    EXPECT_EQ(offeredColor, ZEVODisplayPrefsApply::toQColor(rgb(1, 1, 0))) << "the chooser opens on the row's colour";
    EXPECT_EQ(page().edited().colors[5], ZEVODisplayPrefsApply::fromQColor(QColor(255, 128, 0)));
    EXPECT_EQ(table().index(5, 2).data(Qt::EditRole).value<QColor>(), QColor(255, 128, 0));
    EXPECT_EQ(page().edited().colors[6], rgb(0, 1, 1)) << "only that row";

    // A double click on the row's swatch asks the same way.
    window->showDisplayPrefs();
    window->show();
    // The swatch's rectangle and the mouse events need a window that is laid out and on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QTableView* view = page().elementTable();
    const QRect swatch = view->visualRect(table().index(P::Cursor2, ZEVODisplayElementModel::ColorColumn));
    chosenColor = QColor(Qt::cyan);
    // An item view takes a double click only on the cell that was already pressed, so a plain
    // click on the same swatch comes first.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, swatch.center());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, swatch.center());
    EXPECT_EQ(ZEVODisplayPrefsApply::toQColor(page().edited().colors[P::Cursor2]), QColor(Qt::cyan));

    // Cancelled: nothing changes.
    chosenColor.reset();
    // With the chooser answering nothing, the grid keeps its default grey.
    page().colorClick(0);
    EXPECT_EQ(page().edited().colors[P::Grid], rgb(0.3, 0.3, 0.3));

    // Each well gets a different colour, so one that wrote to another's index would be noticed.
    const std::pair<std::size_t, QColor> wells[] = {{P::Background, Qt::white},
                                                    {P::Selection, Qt::red},
                                                    {P::Text, Qt::green},
                                                    {P::TextBackground, Qt::blue},
                                                    {P::CustomBar, Qt::magenta}};
    for (const auto& [index, colour] : wells) {
        chosenColor = colour;
        page().colorWell(index)->click();
        // The chosen colour has to land both in the edited settings and on the well itself.
        EXPECT_EQ(ZEVODisplayPrefsApply::toQColor(page().edited().colors[index]), colour) << index;
        EXPECT_EQ(page().colorWell(index)->color(), colour);
    }
}

TEST_F(PreferencesWindow, ApplyReachesEveryOpenToolAsEachKindTakesIt)
{
    // This second meter is made after the window was handed the registry, so Apply has to find the
    // tools open at that moment.
    auto* second = dynamic_cast<RecordingDisplayTool*>(registry.createModule("Sample Meter"));
    chosenFont = QFont(QStringLiteral("DejaVu Sans"), 15);
    page().fontButton()->click();
    // The button shows the family and the size with one decimal.
    EXPECT_EQ(page().fontButton()->text(), "DejaVu Sans - 15.0");
    window->applyButtonAction();

    for (RecordingDisplayTool* tool : {meter, second}) {
        // The list is compared as a whole, so order and number of calls both count: the widths and
        // decimation, the single colours, two cursor colours, sixteen trace colours and the font.
        // Any setter added to Apply needs a line here.
        EXPECT_EQ(tool->calls,
                  (std::vector<std::string> {"setGridWidth",
                                             "setCursorWidth",
                                             "setTrWidth",
                                             "setTraceDecimationType",
                                             "setTraceDecimationThreshold",
                                             "setBackgroundColor",
                                             "setSelectionColor",
                                             "setTextColor",
                                             "setTextBackgroundColor",
                                             "setGridColor",
                                             "setBarColorType",
                                             "setCustomBarColor",
                                             "setCursorColor",
                                             "setCursorColor",
                                             "setPrefColor",
                                             "setPrefColor",
                                             "setPrefColor",
                                             "setPrefColor",
                                             "setPrefColor",
                                             "setPrefColor",
                                             "setPrefColor",
                                             "setPrefColor",
                                             "setPrefColor",
                                             "setPrefColor",
                                             "setPrefColor",
                                             "setPrefColor",
                                             "setPrefColor",
                                             "setPrefColor",
                                             "setPrefColor",
                                             "setPrefColor",
                                             "setFont",
                                             "setNeedsDisplayFST"}));
        // Decimation type 1, threshold 3 and the colours below are the registered defaults, as
        // this test edits the font alone.
        EXPECT_EQ(tool->decimationType, 1u);
        EXPECT_EQ(tool->decimationThreshold, 3.0f);
        EXPECT_EQ(tool->colors["background"], rgb(0, 0, 0));
        EXPECT_EQ(tool->colors["selection"], rgb(0, 0.9, 0.9));
        EXPECT_EQ(tool->colors["text"], rgb(0, 1, 1));
        EXPECT_EQ(tool->colors["grid"], rgb(0.3, 0.3, 0.3));
        EXPECT_EQ(tool->colors["cursor0"], rgb(0, 0, 1));
        EXPECT_EQ(tool->colors["cursor1"], rgb(0.5, 0, 1));
        EXPECT_EQ(tool->colors["trace0"], rgb(1, 0, 0));
        EXPECT_EQ(tool->colors["trace15"], rgb(0, 1, 0.5)) << "trace 16 repeats trace 8";
        EXPECT_EQ(tool->barColorType, "Default");
        EXPECT_EQ(tool->font.family(), "DejaVu Sans");
        EXPECT_EQ(tool->font.pointSizeF(), 15.0);
        EXPECT_TRUE(tool->needsDisplay);
    }
}

TEST_F(PreferencesWindow, ALinePlotTakesEverySettingAndItsTracesWrapTheSixteenColours)
{
    defaults().setFloat(2.0f, "TraceWidthKey");
    defaults().setInteger(0, "TraceDecimationTypeKey");
    // Loads the two values just stored, so that Apply sends them along with the remaining
    // defaults.
    window->resetElementPrefs();
    window->applyButtonAction();

    const RecordingPlotView& view = plot->view;
    const RecordingLinePlot& line = view.plot;
    const auto q = [](const tsl::Color& c) { return ZEVODisplayPrefsApply::toQColor(c); };
    ASSERT_EQ(line.traceList.size(), 25u);
    const tsl::Color traceColors[8] = {rgb(1, 0, 0), rgb(0, 1, 0),       rgb(1, 1, 0),   rgb(0, 1, 1),
                                       rgb(1, 0, 1), rgb(0.5, 0.5, 0.5), rgb(0.5, 1, 0), rgb(0, 1, 0.5)};
    for (std::size_t i = 0; i < 25; ++i) {
        SCOPED_TRACE(i);
        // The first three colours belong to the grid and the cursors, and the trace colours repeat
        // after sixteen: trace 15 takes index 18, trace 16 returns to index 3 and trace 24 takes
        // index 11.
        EXPECT_EQ(ZEVODisplayPrefsApply::plotTraceColorIndex(i), 3 + i % 16);
        // The default trace colours themselves repeat after eight, hence the second remainder:
        // trace 17 gives 17 % 16 = 1, the second colour, green.
        EXPECT_EQ(line.traceList[i].color, q(traceColors[i % 16 % 8]));
        EXPECT_EQ(line.traceList[i].width, 2.0f);
    }
    EXPECT_EQ(line.cursorList[0].color, q(rgb(0, 0, 1)));
    EXPECT_EQ(line.cursorList[1].color, q(rgb(0.5, 0, 1)));
    EXPECT_EQ(line.cursorList[0].width, 1.6f);
    EXPECT_EQ(line.gridWidth, 1.6f);
    EXPECT_EQ(line.decimationType, 0);
    EXPECT_EQ(line.decimationThreshold, 3.0f);
    EXPECT_EQ(line.background, q(rgb(0, 0, 0)));
    EXPECT_EQ(line.grid, q(rgb(0.3, 0.3, 0.3)));
    // The outline has no setting of its own and takes the grid's colour.
    EXPECT_EQ(line.outline, q(rgb(0.3, 0.3, 0.3)));
    EXPECT_EQ(line.region.color, q(rgb(0, 0.9, 0.9)));
    EXPECT_EQ(view.background, q(rgb(0, 0, 0))) << "the plot view's own background is the text background";
    EXPECT_EQ(view.vertical.text, q(rgb(0, 1, 1)));
    // A QColor that was never assigned is invalid, which is how the recording view shows that a
    // setter was not called.
    EXPECT_FALSE(view.vertical.textBackground.isValid()) << "only the horizontal axis takes the text background";
    EXPECT_EQ(view.horizontal.textBackground, q(rgb(0, 0, 0)));
    EXPECT_EQ(view.horizontal.font.family(), "Helvetica");
    EXPECT_EQ(view.vertical.font.pointSizeF(), 12.0);
    // However many settings are applied, the view is redrawn once.
    EXPECT_EQ(view.redraws, 1);
}

TEST_F(PreferencesWindow, ApplyThenCancelLeavesTheToolsButRestoresTheStoredValues)
{
    editThickness(0, "4");
    page().decimationPopup()->setCurrentIndex(0);
    emit page().decimationPopup()->activated(0);
    enterThreshold("7.5");
    chosenColor = QColor(Qt::white);
    page().colorClick(P::Grid);
    window->applyButtonAction();
    // Cancel after Apply reloads the page from user defaults and does not touch the tools, so the
    // two now differ until the next Apply.
    window->cancelButtonAction();

    EXPECT_EQ(meter->gridWidth, 4.0f) << "the open tools keep what was applied";
    EXPECT_EQ(meter->decimationType, 0u);
    EXPECT_EQ(meter->decimationThreshold, 7.5f);
    EXPECT_EQ(meter->colors["grid"], ZEVODisplayPrefsApply::fromQColor(Qt::white));
    EXPECT_EQ(plot->view.plot.gridWidth, 4.0f);

    // Apply stored nothing, so reading the key still gives the registered 1.6 rather than the
    // applied 4.
    EXPECT_EQ(defaults().floatForKey("GridWidthKey"), 1.6f) << "only OK writes user defaults";
    EXPECT_EQ(defaults().floatForKey("TraceDecimationThresholdKey"), 3.0f);
    EXPECT_EQ(cell(0, 1), "1.6") << "the window shows the stored values again";
    EXPECT_EQ(page().decimationPopup()->currentIndex(), 1);
    EXPECT_EQ(page().thresholdField()->text(), "3");
    EXPECT_EQ(page().edited().colors[P::Grid], rgb(0.3, 0.3, 0.3));
}

TEST_F(PreferencesWindow, OkWritesEveryKeyToTheSettingsFile)
{
    // Rows 0, 1 and 10 stand for the grid, the cursors and the traces; three different widths show
    // that each goes to its own key.
    editThickness(0, "2.5");
    editThickness(1, "3");
    editThickness(10, "4");
    page().decimationPopup()->setCurrentIndex(0);
    emit page().decimationPopup()->activated(0);
    enterThreshold("2.5");
    // Every row gets its own colour, red rising and blue falling by a nineteenth each time: row 0
    // is (0, 0.5, 1). Colours stored under swapped keys would therefore not match.
    for (std::size_t row = 0; row < 19; ++row) {
        chosenColor = QColor::fromRgbF(float(row) / 19.0f, 0.5f, 1.0f - float(row) / 19.0f);
        page().colorClick(int(row));
    }
    chosenColor = QColor(10, 20, 30);
    for (std::size_t index : {P::Background, P::Text, P::TextBackground, P::Selection, P::CustomBar})
        page().colorWell(index)->click();
    page().barColorSegment(1)->click();
    chosenFont = QFont(QStringLiteral("DejaVu Serif"), 9);
    page().fontButton()->click();
    // A copy taken before OK, kept as the reference for what the file should hold.
    const ZEVODisplayPrefs edited = page().edited();
    window->okayButtonAction();
    EXPECT_EQ(meter->gridWidth, 2.5f) << "OK applies first";

    // A second storage object reads the same path afresh, so the checks see what is on disk and
    // not what user defaults hold in memory.
    tsl::SettingsFileStorage file(settingsPath());
    tsl::Dictionary stored;
    std::string error;
    ASSERT_TRUE(file.load(stored, error)) << error;
    EXPECT_EQ(stored["GridWidthKey"], tsl::Value(2.5f));
    EXPECT_EQ(stored["CursorWidthKey"], tsl::Value(3.0f));
    EXPECT_EQ(stored["TraceWidthKey"], tsl::Value(4.0f));
    EXPECT_EQ(stored["TraceDecimationTypeKey"], tsl::Value(0));
    EXPECT_EQ(stored["TraceDecimationThresholdKey"], tsl::Value(2.5f)) << "written as the float it is";
    EXPECT_EQ(stored["BarColorTypeKey"], tsl::Value("Custom"));
    EXPECT_EQ(stored["FontName"], tsl::Value("DejaVu Serif"));
    EXPECT_EQ(stored["FontSize"], tsl::Value(9.0f));
    for (std::size_t i = 0; i < P::kColorCount; ++i) {
        SCOPED_TRACE(P::colorKey(i));
        // Colours are stored as encoded data. The pointer is asserted because the next line
        // dereferences it.
        ASSERT_TRUE(stored[P::colorKey(i)].data());
        EXPECT_EQ(tsl::decodeColor(*stored[P::colorKey(i)].data()), edited.colors[i]);
    }
    // The number in a trace key is the colour index less two, so index 3 is TraceColor1Key and
    // index 18 is TraceColor16Key.
    EXPECT_EQ(P::colorKey(3), "TraceColor1Key");
    EXPECT_EQ(P::colorKey(18), "TraceColor16Key");
}

TEST_F(PreferencesWindow, AStoredThresholdOfTwoAndAHalfStaysTwoAndAHalf)
{
    defaults().setFloat(2.5f, "TraceDecimationThresholdKey");
    // The value then goes the whole way round: from defaults to the field's text, to the tool by
    // Apply and back to defaults by OK, without being cut to a whole number.
    window->resetElementPrefs();
    EXPECT_EQ(page().thresholdField()->text(), "2.5");
    EXPECT_EQ(page().edited().decimationThreshold, 2.5f);
    window->applyButtonAction();
    EXPECT_EQ(meter->decimationThreshold, 2.5f);
    window->okayButtonAction();
    // Compared as a stored object, so that its type is checked along with its value.
    EXPECT_EQ(defaults().objectForKey("TraceDecimationThresholdKey"), tsl::Value(2.5f));

    // A threshold that is no finite, non-negative number is refused.
    for (const char* text : {"", "x", "-1", "inf", "nan"}) {
        enterThreshold(QString::fromLatin1(text));
        EXPECT_EQ(page().edited().decimationThreshold, 2.5f) << text;
        // The field goes back to the last accepted number, so it never shows a text that the
        // settings do not hold.
        EXPECT_EQ(page().thresholdField()->text(), "2.5");
    }
}

TEST_F(PreferencesWindow, CustomBarColoursShowTheWellAndOkStoresCustom)
{
    ZEVOColorWell* well = page().colorWell(P::CustomBar);
    window->showDisplayPrefs();
    // isVisible() is true only when the window itself is shown; without this the hidden-well check
    // would pass for the wrong reason.
    window->show();
    EXPECT_TRUE(page().barColorSegment(0)->isChecked());
    EXPECT_FALSE(well->isVisible());
    page().barColorSegment(1)->click();
    EXPECT_TRUE(well->isVisible());
    EXPECT_EQ(page().edited().barColorType, "Custom");
    page().barColorSegment(0)->click();
    EXPECT_FALSE(well->isVisible());
    page().barColorSegment(1)->click();
    window->okayButtonAction();
    EXPECT_EQ(defaults().stringForKey("BarColorTypeKey"), "Custom");
    EXPECT_EQ(meter->barColorType, "Custom");

    // Loading "Custom" selects the second segment and shows the well.
    auto other = std::make_unique<W>();
    // This window is given no registry and no reset: it picks up the stored "Custom" when it is
    // made.
    other->showDisplayPrefs();
    other->show();
    EXPECT_TRUE(other->displayPage()->barColorSegment(1)->isChecked());
    EXPECT_TRUE(other->displayPage()->colorWell(P::CustomBar)->isVisible());
}

namespace {

// Equal smallest and largest sizes make this page one that cannot be resized, which the window
// must reflect in its limits and its resize grip.
class FixedPane : public ZVOPreferencesPane {
public:
    FixedPane()
    {
        // Made without a parent; the window takes the page in while it uses it and gives it back
        // parentless.
        auto* view = new QWidget;
        view->setObjectName(QStringLiteral("FixedPage"));
        setPreferencesView(view);
    }
    QSize minSize() const override { return {655, 477}; }
    QSize maxSize() const override { return {655, 477}; }
};

} // namespace

TEST_F(PreferencesWindow, EachPageSetsTheSizeLimitsAndTheTopLeftCornerStays)
{
    auto pane = ZVOPreferencesPane::load<FixedPane>();
    // The identifier is the key by which showPrefsPane() and toolbarItem() find the page later;
    // the label is only the button's text.
    pane->setIdentifier("Dual FFT Analyzer");
    pane->setLabel("Dual FFT");
    window->addPreferencesPane(pane.get());
    window->show();
    window->move(120, 90);
    // Taken after the move and compared after each switch: the window may grow or shrink only to
    // the right and downwards.
    const QPoint corner = window->pos();

    EXPECT_EQ(window->selectedItemIdentifier(), W::kGeneralItem) << "the window opens on General";
    EXPECT_EQ(window->contentView()->size(), QSize(490, 348));
    // Smallest and largest are the same on General, so the size is fixed and no grip is shown.
    EXPECT_EQ(window->contentView()->minimumSize(), QSize(490, 348));
    EXPECT_EQ(window->contentView()->maximumSize(), QSize(490, 348));
    EXPECT_FALSE(window->resizeGripShown());

    ASSERT_TRUE(switched(*window, [&] { return window->showPrefsPane(W::kDisplayItem); }));
    EXPECT_EQ(window->shownPage(), window->displayPage());
    EXPECT_EQ(window->contentView()->minimumSize(), QSize(498, 384));
    EXPECT_EQ(window->contentView()->maximumSize(), QSize(2000, 2000));
    // The Display page has a real range, so its size is checked only against the lower limit.
    EXPECT_GE(window->contentView()->width(), 498);
    EXPECT_GE(window->contentView()->height(), 384);
    EXPECT_TRUE(window->resizeGripShown());
    EXPECT_EQ(window->pos(), corner);
    EXPECT_TRUE(window->toolbarItem(W::kDisplayItem)->isChecked());

    ASSERT_TRUE(switched(*window, [&] { return window->showPrefsPane("Dual FFT Analyzer"); }));
    EXPECT_EQ(window->shownPage(), pane->preferencesView());
    EXPECT_EQ(window->contentView()->size(), QSize(655, 477));
    EXPECT_FALSE(window->resizeGripShown());
    EXPECT_EQ(window->pos(), corner);

    ASSERT_TRUE(switched(*window, [&] { return window->showPrefsPane(W::kGeneralItem); }));
    EXPECT_EQ(window->contentView()->size(), QSize(490, 348));
    EXPECT_EQ(window->pos(), corner);
    // An unknown identifier is answered with false and leaves the current page selected. It is
    // called without switched(), as no switch would finish.
    EXPECT_FALSE(window->showPrefsPane("No Such Page"));
    EXPECT_EQ(window->selectedItemIdentifier(), W::kGeneralItem);
}

// A page narrower than the row of page buttons widens the window to the
// row, so that no button hides behind the toolbar's overflow.
TEST_F(PreferencesWindow, ASmallPageKeepsEveryPageButtonInSight)
{
    // Inherits the view and changes the two sizes alone, to ones far narrower than the row of
    // buttons.
    class SmallPane : public FixedPane {
    public:
        QSize minSize() const override { return {120, 80}; }
        QSize maxSize() const override { return {120, 80}; }
    };
    // The window is handed plain pointers, so this vector keeps the panes alive while it uses
    // them.
    std::vector<std::unique_ptr<ZVOPreferencesPane>> panes;
    for (const char* kind : {"Signal Generator", "Sound Level Meter", "Octave Band Analyzer", "FFT Analyzer"}) {
        panes.push_back(ZVOPreferencesPane::load<SmallPane>());
        panes.back()->setIdentifier(kind);
        panes.back()->setLabel(kind);
        window->addPreferencesPane(panes.back().get());
    }
    window->show();
    ASSERT_TRUE(switched(*window, [&] { return window->showPrefsPane("Signal Generator"); }));
    // Lets pending layout and resize events run before the sizes are read.
    QApplication::processEvents();
    EXPECT_GE(window->width(), window->toolbar()->sizeHint().width());
    EXPECT_GE(window->contentView()->width(), 120);
    // Only the width gives way to the toolbar; the height stays at the page's 80.
    EXPECT_EQ(window->contentView()->height(), 80);
}

TEST_F(PreferencesWindow, AToolPageGetsAToolbarItemTippedWithItsKind)
{
    // A null pane is ignored, which the unchanged list of two items shows.
    window->addPreferencesPane(nullptr);
    EXPECT_EQ(window->defaultItemIdentifiers(), (std::vector<std::string> {W::kGeneralItem, W::kDisplayItem}));

    auto pane = ZVOPreferencesPane::load<FixedPane>();
    pane->setIdentifier("Dual FFT Analyzer");
    pane->setLabel("Dual FFT");
    window->addPreferencesPane(pane.get());
    // Adding the same pane again must leave one item, both in the identifiers and among the
    // toolbar's actions.
    window->addPreferencesPane(pane.get());
    QAction* item = window->toolbarItem("Dual FFT Analyzer");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->toolTip(), "Dual FFT Analyzer Preferences");
    EXPECT_EQ(item->text(), "Dual FFT");
    EXPECT_EQ(window->toolbarItem(W::kGeneralItem)->toolTip(), "View General Preferences");
    EXPECT_EQ(window->toolbarItem(W::kDisplayItem)->toolTip(), "View Display Preferences");
    EXPECT_EQ(window->toolbarItem(W::kDisplayItem)->text(), "Display");
    EXPECT_EQ(window->defaultItemIdentifiers(),
              (std::vector<std::string> {W::kGeneralItem, W::kDisplayItem, "Dual FFT Analyzer"}))
        << "a page is added once";
    EXPECT_EQ(window->allowedItemIdentifiers().size(), 6u);
    EXPECT_EQ(window->toolbar()->actions().size(), 3);

    // Clicking the item shows its page.
    item->trigger();
    // The window was never shown, so the switch is not animated and the page can be checked
    // straight away.
    EXPECT_EQ(window->shownPage(), pane->preferencesView());

    // The window hands the page back to its pane when it goes.
    QPointer<QWidget> view = pane->preferencesView();
    window.reset();
    ASSERT_FALSE(view.isNull());
    EXPECT_EQ(view->parentWidget(), nullptr);
}

TEST_F(PreferencesWindow, TheGeneralPageWritesItsKeysAtOnce)
{
    ZEVOGeneralPrefsPage& general = *window->generalPage();
    EXPECT_EQ(general.startDevicePopup()->currentIndex(), 0);
    EXPECT_TRUE(general.checkForUpdatesButton()->isChecked());
    general.startDevicePopup()->setCurrentIndex(2);
    // The page acts on activated(), which setCurrentIndex() does not emit.
    emit general.startDevicePopup()->activated(2);
    general.checkForUpdatesButton()->click();
    // Read back without pressing OK or Apply, unlike the Display page's settings, which wait for
    // OK.
    EXPECT_EQ(defaults().integerForKey(ZEVOModuleStartDeviceKey), 2);
    // The box starts checked, so one click clears it, and the choice is stored as the text "NO"
    // rather than as a boolean.
    EXPECT_EQ(defaults().stringForKey("CheckForUpdatesAtLaunchKey"), "NO");
}

TEST_F(PreferencesWindow, BothPagesReadAtTheirDefaultSizes)
{
    window->showGeneralPrefs();
    // Compared with an empty list instead of testing for emptiness, so that a failure prints the
    // problems found.
    EXPECT_EQ(tsl::test::readabilityProblemsWhenShown(window.get()), std::vector<std::string> {});
    ASSERT_TRUE(switched(*window, [&] { return window->showPrefsPane(W::kDisplayItem); }));
    EXPECT_EQ(tsl::test::readabilityProblemsWhenShown(window.get()), std::vector<std::string> {});
    // The smallest size the user can give the Display page reads too.
    window->resize(window->minimumSize());
    // Confirms that the window's minimum leaves the content exactly the page's smallest size, so
    // the check after it covers the tightest case.
    EXPECT_EQ(window->contentView()->size(), W::kDisplayMinSize);
    EXPECT_EQ(tsl::test::readabilityProblemsWhenShown(window.get()), std::vector<std::string> {});
}

// On screen a switch resizes the window first, with an empty content that
// is readable at every size, and then shows the page; the signal says when.
// A switch asked for during another ends on the later page, with one signal.
TEST_F(PreferencesWindow, ThePageSwitchAnimatesAnEmptyContentAndSaysWhenItIsDone)
{
    // Long enough to be seen part of the way on a loaded machine.
    window->setPageSwitchDuration(2000);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    window->move(100, 80);
    const QPoint corner = window->pos();
    const QSize start = window->size();
    // Made before the switch starts, so its count covers the whole of it.
    QSignalSpy finished(window.get(), &W::pageSwitchFinished);

    window->showDisplayPrefs();
    EXPECT_TRUE(window->isSwitchingPages());
    EXPECT_NE(window->shownPage(), window->displayPage()) << "no page while the size moves";
    // The toolbar goes on marking the old page until the new one is shown.
    EXPECT_TRUE(window->toolbarItem(W::kGeneralItem)->isChecked());
    // Part of the way: the window has moved from its first size and still
    // reads, its corner kept.
    QElapsedTimer clock;
    clock.start();
    // Ends at the first change of size, when the switch is over, or after 20 seconds, so a stalled
    // animation cannot hang the test.
    while (window->isSwitchingPages() && window->size() == start && clock.elapsed() < 20000)
        QTest::qWait(5);
    // A slow machine may finish the switch before this is reached; the checks made part of the way
    // are then skipped, not failed.
    if (window->isSwitchingPages()) {
        EXPECT_EQ(tsl::test::readabilityProblemsWhenShown(window.get()), std::vector<std::string> {});
        EXPECT_EQ(window->pos(), corner);
    }
    // The signal may have come during the loop, in which case waiting for another would time out.
    ASSERT_TRUE(!finished.isEmpty() || finished.wait(20000));
    EXPECT_FALSE(window->isSwitchingPages());
    EXPECT_EQ(window->shownPage(), window->displayPage());
    EXPECT_TRUE(window->toolbarItem(W::kDisplayItem)->isChecked());
    EXPECT_EQ(window->pos(), corner);
    EXPECT_EQ(tsl::test::readabilityProblemsWhenShown(window.get()), std::vector<std::string> {});

    // Empties the spy so that the count below covers only the next two requests.
    finished.clear();
    window->showGeneralPrefs();
    // The second request must come while the first is still moving, or the test would not show one
    // switch replacing another.
    ASSERT_TRUE(window->isSwitchingPages());
    window->showDisplayPrefs();
    ASSERT_TRUE(!finished.isEmpty() || finished.wait(20000));
    EXPECT_EQ(finished.count(), 1) << "the first switch never finished";
    EXPECT_EQ(window->shownPage(), window->displayPage());
    // The size limits must also be those of the later page, not of General, whose switch was
    // dropped.
    EXPECT_EQ(window->contentView()->minimumSize(), W::kDisplayMinSize);
    EXPECT_TRUE(window->toolbarItem(W::kDisplayItem)->isChecked());
}
