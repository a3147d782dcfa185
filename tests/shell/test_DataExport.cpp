// Capture and export of all tools: the folder tree of kinds and tools, the
// names the files take, the export panel, and what a failure reports.

#include "ShellFixture.h"

#include "UIStrings.h"
#include "ZEVODataChannel.h"
#include "ZEVODataExport.h"
#include "ZEVODualFFTDataChannel.h"
#include "ZEVOExportFileNames.h"
#include "ZEVOProjectWindow.h"
#include "ZVODataChannelCore.h"
#include "ZVOLiveModuleCore.h"

#include <QAction>
#include <QDir>
#include <QFile>

#include <algorithm>

namespace {

class DataExport : public ShellFixture {
protected:
    // Makes a meter with one data channel for each label. Its armed state decides whether capture
    // and export include it.
    ZEVOPlugIn* meter(const QStringList& labels, bool armed = true)
    {
        ZEVOPlugIn* tool = create("Test Meter");
        asObject(tool)->setProperty("channelLabels", labels);
        asObject(tool)->setProperty("armed", armed);
        return tool;
    }
    ZEVODataExport& exporter() { return delegate->dataExport(); }
    // The names in a folder in code-point order, joined by "|"; "?" when
    // it does not exist.
    std::string entries(const std::string& folder) const
    {
        const QDir d(QString::fromStdString(path(folder)));
        if (!d.exists())
            return "?";
        // Hidden entries are listed too, so a file whose name kept its leading dot would show up.
        // Sorting is left to QStringList::sort, which compares by character code and gives the
        // same order on every machine: space, then "-", then ".".
        QStringList names = d.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::NoSort);
        names.sort();
        return names.join(QLatin1Char('|')).toStdString();
    }
    QString contents(const std::string& file) const
    {
        QFile f(QString::fromStdString(path(file)));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).trimmed() : QStringLiteral("?");
    }
};

TEST_F(DataExport, ExportAllMakesAFolderPerKindAndPerToolWithSafeUniqueNames)
{
    launch();
    ZEVOPlugIn* first = meter({"Left", "Right"});
    meter({"Skipped"}, false);
    ZEVOPlugIn* third = meter({"a:b", "a:b", "../up", "/", ""});
    third->setModuleName(first->moduleName());
    create("Test Viewer");
    // Creating tools may mark the project, so the mark is cleared here to show that the export
    // sets it.
    delegate->setProjectNeedsSave(false);

    // The answer must be in place before the export starts, because the panel is run inside the
    // call. Format 1 writes .mat files and 0 writes .txt files.
    presenter->chooseExport(ZEVOExportChoice {path("run"), 1});
    EXPECT_TRUE(exporter().exportAllData());

    ASSERT_EQ(presenter->exportPanels.size(), 1u);
    EXPECT_TRUE(presenter->exportPanels[0].savingDir);
    EXPECT_EQ(presenter->exportPanels[0].message, "Name the folder in which to save the data files.");
    // Kinds without a window have no folder.
    EXPECT_EQ(entries("run"), "Test Meter|Test Viewer");
    // The unarmed second meter keeps its name's place; the third, named as
    // the first, does not overwrite it.
    EXPECT_EQ(entries("run/Test Meter"), "Test Meter|Test Meter 3");
    EXPECT_EQ(entries("run/Test Meter/Test Meter"), "Left.mat|Right.mat");
    EXPECT_EQ(contents("run/Test Meter/Test Meter/Right.mat"), "Right");
    // The labels become "a-b", "a-b", "---up", "-" and "-". The second of each equal pair gets "
    // 2", so five channels give five files.
    EXPECT_EQ(entries("run/Test Meter/Test Meter 3"), "- 2.mat|---up.mat|-.mat|a-b 2.mat|a-b.mat");
    // The label written inside the file keeps its colon; only the file name is changed.
    EXPECT_EQ(contents("run/Test Meter/Test Meter 3/a-b 2.mat"), "a:b");
    // A tool without live input writes what it writes itself.
    EXPECT_EQ(entries("run/Test Viewer/Test Viewer"), "viewer.txt");
    EXPECT_TRUE(delegate->projectNeedsSave());
}

TEST_F(DataExport, TheFormatPopUpChoosesTextAndIsKeptForTheNextExport)
{
    launch();
    ZEVOPlugIn* tool = meter({"Mic"});
    presenter->chooseExport(ZEVOExportChoice {path("text"), 0});
    EXPECT_TRUE(exporter().exportAllData());
    EXPECT_EQ(entries("text/Test Meter/Test Meter"), "Mic.txt");

    presenter->chooseExport(ZEVOExportChoice {path("one"), 0});
    // For a single tool the chosen folder holds the files directly, with neither a kind nor a tool
    // folder.
    EXPECT_TRUE(exporter().exportDataFromModule(tool));
    EXPECT_EQ(presenter->exportPanels.back().formatIndex, 0) << "the pop-up shows the last choice";
    EXPECT_EQ(entries("one"), "Mic.txt");
}

