// The FFT analyzer window on a loopback device: a new window's trigger and
// channel, the option controls on the live channels, the spectrum of a
// played sine with paced redraws, capture, triggers, and the project
// archive of two analyzers.

#include "FFTAnalyzerFixture.h"
#include "FieldTableChecks.h"
#include "ShownAnalyzers.h"

#include "AudioHardware.h"
#include "FFTChannelProbe.h"
#include "KeyedArchiver.h"
#include "KeyedUnarchiver.h"
#include "ScriptCommand.h"
#include "ScriptProperties.h"
#include "ZEVOControlTablesController.h"
#include "ZEVOFFTToolControls.h"
#include "ZEVOFFTToolControlsHost.h"
#include "ZEVOFFTWinController.h"
#include "ZEVOInputTrigger.h"
#include "ZEVOInputTriggerList.h"
#include "ZEVOOpenGLDataView.h"

#include "ZEVODataChannel.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>

#include "ArchiveClassRegistry.h"
#include "UIStrings.h"

#include <algorithm>
#include <cmath>

using namespace tsl::test;
using namespace ffttest;

// Runs an FFT analyzer window against a plugged loopback device and checks the state it leaves in
// its channels, triggers and archives. The fixture plugs the device and shows one window on it
// before each test; further windows and decoded copies go through the same helper. Tests set a
// widget and then call its action, because the action carries the value on to the live channels,
// whose state is read back. Device changes are followed by a call that has the window read the
// device again. The static registration ties the window class to its archive name before any test
// decodes one.
static const tsl::ArchiveClassRegistration<ZEVOFFTWinController> registration(ZEVOFFTWinController::kArchiveClassName);

namespace {

// Compares addresses and does not look inside the window, so the address of an already closed
// window may be passed. The first match ends the search; a channel without destinations gives
// false.
bool listens(const ZEVODeviceChannel* channel, const ZEVODataDestination* window)
{
    for (std::uint32_t i = 0; i < channel->numDestinations(); ++i)
        if (channel->destinationAtIndex(i) == window)
            return true;
    return false;
}

// Fixture with one analyzer on the loop device. The raw pointers handed out by the helpers do not
// own anything; windows are given to analyzers_ as unique pointers.
class FFTAnalyzerWindow : public WindowFixture {
protected:
    void SetUp() override
    {
        // The base comes first, then the device, then the window, since show() passes loop on. A
        // failed assertion here makes googletest skip the test body, so tests may use both
        // pointers unchecked.
        WindowFixture::SetUp();
        loop = plugLoop();
        ASSERT_NE(loop, nullptr);
        window = makeAnalyzer("FFT 1");
    }

    void TearDown() override
    {
        // The windows go first, while the device channels they are joined to and the delegate they
        // were shown with are still in place.
        analyzers_.closeAll();
        WindowFixture::TearDown();
    }

    ZEVOFFTWinController* makeAnalyzer(const std::string& name)
    {
        return show(std::make_unique<ZEVOFFTWinController>(name));
    }

    // The caller must drop its pointer afterwards; the test that closes the fixture's own window
    // sets the member to null.
    void closeAnalyzer(ZEVOFFTWinController* w) { analyzers_.close(w); }

    // Takes ownership and returns a plain pointer for the test to use. New and decoded windows
    // both pass through here, so both end up on loop.
    ZEVOFFTWinController* show(std::unique_ptr<ZEVOFFTWinController> analyzer)
    {
        return analyzers_.show(std::move(analyzer), loop);
    }

    // The leading :: is needed: this member hides the free helper of the same name, and an
    // unqualified call with two arguments would not compile.
    void chooseSineOptions(ZEVOFFTWinController* w) { ::chooseSineOptions(w, true); }

    ZEVODeviceChannelSetup* loop = nullptr;
    ZEVOFFTWinController* window = nullptr;

private:
    // Built from the base fixture's delegate, which is constructed before this member and
    // destroyed after it.
    ShownAnalyzers analyzers_ {delegate};
};

} // namespace

TEST_F(FFTAnalyzerWindow, ANewWindowHasOneTriggerJoinedToOneLiveChannel)
{
    EXPECT_EQ(window->plugInPreferredName(), "FFT Analyzer");
    ASSERT_EQ(window->numSelectedLiveSources(), 1u);
    ZEVOFFTDataChannel* channel = window->liveChannel(0);
    ASSERT_NE(channel, nullptr);
    ZEVODeviceChannel* input1 = loop->allChannels().front();
    EXPECT_EQ(base(channel)->sourceChannel(), input1);

    ASSERT_EQ(window->triggers().size(), 1u);
    ZEVOInputTrigger* trigger = window->triggers().at(0);
    EXPECT_EQ(trigger->name(), "Trigger 1");
    EXPECT_EQ(trigger->deviceChannel(), input1);
    EXPECT_EQ(base(channel)->trigger(), trigger);
    EXPECT_EQ(base(channel)->triggerIndex(), 0);
    EXPECT_TRUE(listens(input1, window));

    // The lists follow the device's 48 kHz.
    EXPECT_EQ(window->controls()->frequencySpanPopup()->itemText(0), QStringLiteral("24000.0 Hz"));
    // The line count is half the FFT length, so the third entry, 2400 lines, stands for 4800
    // samples, or 10 Hz a line at 48 kHz.
    EXPECT_EQ(window->controls()->spectralLinesComboBox()->itemText(2), QStringLiteral("2400"));
}

