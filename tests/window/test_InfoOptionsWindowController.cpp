// The read-out options: the four row layouts and what choosing one keeps,
// the archive as plistutil reads it and as it decodes, the ticks table, and
// the tool window's options button with its archived options.
#include "InfoOptionsTableModel.h"
#include "InfoOptionsWindowController.h"
#include "WindowFixture.h"

#include "KeyedArchiver.h"
#include "KeyedUnarchiver.h"

#include <QAbstractButton>
#include <QDialog>
#include <QFile>
#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>

using namespace tsl::test;

namespace {

using Options = InfoOptionsWindowController;

// Reads all kMaxRows rows, not just the numSignalMeasurements() in use, so a tick on a row that
// the present layout does not have still appears in the set.
std::set<std::size_t> shownRows(const Options& options)
{
    std::set<std::size_t> rows;
    for (std::size_t r = 0; r < Options::kMaxRows; ++r)
        if (options.showMeasurementAtIndex(r))
            rows.insert(r);
    return rows;
}

// Like shownRows(), but for the dB flags, and likewise over rows beyond the present layout.
std::set<std::size_t> dBRows(const Options& options)
{
    std::set<std::size_t> rows;
    for (std::size_t r = 0; r < Options::kMaxRows; ++r)
        if (options.showdBValueAtIndex(r))
            rows.insert(r);
    return rows;
}

// Counts the callbacks, so a test can tell one notification from none or from a repeated one.
struct Recorder : InfoOptionsParent {
    int changes = 0;
    int closes = 0;
    void infoOptionsChanged() override { ++changes; }
    void infoWindowClosed() override { ++closes; }
};

TEST(InfoOptions, NewOptionsShowTheStatisticsWithTheirDefaults)
{
    const Options options;
    EXPECT_EQ(options.analyzerType(), 0u);
    EXPECT_EQ(options.numSignalMeasurements(), 9u);
    // Rows 11, 12 and 16 lie beyond the nine rows of type 0. Their ticks are there from the start
    // and take effect when a layout with more rows is chosen.
    EXPECT_EQ(shownRows(options), (std::set<std::size_t> {0, 4, 11, 12, 16}));
    EXPECT_TRUE(dBRows(options).empty());
    EXPECT_EQ(options.measurementLabelAtIndex(8), "Variance (unbiased)");
    EXPECT_EQ(options.measurementPrefixAtIndex(5), "Crest Factor: ");
    EXPECT_EQ(options.measurementSuffixAtIndex(3), " pk-pk");
    // Beyond the layout's rows: no text rather than a stray one.
    EXPECT_EQ(options.measurementLabelAtIndex(9), "");
    EXPECT_EQ(Options::dBString(true), "");
    EXPECT_EQ(Options::dBString(false), "dB");
}

TEST(InfoOptions, EachLayoutInstallsItsRows)
{
    struct Case {
        std::uint32_t type;
        std::uint32_t rows;
        std::size_t row;
        const char* label;
        const char* prefix;
        const char* suffix;
    };
    // A row index has a meaning only together with its type: "Sample Rate (Fs)" is row 9 in type 1
    // but row 0 in type 3. Code that keeps an index across a change of type would point at another
    // measurement.
    const Case cases[] = {
        {0, 9, 4, "RMS Level", "", " rms"},
        {1, 21, 9, "Sample Rate (Fs)", "Fs:", "Hz"},
        {1, 21, 12, "FFT Length", "FFT Size:", ""},
        {1, 21, 20, "THD+N", "THD+N:", "%"},
        {2, 4, 3, "Equivalent Level", "Leq:", ""},
        {3, 9, 0, "Sample Rate (Fs)", "Fs:", "Hz"},
        {3, 9, 8, "Harmonic Cursor Values", "Harmonics:", ""},
    };
    for (const Case& c : cases) {
        // New options for each case, so texts left by one layout cannot satisfy the check of the
        // next.
        Options options;
        options.setAnalyzerType(c.type);
        EXPECT_EQ(options.numSignalMeasurements(), c.rows) << c.type;
        EXPECT_EQ(options.measurementLabelAtIndex(c.row), c.label) << c.type;
        EXPECT_EQ(options.measurementPrefixAtIndex(c.row), c.prefix) << c.type;
        EXPECT_EQ(options.measurementSuffixAtIndex(c.row), c.suffix) << c.type;
    }
}

TEST(InfoOptions, ChoosingALayoutKeepsOrResetsTheTicks)
{
    Options fft;
    fft.setShowMeasurement(true, 6);
    fft.setShowdBValue(true, 4);
    fft.setShowMeasurement(false, 0);
    fft.setAnalyzerType(1);
    // The ticks made before stay; harmonics, SNR in dB and THD+N in dB join.
    EXPECT_EQ(shownRows(fft), (std::set<std::size_t> {4, 6, 11, 12, 16, 17}));
    EXPECT_EQ(dBRows(fft), (std::set<std::size_t> {4, 18, 20}));

    Options level;
    level.setAnalyzerType(2);
    // Type 2 also adds to what is there: rows 0 to 3 are ticked, both shown and in dB, while the
    // default ticks on 4, 11, 12 and 16 remain, although this layout has only four rows.
    EXPECT_EQ(shownRows(level), (std::set<std::size_t> {0, 1, 2, 3, 4, 11, 12, 16}));
    EXPECT_EQ(dBRows(level), (std::set<std::size_t> {0, 1, 2, 3}));

    Options parameters;
    parameters.setShowdBValue(true, 0);
    parameters.setAnalyzerType(3);
    // Type 3 replaces the ticks instead of adding to them: the defaults 0, 11, 12 and 16 are gone,
    // and so is the dB flag set on row 0 just before.
    EXPECT_EQ(shownRows(parameters), (std::set<std::size_t> {2, 3, 4, 7, 8}));
    EXPECT_TRUE(dBRows(parameters).empty());

    // An unknown type is stored and changes nothing else.
    Options other;
    other.setAnalyzerType(7);
    EXPECT_EQ(other.analyzerType(), 7u);
    EXPECT_EQ(other.numSignalMeasurements(), 9u);
    EXPECT_EQ(shownRows(other), (std::set<std::size_t> {0, 4, 11, 12, 16}));
}

TEST(InfoOptions, RowsOutsideTheTwentyOneAreIgnored)
{
    Options options;
    // The last valid index is 20, so 21 is the first one refused. A refused write is dropped
    // silently, and reading such a row gives false.
    options.setShowMeasurement(true, 25);
    options.setShowdBValue(true, 21);
    EXPECT_FALSE(options.showMeasurementAtIndex(25));
    EXPECT_FALSE(options.showdBValueAtIndex(21));
    // The dropped writes have not landed on some valid row either.
    EXPECT_EQ(shownRows(options), (std::set<std::size_t> {0, 4, 11, 12, 16}));
    // A count that is too large is cut to 21, not refused.
    options.setNumSignalMeasurements(40);
    EXPECT_EQ(options.numSignalMeasurements(), 21u);

    // Copies take only the rows in use.
    Options::Flags all;
    all.fill(true);
    // With three rows in use, only flags 0 to 2 are copied from the array; the later rows keep
    // their false although the array holds true for them.
    options.setNumSignalMeasurements(3);
    options.setShowdBValue(all);
    EXPECT_EQ(dBRows(options), (std::set<std::size_t> {0, 1, 2}));
}

// The key "options" must match the one given to decodeOwnedObject() in the tests below.
tsl::Data archived(const Options& options)
{
    tsl::KeyedArchiver archiver;
    archiver.encodeObject("options", &options);
    return archiver.encodedData();
}

TEST(InfoOptions, ArchiveAsPlistutilReadsIt)
{
    Options options;
    options.setAnalyzerType(1);
    // Rows 19 and 11 are chosen as opposites: the dB flag of 19 is archived, that of 11 is not.
    options.setShowMeasurement(true, 19);
    options.setShowdBValue(true, 19);
    options.setShowdBValue(true, 11);
    QTemporaryDir folder;
    const QString file = folder.filePath("options.plist");
    {
        // The file object lives in its own scope so that it is flushed and closed before plistutil
        // opens the file.
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        const tsl::Data data = archived(options);
        out.write(reinterpret_cast<const char*>(data.data()), qint64(data.size()));
    }
    QProcess plistutil;
    plistutil.start("plistutil", {"-i", file, "-f", "xml"});
    // This is also where the test fails if plistutil is not installed, since waitForFinished()
    // returns false for a process that did not start.
    ASSERT_TRUE(plistutil.waitForFinished(10000));
    const QString xml = QString::fromUtf8(plistutil.readAllStandardOutput());
    // Finds the first key of that name and returns the element after it. A boolean is its own tag,
    // such as "<true/>"; for <integer>21</integer> the text between the tags, "21", is returned.
    // An absent key gives "<missing>", so the failed comparison says what went wrong.
    const auto valueOf = [&](const char* key) {
        const qsizetype at = xml.indexOf(QStringLiteral("<key>%1</key>").arg(key));
        if (at < 0)
            return QStringLiteral("<missing>");
        const qsizetype open = xml.indexOf('<', xml.indexOf("</key>", at) + 6);
        const qsizetype close = xml.indexOf('>', open);
        QString tag = xml.mid(open, close - open + 1);
        if (tag == "<integer>")
            tag = xml.mid(close + 1, xml.indexOf('<', close) - close - 1);
        return tag;
    };
    EXPECT_EQ(valueOf("ZEVOAnalyzerTypeInfoKey"), "1");
    EXPECT_EQ(valueOf("ZEVONumSignalMeasurementsInfoKey"), "21");
    EXPECT_EQ(valueOf("ZEVOPeakAbsInfoKey"), "<true/>");
    EXPECT_EQ(valueOf("ZEVOPeakMaxInfoKey"), "<false/>");
    EXPECT_EQ(valueOf("ZEVOInfoShowHarmonicsKey"), "<true/>");
    EXPECT_EQ(valueOf("ZEVOInfoShowTHDKey"), "<true/>");
    EXPECT_EQ(valueOf("ZEVOInfoShowTHDdBKey"), "<true/>");
    EXPECT_EQ(valueOf("ZEVOInfoShowTHDNdBKey"), "<true/>");
    // The parameters' dB flags and SNR's are not archived.
    EXPECT_LT(xml.indexOf("SNRdB"), 0);

    tsl::KeyedUnarchiver unarchiver(archived(options));
    const auto decoded = unarchiver.decodeOwnedObject<Options>("options");
    EXPECT_EQ(decoded->analyzerType(), 1u);
    EXPECT_EQ(decoded->numSignalMeasurements(), 21u);
    EXPECT_EQ(shownRows(*decoded), shownRows(options));
    // Four dB flags were set before archiving: 18 and 20 by type 1, 11 and 19 by hand. Only 19 and
    // 20 come back, as the other two have no key in the archive.
    EXPECT_EQ(dBRows(*decoded), (std::set<std::size_t> {19, 20}));
    // Type 0 texts until the type is applied again.
    EXPECT_EQ(decoded->measurementLabelAtIndex(4), "RMS Level");
    // The count is already 21 here, but the type 0 texts end at row 8, so later rows have an empty
    // label.
    EXPECT_EQ(decoded->measurementLabelAtIndex(12), "");
    decoded->setAnalyzerType(decoded->analyzerType());
    EXPECT_EQ(decoded->measurementLabelAtIndex(12), "FFT Length");
}

TEST(InfoOptions, ADamagedRowCountIsHeldToTheRowsThereAre)
{
    // Encodes under the class name of the real options, so the unarchiver creates those from
    // hand-written values. It is only ever written, hence the empty decode().
    struct Hand : tsl::Archivable {
        std::string archiveClassName() const override { return Options::kArchiveClassName; }
        void encode(tsl::KeyedArchiver& archiver) const override
        {
            archiver.encodeInt32("ZEVOAnalyzerTypeInfoKey", 1);
            archiver.encodeInt32("ZEVONumSignalMeasurementsInfoKey", -5);
        }
        void decode(tsl::KeyedUnarchiver&) override {}
    } hand;
    tsl::KeyedArchiver archiver;
    archiver.encodeObject("options", &hand);
    tsl::KeyedUnarchiver unarchiver(archiver.encodedData());
    const auto decoded = unarchiver.decodeOwnedObject<Options>("options");
    // A negative count becomes the full 21, not 0, the same limit that a count of 40 meets in the
    // setter.
    EXPECT_EQ(decoded->numSignalMeasurements(), 21u);
    EXPECT_EQ(decoded->measurementLabelAtIndex(20), "");
}

TEST(InfoOptions, TicksInTheTable)
{
    Options options;
    options.setAnalyzerType(1);
    Recorder parent;
    int marks = 0;
    options.setProjectChangedHook([&] { ++marks; });
    InfoOptionsTableModel model(&options, nullptr);
    ASSERT_EQ(model.rowCount(), 21);
    // Column 0 holds the show tick, column 1 the label and column 2 the dB tick.
    EXPECT_EQ(model.data(model.index(4, 1), Qt::DisplayRole).toString(), "RMS Level");
    EXPECT_EQ(model.data(model.index(4, 0), Qt::CheckStateRole).toInt(), Qt::Checked);

    // Without a parent the tick still counts as a change of the project.
    EXPECT_TRUE(model.setData(model.index(5, 0), Qt::Checked, Qt::CheckStateRole));
    EXPECT_TRUE(options.showMeasurementAtIndex(5));
    EXPECT_EQ(marks, 1);
    options.setParent(&parent);
    EXPECT_TRUE(model.setData(model.index(7, 2), Qt::Checked, Qt::CheckStateRole));
    EXPECT_TRUE(options.showdBValueAtIndex(7));
    // One change against two marks: the first tick was made before the parent was set, so only the
    // project hook heard of it.
    EXPECT_EQ(parent.changes, 1);
    EXPECT_EQ(marks, 2);

    // dB boxes: none for the peak maximum and minimum and the parameters;
    // SNR's shows its state but is fixed.
    struct Case {
        int row;
        bool visible;
        bool editable;
    };
    for (const Case c : {Case {0, true, true}, Case {1, false, false}, Case {2, false, false}, Case {9, false, false},
                         Case {17, false, false}, Case {18, true, false}, Case {19, true, true}}) {
        const QModelIndex cell = model.index(c.row, 2);
        // An invalid variant for the check state means that Qt draws no box in the cell, whereas a
        // valid state without the checkable flag gives a box the user cannot change.
        EXPECT_EQ(model.data(cell, Qt::CheckStateRole).isValid(), c.visible) << c.row;
        EXPECT_EQ(bool(model.flags(cell) & Qt::ItemIsUserCheckable), c.editable) << c.row;
    }
    // Type 1 ticked this flag when it was chosen above.
    EXPECT_EQ(model.data(model.index(18, 2), Qt::CheckStateRole).toInt(), Qt::Checked);
    // A refused edit must return false, leave the flag alone and not mark the project as changed,
    // so marks stays at 2.
    EXPECT_FALSE(model.setData(model.index(18, 2), Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_TRUE(options.showdBValueAtIndex(18));
    EXPECT_EQ(marks, 2);
    // The label column is no tick.
    EXPECT_FALSE(model.setData(model.index(3, 1), Qt::Checked, Qt::CheckStateRole));
}

TEST(InfoOptions, WindowIsTitledAfterItsToolAndReportsItsClose)
{
    Options options;
    options.setAnalyzerType(1);
    Recorder parent;
    options.setParent(&parent);
    options.showWindow("FFT Analyzer 1");
    ASSERT_NE(options.infoSetupWindow(), nullptr);
    EXPECT_EQ(options.infoSetupWindow()->windowTitle(), "FFT Analyzer 1 Info");
    EXPECT_EQ(options.infoTableView()->model()->rowCount(), 21);
    EXPECT_TRUE(options.isWindowVisible());
    // Closing the window itself, as a user would, must reach the parent exactly once.
    options.infoSetupWindow()->close();
    EXPECT_FALSE(options.isWindowVisible());
    EXPECT_EQ(parent.closes, 1);
}

class ToolInfoOptions : public WindowFixture {
protected:
    // The controller is made here, after the base set-up and plug(), so that the tests can begin
    // with makeWindow().
    void SetUp() override
    {
        WindowFixture::SetUp();
        plug("Options", 2, 0);
        makeController();
    }
};

TEST_F(ToolInfoOptions, ButtonOpensAndClosesTheOptionsWindow)
{
    TestToolWindow* window = makeWindow("Scope A");
    window->showWindow(nullptr);
    QAbstractButton* button = window->openInfoSetupButton();
    ASSERT_NE(button, nullptr);
    // setChecked() emits toggled() but not clicked(), so the options window has to follow the
    // button's state, not a mouse click.
    button->setChecked(true);
    InfoOptionsWindowController& options = window->infoSetupWindowController();
    ASSERT_TRUE(options.isWindowVisible());
    EXPECT_EQ(options.infoSetupWindow()->windowTitle(), "Scope A Info");
    // The tool window is itself the parent of its options, which is how it can learn that they
    // were closed and release the button.
    EXPECT_EQ(options.parent(), static_cast<InfoOptionsParent*>(window));
    // The user closes the options window: the button goes off.
    options.infoSetupWindow()->close();
    EXPECT_FALSE(button->isChecked());
    button->setChecked(true);
    button->setChecked(false);
    EXPECT_FALSE(options.isWindowVisible());
    // Other senders are ignored.
    window->showInfoSetupWindow(window);
    // The window passed itself as the sender, not its button, so the options stay closed.
    EXPECT_FALSE(options.isWindowVisible());
}

TEST_F(ToolInfoOptions, ARestoredWindowTakesItsArchivedTicks)
{
    TestToolWindow* window = makeWindow("Saved");
    InfoOptionsWindowController& options = window->infoSetupWindowController();
    // The type comes first because choosing it changes ticks too; the three edits after it then
    // stand as made.
    options.setAnalyzerType(1);
    options.setShowMeasurement(false, 0);
    options.setShowMeasurement(true, 8);
    options.setShowdBValue(true, 6);
    tsl::KeyedArchiver archiver;
    archiver.encodeObject("tool", static_cast<const tsl::Archivable*>(window));
    const tsl::Data data = archiver.encodedData();

    tsl::KeyedUnarchiver unarchiver(data);
    // adopt() takes over the decoded window and gives back a plain pointer for the rest of the
    // test.
    TestToolWindow* restored = adopt(unarchiver.decodeOwnedObject<TestToolWindow>("tool"));
    restored->showWindow(nullptr);
    const InfoOptionsWindowController& taken = restored->infoSetupWindowController();
    EXPECT_EQ(taken.analyzerType(), 1u);
    EXPECT_EQ(taken.numSignalMeasurements(), 21u);
    // Unlike options decoded on their own, those of a restored tool window already have the texts
    // of their type: row 19 does not exist in type 0.
    EXPECT_EQ(taken.measurementLabelAtIndex(19), "THD");
    EXPECT_EQ(shownRows(taken), shownRows(options));
    // Row 6 was ticked by hand and row 20 by type 1. Type 1 also ticked row 18, but that flag is
    // not archived, and restoring the window does not bring it back.
    EXPECT_EQ(dBRows(taken), (std::set<std::size_t> {6, 20}));
}

} // namespace
