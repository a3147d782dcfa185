// The room analyzer's window on its own (no application host): a new
// window's state and text, a decay read from a file, the controls' rules
// as the window applies them, edges on a decimated band, menus and the
// toolbar, the squared trace kept between redraws, and its record in a
// project read by plistutil and reopened.
#include "PlugInDouble.h"
#include "ReadabilityCheck.h"
#include "ShellCommand.h"
#include "TempDir.h"
#include "WindowTestSupport.h"

#include "KeyedArchiver.h"
#include "KeyedUnarchiver.h"
#include "UserDefaults.h"
#include "ZEVODataChannel.h"
#include "ZEVOExtAudioFile.h"
#include "ZEVOLinePlot.h"
#include "ZEVOPlotView.h"
#include "ZEVORoomAnalyzer.h"
#include "ZEVORoomAnalyzerWinController.h"
#include "ZEVORoomParameterTableModel.h"
#include "ZEVOToolbarCustomizeDialog.h"
#include "ZEVOTrace.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDial>
#include <QDockWidget>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QToolBar>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <regex>

using namespace tsl::test;
using ::testing::IsEmpty;

namespace {

// The tests build the window with window(), hand it a response and then compare its settings,
// engine, plot and widgets. A response comes from decayFile(), which has a Python script write a
// wave file, or from a ZEVODataChannel filled like an oscilloscope capture; a saved window goes
// through KeyedArchiver and KeyedUnarchiver. Selections and decay limits count full-rate samples,
// while the plot counts the samples of the band on show. UserDefaults::standard() outlives a test,
// so tests that write to it remove or reset their keys at the end.
class RoomAnalyzerWindow : public ::testing::Test {
protected:
    // A stereo decay of T60 1.2 s at 48 kHz, `seconds` long.
    std::string decayFile(const char* seconds)
    {
        const std::string file = dir.path() + "/decay.wav";
        const CommandResult made = runReferenceScript("tests/room/room_reference.py",
                                                      "noisydecay " + shellQuote(file) + " 1.2 " + seconds + " 48000");
        // The helper returns a string, so it cannot use ASSERT_EQ, whose return carries no value:
        // a failed script is reported and the test goes on with the path of a file that may not
        // exist. Two calls in one test write the same path.
        EXPECT_EQ(made.exitCode, 0) << made.output;
        return file;
    }
    std::unique_ptr<ZEVORoomAnalyzerWinController> window()
    {
        return std::make_unique<ZEVORoomAnalyzerWinController>("Room Analyzer");
    }
    std::string asXML(const tsl::Data& bytes)
    {
        const std::string binary = dir.path() + "/room.plist";
        const std::string xml = dir.path() + "/room.xml";
        // The stream is a temporary, so it is closed and flushed at the end of this statement,
        // before plistutil opens the file. Converting with an outside tool shows that the bytes
        // are a property list others can read.
        std::ofstream(binary, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        EXPECT_EQ(runCommand("plistutil -i " + shellQuote(binary) + " -o " + shellQuote(xml) + " -f xml").exitCode, 0);
        std::ifstream in(xml);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    TempDir dir;
};

QAction* menuItem(QMainWindow& window, const char* title)
{
    // Looks one level deep, for the exact text, and skips bar entries without a menu. The result
    // is null when nothing matches, so callers check it before use.
    for (QAction* top : window.menuBar()->actions())
        if (top->menu())
            for (QAction* item : top->menu()->actions())
                if (item->text() == QLatin1String(title))
                    return item;
    return nullptr;
}

} // namespace

TEST_F(RoomAnalyzerWindow, ANewWindowShowsTheSquaredResponseReadsAtItsSizeAndSaysItHasNoDecay)
{
    auto w = window();
    EXPECT_EQ(w->plugInPreferredName(), "Room Analyzer");
    EXPECT_EQ(w->settings().displayFunction, "Squared IR");
    for (const char* key : {"IR", "Squared IR", "Parameter"})
        EXPECT_EQ(w->settings().cursorPositions.at(key).toInt(), 0) << key;
    EXPECT_EQ(w->selectionStartIndex(), 0);
    EXPECT_EQ(w->frequencyBandPopUp()->count(), 11);
    // Four summary rows stand ahead of the ten octave bands, so 31.5 Hz is row 4 and 16 kHz row
    // 13. With no response loaded a value cell reads N/A.
    EXPECT_EQ(w->parameterTableModel()->rowCount(), 14);
    EXPECT_EQ(w->parameterTableModel()->cellText(4, 0), "31.5 ");
    EXPECT_EQ(w->parameterTableModel()->cellText(13, 0), "16 k");
    EXPECT_EQ(w->parameterTableModel()->cellText(2, 0), "Mid Frequency");
    EXPECT_EQ(w->parameterTableModel()->cellText(0, 3), "N/A");
    w->updateDisplay(nullptr);
    EXPECT_EQ(w->infoString(), "T20/T30: \tInsufficient Decay\nClarity: \tUnavailable\nDefinition: \tUnavailable\n");
    EXPECT_EQ(w->verticalScalePopup()->count(), 14);
    EXPECT_EQ(w->verticalScalePopup()->currentText(), "12.0") << "the dB key's index 10";
    EXPECT_THAT(readabilityProblemsWhenShown(w.get()), IsEmpty());
}

TEST_F(RoomAnalyzerWindow, AFileGivesAtMostSixteenSecondsOfTheChosenChannelAndAFailedOpenKeepsTheResponse)
{
    const std::string file = decayFile("20");
    auto w = window();
    EXPECT_EQ(w->loadIRFromAudioFile(file), "decay.wav");
    // 20 s at 48 kHz would be 960000 samples; the cap of 16 s leaves 16 × 48000 = 768000.
    EXPECT_EQ(w->engine().numberOfIRSamples(), 768000);
    EXPECT_EQ(w->engine().roomResponse().unitLabel(), "FS");
    EXPECT_EQ(w->impulseResponseName(), "decay Ch 1");
    const float first = w->engine().roomResponse().responseData().samples()[0];

    w->selectSource(2);
    EXPECT_EQ(w->impulseResponseName(), "decay Ch 1") << "switching to the file reads it again";
    const ZEVORoomCalculator* full = w->engine().roomCalculationForKey("Full Bandwidth");
    ASSERT_NE(full, nullptr);
    ASSERT_TRUE(full->T30IsValid());
    // 0.036 s is 3 % of the 1.2 s the file was made with.
    EXPECT_NEAR(full->T30(), 1.2, 0.036);

    // A missing file is reported in the returned text, while the length, the first sample and the
    // remembered path stay those of the last good file.
    EXPECT_EQ(w->loadIRFromAudioFile(dir.path() + "/missing.wav"), "No File Loaded");
    EXPECT_EQ(w->engine().numberOfIRSamples(), 768000);
    EXPECT_EQ(w->engine().roomResponse().responseData().samples()[0], first);
    EXPECT_EQ(w->loadedAudioFilePath(), file);

    const QStringList filters = ZEVORoomAnalyzerWinController::audioFileNameFilters();
    for (const char* pattern : {"*.wav", "*.WAV", "*.flac", "*.FLAC", "*.aiff", "*.caf"})
        EXPECT_TRUE(filters.front().contains(QLatin1String(pattern))) << pattern;
}

TEST_F(RoomAnalyzerWindow, ParametersChooseTheirScalesAndTheDialTurnsTheTop)
{
    auto w = window();
    w->setDisplayFunction("Parameters");
    const struct {
        const char* parameter;
        int items;
        bool scaleShown;
        bool topShown;
    } cases[] = {
        {"T30 \xCE\xBE", 17, true, false}, {"EDT", 8, true, false}, {"C80", 14, true, true}, {"D50", 14, false, false}};
    for (const auto& c : cases) {
        w->setParameterTitle(c.parameter);
        // The D50 row hides the scale, so its item count is not compared.
        if (c.scaleShown) {
            EXPECT_EQ(w->verticalScalePopup()->count(), c.items) << c.parameter;
        }
        // isHidden() tells whether the widget itself was hidden. isVisible() would be false
        // throughout, since this window has not been shown.
        EXPECT_EQ(!w->verticalScalePopup()->isHidden(), c.scaleShown) << c.parameter;
        EXPECT_EQ(!w->maxValueTextField()->isHidden(), c.topShown) << c.parameter;
    }
    w->setParameterTitle("C80");
    EXPECT_EQ(w->maxValueTextField()->text(), "10.0 dB");

    w->setDisplayFunction("Squared IR");
    w->setVerticalScaleIndex(9); // 10 dB a division
    // The dial runs round, so a step is taken the short way across the join of 1 and 0. From 0.9
    // to 0.1 is +0.2 of a division, or 2 dB at 10 dB a division, where a plain difference of -0.8
    // would move the top by 8 dB the other way. start is read after this first turn, so whatever
    // the first turn did to the top does not enter the comparison.
    w->turnRangeTopSlider(0.9);
    const double start = w->settings().maxValues.at("dB").toDouble();
    w->turnRangeTopSlider(0.1);
    EXPECT_NEAR(w->settings().maxValues.at("dB").toDouble(), start + 2.0, 1e-4) << "0.9 to 0.1 is +0.2 division";
    w->turnRangeTopSlider(0.9);
    EXPECT_NEAR(w->settings().maxValues.at("dB").toDouble(), start, 1e-4);
}

TEST_F(RoomAnalyzerWindow, EdgesSnapToSamplesAndStayInFullRateSamplesOnADecimatedBand)
{
    auto w = window();
    w->loadIRFromAudioFile(decayFile("3"));
    w->setFrequencyBandIndex(2); // 63 Hz, at a fraction of the rate
    ASSERT_GT(w->decimationFactor(), 1);
    // 0.10001 s is 4800.48 samples at 48 kHz and snaps to 4800, which the field shows as 100.000
    // ms. The 63 Hz band keeps one sample in 32, so counting in its samples would give 150.
    w->setDataSelectionLeftEdgeTime(0.10001);
    EXPECT_EQ(w->selectionStartIndex(), 4800) << "full-rate samples";
    EXPECT_EQ(w->leftEdgeField()->text(), "100.000 ms");
    w->setDataSelectionRightEdgeTime(0.0);
    EXPECT_EQ(w->selectionEndIndex(), w->engine().numberOfIRSamples() - 1) << "the first sample selects to the end";
    w->selectAll();
    EXPECT_EQ(w->selectionStartIndex(), 0);

    // Until the option that ties the two together is ticked, a selection moves nothing in the
    // engine: the left limit stays 0 although the selection starts at 24000.
    w->setDataSelectionLeftEdgeTime(0.5);
    EXPECT_EQ(w->selectionStartIndex(), 24000);
    EXPECT_EQ(w->engine().DecayIntegralLeftIndex(), 0) << "the selection does not set the limits yet";
}

TEST_F(RoomAnalyzerWindow, MenuItemsAreEnabledAndCheckedByTheirTitles)
{
    auto w = window();
    const struct {
        const char* title;
        bool enabled;
    } items[] = {{"Capture Data", true}, {"Export Data", true},   {"Start", false},      {"Start All", true},
                 {"Stop", false},        {"Stop All", true},      {"Select Data", true}, {"Pan Display", true},
                 {"Zoom Display", true}, {"3D Trackball", false}, {"Print", true}};
    for (const auto& item : items) {
        QAction action(QString::fromLatin1(item.title));
        action.setCheckable(true);
        // The actions start out checked, so an item found unchecked afterwards was cleared by
        // validateMenuItem() and not merely left alone.
        action.setChecked(true);
        EXPECT_EQ(w->validateMenuItem(&action), item.enabled) << item.title;
        if (std::string(item.title) == "3D Trackball" || std::string(item.title) == "Pan Display") {
            EXPECT_FALSE(action.isChecked()) << item.title;
        }
    }
    w->setMouseCursorMode(1);
    QAction pan(QStringLiteral("Pan Display"));
    pan.setCheckable(true);
    w->validateMenuItem(&pan);
    EXPECT_TRUE(pan.isChecked());
    EXPECT_EQ(ZEVORoomAnalyzerWinController::toolbarDefaultItemIdentifiers().front(), "Data Drawer Item Identifier");
}

TEST_F(RoomAnalyzerWindow, ZoomItemsZoomTheWaysTheirShortcutsSayAndCursorItemsStepOneSample)
{
    auto w = window();
    w->selectSource(2);
    w->loadIRFromAudioFile(decayFile("3"));
    ZEVOLinePlot& plot = *w->linePlotView()->linePlot();
    const struct {
        const char* title;
        bool horizontal, vertical;
    } zooms[] = {
        {"Zoom In", true, true},  {"Zoom In Horizontally", true, false},  {"Zoom In Vertically", false, true},
        {"Zoom Out", true, true}, {"Zoom Out Horizontally", true, false}, {"Zoom Out Vertically", false, true}};
    // Both levels are set back to 0.25 in every round, or the results would build on one another.
    // Halving and doubling 0.25 is exact in binary, so 0.125 and 0.5 can be compared for equality.
    for (const auto& z : zooms) {
        QAction* item = menuItem(*w, z.title);
        ASSERT_NE(item, nullptr) << z.title;
        // A level is the share of the whole shown: zooming in halves it.
        plot.setHorzZoomLevel(0.25);
        plot.setVertZoomLevel(0.25);
        item->trigger();
        const bool in = std::string(z.title).starts_with("Zoom In");
        EXPECT_EQ(plot.horzZoomLevel(), z.horizontal ? (in ? 0.125 : 0.5) : 0.25) << z.title;
        EXPECT_EQ(plot.vertZoomLevel(), z.vertical ? (in ? 0.125 : 0.5) : 0.25) << z.title;
        EXPECT_TRUE(w->validateMenuItem(item)) << z.title;
    }

    // click() goes through the box's signals as a user's click would, and the isChecked() guard
    // keeps a cursor that is already on from being switched off.
    for (QCheckBox* box : w->findChildren<QCheckBox*>())
        if ((box->text() == QLatin1String("Cursor 1") || box->text() == QLatin1String("Cursor 2")) && !box->isChecked())
            box->click();
    ASSERT_TRUE(plot.cursor(0).shouldDraw() && plot.cursor(1).shouldDraw());
    w->setCursorIndex(0, 1000);
    w->setCursorIndex(1, 2000);
    // The rows build on one another from 1000 and 2000: the expected positions are running totals,
    // so the order must not change. Titles without a number move cursor 1, which is index 0 in the
    // plot.
    const struct {
        const char* title;
        std::size_t first, second;
    } steps[] = {{"Cursor Right", 1001, 2000},
                 {"Cursor 2 Left", 1001, 1999},
                 {"Cursor Left", 1000, 1999},
                 {"Cursor 2 Right", 1000, 2000}};
    for (const auto& step : steps) {
        QAction* item = menuItem(*w, step.title);
        ASSERT_NE(item, nullptr) << step.title;
        item->trigger();
        EXPECT_EQ(plot.traceList()[0]->indexForCursor(0), step.first) << step.title;
        EXPECT_EQ(plot.traceList()[0]->indexForCursor(1), step.second) << step.title;
    }
}

TEST_F(RoomAnalyzerWindow, ALongResponseIsDrawnFromTheEnvelopeOfEachPixelColumn)
{
    // Whatever the user chose for the live tools: here every sample drawn,
    // or every few skipped.
    auto& defaults = tsl::UserDefaults::standard();
    // The two rounds store different user choices, and in both the plot must end up with type 1.
    // The threshold follows the user's 3.0 in the second round, while the 0.0 stored with type 0
    // gives way to 1.0.
    for (int type : {0, 1}) {
        defaults.setInteger(type, "TraceDecimationTypeKey");
        defaults.setDouble(type ? 3.0 : 0.0, "TraceDecimationThresholdKey");
        auto w = window();
        w->showWindow(nullptr);
        w->selectSource(2);
        w->loadIRFromAudioFile(decayFile("3"));
        ZEVOLinePlot& plot = *w->linePlotView()->linePlot();
        plot.update();
        // The decimation is settled when the plot paints, so the window is shown, a repaint is
        // asked for and the test waits for events. 3 s are 144000 samples, far more than a plot
        // has pixel columns.
        EXPECT_TRUE(waitFor([&] { return plot.traceDecimation() > 1; })) << "user's type " << type;
        EXPECT_EQ(plot.traceDecimationType(), 1u) << "the least and greatest of each column";
        EXPECT_EQ(plot.traceDecimationThreshold(), type ? 3.0 : 1.0);
    }
    // The defaults are shared by the whole process; left in place, these values would reach the
    // windows of later tests. The loop checks with EXPECT, so a failed check in it does not skip
    // this.
    defaults.removeObjectForKey("TraceDecimationTypeKey");
    defaults.removeObjectForKey("TraceDecimationThresholdKey");
}

TEST_F(RoomAnalyzerWindow, AModeItemsTitlePicksTheMouseMode)
{
    auto w = window();
    // The items run in order on one window. Toggle All Panels names no mode and leaves the pair at
    // 2 and 2 from the row before; 3D Trackball moves the plot to 3 but leaves the window's own
    // mode at 2; Select Data brings both back to 0.
    const struct {
        const char* title;
        int segment, plotMode;
    } items[] = {{"Pan Display", 1, 1},
                 {"Zoom Display", 2, 2},
                 {"Toggle All Panels", 2, 2},
                 {"3D Trackball", 2, 3},
                 {"Select Data", 0, 0}};
    for (const auto& item : items) {
        QAction action(QString::fromLatin1(item.title));
        w->mouseCursorModeAction(&action);
        EXPECT_EQ(w->mouseCursorMode(), item.segment) << item.title;
        EXPECT_EQ(w->linePlotView()->linePlot()->mouseCursorMode(), item.plotMode) << item.title;
    }
}

TEST_F(RoomAnalyzerWindow, ItsRecordHoldsItsKeysInOrderAndReopensAsItWas)
{
    const std::string file = decayFile("3");
    auto w = window();
    w->selectSource(2);
    w->loadIRFromAudioFile(file);
    // These choices differ from a new window's, so finding them again after reopening cannot come
    // from defaults. Index 18 exists in the 32-entry third-octave list but not in the octave list,
    // which ends at 10, so the bandwidth has to be restored for the band to be.
    w->setFilterBandwidth(1);
    w->setFrequencyBandIndex(18);
    const std::string band = w->settings().frequencyBand;
    ASSERT_NE(band, "Full Bandwidth");
    w->setDisplayFunction("IR");
    w->setDrawerVisible(w->infoDrawer(), false);
    tsl::KeyedArchiver archiver;
    archiver.encodeObject("room", w.get());
    const tsl::Data bytes = archiver.encodedData();

    const std::string xml = asXML(bytes);
    const char* const keys[] = {"ZEVOModuleHostByteOrderKey",
                                "ZEVOModuleWindowTitleKey",
                                "ZEVOModuleWindowFrameKey",
                                "ZEVOModuleHiddenKey",
                                "ZVORADataSourceKey",
                                "ZVORAAudioChannelKey",
                                "ZVORAAudioFilePathKey",
                                "ZVORADFFTSourceSelectionKey",
                                "ZVORAOscopeSourceSelectionKey",
                                "ZVORAFilterBandwidthKey",
                                "ZVORAEarlyTimeCutoffKey",
                                "ZVORADisplaySelectionKey",
                                "ZVORAParameterKey",
                                "ZVORANormalizeIRKey",
                                "ZVORAFrequencyBandKey",
                                "ZVORADisplayRegressionLineKey",
                                "ZVORAAutoscaleEnableKey",
                                "ZVORACursorDrawKey",
                                "ZVORACursorPeakTrackKey",
                                "ZVORACursorHorzBarEnabledKey",
                                "ZVORACursor2DrawKey",
                                "ZVORACursor2PeakTrackKey",
                                "ZVORACursor2HorzBarEnabledKey",
                                "ZVORACursorSelectionEdgeKey",
                                "ZVORACursor2SelectionEdgeKey",
                                "ZVORACursorSetDecayLimitsKey",
                                "ZVORASelectionLeftEdgeKey",
                                "ZVORASelectionRightEdgeKey",
                                "ZVORAVertScaleSelectionsKey",
                                "ZVORAVertScaleMaxValuesKey",
                                "ZVORACursorPositionKey",
                                "ZVORACursor2PositionKey",
                                "ZEVODataDrawerVisibleKey",
                                "ZEVOInfoDrawerVisibleKey",
                                "ZEVOControlsDrawerVisibleKey",
                                "ZEVOToolbarVisibleKey"};
    // The record's keys, as plistutil lists them, in the window's order.
    std::size_t at = xml.find("<key>ZEVOModuleHostByteOrderKey</key>");
    // The search goes on from the last hit, so a key is found just when it follows the one before
    // it. The surrounding tags keep a key's name from matching inside a longer one or in a value.
    // After a miss, at stays put and the remaining keys are still checked.
    for (const char* key : keys) {
        const std::size_t next = xml.find(std::string("<key>") + key + "</key>", at);
        EXPECT_NE(next, std::string::npos) << key << " after the one before it";
        at = next == std::string::npos ? at : next;
    }

    tsl::KeyedUnarchiver unarchiver(bytes);
    std::unique_ptr<ZEVORoomAnalyzerWinController> back =
        unarchiver.decodeOwnedObject<ZEVORoomAnalyzerWinController>("room");
    EXPECT_EQ(back->engine().filterBandwidth(), 1);
    EXPECT_EQ(back->frequencyBandPopUp()->count(), 32);
    EXPECT_EQ(back->settings().frequencyBand, band) << "the band shown comes back with its bandwidth";
    EXPECT_EQ(back->frequencyBandPopUp()->currentText().toStdString(), band);
    EXPECT_EQ(back->engine().currentFilterBandKey(), band);
    EXPECT_EQ(back->settings().displayFunction, "IR");
    EXPECT_FALSE(back->settings().infoDrawer);
    EXPECT_TRUE(back->settings().controlsDrawer);
    EXPECT_EQ(back->loadedAudioFilePath(), file) << xml.substr(xml.find("ZVORAAudioFilePathKey"), 200);
    EXPECT_EQ(back->engine().numberOfIRSamples(), w->engine().numberOfIRSamples());
    EXPECT_EQ(back->moduleName(), "Room Analyzer");
}

namespace {

// A record of the window with the base's keys alone, as an older build
// wrote it.
class OlderRecord : public tsl::Archivable {
public:
    // Reports the window's class name, so the unarchiver makes a real window from this object's
    // few keys. decode() stays empty because an OlderRecord is written and not read back.
    std::string archiveClassName() const override { return "ZEVORoomAnalyzerWinController"; }
    void encode(tsl::KeyedArchiver& a) const override
    {
        a.encodeInt32("ZEVOModuleHostByteOrderKey", 1);
        a.encodeString("ZEVOModuleWindowTitleKey", "Old Room");
        a.encodeString("ZEVOModuleWindowFrameKey", "10 20 900 700");
        a.encodeBool("ZEVOModuleHiddenKey", false);
    }
    void decode(tsl::KeyedUnarchiver&) override {}
};

} // namespace

TEST_F(RoomAnalyzerWindow, AnOlderRecordOpensWithItsPanelsClosedAndTheDefaultsItLacks)
{
    tsl::KeyedArchiver archiver;
    const OlderRecord older;
    archiver.encodeObject("room", &older);
    tsl::KeyedUnarchiver unarchiver(archiver.encodedData());
    std::unique_ptr<ZEVORoomAnalyzerWinController> w =
        unarchiver.decodeOwnedObject<ZEVORoomAnalyzerWinController>("room");
    EXPECT_EQ(w->moduleName(), "Old Room");
    EXPECT_TRUE(w->loadedFromFile());
    EXPECT_EQ(w->elementName().rfind("Restored ", 0), 0u) << w->elementName();
    // A panel key that is absent counts as closed, although a new window opens its info and
    // controls panels. The scale tables and te are treated the other way: where the record lacks
    // them, a new window's values apply.
    EXPECT_FALSE(w->settings().infoDrawer);
    EXPECT_FALSE(w->settings().dataDrawer);
    EXPECT_FALSE(w->settings().controlsDrawer);
    EXPECT_FALSE(w->settings().toolbar);
    EXPECT_EQ(w->geometry(), QRect(10, 20, 900, 700));
    // The tables and te a new window has.
    EXPECT_EQ(w->settings().vertScaleSelections.at("dB").toInt(), 10);
    EXPECT_DOUBLE_EQ(w->settings().maxValues.at("Clarity").toDouble(), 10.0);
    EXPECT_FLOAT_EQ(w->engine().teCutoff(), 0.03f);
}

TEST_F(RoomAnalyzerWindow, AnOscilloscopeStoreIsCopiedAsItIsShownWithItsUnitAndLabel)
{
    ZEVODataChannel channel;
    channel.setAutoScale(ZEVODataChannel::AutoScaleOff);
    channel.setHorizontalScaleSelection(5);
    channel.setChannelSampleRate(48000);
    channel.setVerticalScaleSelection(18);
    channel.setChannelUnitLabel("Pa");
    channel.setLabel("Hall capture");
    std::vector<float> block(4800);
    for (std::size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<float>(std::exp(-double(i) / 400.0));
    channel.addData(block.data(), 4800, 1);
    // Without this check an empty store would make the length comparison below hold for 0 samples
    // and prove nothing.
    ASSERT_GT(channel.availableBufferLength(), 0);

    auto w = window();
    w->selectSource(1);
    EXPECT_EQ(w->engine().numberOfIRSamples(), 0) << "no store was taken yet: nothing changes";
    w->updateDataSourceSelectionWithItem(&channel);
    EXPECT_EQ(w->oscopeDataSourceItem(), &channel);
    EXPECT_EQ(w->isDataSourceInUse(&channel), 1);
    EXPECT_EQ(w->engine().numberOfIRSamples(), channel.availableBufferLength());
    EXPECT_EQ(w->engine().roomResponse().responseData().samples()[7], channel.yDataValueAtIndex(7));
    EXPECT_EQ(w->engine().roomResponse().unitLabel(), "Pa");
    EXPECT_DOUBLE_EQ(w->engine().roomResponse().nominalSampleRate(), 48000.0);
    EXPECT_EQ(w->impulseResponseName(), "Hall capture");
    EXPECT_EQ(w->selectionEndIndex(), w->engine().numberOfIRSamples() - 1) << "the whole response is selected";
}

namespace {

// An oscilloscope window as the room analyzer's source lists see it: a name
// and its captures.
class CapturingTool : public PlugInDouble {
public:
    CapturingTool(std::string name, std::vector<ZEVODataChannel*> captures)
        : PlugInDouble("Oscilloscope", std::move(name)),
          captures_(std::move(captures))
    {
    }
    bool supportsDataCapture() const override { return true; }
    unsigned numberOfCapturedDataStores() const override { return unsigned(captures_.size()); }
    OVRAElement* capturedDataStoreAtIndex(unsigned index) const override { return captures_.at(index); }

private:
    // Plain pointers: the channels belong to the test and must outlive this object. at() throws
    // for an index past the captures.
    std::vector<ZEVODataChannel*> captures_;
};

// A capture of a decay, named by its identifier.
void fillCapture(ZEVODataChannel& channel, const char* id)
{
    // The captures of a test get the same samples and so the same length; the ID is what tells two
    // of them in one window apart. This is why the lookup test compares the pointer it finds and
    // not just the sample count.
    channel.setUniqueID(id);
    channel.setAutoScale(ZEVODataChannel::AutoScaleOff);
    channel.setHorizontalScaleSelection(5);
    channel.setChannelSampleRate(48000);
    std::vector<float> block(4800);
    for (std::size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<float>(std::exp(-double(i) / 300.0));
    channel.addData(block.data(), 4800, 1);
}

} // namespace

TEST_F(RoomAnalyzerWindow, ASavedSourceIsFoundByItsWindowAndIDWhereverTheWindowsNowStand)
{
    TestDelegate host;
    ZEVODataChannel first, second, third;
    fillCapture(first, "A1");
    fillCapture(second, "B1");
    fillCapture(third, "B2");
    ASSERT_GT(third.availableBufferLength(), 0);
    CapturingTool a("Oscilloscope", {&first}), b("Oscilloscope 2", {&second, &third});
    host.plugIns = {&a, &b};

    tsl::KeyedArchiver archiver;
    {
        // The window is destroyed at the end of this block, so the saved record alone carries the
        // choice to the rounds below.
        auto w = window();
        w->selectSource(1);
        w->updateDataSourceSelectionWithItem(&third);
        ASSERT_EQ(w->engine().numberOfIRSamples(), third.availableBufferLength());
        archiver.encodeObject("room", w.get());
    }
    // The saved source is the second capture of the second window. In the reordered round that
    // window comes first, so a lookup by position would land in the wrong one. With the window
    // gone, nothing may be picked in its place, though the other window still offers a capture.
    const struct {
        const char* order;
        std::vector<ZEVOPlugIn*> tools;
        OVRAElement* found;
    } cases[] = {
        {"reordered", {&b, &a}, &third},
        {"another window first", {&a, &b}, &third},
        {"its window gone", {&a}, nullptr},
    };
    for (const auto& c : cases) {
        host.plugIns = c.tools;
        tsl::KeyedUnarchiver unarchiver(archiver.encodedData());
        std::unique_ptr<ZEVORoomAnalyzerWinController> back =
            unarchiver.decodeOwnedObject<ZEVORoomAnalyzerWinController>("room");
        back->projectOutlineChanged();
        EXPECT_EQ(back->oscopeDataSourceItem(), c.found) << c.order;
        EXPECT_EQ(back->engine().numberOfIRSamples(), c.found ? third.availableBufferLength() : 0) << c.order;
    }
}

TEST_F(RoomAnalyzerWindow, ManualRangesFollowTheScaleAndTheTop)
{
    auto w = window();
    w->loadIRFromAudioFile(decayFile("3"));
    ZEVOLinePlot& plot = *w->linePlotView()->linePlot();
    // Automatic and not normalised: the top is the level of the largest
    // squared sample, not that sample's amplitude taken as decibels.
    const std::vector<float> squared = w->engine().squaredIRDataForKey("Full Bandwidth");
    const double peak = *std::max_element(squared.begin(), squared.end());
    // For a largest amplitude of 0.5 the squared peak is 0.25 and the top is 10 · log10(0.25) =
    // -6.02 dB.
    EXPECT_NEAR(plot.maxYValue(), 10.0 * std::log10(peak), 1e-3);
    // Squared IR, 10 dB a division from a top of 0 dB.
    w->setMaxDisplayValue(0.0);
    w->setVerticalScaleIndex(9);
    // Finds the box by its label and clicks it just while it is ticked, so a second call would not
    // turn autoscale back on.
    const auto manual = [&] {
        for (QCheckBox* box : w->findChildren<QCheckBox*>())
            if (box->text() == QLatin1String("Autoscale") && box->isChecked())
                box->click();
    };
    manual();
    EXPECT_FALSE(w->settings().autoscale);
    EXPECT_NEAR(plot.maxYValue(), 0.0, 1e-6);
    EXPECT_NEAR(plot.minYValue(), -100.0, 1e-4);
    // IR, 0.5 a division.
    w->setDisplayFunction("IR");
    // The scale list changes with the display function, so the index of 0.5 is looked up after the
    // switch; findText() gives -1 when the text is absent. IR ranges are centred on zero: ten
    // divisions of 0.5 span 5, from -2.5 to 2.5.
    const int half = w->verticalScalePopup()->findText(QStringLiteral("0.5"));
    ASSERT_GE(half, 0);
    w->setVerticalScaleIndex(half);
    EXPECT_NEAR(plot.maxYValue(), 2.5, 1e-6);
    EXPECT_NEAR(plot.minYValue(), -2.5, 1e-6);
}

TEST_F(RoomAnalyzerWindow, TheSelectionSetsTheDecayLimitsInFullRateSamplesOnADecimatedBand)
{
    auto w = window();
    w->loadIRFromAudioFile(decayFile("3"));
    w->setFrequencyBandIndex(3); // 125 Hz
    const std::int64_t d = w->decimationFactor();
    ASSERT_GT(d, 1);
    for (QCheckBox* box : w->findChildren<QCheckBox*>())
        if (box->text() == QLatin1String("Selection sets decay limits"))
            box->click();
    ASSERT_TRUE(w->settings().selectionSetsDecayLimits);
    // At 48 kHz 0.2 s and 1.0 s are samples 9600 and 48000, and the engine gets them at the full
    // rate. The 125 Hz band keeps one sample in 16, so the plot's own start is 600. Setting the
    // limits by hand also turns detection off, or the next computation could move the right one
    // again.
    w->setDataSelectionLeftEdgeTime(0.2);
    w->setDataSelectionRightEdgeTime(1.0);
    EXPECT_EQ(w->engine().DecayIntegralLeftIndex(), 9600);
    EXPECT_EQ(w->engine().DecayIntegralRightIndex(), 48000);
    EXPECT_FALSE(w->engine().detectDecayIntegralRightIndex());
    EXPECT_EQ(w->linePlotView()->linePlot()->selectionStartIndex(), 9600 / d) << "the plot counts the band's samples";
    EXPECT_TRUE(w->linePlotView()->linePlot()->cursor(0).shouldDraw()) << "the cursors show the limits";
}

TEST_F(RoomAnalyzerWindow, ItsDisplayGoesToAPdfWithItsAxisTitles)
{
    auto w = window();
    w->loadIRFromAudioFile(decayFile("3"));
    w->showWindow(nullptr);
    const std::string pdf = dir.path() + "/room.pdf";
    ASSERT_TRUE(w->copyDisplayToFile(pdf));
    // pdftotext finds characters stored as text, so titles drawn as outlines or as a picture would
    // not pass. The dash sends its result to standard output, where runCommand() collects it.
    const CommandResult text = runCommand("pdftotext " + shellQuote(pdf) + " -");
    ASSERT_EQ(text.exitCode, 0) << text.output;
    EXPECT_NE(text.output.find("Time (s)"), std::string::npos) << text.output;
    EXPECT_NE(text.output.find("Squared IR"), std::string::npos) << text.output;
}

TEST_F(RoomAnalyzerWindow, ALoadChangesNoProjectAndTheUsersPanelsAndModesDo)
{
    TestDelegate host;
    tsl::KeyedArchiver archiver;
    {
        auto w = window();
        archiver.encodeObject("room", w.get());
    }
    // Calls made while the first window was built and saved are dropped, so the count below covers
    // the load alone.
    host.calls.clear();
    tsl::KeyedUnarchiver unarchiver(archiver.encodedData());
    std::unique_ptr<ZEVORoomAnalyzerWinController> w =
        unarchiver.decodeOwnedObject<ZEVORoomAnalyzerWinController>("room");
    EXPECT_EQ(host.count("setProjectNeedsSave(true)"), 0) << "its panels opened while it loaded";
    EXPECT_TRUE(w->settings().infoDrawer);

    w->showWindow(nullptr);
    w->setDrawerVisible(w->infoDrawer(), false);
    EXPECT_EQ(host.count("setProjectNeedsSave(true)"), 1);
    EXPECT_TRUE(w->infoDrawer()->isHidden());
    w->toggleAllDrawers(); // the data panel is still open: all close
    EXPECT_TRUE(w->dataDrawer()->isHidden());
    EXPECT_TRUE(w->controlsDrawer()->isHidden());
    w->toggleAllDrawers(); // neither info nor data open: all open
    EXPECT_FALSE(w->infoDrawer()->isHidden());
    EXPECT_FALSE(w->dataDrawer()->isHidden());
    EXPECT_FALSE(w->controlsDrawer()->isHidden());

    // setChecked() has no effect on a QAction that is not checkable, so the items need this before
    // the mode is set.
    for (QAction& item : host.modeItems)
        item.setCheckable(true);
    w->setMouseCursorMode(2);
    EXPECT_EQ(w->mouseCursorMode(), 2);
    EXPECT_EQ(w->linePlotView()->linePlot()->mouseCursorMode(), 2);
    EXPECT_FALSE(host.modeItems[0].isChecked());
    EXPECT_TRUE(host.modeItems[2].isChecked());
    EXPECT_FALSE(host.modeItems[3].isChecked());
}

TEST_F(RoomAnalyzerWindow, TheSquaredTraceIsKeptOverDecayLimitChangesAndFollowsEverythingItIsMadeFrom)
{
    auto w = window();
    w->loadIRFromAudioFile(decayFile("2"));
    ZEVOPlotView& view = *w->linePlotView();
    ZEVOLinePlot& plot = *view.linePlot();
    for (QCheckBox* box : w->findChildren<QCheckBox*>())
        if (box->text() == QLatin1String("Selection sets decay limits"))
            box->click();
    ASSERT_TRUE(w->settings().selectionSetsDecayLimits);
    QCheckBox* normalize = nullptr;
    for (QCheckBox* box : w->findChildren<QCheckBox*>())
        if (box->text() == QLatin1String("Normalize"))
            normalize = box;
    ASSERT_NE(normalize, nullptr);

    // What the first trace must show: the band's response squared (scaled
    // to a peak of 1 when normalised), in the plot's decibels.
    const auto expectTraceFollows = [&](const char* change) {
        SCOPED_TRACE(change);
        const std::vector<float>* ir = w->engine().IRDataForKey(w->settings().frequencyBand);
        ASSERT_NE(ir, nullptr);
        ASSERT_FALSE(plot.traceList().empty());
        const ZEVOTrace& trace = *plot.traceList()[0];
        ASSERT_EQ(trace.traceLength(), ir->size());
        float peak = 0.0f;
        for (float v : *ir)
            peak = std::max(peak, std::fabs(v));
        // Scaling before squaring brings the largest sample to 1, which is 0 dB at a reference of
        // 1.
        const double scale = w->settings().normalize ? 1.0 / peak : 1.0;
        // A step of a seventh of the length plus one looks at up to seven samples spread over the
        // trace, starting at 0: for 96000 samples the step is 13715.
        for (std::size_t i = 0; i < ir->size(); i += ir->size() / 7 + 1) {
            const double v = (*ir)[i] * scale;
            // log10(0) is minus infinity, so a zero sample has no level to compare.
            if (v == 0.0)
                continue;
            EXPECT_NEAR(trace.traceYPoints()[i], view.dBMultiplier() * std::log10(v * v / view.dBReference()), 1e-2)
                << "sample " << i;
        }
    };
    // A value no real trace holds: it stays only where the trace is kept.
    constexpr float kMark = 1234.5f;
    // Writes into the trace's own points, at sample 0. If the trace is built anew the mark is
    // overwritten, so its presence tells reuse from rebuilding. Sample 0 is also the first one
    // expectTraceFollows() looks at.
    const auto mark = [&] { plot.traceList()[0]->traceYPoints()[0] = kMark; };
    const auto marked = [&] { return plot.traceList()[0]->traceYPoints()[0] == kMark; };

    expectTraceFollows("loaded");
    // A copy of the first 1000 points, since the trace itself changes with the limit.
    const std::vector<float> decayBefore(plot.traceList()[1]->traceYPoints(),
                                         plot.traceList()[1]->traceYPoints() + 1000);
    mark();
    w->setDataSelectionLeftEdgeTime(0.1);
    EXPECT_TRUE(marked()) << "a new decay limit reuses the squared trace";
    EXPECT_NE(std::vector<float>(plot.traceList()[1]->traceYPoints(), plot.traceList()[1]->traceYPoints() + 1000),
              decayBefore)
        << "while the decay curve is redrawn";

    // Another response of the same length, from another decay.
    const std::string other = dir.path() + "/other.wav";
    // Two seconds at 48 kHz again, so the length is the same 96000 and a check by length alone
    // would wrongly keep the old trace.
    ASSERT_EQ(
        runReferenceScript("tests/room/room_reference.py", "noisydecay " + shellQuote(other) + " 0.4 2 48000").exitCode,
        0);
    // The changes run on one window in this order, so they add up: the two normalise clicks cancel
    // out, and the later ones start from the band and bandwidth set before.
    const struct {
        const char* change;
        std::function<void()> run;
    } changes[] = {
        {"normalised", [&] { normalize->click(); }},
        {"not normalised", [&] { normalize->click(); }},
        {"another band", [&] { w->setFrequencyBandIndex(3); }},
        {"third octaves", [&] { w->setFilterBandwidth(1); }},
        {"another response", [&] { w->loadIRFromAudioFile(other); }},
        {"the plot's decibels",
         [&] {
             view.setDBMultiplier(20.0f);
             w->updateDisplay(nullptr);
         }},
        {"the response shown and back",
         [&] {
             w->setDisplayFunction("IR");
             // This mark lands in the amplitude trace that IR shows; going back must not take that
             // trace for the squared one.
             mark();
             w->setDisplayFunction("Squared IR");
         }},
    };
    for (const auto& c : changes) {
        mark();
        c.run();
        EXPECT_FALSE(marked()) << c.change;
        expectTraceFollows(c.change);
    }
}

TEST_F(RoomAnalyzerWindow, TheViewMenuHidesTheToolbarAndCustomisesItForEveryRoomWindow)
{
    tsl::UserDefaults& defaults = tsl::UserDefaults::standard();
    // Set first, because a value left in the shared defaults would decide what hiding the toolbar
    // does to the panels.
    defaults.setBool(false, "CloseAllDrawersWithToolbarKey");
    auto w = window();
    QMenu* view = nullptr;
    for (QAction* top : w->menuBar()->actions())
        if (top->menu() && top->text() == QLatin1String("&View"))
            view = top->menu();
    ASSERT_NE(view, nullptr);
    // fromUtf8 is needed because one title holds an ellipsis. The items are looked up once and
    // kept as pointers, since the toggle's text changes as it is used.
    const auto item = [&](const char* title) {
        for (QAction* a : view->actions())
            if (a->text() == QString::fromUtf8(title))
                return a;
        return static_cast<QAction*>(nullptr);
    };
    QAction* toggle = item("Hide Toolbar");
    QAction* customize = item("Customize Toolbar…");
    ASSERT_TRUE(toggle && customize);
    // Sends the signal an opening menu would send, so that the items' state is refreshed without
    // showing the menu.
    QMetaObject::invokeMethod(view, "aboutToShow");
    EXPECT_TRUE(toggle->isEnabled() && customize->isEnabled());
    EXPECT_EQ(w->toolbarItemIdentifiers(), ZEVORoomAnalyzerWinController::toolbarDefaultItemIdentifiers());

    w->setDrawerVisible(w->infoDrawer(), true);
    toggle->trigger();
    EXPECT_TRUE(w->toolbar()->isHidden());
    EXPECT_FALSE(w->settings().toolbar) << "kept in the project";
    EXPECT_EQ(toggle->text(), "Show Toolbar");
    EXPECT_TRUE(w->settings().infoDrawer) << "the default leaves the panels open";
    toggle->trigger();
    EXPECT_FALSE(w->toolbar()->isHidden());
    EXPECT_EQ(toggle->text(), "Hide Toolbar");
    // With this default on, hiding the toolbar takes the three panels with it.
    defaults.setBool(true, "CloseAllDrawersWithToolbarKey");
    toggle->trigger();
    EXPECT_FALSE(w->settings().infoDrawer || w->settings().dataDrawer || w->settings().controlsDrawer);
    toggle->trigger();
    defaults.setBool(false, "CloseAllDrawersWithToolbarKey");

    // The dialog's set: print added, the info item taken away.
    std::vector<std::string> chosen;
    // The trigger() below does not return while the modal dialog is open. The timer is therefore
    // started first and fires inside the dialog's own event loop, where it finds the dialog, edits
    // the list and accepts it. A failed ASSERT leaves just the lambda; chosen then stays empty,
    // which is checked after the trigger.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<ZEVOToolbarCustomizeDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->addIdentifier("Print Item Identifier");
        QListWidget* list = dialog->toolbarList();
        for (int row = 0; row < list->count(); ++row)
            if (list->item(row)->data(Qt::UserRole).toString() == QLatin1String("Info Drawer Item Identifier"))
                list->setCurrentRow(row);
        dialog->removeSelected();
        chosen = dialog->identifiers();
        dialog->accept();
    });
    customize->trigger();
    ASSERT_FALSE(chosen.empty());
    EXPECT_THAT(chosen, ::testing::Contains("Print Item Identifier"));
    EXPECT_THAT(chosen, ::testing::Not(::testing::Contains("Info Drawer Item Identifier")));
    EXPECT_EQ(w->toolbarItemIdentifiers(), chosen);
    // A refilled toolbar's items still act.
    const QList<QAction*> items = w->toolbar()->actions();
    // The refilled toolbar's action is found by its object name, not through a pointer from
    // before. The panel's state is noted ahead of the click, so the check holds whichever way it
    // flips.
    const auto data = std::find_if(items.begin(), items.end(), [](const QAction* item) {
        return item->objectName() == QLatin1String("Data Drawer Item Identifier");
    });
    ASSERT_NE(data, items.end());
    const bool open = w->settings().dataDrawer;
    (*data)->trigger();
    EXPECT_NE(w->settings().dataDrawer, open);
    EXPECT_EQ(window()->toolbarItemIdentifiers(), chosen) << "a new room window shows the customised set";
    // Removing the key brings the default set back, and keeps the customised one from reaching
    // room windows in later tests.
    defaults.removeObjectForKey(ZEVORoomAnalyzerWinController::toolbarConfigurationKey());
    EXPECT_EQ(window()->toolbarItemIdentifiers(), ZEVORoomAnalyzerWinController::toolbarDefaultItemIdentifiers());
}
