// The X-Y plotter window on loopback devices: a new window's two channels
// and triggers, the circle of a sine against itself delayed a quarter
// period, the pacing, a short Y source, sources that name nothing, and its
// project.

#include "WindowFixture.h"

#include "ArchiveClassRegistry.h"
#include "AudioHardware.h"
#include "KeyedArchiver.h"
#include "KeyedUnarchiver.h"
#include "LoopbackSettings.h"
#include "UserDefaults.h"
#include "ZEVOControlTablesController.h"
#include "ZEVODataChannel.h"
#include "ZEVODeviceChannel.h"
#include "ZEVODeviceChannelSetup.h"
#include "ZEVOInputTrigger.h"
#include "ZEVOInputTriggerList.h"
#include "ZEVOOpenGLDataView.h"
#include "ZEVOQuartzAxisView.h"
#include "ZEVOSegmentedControl.h"
#include "ZEVOXYPlotterTables.h"
#include "ZEVOXYPlotterWinController.h"

#include <QAction>

#include <cmath>
#include <set>

using namespace tsl::test;

// The plug-in registers the class; these tests link the window alone.
static const tsl::ArchiveClassRegistration<ZEVOXYPlotterWinController>
    registration(ZEVOXYPlotterWinController::kArchiveClassName);

namespace {

class XYPlotterWindow : public WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        loop = plugLoop();
        ASSERT_NE(loop, nullptr);
    }
    void TearDown() override
    {
        for (auto& w : plotters_)
            w->closeModule(&delegate);
        plotters_.clear();
        tsl::UserDefaults::standard().removeObjectForKey(tsl::kLoopbackDelayKey);
        tsl::UserDefaults::standard().removeObjectForKey(tsl::kLoopbackGainKey);
        WindowFixture::TearDown();
    }
    ZEVOXYPlotterWinController* show(std::unique_ptr<ZEVOXYPlotterWinController> w)
    {
        plotters_.push_back(std::move(w));
        ZEVOXYPlotterWinController* p = plotters_.back().get();
        p->setContainer(nullptr, "XYPlotters");
        delegate.add(p);
        p->showWindow(nullptr);
        return p;
    }
    ZEVOXYPlotterWinController* make()
    {
        ZEVOXYPlotterWinController* p = show(std::make_unique<ZEVOXYPlotterWinController>("XY 1"));
        p->setSelectedDevice(loop);
        return p;
    }
    // X on output 1, Y on input 1, both at 0.1 a division. An
    // input block comes back one I/O buffer after the output block it
    // returns, so a buffer of whole periods (480 frames, ten of 1 kHz)
    // leaves the loop's own delay between them.
    ZEVOXYPlotterWinController* makeOutputAgainstInput()
    {
        loop->setDeviceIOBufferSize(480);
        ZEVOXYPlotterWinController* p = make();
        EXPECT_TRUE(p->chooseSource(0, static_cast<std::uint32_t>(loop->inputChannels().size())));
        EXPECT_TRUE(p->chooseSource(1, 0));
        for (std::uint32_t i = 0; i < 2; ++i) {
            p->liveChannel(i)->setAutoScale(0);
            p->liveChannel(i)->setVerticalScaleSelection(15);
        }
        return p;
    }
    // Runs until pictures are drawn, then stops the tool and the devices:
    // both channels' display data then hold the last picture's points.
    // A dozen pictures, half a second of sound, so that the last block lies
    // well past the start of the played signal.
    void runPictures(ZEVOXYPlotterWinController* p)
    {
        tsl::UserDefaults::standard().setInteger(0, ZEVODataViewWinController::kModuleStartDeviceKey);
        p->runAnalyzerToolbarItem()->trigger();
        ASSERT_TRUE(p->toolIsRunning());
        const std::uint64_t drawn = p->drawnPictures();
        ASSERT_TRUE(waitFor([&] { return p->drawnPictures() > drawn + 12; }, std::chrono::seconds(60)));
        p->stopTool();
        // No block is on its way into the channels while they are read.
        controller->StopAllDevices();
        loop->ioEngine().drain();
    }
    // Largest and smallest distance of the picture's points from the centre,
    // each axis in full-scale units of its own channel (output and input
    // carry sensitivities of their own).
    static std::pair<double, double> radii(const ZEVODataChannel& x, const ZEVODataChannel& y)
    {
        double low = HUGE_VAL, high = 0.0;
        const int n = std::min(x.displayBufferLength(), y.displayBufferLength());
        for (int i = 0; i < n; ++i) {
            const double r =
                std::hypot(x.displayYData()[i] / x.channelSensitivity(), y.displayYData()[i] / y.channelSensitivity());
            low = std::min(low, r);
            high = std::max(high, r);
        }
        return {low, high};
    }

    ZEVODeviceChannelSetup* loop = nullptr;