TEST_F(FFTAnalyzerWindow, ANewWindowsLengthIsOneScriptsListAndSetAgain)
{
    // At 48 kHz a new window starts from the third entry of its line list
    // (2400 lines), which the channel's fixed lengths lack.
    const tsl::ScriptProperties& p = window->scriptProperties();
    const auto get = [&](const char* name) {
        tsl::ScriptCommand command("get");
        tsl::ScriptCommand::Execution current(command);
        return p.property(name)->get().value();
    };
    const auto set = [&](long long length) {
        tsl::ScriptCommand command("set");
        // While this object is in scope the command is the current one. The setter is not handed
        // the command, yet its error text is read from it below; an empty string means the value
        // was accepted.
        tsl::ScriptCommand::Execution current(command);
        p.property("fftLength")->set(tsl::ScriptParameter(tsl::Value(length)));
        return command.errorString();
    };
    const long long start = get("fftLength").toInt();
    // 2400 lines times two. The later steps go back to this value, so the test ends here if it
    // differs.
    ASSERT_EQ(start, 4800);
    std::vector<long long> lengths;
    const tsl::Value available = get("availableFFTLengths");
    ASSERT_NE(available.array(), nullptr);
    for (const tsl::Value& v : *available.array())
        lengths.push_back(v.toInt());
    // A script must be able to set the value it has just read, so the starting length has to be
    // among the lengths offered, although it is no power of two.
    EXPECT_NE(std::find(lengths.begin(), lengths.end(), start), lengths.end());
    EXPECT_NE(std::find(lengths.begin(), lengths.end(), 1024), lengths.end()) << "the fixed lengths stay";
    EXPECT_TRUE(std::is_sorted(lengths.begin(), lengths.end()));
    // Moving away first makes the return to 4800 a real change. It also shows that 4800 stays
    // acceptable once the window no longer uses it.
    EXPECT_EQ(set(1024), "");
    ASSERT_EQ(get("fftLength").toInt(), 1024);
    EXPECT_EQ(set(start), "");
    EXPECT_EQ(get("fftLength").toInt(), start);
    EXPECT_EQ(fftLength(window->liveChannel(0)), 4800u);
    // Even and close to a listed length, but not listed itself: it is refused with a message and
    // the length stays at 4800.
    EXPECT_EQ(set(4802), "Invalid value for FFT length.");
    EXPECT_EQ(get("fftLength").toInt(), start);
}

TEST_F(FFTAnalyzerWindow, OptionsReachTheLiveChannelsAndBadValuesKeepThePrevious)
{
    ZEVOFFTToolControls* c = window->controls();
    ZEVOFFTDataChannel* channel = window->liveChannel(0);
    // 512 lines need 2 x 512 = 1024 samples, which both the controls and the channel must report.
    c->setSpectralLinesText("512");
    c->spectralLinesComboBoxAction();
    EXPECT_EQ(c->FFTLength(), 1024u);
    EXPECT_EQ(fftLength(channel), 1024u);

    c->overlapTextField()->setText("33");
    c->overlapTextFieldAction();
    // The field shows the overlap that whole samples allow: 33 % of 1024 is 337.92, cut to 337,
    // and 337 / 1024 is 32.91 %. The channel keeps the 33 % that was asked for.
    EXPECT_EQ(c->overlapTextField()->text(), QStringLiteral("32.91"));
    EXPECT_FLOAT_EQ(overlapPercentage(channel), 33.0f);
    // An overlap of 100 % would leave no step from one block to the next, -5 is below the range
    // and the last is no number. After each one the channel must still hold 33 %.
    for (const char* bad : {"100", "-5", "lots"}) {
        c->overlapTextField()->setText(QString::fromUtf8(bad));
        c->overlapTextFieldAction();
        EXPECT_FLOAT_EQ(overlapPercentage(channel), 33.0f) << bad;
    }

    // A count below one is raised to one and the field rewritten, unlike a bad overlap, which
    // brings back the previous value.
    c->averagesTextField()->setText("0");
    c->averagesTextFieldAction();
    EXPECT_EQ(c->averagesTextField()->text(), QStringLiteral("1"));
    c->averagesTextField()->setText("8");
    c->averagesTextFieldAction();
    EXPECT_EQ(numberOfAverages(channel), 8u);

    // Zero lines would mean an empty FFT. The text returns to the last accepted count and the
    // channel's length is untouched.
    c->setSpectralLinesText("0");
    c->spectralLinesComboBoxAction();
    EXPECT_EQ(c->spectralLinesText(), "512");
    EXPECT_EQ(fftLength(channel), 1024u);

    // The scale steps follow the scale type: 13 in dB, 8 decades, 28 linear.
    EXPECT_EQ(window->controlTables().menuItems("Vert Scale").size(), 13u);
    // Index 1 is the logarithmic type and index 0 the linear one. The 13 decibel steps were read
    // before any choice, as the window starts in that type.
    c->verticalScaleTypePopup()->setCurrentIndex(1);
    c->verticalScaleTypePopupAction();
    EXPECT_EQ(window->controlTables().menuItems("Vert Scale").size(), 8u);
    c->verticalScaleTypePopup()->setCurrentIndex(0);
    c->verticalScaleTypePopupAction();
    ASSERT_EQ(window->controlTables().menuItems("Vert Scale").size(), 28u);

    // Guard-banding keeps the FFT length and shows fewer lines.
    c->setSpectralLinesText("1024");
    c->spectralLinesComboBoxAction();
    c->guardbandingCheckbox()->setChecked(true);
    c->guardbandingButtonAction();
    // The length stays 2 x 1024 = 2048 and the lines shown drop to 2048 / 2.56 = 800.
    EXPECT_EQ(c->spectralLinesText(), "800");
    EXPECT_TRUE(guardbanding(channel));
    EXPECT_EQ(fftLength(channel), 2048u);
}