TEST_F(DataExport, ExportOfOneKindHasNoKindFolderAndLeavesTheProjectUnchanged)
{
    launch();
    meter({"A"});
    meter({"B"}, false);
    meter({"C"});
    delegate->setProjectNeedsSave(false);
    presenter->chooseExport(ZEVOExportChoice {path("kind"), 1});
    EXPECT_TRUE(exporter().exportDataFromModulesWithName("Test Meter"));
    // As in the export of everything, the unarmed second meter is left out without the third
    // moving up to its name.
    EXPECT_EQ(entries("kind"), "Test Meter|Test Meter 3");
    EXPECT_EQ(entries("kind/Test Meter 3"), "C.mat");
    EXPECT_FALSE(delegate->projectNeedsSave());
}

TEST_F(DataExport, AKindWithOnlyUnarmedToolsGetsAnEmptyFolder)
{
    launch();
    meter({"A"}, false);
    presenter->chooseExport(ZEVOExportChoice {path("run"), 1});
    EXPECT_TRUE(exporter().exportAllData());
    EXPECT_EQ(entries("run"), "Test Meter");
    // An empty string means the folder exists and is empty; a missing one would give "?".
    EXPECT_EQ(entries("run/Test Meter"), "");
}

TEST_F(DataExport, CancelsAndFailuresAnswerFalseAndOnlyExportAllMarksTheProject)
{
    launch();
    ZEVOPlugIn* tool = meter({"A"});

    // Cancelled panels.
    delegate->setProjectNeedsSave(false);
    // An empty choice stands for a cancelled panel.
    presenter->chooseExport(std::nullopt);
    EXPECT_FALSE(exporter().exportAllData());
    EXPECT_TRUE(delegate->projectNeedsSave()) << "export all marks the project even after a cancel";
    delegate->setProjectNeedsSave(false);
    presenter->chooseExport(std::nullopt);
    EXPECT_FALSE(exporter().exportDataFromModulesWithName("Test Meter"));
    presenter->chooseExport(std::nullopt);
    EXPECT_FALSE(exporter().exportDataFromModule(tool));
    EXPECT_FALSE(delegate->projectNeedsSave());
    // None of the three cancelled exports has created anything in the test's folder.
    EXPECT_EQ(entries(""), "");

    // A folder that exists already is not written into.
    ASSERT_TRUE(QDir().mkdir(QString::fromStdString(path("taken"))));
    presenter->chooseExport(ZEVOExportChoice {path("taken"), 1});
    presenter->answer(tsl::uiString("Close"));
    EXPECT_FALSE(exporter().exportAllData());
    // Exactly one alert so far, so the cancels before it were silent and only the existing folder
    // was reported.
    ASSERT_EQ(presenter->alerts.size(), 1u);
    EXPECT_EQ(presenter->alerts[0].title, tsl::uiString("DataExportErrorTitle"));
    EXPECT_NE(presenter->alerts[0].message.find("taken"), std::string::npos) << presenter->alerts[0].message;
    // The refused folder is left as it was.
    EXPECT_EQ(entries("taken"), "");

    // A missing parent folder.
    presenter->chooseExport(ZEVOExportChoice {path("no/such"), 1});
    presenter->answer(tsl::uiString("Close"));
    EXPECT_FALSE(exporter().exportDataFromModule(tool));

    // A channel that cannot write: the others are written, the answer is false.
    meter({"B"});
    // Only the first meter fails to write. Its folder is still made and stays empty, and the
    // second meter is exported after it.
    asObject(tool)->setProperty("failWrites", true);
    asObject(tool)->setProperty("channelLabels", "A");
    presenter->chooseExport(ZEVOExportChoice {path("partly"), 1});
    EXPECT_FALSE(exporter().exportAllData());
    EXPECT_EQ(entries("partly/Test Meter/Test Meter"), "");
    EXPECT_EQ(entries("partly/Test Meter/Test Meter 2"), "B.mat");
}

TEST_F(DataExport, OneChannelIsWrittenToTheChosenFileWithAColonFreeName)
{
    launch();
    ZEVOPlugIn* tool = meter({"Mic 1"});
    ZVODataChannelCore* channel = dynamic_cast<ZVOLiveModuleCore*>(tool)->dataChannelAtIndex(0);
    ASSERT_NE(channel, nullptr);
    // The colon in the chosen name is replaced when the file is written, so "take:2.mat" becomes
    // "take-2.mat" while the extension stays.
    presenter->chooseExport(ZEVOExportChoice {path("take:2.mat"), 1});
    EXPECT_TRUE(exporter().exportDataFromChannel(channel));
    ASSERT_EQ(presenter->exportPanels.size(), 1u);
    EXPECT_FALSE(presenter->exportPanels[0].savingDir);
    // The panel is offered the channel's label without an extension.
    EXPECT_EQ(presenter->exportPanels[0].fileName, "Mic 1");
    EXPECT_EQ(entries(""), "take-2.mat");
    EXPECT_EQ(contents("take-2.mat"), "Mic 1");
}