private:
    std::vector<std::unique_ptr<ZEVOXYPlotterWinController>> plotters_;
};

} // namespace

TEST_F(XYPlotterWindow, ANewWindowPlotsItsDevicesSecondChannelAgainstItsFirst)
{
    ZEVOXYPlotterWinController* p = make();
    EXPECT_EQ(p->plugInPreferredName(), "XY Plotter");
    ASSERT_EQ(p->numSelectedLiveSources(), 2u);
    const auto all = loop->allChannels();
    EXPECT_EQ(p->liveChannel(0)->label(), "X Signal");
    EXPECT_EQ(p->liveChannel(1)->label(), "Y Signal");
    EXPECT_EQ(p->liveChannel(0)->sourceChannel(), all[0]);
    EXPECT_EQ(p->liveChannel(1)->sourceChannel(), all[1]);
    EXPECT_EQ(p->xSourceIndex(), 0u);
    EXPECT_EQ(p->ySourceIndex(), 1u);
    ASSERT_EQ(p->triggers().size(), 2u);
    for (std::uint32_t i = 0; i < 2; ++i) {
        EXPECT_EQ(p->liveChannel(i)->trigger(), p->triggers().at(i)) << i;
        EXPECT_EQ(p->triggers().at(i)->deviceChannel(), all[i]) << i;
    }
    EXPECT_EQ(p->deviceChannelUseCount(all[0]), 2u) << "X and its trigger";
    EXPECT_EQ(p->xSource(), p->liveChannel(0));
    EXPECT_EQ(p->ySource(), p->liveChannel(1));
}

// Output 1 against input 1 twelve samples later: at 1 kHz and 48 kHz a
// quarter period, so the points lie on a circle; a loop gain of 0.5 makes
// it an ellipse half as high.
TEST_F(XYPlotterWindow, ASineAgainstItselfAQuarterPeriodLaterDrawsACircle)
{
    tsl::UserDefaults::standard().setInteger(12, tsl::kLoopbackDelayKey);
    ZEVOXYPlotterWinController* p = makeOutputAgainstInput();
    ZEVODataChannel* x = p->liveChannel(0);
    ZEVODataChannel* y = p->liveChannel(1);
    EXPECT_EQ(x->sourceChannel(), loop->getChannelAtIndex(0, false));
    EXPECT_EQ(y->sourceChannel(), loop->getChannelAtIndex(0, true));
    playSine(loop, 1);
    runPictures(p);
    ASSERT_GT(p->lastPointCount(), 100u);
    const auto [low, high] = radii(*x, *y);
    // 0.5 full scale at 0.1 a division.
    const double scale = 0.5 * 0.2 / 0.1;
    EXPECT_NEAR(low, scale, 1e-3);
    EXPECT_NEAR(high, scale, 1e-3);
}

TEST_F(XYPlotterWindow, AHalfLoopGainHalvesTheHeightOfThePicture)
{
    tsl::UserDefaults::standard().setInteger(12, tsl::kLoopbackDelayKey);
    tsl::UserDefaults::standard().setDouble(0.5, tsl::kLoopbackGainKey);
    ZEVOXYPlotterWinController* p = makeOutputAgainstInput();
    ZEVODataChannel* x = p->liveChannel(0);
    ZEVODataChannel* y = p->liveChannel(1);
    playSine(loop, 1);
    runPictures(p);
    float width = 0, height = 0;
    for (int i = 0; i < std::min(x->displayBufferLength(), y->displayBufferLength()); ++i) {
        width = std::max(width, static_cast<float>(std::fabs(x->displayYData()[i]) / x->channelSensitivity()));
        height = std::max(height, static_cast<float>(std::fabs(y->displayYData()[i]) / y->channelSensitivity()));
    }
    EXPECT_NEAR(height / width, 0.5, 2e-3);
}