TEST_F(FFTAnalyzerWindow, SineOnTheLoopbackShowsItsPeakWithPacedRedrawsAndCanBeCaptured)
{
    playSine(loop, 1);
    chooseSineOptions(window);
    window->peakTrackPopup(0)->setCurrentIndex(1); // tracks trace 1
    tsl::UserDefaults::standard().setInteger(0, ZEVODataViewWinController::kModuleStartDeviceKey);
    window->runAnalyzerToolbarItem()->trigger();
    ASSERT_TRUE(window->toolIsRunning());
    ZEVOFFTDataChannel* channel = window->liveChannel(0);
    // Waits for several analysed blocks and several redraws, so that the rate below is taken from
    // a steady run and not from the start.
    ASSERT_TRUE(waitFor([&] { return analysedBlockCount(channel) > 5 && window->drawnCycles() > 3; }));

    const std::uint64_t drawn = window->drawnCycles();
    QElapsedTimer timer;
    timer.start();
    pump(std::chrono::milliseconds(1500));
    // Divides by the time that really passed, since pumping events can overrun the 1500 ms asked
    // for. For example, 45 redraws in 1.5 s give 30 a second.
    const double rate = double(window->drawnCycles() - drawn) / (timer.elapsed() / 1000.0);
    // About 30 a second, never more; a loaded machine may draw fewer.
    EXPECT_GT(window->drawnCycles(), drawn);
    // The margin above 30 allows for timer jitter and for a redraw falling on the edge of the
    // measured span.
    EXPECT_LE(rate, 35.0);

    // In full-scale units, as played.
    const double toFullScale = 1.0 / base(channel)->channelSensitivity();
    EXPECT_EQ(peakLine(channel), 25u);
    const double peak = lineAmplitude(channel, 25) * toFullScale;
    // The sine is played at half of full scale. 0.05 dB allows a peak of about 0.497 to 0.503.
    EXPECT_NEAR(20.0 * std::log10(peak / 0.5), 0.0, 0.05) << peak;
    EXPECT_EQ(window->traceView()->cursorIndex(0, 0), 25) << "cursor 1 tracks the peak";

    // Captures while the tool is still running. The stored channel must hold the same peak line
    // and amplitude as the live one.
    window->captureCurrentData(nullptr);
    ASSERT_EQ(window->numberOfCapturedDataStores(), 1u);
    ZEVOFFTDataChannel* captured = asFFT(window->capturedDataStore(0));
    ASSERT_NE(captured, nullptr);
    EXPECT_EQ(peakLine(captured), 25u);
    EXPECT_NEAR(20.0 * std::log10(lineAmplitude(captured, 25) * toFullScale / 0.5), 0.0, 0.05);
}