TEST_F(DataExport, CaptureAllReachesEveryArmedLiveToolAndMarksTheProject)
{
    launch();
    ZEVOPlugIn* armed = meter({});
    ZEVOPlugIn* unarmed = meter({}, false);
    ZEVOPlugIn* viewer = create("Test Viewer");
    // Calls recorded while the tools were being made are dropped, so the counts below belong to
    // the capture alone.
    for (ZEVOPlugIn* tool : {armed, unarmed, viewer})
        clearCalls(tool);
    delegate->setProjectNeedsSave(false);

    exporter().captureAllData();
    EXPECT_EQ(callsOf(armed).count("captureCurrentData"), 1);
    EXPECT_EQ(callsOf(unarmed).count("captureCurrentData"), 0);
    EXPECT_EQ(callsOf(viewer).count("captureCurrentData"), 0);
    EXPECT_TRUE(delegate->projectNeedsSave());

    delegate->setProjectNeedsSave(false);
    exporter().captureDataInModulesWithName("Test Viewer");
    // The count is cumulative and still 1: a capture limited to the viewer's kind does not reach
    // the meter. The project is marked even though no tool of that kind captures.
    EXPECT_EQ(callsOf(armed).count("captureCurrentData"), 1);
    EXPECT_TRUE(delegate->projectNeedsSave());
}

TEST_F(DataExport, TheToolbarItemsFollowTheArmedToolsAndStartTheOperations)
{
    launch();
    ZEVOProjectWindow& window = delegate->projectWindow();
    QAction* capture = window.action(ZEVOCaptureAllDataItemIdentifier);
    QAction* exportAll = window.action(ZEVOExportAllDataItemIdentifier);
    ASSERT_NE(capture, nullptr);
    ASSERT_NE(exportAll, nullptr);
    // With no tool there is nothing to capture or export. Making an armed meter enables both items
    // without any further call from the test.
    EXPECT_FALSE(capture->isEnabled());
    EXPECT_FALSE(exportAll->isEnabled());

    ZEVOPlugIn* tool = meter({"A"});
    EXPECT_TRUE(capture->isEnabled());
    EXPECT_TRUE(exportAll->isEnabled());
    clearCalls(tool);
    // QAction::trigger does nothing on a disabled action, so the call count also depends on the
    // item being enabled.
    capture->trigger();
    EXPECT_EQ(callsOf(tool).count("captureCurrentData"), 1);
    presenter->chooseExport(ZEVOExportChoice {path("bar"), 1});
    exportAll->trigger();
    EXPECT_EQ(entries("bar/Test Meter/Test Meter"), "A.mat");
}

TEST(ExportFileNames, NamesBecomeOneSafeComponent)
{
    // Colons and slashes become "-", as do leading dots, while a dot inside a name stays. Spaces
    // at the ends are cut off, and a name with nothing left becomes "-", so the result is never
    // empty.
    const std::pair<const char*, const char*> cases[] = {
        {"Mic 1", "Mic 1"},   {"a:b/c", "a-b-c"},        {"..", "--"},
        {"../etc", "---etc"}, {".hidden", "-hidden"},    {"", "-"},
        {" ", "-"},           {"  Input 1 ", "Input 1"}, {"x.y", "x.y"},
    };
    for (const auto& [name, component] : cases)
        EXPECT_EQ(ZEVOExportFileNames::pathComponent(name), component) << '"' << name << '"';
    // The length is given because a string built from the bare literal would end at the zero byte.
    // That byte becomes "-" as well.
    EXPECT_EQ(ZEVOExportFileNames::pathComponent(std::string("a\0b", 3)), "a-b");
}

TEST(ExportFileNames, ADualChannelFFTChannelIsNamedByItsNameEveryOtherByItsLabel)
{
    ZEVODualFFTDataChannel dual;
    // Name and label are both set and differ, so the result shows which of them is used.
    dual.setName("Transfer");
    dual.setLabel("Dual label");
    EXPECT_EQ(ZEVOExportFileNames::channelBaseName(dual), "Transfer");
    ZEVODataChannel plain;
    plain.setLabel("Mic");
    EXPECT_EQ(ZEVOExportFileNames::channelBaseName(plain), "Mic");
}

} // namespace