// 48 kHz, blocks of 960 (1 ms a division, two sweeps a block), two live
// channels: 48000 / 960 / 20 = 2.5 after a picture, so of the next four
// reports (two blocks) the fourth draws: 25 pictures a second.
TEST_F(XYPlotterWindow, PicturesArePacedToAboutTwentyASecond)
{
    ZEVOXYPlotterWinController* p = make();
    ZEVODataChannel* x = p->liveChannel(0);
    ZEVODataChannel* y = p->liveChannel(1);
    for (ZEVODataChannel* c : {x, y})
        c->setHorizontalScaleSelection(3);
    ASSERT_EQ(x->dataBufferLength(), 960u);
    p->startTool();
    const auto report = [&] {
        x->setIsReadyForDisplay(true);
        y->setIsReadyForDisplay(true);
        p->dataIsReadyForDisplay(x);
    };
    const std::uint64_t start = p->drawnPictures();
    report();
    EXPECT_EQ(p->drawnPictures(), start) << "one of two channels reported";
    report();
    ASSERT_EQ(p->drawnPictures(), start + 1);
    EXPECT_FLOAT_EQ(p->pacer().drawRate(), 2.5f);
    for (int r = 1; r <= 4; ++r) {
        report();
        EXPECT_EQ(p->drawnPictures(), start + (r == 4 ? 2u : 1u)) << r;
    }
    p->stopTool();
    const std::uint64_t stopped = p->drawnPictures();
    report();
    report();
    EXPECT_EQ(p->drawnPictures(), stopped + 1) << "a stopped tool draws every complete count";
}

// Y names a capture of a shorter sweep: the picture holds its points only,
// never reading past its end (ASan); Y naming nothing draws the diagonal,
// X naming nothing draws nothing.
TEST_F(XYPlotterWindow, AShortYIsNotOverReadAndMissingSourcesFallBack)
{
    ZEVOXYPlotterWinController* p = make();
    ZEVODataChannel* y = p->liveChannel(1);
    y->setHorizontalScaleSelection(3); // 1 ms a division: 481 points
    playSine(loop, 1);
    runPictures(p);
    p->captureCurrentData(nullptr);
    ASSERT_EQ(p->numberOfCapturedDataStores(), 2u) << "X and Y";
    p->updateDataSourceSelectionWithItem(p->capturedDataStoreAtIndex(1));
    ASSERT_EQ(p->numSelectedDataSources(), 3u);
    y->setHorizontalScaleSelection(5);
    const std::uint32_t captured = static_cast<std::uint32_t>(loop->allChannels().size());
    ASSERT_TRUE(p->chooseSource(1, captured));
    ASSERT_NE(p->ySource(), y);
    p->redrawPicture();
    EXPECT_EQ(p->lastPointCount(), 481u);

    // An index past every source is refused.
    EXPECT_FALSE(p->chooseSource(1, captured + 1));
    // The capture no longer shown: Y names nothing and falls back to X.
    ASSERT_TRUE(p->chooseSource(0, captured));
    p->updateDataSourceSelectionWithItem(p->capturedDataStoreAtIndex(1));
    ASSERT_EQ(p->numSelectedDataSources(), 2u);
    EXPECT_EQ(p->sourceOfRow(1), nullptr);
    EXPECT_EQ(p->xSource(), nullptr) << "X named the capture too";
    const std::uint64_t drawn = p->drawnPictures();
    p->redrawPicture();
    EXPECT_EQ(p->drawnPictures(), drawn) << "no X, no picture";
    ASSERT_TRUE(p->chooseSource(0, 0));
    EXPECT_EQ(p->ySource(), p->xSource()) << "the diagonal";
}

TEST_F(XYPlotterWindow, AProjectKeepsItsSourcesAndTriggersAndBoundsItsIndexes)
{
    ZEVOXYPlotterWinController* p = make();
    const std::uint32_t output2 = static_cast<std::uint32_t>(loop->inputChannels().size()) + 1;
    ASSERT_TRUE(p->chooseSource(1, output2));
    EXPECT_EQ(p->liveChannel(1)->sourceChannel(), loop->getChannelAtIndex(1, false)) << "row 1 in place 1";
    tsl::KeyedArchiver project;
    project.encodeObject("XY 1", p);
    const tsl::Data bytes = project.encodedData();
    tsl::KeyedUnarchiver unarchiver(bytes);
    auto decoded = unarchiver.decodeOwnedObject<ZEVOXYPlotterWinController>("XY 1");
    ASSERT_NE(decoded, nullptr);
    ZEVOXYPlotterWinController* again = show(std::move(decoded));
    ASSERT_EQ(again->selectedDevice(), loop);
    ASSERT_EQ(again->numSelectedLiveSources(), 2u);
    EXPECT_EQ(again->ySourceIndex(), output2) << "a device channel past the selected sources is kept";
    EXPECT_EQ(again->xSourceIndex(), 0u);
    ASSERT_EQ(again->triggers().size(), 2u);
    EXPECT_EQ(again->liveChannel(1)->trigger(), again->triggers().at(1));
    EXPECT_TRUE(again->triggerAllChannels() == p->triggerAllChannels());
}