TEST_F(FFTAnalyzerWindow, AveragingCompleteStopsTheToolOnce)
{
    playSine(loop, 1);
    chooseSineOptions(window);
    // Index 1 selects the averaging that ends by itself at the chosen count; without it the wait
    // below would run out.
    window->controls()->averagingPopup()->setCurrentIndex(1);
    window->controls()->averagingPopupAction();
    window->controls()->averagesTextField()->setText("20");
    window->controls()->averagesTextFieldAction();
    tsl::UserDefaults::standard().setInteger(0, ZEVODataViewWinController::kModuleStartDeviceKey);
    window->runAnalyzerToolbarItem()->trigger();
    // The run has to be seen first: for a tool that did not start, the wait for it to stop would
    // succeed at once.
    ASSERT_TRUE(window->toolIsRunning());
    ASSERT_TRUE(waitFor([&] { return !window->toolIsRunning(); }));
    EXPECT_EQ(currentAverageCount(window->liveChannel(0)), 20u);
    // The delegate gets the same notice for a start and for a stop, so two means one of each, and
    // a repeated stop would make it three.
    EXPECT_EQ(delegate.count("notifyOfModuleStart"), 2) << "started once, stopped once";
}

TEST_F(FFTAnalyzerWindow, RemovingATriggerKeepsTheChannelALiveChannelUses)
{
    ZEVODeviceChannel* input1 = loop->allChannels().front();
    ZEVOInputTrigger* second = window->addInputTriggerAction();
    EXPECT_EQ(second->name(), "Trigger 2");
    // One live channel and two triggers, as a new trigger also begins on input 1.
    EXPECT_EQ(window->deviceChannelUseCount(input1), 3u);

    window->removeInputTrigger(window->triggers().at(0));
    window->removeInputTrigger(second);
    EXPECT_TRUE(window->triggers().empty());
    // The live channel was joined to the first trigger and must let go of it, or it would keep a
    // pointer to a removed object.
    EXPECT_EQ(base(window->liveChannel(0))->trigger(), nullptr);
    EXPECT_TRUE(listens(input1, window)) << "the live channel still takes its blocks";

    // Turning triggering on empties the blocks being filled.
    window->enableTriggeringCheckbox()->setChecked(true);
    // Called directly because the test sets the box from code. It must also work with no trigger
    // left in the window.
    window->EnableTriggeringCheckboxAction(window->enableTriggeringCheckbox());
    EXPECT_TRUE(delegate.projectNeedsSave);
}

TEST_F(FFTAnalyzerWindow, ProjectOfTwoAnalyzersReopensWithTheirOptionsTriggersAndChannels)
{
    ZEVOFFTWinController* other = makeAnalyzer("FFT 2");
    chooseSineOptions(window);
    other->controls()->setSpectralLinesText("1000");
    other->controls()->spectralLinesComboBoxAction();
    other->addAnalyzerChannelAction();
    other->addInputTriggerAction();
    other->removeInputTrigger(other->triggers().at(0));
    // Index 0 again: the list closes up after the first removal, so this takes the added trigger.
    other->removeInputTrigger(other->triggers().at(0));
    ASSERT_EQ(other->numSelectedLiveSources(), 2u);

    std::vector<std::unique_ptr<ZEVOFFTWinController>> reopened;
    for (ZEVOFFTWinController* w : {window, other}) {
        // Every window gets an archive of its own, and the decoded copy is kept after its
        // unarchiver is gone.
        tsl::KeyedArchiver archiver;
        archiver.encodeObject("tool", w);
        tsl::KeyedUnarchiver unarchiver(archiver.encodedData());
        auto copy = unarchiver.decodeOwnedObject<ZEVOFFTWinController>("tool");
        ASSERT_NE(copy, nullptr);
        reopened.push_back(std::move(copy));
    }
    ZEVOFFTWinController* first = show(std::move(reopened[0]));
    ZEVOFFTWinController* second = show(std::move(reopened[1]));

    EXPECT_EQ(first->controls()->spectralLinesText(), "600");
    EXPECT_EQ(first->controls()->windowingPopup()->currentIndex(), 3);
    // Half of 1200 samples is exactly 600, so no rounding to whole samples shows in the value.
    EXPECT_NEAR(first->controls()->overlap(), 50.0, 1e-9);
    ASSERT_EQ(first->triggers().size(), 1u);
    ASSERT_NE(first->liveChannel(0), nullptr);
    // The copy's channel must point to the copy's own trigger and not to that of the window it was
    // archived from.
    EXPECT_EQ(base(first->liveChannel(0))->trigger(), first->triggers().at(0));
    EXPECT_EQ(fftLength(first->liveChannel(0)), 1200u);
    EXPECT_EQ(windowingSelection(first->liveChannel(0)), 3u);

    EXPECT_EQ(second->controls()->spectralLinesText(), "1000");
    EXPECT_TRUE(second->triggers().empty()) << "no trigger is added on loading";
    // Both live channels were on input 1: both come back there.
    ASSERT_EQ(second->numSelectedLiveSources(), 2u);
    EXPECT_EQ(fftLength(second->liveChannel(0)), 2000u);
    EXPECT_EQ(base(second->liveChannel(1))->sourceChannel(), loop->allChannels()[0]);
}