// The read-out: X's statistics, then Y's; the RMS of the played sine is its
// closed form, 0.5 / √2 full scale in the input's unit.
TEST_F(XYPlotterWindow, TheReadOutListsXThenYWithTheSinesRMS)
{
    ZEVOXYPlotterWinController* p = make();
    playSine(loop, 1);
    runPictures(p);
    p->updateCursorValuesAtIndex(nullptr, 1);
    ASSERT_TRUE(waitFor([&] { return p->readoutText().find("Y Signal:") != std::string::npos; })) << p->readoutText();
    const std::string text = p->readoutText();
    const std::size_t x = text.find("X Signal:\n");
    const std::size_t y = text.find("Y Signal:\n");
    ASSERT_NE(x, std::string::npos) << text;
    ASSERT_NE(y, std::string::npos) << text;
    EXPECT_LT(x, y);
    // X reads input 1, where the sine comes back.
    const std::size_t rms = text.find(" rms", x);
    ASSERT_NE(rms, std::string::npos) << text;
    const std::size_t start = text.rfind('\t', rms) + 1;
    // "883.883mV": the number and its SI prefix.
    std::size_t used = 0;
    const std::string field = text.substr(start, rms - start);
    double value = std::stod(field, &used);
    if (field.compare(used, 1, "m") == 0)
        value *= 1e-3;
    else if (field.compare(used, 1, "k") == 0)
        value *= 1e3;
    const double expected = 0.5 * p->liveChannel(0)->channelSensitivity() / std::sqrt(2.0);
    EXPECT_NEAR(value, expected, 0.01 * expected) << text;
}

// The tables: X's and Y's rows show their sources; the input column chooses
// a source index, the display rows a source's scale, automatic scaling and
// offset, and an edit of X's scale moves the horizontal axis alone.
TEST_F(XYPlotterWindow, TheTablesChooseSourcesAndTheirScales)
{
    using Table = ZEVOControlTablesController::Table;
    ZEVOXYPlotterWinController* p = make();
    ZEVOXYPlotterTables& t = p->controlTables();
    EXPECT_EQ(t.rowCount(Table::Display), 2u);
    EXPECT_EQ(t.value(Table::Display, "XY Label", 0).toString(), "X");
    EXPECT_EQ(t.value(Table::Display, "XY Label", 1).toString(), "Y");
    EXPECT_EQ(t.menuItems("Input").size(), loop->allChannels().size());

    const std::uint32_t output1 = static_cast<std::uint32_t>(loop->inputChannels().size());
    ASSERT_TRUE(t.setValue(Table::Channels, "Input", 1, tsl::Value(static_cast<long long>(output1))));
    EXPECT_EQ(p->ySourceIndex(), output1);
    EXPECT_EQ(p->liveChannel(1)->sourceChannel(), loop->getChannelAtIndex(0, false)) << "in Y's own place";
    EXPECT_EQ(t.value(Table::Channels, "Input", 1).toInt(), output1);
    EXPECT_FALSE(t.setValue(Table::Channels, "Input", 1, tsl::Value(99LL)));

    for (std::size_t row : {0u, 1u})
        ASSERT_TRUE(t.setValue(Table::Display, "AutoScale", row, tsl::Value(0LL)));
    const float verticalBefore = p->verticalAxis()->maxAxisValue();
    ASSERT_TRUE(t.setValue(Table::Display, "Scale", 0, tsl::Value(18LL)));
    EXPECT_EQ(p->liveChannel(0)->verticalScaleSelection(), 18u);
    EXPECT_FLOAT_EQ(p->horizontalAxis()->maxAxisValue(), 5.0f);
    EXPECT_FLOAT_EQ(p->horizontalAxis()->minAxisValue(), -5.0f);
    EXPECT_FLOAT_EQ(p->verticalAxis()->maxAxisValue(), verticalBefore) << "X's scale leaves Y's axis";
    ASSERT_TRUE(t.setValue(Table::Display, "Scale", 1, tsl::Value(15LL)));
    EXPECT_FLOAT_EQ(p->verticalAxis()->maxAxisValue(), 0.5f);

    ASSERT_TRUE(t.setValue(Table::Display, "Offset Text", 1, tsl::Value(0.25)));
    EXPECT_NEAR(p->liveChannel(1)->verticalOffsetForText(), 0.25, 1e-6);
    ASSERT_TRUE(t.setValue(Table::Display, "AutoScale", 1, tsl::Value(1LL)));
    EXPECT_FALSE(t.isEditable(Table::Display, "Scale", 1)) << "set by the automatic scaling";
    EXPECT_FALSE(t.isEditable(Table::Channels, "Channel", 0));
}

// No select mode: the control pans or zooms, the view follows it (1 pan,
// 2 zoom), and the menu's mode items say which, with "Select" and
// "3D Track" off and disabled.
TEST_F(XYPlotterWindow, TheMouseModeIsPanOrZoomAndTheMenusFollowIt)
{
    ZEVOXYPlotterWinController* p = make();
    ZEVOSegmentedControl* control = p->mouseCursorModeControl();
    ASSERT_NE(control, nullptr);
    ASSERT_EQ(control->segmentCount(), 2);
    EXPECT_EQ(control->selectedSegment(), 0);
    EXPECT_EQ(p->traceView()->mouseCursorMode(), 1) << "a new window pans";

    struct Case {
        const char* title;
        int segment;
        int viewMode;
    };
    for (const Case& c : {Case {"Zoom Display", 1, 2}, Case {"Pan Display", 0, 1}, Case {"Select Data", 0, 1},
                          Case {"3D Trackball", 0, 1}, Case {"Zoom Display", 1, 2}}) {
        QAction item(QString::fromLatin1(c.title));
        p->mouseCursorModeAction(&item);
        EXPECT_EQ(control->selectedSegment(), c.segment) << c.title;
        EXPECT_EQ(p->traceView()->mouseCursorMode(), c.viewMode) << c.title;
    }
    // The control's own choice puts exactly its item of the four on.
    control->setSelectedSegment(0);
    p->mouseCursorModeAction(control);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(delegate.modeItems[std::size_t(i)].isChecked(), i == 1) << i;

    // Every item comes checked: the mode items are set by the mode, the
    // others keep their state.
    struct Menu {
        const char* title;
        bool enabled;
        bool checked;
        const char* titleAfter;
    };
    for (const Menu& m :
         {Menu {"Select Data", false, false, "Select Data"}, Menu {"Pan Display", true, true, "Pan Display"},
          Menu {"Zoom Display", true, false, "Zoom Display"}, Menu {"3D Trackball", false, false, "3D Trackball"},
          Menu {"Start All", true, true, "Start All"}, Menu {"Stop All", true, true, "Stop All"},
          Menu {"Stop", true, true, "Start Analyzer"}}) {
        QAction item(QString::fromLatin1(m.title));
        item.setCheckable(true);
        item.setChecked(true);
        EXPECT_EQ(p->validateMenuItem(&item), m.enabled) << m.title;
        EXPECT_EQ(item.isEnabled(), m.enabled) << m.title;
        EXPECT_EQ(item.isChecked(), m.checked) << m.title;
        EXPECT_EQ(item.text().toStdString(), m.titleAfter) << m.title;
    }
}

// Eight items and the spaces: nothing to print or customise from it.
TEST_F(XYPlotterWindow, TheToolbarOffersItsEightItems)
{
    ZEVOXYPlotterWinController* p = make();
    using W = ZEVODataViewWinController;
    const std::vector<std::string> allowed = p->toolbarAllowedItemIdentifiers();
    const std::set<std::string> items(allowed.begin(), allowed.end());
    EXPECT_EQ(
        items,
        (std::set<std::string> {W::kInfoDrawerItem, W::kDataDrawerItem, W::kControlsDrawerItem, W::kDisplayPrefsItem,
                                W::kStartAnalyzerItem, W::kCaptureDataItem, W::kExportDataItem, W::kMouseCursorModeItem,
                                W::kFlexibleSpaceItem, W::kSpaceItem, W::kSeparatorItem}));
    for (const std::string& shown : p->toolbarItemIdentifiers())
        EXPECT_TRUE(items.count(shown)) << shown;
    const QAction* mode = p->toolbarItem(W::kMouseCursorModeItem);
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->iconText().toStdString(), "Pan  Zoom");
    EXPECT_EQ(mode->toolTip().toStdString(), "Pan or Zoom with the mouse cursor.");
    const QAction* start = p->toolbarItem(W::kStartAnalyzerItem);
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->text().toStdString(), "Start");
    EXPECT_EQ(start->toolTip().toStdString(), "Start the analyzer");
}