TEST_F(FFTAnalyzerWindow, LiveChannelsComeBackOnTheirOwnInputsInTheirOrder)
{
    const std::vector<ZEVODeviceChannel*> all = loop->allChannels();
    window->addAnalyzerChannelAction();
    window->addAnalyzerChannelAction();
    // The sources are out of device order and use the second input twice, so restoring them sorted
    // or without duplicates would be noticed. The labels tell apart the two channels that share an
    // input.
    window->moveAnalyzerChannelToSource(0, all[1]);
    window->moveAnalyzerChannelToSource(1, all[0]);
    window->moveAnalyzerChannelToSource(2, all[1]);
    const char* labels[] = {"second input", "first input", "second again"};
    for (std::uint32_t i = 0; i < 3; ++i)
        base(window->liveChannel(i))->setLabel(labels[i]);

    tsl::KeyedArchiver archiver;
    archiver.encodeObject("tool", window);
    tsl::KeyedUnarchiver unarchiver(archiver.encodedData());
    ZEVOFFTWinController* copy = show(unarchiver.decodeOwnedObject<ZEVOFFTWinController>("tool"));
    ASSERT_EQ(copy->numSelectedLiveSources(), 3u);
    const ZEVODeviceChannel* inputs[] = {all[1], all[0], all[1]};
    for (std::uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(base(copy->liveChannel(i))->label(), labels[i]);
        EXPECT_EQ(base(copy->liveChannel(i))->sourceChannel(), inputs[i]) << labels[i];
        // The list of sources runs parallel to the live channels, so both are checked at the same
        // index.
        EXPECT_EQ(copy->selectedDataSources().at(i), inputs[i]) << labels[i];
    }
    EXPECT_TRUE(listens(all[0], copy));
    EXPECT_TRUE(listens(all[1], copy));
}

TEST_F(FFTAnalyzerWindow, ADeviceOfAnotherFamilyKeepsThePlaceInTheLineList)
{
    ZEVOFFTToolControls* c = window->controls();
    c->spectralLinesComboBox()->setCurrentIndex(2);
    c->spectralLinesComboBoxAction();
    ASSERT_EQ(c->spectralLinesText(), "2400");
    loop->setNominalSampleRate(44100.0);
    deliverNotices();
    ASSERT_EQ(loop->nominalSampleRate(), 44100.0);
    window->devicePropertiesChanged();
    // The third entry is kept, not the number: 2205 lines are 4410 samples at 44.1 kHz, again 10
    // Hz a line like 2400 lines at 48 kHz.
    EXPECT_EQ(c->spectralLinesText(), "2205");
    EXPECT_EQ(c->frequencySpanPopup()->itemText(0), QStringLiteral("22050.0 Hz"));
    EXPECT_EQ(fftLength(window->liveChannel(0)), 4410u);
}

namespace {

// The controls in a window of their own, on a source at a rate that has no
// weighting filters (no loopback device runs at one).
class RateHost : public ZEVOFFTToolControlsHost {
public:
    // With no channels to pass options on to, the test sees just the controls' own state and the
    // sheet they show.
    std::vector<ZEVOFFTDataChannel*> liveFFTChannels() const override { return {}; }
    std::vector<ZEVOFFTDataChannel*> shownCapturedFFTChannels() const override { return {}; }
    double deviceSampleRate() const override { return rate; }
    std::optional<double> firstSourceSampleRate() const override { return rate; }
    bool optionsToolIsRunning() const override { return false; }
    void optionsStopTool() override {}
    void optionsStartTool() override {}
    void optionsUpdateDataChannels() override {}
    void optionsDisplayChanged() override {}
    void optionsMarkProjectChanged() override { ++changes; }
    QWidget* optionsSheetWindow() override { return &window; }
    // Can be changed by the test, which later moves the same host to a rate that has weighting
    // filters.
    double rate = 32000.0;
    int changes = 0;
    QWidget window;
};

} // namespace

TEST_F(FFTAnalyzerWindow, ARateWithoutWeightingFiltersForcesFlatWeightingWithOneSheet)
{
    RateHost host;
    ZEVOFFTToolControls c(&host);
    c.updateSpectralLinesComboBox();
    // 320 lines are 640 samples, or 50 Hz a line at 32 kHz.
    EXPECT_EQ(c.spectralLinesComboBox()->itemText(0), QStringLiteral("320"));

    c.frequencyWeightingPopup()->setCurrentIndex(1);
    c.frequencyWeightingPopupAction(false);
    // Checked with an assertion that ends the test, because the lines below index the first sheet.
    ASSERT_EQ(presenter.sheets.size(), 1u);
    EXPECT_EQ(presenter.sheets[0].title, tsl::uiString("SampleRateNotSupported"));
    EXPECT_EQ(presenter.sheets[0].message, tsl::uiString("FreqWeightSampleRateSupport"));
    EXPECT_EQ(presenter.sheets[0].buttons, std::vector<std::string> {tsl::uiString("Okay")});
    EXPECT_EQ(presenter.sheets[0].window, &host.window);
    presenter.answerSheet(0);
    EXPECT_EQ(c.frequencyWeightingPopup()->currentIndex(), 0);
    EXPECT_FALSE(c.frequencyWeightingPopup()->isEnabled());
    // The same rate a second time: the popup stays off and no further sheet appears.
    c.frequencyWeightingPopupAction(false);
    EXPECT_EQ(presenter.sheets.size(), 1u) << "shown once";

    // At a weighting rate only the window's own action enables it again.
    host.rate = 48000.0;
    c.frequencyWeightingPopupAction(false);
    EXPECT_FALSE(c.frequencyWeightingPopup()->isEnabled());
    c.frequencyWeightingPopupAction(true);
    EXPECT_TRUE(c.frequencyWeightingPopup()->isEnabled());
}

TEST_F(FFTAnalyzerWindow, PascalInputsTakeTwentyMicropascalsAsTheirDecibelReference)
{
    ZEVODeviceChannel* input1 = loop->allChannels().front();
    input1->setChannelUnitLabel("Pa");
    window->deviceParametersChanged();
    // The reference follows the unit label once the window has read the device parameters again.
    // With it a level of 1 Pa reads 20 log10(1 / 0.00002), about 94 dB.
    EXPECT_FLOAT_EQ(base(window->liveChannel(0))->dBReference(), 0.00002f);
    input1->setChannelUnitLabel("V");
    window->deviceParametersChanged();
    // The pascal reference must not stick when the unit changes back.
    EXPECT_FLOAT_EQ(base(window->liveChannel(0))->dBReference(), 1.0f);
}

TEST_F(FFTAnalyzerWindow, ClosingLeavesEveryChannelATriggerOrALiveChannelUsed)
{
    const std::vector<ZEVODeviceChannel*> all = loop->allChannels();
    ZEVOInputTrigger* second = window->addInputTriggerAction();
    second->setTriggerSourceIdx(1);
    // The trigger was given only a position in the device's channel list; this call lets the
    // window find the channel at that position and join it.
    window->devicePropertiesChanged();
    ASSERT_EQ(second->deviceChannel(), all[1]);
    ASSERT_TRUE(listens(all[0], window));
    ASSERT_TRUE(listens(all[1], window)) << "the trigger's channel";

    // Taken before closing, because converting the pointer to its base afterwards would touch a
    // window that may be gone. It is then used just as an address.
    const ZEVODataDestination* closed = window;
    closeAnalyzer(window);
    window = nullptr;
    for (ZEVODeviceChannel* channel : all)
        EXPECT_FALSE(listens(channel, closed)) << channel->label();
}

TEST_F(FFTAnalyzerWindow, ChangingTheDeviceRebindsChannelsAndTriggersByPositionAndRestarts)
{
    // Loop lists in 1, in 2, out 1, out 2; Wide in 1-3, out 1; Narrow in 1.
    plug("Wide", 3, 1);
    plug("Narrow", 1, 0);
    deliverNotices();
    window->devicePropertiesChanged();
    ZEVODeviceChannelSetup* wide = device("Wide");
    ZEVODeviceChannelSetup* narrow = device("Narrow");
    ASSERT_NE(wide, nullptr);
    ASSERT_NE(narrow, nullptr);

    const std::vector<ZEVODeviceChannel*> onLoop = loop->allChannels();
    window->addAnalyzerChannelAction();
    window->addAnalyzerChannelAction();
    window->moveAnalyzerChannelToSource(1, onLoop[1]);
    // Placed on position 3 while being the third channel, so that the device change shows which of
    // the two numbers decides.
    window->moveAnalyzerChannelToSource(2, onLoop[3]);
    ZEVOInputTrigger* last = window->addInputTriggerAction();
    last->setTriggerSourceIdx(3);
    window->devicePropertiesChanged();
    ASSERT_EQ(last->deviceChannel(), onLoop[3]);
    // Index 0 does not end the run by itself, so a stopped tool further down could only come from
    // the device change.
    window->controls()->averagingPopup()->setCurrentIndex(0);
    window->controls()->averagingPopupAction();
    std::vector<ZEVOFFTDataChannel*> channels;
    for (std::size_t i = 0; i < 3; ++i)
        channels.push_back(window->liveChannel(i));
    base(channels[1])->setLabel("kept");
    tsl::UserDefaults::standard().setInteger(0, ZEVODataViewWinController::kModuleStartDeviceKey);
    window->runAnalyzerToolbarItem()->trigger();
    ASSERT_TRUE(window->toolIsRunning());

    window->setSelectedDevice(wide);
    const std::vector<ZEVODeviceChannel*> onWide = wide->allChannels();
    ASSERT_EQ(window->numSelectedLiveSources(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(window->liveChannel(i), channels[i]) << "the same channel keeps its place " << i;
        // Live channels bind by their own place in the window: the third was on Loop's position 3
        // and lands on Wide's position 2.
        EXPECT_EQ(base(channels[i])->sourceChannel(), onWide[i]) << i;
        EXPECT_EQ(window->selectedDataSources().at(i), onWide[i]) << i;
    }
    EXPECT_EQ(base(channels[1])->label(), "kept");
    EXPECT_EQ(window->triggers().at(0)->deviceChannel(), onWide[0]);
    // A trigger binds by its source index instead, so this one goes from Loop's position 3 to
    // Wide's position 3.
    EXPECT_EQ(last->deviceChannel(), onWide[3]) << "the trigger keeps its source position";
    for (ZEVODeviceChannel* channel : onLoop)
        EXPECT_FALSE(listens(channel, window)) << "left " << channel->label();
    // The three live channels take positions 0 to 2 and the second trigger position 3, so the
    // window has joined the whole of Wide.
    for (ZEVODeviceChannel* channel : onWide)
        EXPECT_TRUE(listens(channel, window)) << "joined " << channel->label();
    EXPECT_TRUE(window->toolIsRunning()) << "stopped for the change, then started again";

    // Positions the device does not have fall back to its first channel.
    window->setSelectedDevice(narrow);
    const std::vector<ZEVODeviceChannel*> onNarrow = narrow->allChannels();
    ASSERT_EQ(onNarrow.size(), 1u);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(base(channels[i])->sourceChannel(), onNarrow[0]) << i;
    EXPECT_EQ(last->deviceChannel(), onNarrow[0]);
    // The index itself is reset as well, so it stays valid for a device with one channel.
    EXPECT_EQ(last->triggerSourceIdx(), 0u);
    EXPECT_EQ(window->deviceChannelUseCount(onNarrow[0]), 5u) << "three channels and two triggers";
    for (ZEVODeviceChannel* channel : onWide)
        EXPECT_FALSE(listens(channel, window)) << "left " << channel->label();
    window->stopTool();
}

TEST_F(FFTAnalyzerWindow, RemovingALiveChannelKeepsTheDeviceChannelATriggerUses)
{
    const std::vector<ZEVODeviceChannel*> all = loop->allChannels();
    window->addAnalyzerChannelAction();
    window->moveAnalyzerChannelToSource(1, all[1]);
    ZEVOInputTrigger* second = window->addInputTriggerAction();
    second->setTriggerSourceIdx(1);
    window->devicePropertiesChanged();
    ASSERT_EQ(second->deviceChannel(), all[1]);

    // Input 2 has two users here, this live channel and the second trigger. The window may leave
    // it only when the last user goes, which is the trigger's removal below.
    window->removeAnalyzerChannel(base(window->liveChannel(1)));
    EXPECT_TRUE(listens(all[1], window)) << "the trigger still takes its blocks";
    window->removeInputTrigger(second);
    EXPECT_FALSE(listens(all[1], window));
}

TEST_F(FFTAnalyzerWindow, WithTheDeviceChoiceHiddenAChannelWhoseInputLeftGoesAndTheNextMovesUp)
{
    // This setting changes what happens to a lost input: the live channel is removed, where the
    // device change above falls back to the first channel.
    window->setHideDeviceSelection(true);
    const std::vector<ZEVODeviceChannel*> all = loop->allChannels(); // in 1, in 2, out 1, out 2
    window->addAnalyzerChannelAction();
    window->addAnalyzerChannelAction();
    window->moveAnalyzerChannelToSource(1, all[1]);
    window->moveAnalyzerChannelToSource(2, all[2]);
    ZEVOFFTDataChannel* first = window->liveChannel(0);
    ZEVOFFTDataChannel* third = window->liveChannel(2);

    // One input and two outputs remain, so the second input disappears and the second live channel
    // with it.
    tsl::AudioHardware::instance().setLoopbackChannels(loop->deviceID(), 1, 2);
    deliverNotices();
    window->devicePropertiesChanged();

    ASSERT_EQ(window->numSelectedLiveSources(), 2u);
    EXPECT_EQ(window->liveChannel(0), first);
    EXPECT_EQ(window->liveChannel(1), third) << "the third channel became the second";
    EXPECT_EQ(window->selectedDataSources().size(), 2u);
    for (std::uint32_t i = 0; i < 2; ++i) {
        // Read again from the device, since the list taken before the change may hold channels
        // that have gone.
        const std::vector<ZEVODeviceChannel*> now = loop->allChannels();
        EXPECT_NE(std::find(now.begin(), now.end(), base(window->liveChannel(i))->sourceChannel()), now.end()) << i;
    }
}

// The settings table, shown and before the window is shown: each key
// written reads back, each key read is written, and a stored value out of
// range or of another kind leaves the setting as it was.
TEST_F(FFTAnalyzerWindow, EverySettingReadsBackAndRefusedValuesKeepThePrevious)
{
    const auto& table = ZEVOFFTWinController::settingsTable();
    ZEVOFFTToolControls* c = window->controls();
    // Guard-banding comes before the line count because 800 is a count it allows: 2048 samples /
    // 2.56.
    c->guardbandingCheckbox()->setChecked(true);
    c->guardbandingButtonAction();
    c->setSpectralLinesText("800");
    c->spectralLinesComboBoxAction();
    for (auto [popup, index] : {std::pair {c->frequencySpanPopup(), 1}, std::pair {c->windowingPopup(), 4},
                                std::pair {c->averagingPopup(), 2}, std::pair {c->frequencyWeightingPopup(), 1},
                                std::pair {c->verticalScaleTypePopup(), 1}, std::pair {c->levelTypePopup(), 2},
                                std::pair {c->horizontalScaleTypePopup(), 1}}) {
        // As a user picks each item, so that the window's settings take it.
        popup->setCurrentIndex(index);
        // Qt sends activated only for a user's choice, so setting the index from code has to be
        // followed by this signal.
        emit popup->activated(index);
    }
    for (auto [field, text] : {std::pair {c->averagesTextField(), "9"}, std::pair {c->overlapTextField(), "37.5"}}) {
        field->setText(QString::fromUtf8(text));
        // Likewise setText does not send editingFinished. The overlap of 37.5 % is exactly 768 of
        // 2048 samples, so it survives rounding.
        emit field->editingFinished();
    }
    c->antialiasingCheckbox()->click();
    window->enableTriggeringCheckbox()->click();
    window->peakTrackPopup(0)->setCurrentIndex(1);
    emit window->peakTrackPopup(0)->activated(1);
    // Makes sure the choices reached the settings; otherwise the checks below could pass by
    // comparing defaults with defaults.
    ASSERT_EQ(window->settings().averaging, 2);
    ASSERT_EQ(window->settings().numberOfAverages, 9);
    ASSERT_EQ(window->settings().peakTrack1, 1);
    // The cursor and harmonic settings are put into the window through the table itself, from a
    // small archive holding these four keys.
    tsl::KeyedArchiver readOut;
    for (const char* key : {"ZEVOCursor1EnableKey", "ZEVOCursor2EnableKey", "ZEVOHarmonicCursorSelectionKey",
                            "ZEVOHarmonicCursor2SelectionKey"})
        readOut.encodeInt32(key, 1);
    table.decode(tsl::KeyedUnarchiver(readOut.encodedData()), *window);

    // Pop-up indexes past their items, counts below one, an overlap of 100 %.
    const fieldchecks::OutOfRange outOfRange = {
        {"ZEVOCursor1EnableKey", -1},
        {"ZEVOCursor1EnableKey", 2},
        {"ZEVOCursor2EnableKey", 2},
        {"ZEVOCursor1PeakTrackSelectionKey", -1},
        {"ZEVOCursor2PeakTrackSelectionKey", -1},
        {"ZEVOHarmonicCursorSelectionKey", -1},
        {"ZEVOHarmonicCursor2SelectionKey", -1},
        {"ZEVOTriggerAllChannelsKey", 2},
        {"ZEVOFrequencySpanSelectionKey", -1},
        {"ZEVOFrequencySpanSelectionKey", 4},
        {"ZEVOSpectralLinesSelectionKey", -1},
        {"ZEVOWindowingSelectionKey", 7},
        {"ZEVOAveragingSelectionKey", 4},
        {"ZEVOFrequencyWeightingSelectionKey", 3},
        {"ZEVONumberOfAveragesKey", 0},
        {"ZEVOFFTOverlapKey", 100.0},
        {"ZEVOFFTOverlapKey", -0.5},
        {"ZEVOGuardbandingKey", 2},
        {"ZEVODigitalAntialiasingKey", -1},
        {"ZEVOVerticalScaleSelectionKey", 3},
        {"ZEVOFFTLevelTypeKey", 3},
        {"ZEVOHorizontalScaleSelectionKey", 2},
    };

    ZEVOFFTWinController* fresh = makeAnalyzer("FFT 2");
    fieldchecks::expectEveryKeyReadBack(table, *window, *fresh);
    fieldchecks::expectEveryKeyReadIsWritten(table, {"ZEVOSpectralLinesSelectionKey"});
    // Run on the window whose settings were changed above, so a refused value that fell back to a
    // default would be noticed.
    fieldchecks::expectRefusedValuesKeepThePrevious(table, *window, outOfRange);

    // This window is neither shown nor put on the device, so its settings must take and keep
    // values without either.
    ZEVOFFTWinController unshown("FFT 3");
    fieldchecks::expectEveryKeyReadBack(table, *window, unshown);
    fieldchecks::expectRefusedValuesKeepThePrevious(table, unshown, outOfRange);
}
