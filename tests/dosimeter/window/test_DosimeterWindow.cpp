// The dosimeter's window on loopback devices: its live channel and rule,
// the rate check, start and stop, menus and toolbar, scripting, the
// captured/live switch, measuring the loopback's sine and its project.
#include "DosimeterWindowFixture.h"

#include "ArchiveClassRegistry.h"
#include "KeyedArchiver.h"
#include "KeyedUnarchiver.h"
#include "ReadabilityCheck.h"
#include "ScriptCommand.h"
#include "ScriptErrors.h"
#include "ScriptProperties.h"
#include "ToolArchiveFiles.h"
#include "Version.h"
#include "ZEVODeviceChannel.h"
#include "ZEVOQuartzDosimeterView.h"
#include "ZEVOWeightingTables.h"

#include <QPushButton>

#include <gmock/gmock.h>

#include <cmath>
#include <functional>

using namespace tsl::test;

namespace {

using DosimeterWindow = DosimeterWindowFixture;

// A dosimeter whose device answers the rate the test sets.
class RateWindow : public ZEVODosimeterWinController {
public:
    using ZEVODosimeterWinController::updateDataChannels;
    using ZEVODosimeterWinController::ZEVODosimeterWinController;
    // Takes effect at the next updateDataChannels(), so a test sets it and then calls that.
    double rate = 48000.0;

protected:
    // Stands in for the real device's rate, so a test can use values such as 47000 while Loop
    // itself stays as it is.
    double selectedDeviceRate() override { return rate; }
};

class DosimeterRates : public DosimeterWindowFixture {
protected:
    // The window is shown and given its device at the default 48000, a rate of the tables, before
    // the wanted rate is set. A sheet raised for a refused rate thus comes from the
    // updateDataChannels() here.
    RateWindow* openAtRate(double rate)
    {
        auto made = std::make_unique<RateWindow>("Rated");
        // Taken before the move: the window then belongs to the fixture's list, and the pointer
        // stays good until TearDown() clears it.
        RateWindow* w = made.get();
        show(std::move(made));
        w->setSelectedDevice(loop);
        w->rate = rate;
        w->updateDataChannels();
        return w;
    }
};

const tsl::ScriptProperties& properties(ZEVODosimeterWinController* w) { return w->scriptProperties(); }

// Reads through the script property's getter, not from the popup or the channel. The name must be
// one the window has, spelled as it spells it (threshholdLevel has a double h).
double scriptValue(ZEVODosimeterWinController* w, const char* name)
{
    return properties(w).property(name)->get().value().toDouble();
}

// A refused value isn't reported here, so callers read the value back to see whether it was taken.
void setByScript(ZEVODosimeterWinController* w, const char* name, double value)
{
    properties(w).property(name)->set(tsl::ScriptParameter(tsl::Value(value)));
}

} // namespace

TEST_F(DosimeterWindow, ANewDosimeterMeasuresTheDevicesFirstInputAWeightedAndSlow)
{
    ZEVODosimeterDataChannel* live = window->liveDoseChannel();
    ASSERT_NE(live, nullptr);
    ZEVODeviceChannel* first = loop->getChannelAtIndex(0, true);
    EXPECT_EQ(live->sourceChannel(), first);
    EXPECT_EQ(live->label(), first->label()) << "the source's label once the rate is checked";
    EXPECT_TRUE(window->sampleRateSupported());
    EXPECT_EQ(live->frequencyWeightingSelection(), ZEVOSLMDataChannel::AWeighting);
    EXPECT_EQ(live->getTimeWeighting(), ZEVOSLMDataChannel::Slow);
    // Worked out from the device's own rate, so the test doesn't depend on what rate Loop is
    // plugged in with.
    EXPECT_EQ(live->validSampleRateSelection(),
              ZEVOWeightingTables::sampleRateSelectionForRate(loop->nominalSampleRate()));
    EXPECT_EQ(live->criterionLevel(), 90.0);
    EXPECT_EQ(live->threshholdLevel(), 60.0);
    EXPECT_EQ(live->exchangeRate(), 3.0);
    EXPECT_EQ(window->dosimeterTextView()->noiseDoseString(), "0.00 %");

    EXPECT_THAT(readabilityProblemsWhenShown(window), ::testing::IsEmpty());
    // With DOSIMETER_SHOT set to a file path, a picture of the window is saved there for a look by
    // eye. Without it nothing is written.
    if (const char* shot = std::getenv("DOSIMETER_SHOT"))
        window->grab().save(QString::fromUtf8(shot));
    window->openDataDrawer();
    EXPECT_THAT(readabilityProblemsWhenShown(window), ::testing::IsEmpty()) << "with the signals";

    // The live-channel popup gives the same channel, and its dose, another
    // input.
    live->setNoiseDose(12.5);
    window->liveInputChannelPopup()->setCurrentIndex(1);
    window->liveInputChannelPopupAction();
    EXPECT_EQ(window->liveDoseChannel(), live);
    EXPECT_EQ(live->sourceChannel(), loop->getChannelAtIndex(1, true));
    EXPECT_EQ(live->noiseDose(), 12.5);
}

TEST_F(DosimeterWindow, TheRulesPopupsGoToTheLiveChannel)
{
    ZEVODosimeterDataChannel* live = window->liveDoseChannel();
    ASSERT_NE(live, nullptr);
    // One popup of the rule: the entry to choose, the action a user's choice would run, and where
    // the channel keeps the result.
    struct Case {
        QComboBox* popup;
        std::function<void()> action;
        const char* title;
        std::function<double()> value;
    };
    // The entries differ from the defaults of 90, 60 and 3, so an action that did nothing would
    // fail.
    const Case cases[] = {
        {window->criterionLevelPopup(), [&] { window->criterionLevelPopupAction(); }, "85",
         [&] { return live->criterionLevel(); }},
        {window->thresholdLevelPopup(), [&] { window->thresholdLevelPopupAction(); }, "80",
         [&] { return live->threshholdLevel(); }},
        {window->exchangeRatePopup(), [&] { window->exchangeRatePopupAction(); }, "5",
         [&] { return live->exchangeRate(); }},
    };
    for (const Case& k : cases) {
        // Picks the entry with this text. A text that isn't in the list changes nothing, and the
        // check on the channel's value then fails.
        k.popup->setCurrentText(QLatin1String(k.title));
        k.action();
        EXPECT_EQ(k.value(), std::stod(k.title)) << k.title;
    }
    // The factor that turns a doubling into the exchange rate: 5 / log10(2) is about 16.61, and
    // 16.61 times log10(2) is 5 dB again.
    EXPECT_DOUBLE_EQ(live->exchangeRateFactor(), 5.0 / std::log10(2.0));
    // The reset restarts the dose and keeps the rule.
    live->setNoiseDose(40.0);
    window->resetButtonAction();
    EXPECT_EQ(live->noiseDose(), 0.0);
    EXPECT_EQ(live->criterionLevel(), 85.0);
}

TEST_F(DosimeterWindow, ScriptsSetTheRuleToThePopupsValuesOnly)
{
    ZEVODosimeterDataChannel* live = window->liveDoseChannel();
    ASSERT_NE(live, nullptr);
    EXPECT_EQ(scriptValue(window, "criterionLevel"), 90.0);
    // One property set has to move two things, the popup's text and the live channel's value, and
    // both are checked.
    setByScript(window, "criterionLevel", 85.0);
    EXPECT_EQ(window->criterionLevelPopup()->currentText(), QStringLiteral("85"));
    EXPECT_EQ(live->criterionLevel(), 85.0);
    setByScript(window, "criterionLevel", 88.0);
    EXPECT_EQ(window->criterionLevelPopup()->currentText(), QStringLiteral("85")) << "88 is none of the popup's";
    EXPECT_EQ(live->criterionLevel(), 85.0);
    setByScript(window, "exchangeRate", 5.0);
    // Not an entry of the popup, so the 5 set just before has to stay.
    setByScript(window, "exchangeRate", 6.0);
    EXPECT_EQ(scriptValue(window, "exchangeRate"), 5.0);
    EXPECT_EQ(live->exchangeRate(), 5.0);
    setByScript(window, "threshholdLevel", 80.0);
    // A value between entries is refused as well, and 80 stays.
    setByScript(window, "threshholdLevel", 80.5);
    EXPECT_EQ(scriptValue(window, "threshholdLevel"), 80.0);
    EXPECT_EQ(live->threshholdLevel(), 80.0);
    EXPECT_EQ(window->containerProperty(), "noiseDosimeters");
}

TEST_F(DosimeterRates, RatesWithinATenthOfAPercentAreMeasured)
{
    // Rates at and near the edge of the tolerance: 44056 is 0.0998 % below 44100, 48047 is 0.098 %
    // above 48000 and 191820 is 0.094 % below 192000. The selections count the tables' rates
    // upwards from 1 for 44.1 kHz to 6 for 192 kHz.
    const struct {
        double rate;
        std::uint32_t selection;
    } cases[] = {{44056.0, 1}, {44100.0, 1}, {48047.0, 2}, {88200.0, 3}, {96000.0, 4}, {176400.0, 5}, {191820.0, 6}};
    for (const auto& k : cases) {
        // Taken afresh for each rate, so the comparison below sees just the sheets this window
        // raised.
        const std::size_t sheets = presenter.sheets.size();
        RateWindow* w = openAtRate(k.rate);
        EXPECT_TRUE(w->sampleRateSupported()) << k.rate;
        EXPECT_EQ(w->liveDoseChannel()->validSampleRateSelection(), k.selection) << k.rate;
        EXPECT_EQ(presenter.sheets.size(), sheets) << k.rate;
    }
}

TEST_F(DosimeterRates, OtherRatesRefuseTheStart)
{
    // 47000 lies about 2.1 % below 48000, far outside the tolerance.
    RateWindow* w = openAtRate(47000.0);
    EXPECT_FALSE(w->sampleRateSupported());
    // The rate check in openAtRate() has already shown a sheet, before any start. The later counts
    // are compared with this one.
    ASSERT_FALSE(presenter.sheets.empty());
    const std::size_t sheets = presenter.sheets.size();

    // A script's start is answered at once, without a sheet.
    tsl::ScriptCommand command("start");
    {
        // While this object lives, the start counts as the script's and its refusal goes into
        // command. The braces end it, so the toggle further down is a user's again.
        const tsl::ScriptCommand::Execution running(command);
        w->startTool();
    }
    EXPECT_FALSE(w->toolIsRunning());
    EXPECT_EQ(presenter.sheets.size(), sheets);
    EXPECT_EQ(command.errorNumber(), tsl::kScriptErrorFailed);
    EXPECT_NE(command.errorString().find("44.1, 48, 88.2, 96, 176.4 or 192 kHz"), std::string::npos);

    // The user's meets the sheet.
    w->toggleAnalyzer(w);
    EXPECT_FALSE(w->toolIsRunning());
    // Exactly one more: the refused start shows its own sheet, and the script's start before it
    // added none.
    EXPECT_EQ(presenter.sheets.size(), sheets + 1);

    // Once the device is back at a rate of the tables, it starts.
    w->rate = 44100.0;
    // The new rate is checked here. No other step is needed to lift the refusal.
    w->updateDataChannels();
    w->toggleAnalyzer(w);
    EXPECT_TRUE(w->toolIsRunning());
    // A rate that leaves the tables while running stops it.
    w->rate = 32000.0;
    // The same check as at opening, now with the tool running, so it has to stop the tool as well
    // as mark the rate.
    w->updateDataChannels();
    EXPECT_FALSE(w->toolIsRunning());
}

TEST_F(DosimeterWindow, MenuItemsAndToolbar)
{
    // Each title as it goes in, whether the item is enabled, and its title afterwards. The tool is
    // stopped here, so both Start Analyzer and Stop become Start Dosimeter, while the All items
    // keep their titles although they begin with the same words.
    const struct {
        const char* title;
        bool enabled;
        const char* becomes;
    } cases[] = {
        {"Start Analyzer", true, "Start Dosimeter"},
        {"Stop", true, "Start Dosimeter"},
        {"Start All", true, "Start All"},
        {"Stop All", true, "Stop All"},
        {"Capture Data", true, "Capture Data"},
        {"Export Data", true, "Export Data"},
        {"Zoom In", false, "Zoom In"},
        {"Cursor Mode", false, "Cursor Mode"},
        {"Toggle Info", false, "Toggle Info"},
        {"Select Mode", false, "Select Mode"},
        {"Pan", false, "Pan"},
        {"Print", true, "Print"},
    };
    for (const auto& k : cases) {
        QAction item(QString::fromLatin1(k.title));
        item.setCheckable(true);
        item.setChecked(true);
        // One call does both jobs: the result says whether the item is enabled, and the item's
        // text may be rewritten on the way.
        EXPECT_EQ(window->validateMenuItem(&item), k.enabled) << k.title;
        EXPECT_EQ(item.text(), QString::fromLatin1(k.becomes)) << k.title;
    }
    window->toggleAnalyzer(window);
    ASSERT_TRUE(window->toolIsRunning());
    QAction start(QStringLiteral("Start"));
    window->validateMenuItem(&start);
    // The same item turns with the tool's state. The menu names the tool, while the toolbar button
    // below has the bare word.
    EXPECT_EQ(start.text(), QStringLiteral("Stop Dosimeter"));
    EXPECT_EQ(window->runAnalyzerToolbarItem()->text(), QStringLiteral("Stop"));
    window->toggleAnalyzer(window);
    EXPECT_EQ(window->runAnalyzerToolbarItem()->text(), QStringLiteral("Start"));

    using W = ZEVODataViewWinController;
    // Compares the order as well as the items, since the toolbar is laid out in this order.
    EXPECT_EQ(window->toolbarDefaultItemIdentifiers(),
              (std::vector<std::string> {W::kDataDrawerItem, W::kControlsDrawerItem, W::kSeparatorItem, W::kPrintItem,
                                         W::kDisplayPrefsItem, W::kStartAnalyzerItem, W::kCaptureDataItem,
                                         W::kExportDataItem, W::kFlexibleSpaceItem}));
    // Nine items are there by default, and eleven may be placed.
    EXPECT_EQ(window->toolbarAllowedItemIdentifiers().size(), 11u);
}

TEST_F(DosimeterWindow, ACapturedChannelIsShownWithTheRuleLocked)
{
    ZEVODosimeterDataChannel* live = window->liveDoseChannel();
    ASSERT_NE(live, nullptr);
    // Set before the capture so that the copy has a dose that can be told from an empty one.
    live->setNoiseDose(33.3);
    window->toggleAnalyzer(window);
    window->captureCurrentData(nullptr);
    ASSERT_TRUE(window->toolIsRunning());
    // The live channel comes first and the capture is added after it, at index 1.
    ASSERT_EQ(window->dataChannelCount(), 2u);
    auto* captured = window->dataChannel<ZEVODosimeterDataChannel>(1);
    ASSERT_NE(captured, nullptr);
    EXPECT_EQ(captured->noiseDose(), live->noiseDose());

    window->updateDataSourceSelectionWithItem(captured);
    EXPECT_FALSE(window->toolIsRunning()) << "showing a capture stops the tool";
    EXPECT_FALSE(window->criterionLevelPopup()->isEnabled());
    EXPECT_FALSE(window->resetButton()->isEnabled());
    // 1 shows a capture and 0 the live channel. Choosing a captured item moves the selection by
    // itself.
    EXPECT_EQ(window->displayDataTypeSelection(), 1);
    // Two decimals, so 33.3 is shown with a trailing zero.
    EXPECT_EQ(window->dosimeterTextView()->noiseDoseString(), "33.30 %");

    window->setDisplayDataTypeSelection(0);
    // Setting the selection doesn't run the segment's action, so it is called as a click would
    // call it.
    window->displayDataTypeSegControlAction();
    EXPECT_TRUE(window->criterionLevelPopup()->isEnabled());
    EXPECT_TRUE(window->resetButton()->isEnabled());
    EXPECT_FALSE(window->toolIsRunning()) << "switching back does not restart";
}

TEST_F(DosimeterWindow, TheLoopbacksSineGivesTheDoseOfItsLevel)
{
    ZEVODosimeterDataChannel* live = window->liveDoseChannel();
    ASSERT_NE(live, nullptr);
    // Input 1 in pascals: the loopback's sine is 0.5 of full scale.
    ZEVODeviceChannel* input = loop->getChannelAtIndex(0, true);
    input->setChannelUnitLabel("Pa");
    input->setSensitivity(0.5);
    window->deviceParametersChanged();
    // A sine of amplitude 0.5 has an RMS of 0.5 / sqrt(2), about 0.354. The sensitivity turns that
    // into pascals, and 2e-5 Pa is the reference pressure for 0 dB.
    const double level = 20.0 * std::log10(0.5 / std::sqrt(2.0) * live->channelSensitivity() / 2e-5);
    // Well above the default threshold of 60, so the sine counts towards the dose.
    ASSERT_GT(level, 80.0);
    playSine(loop, 1);
    startWithDevice(window);
    ASSERT_TRUE(window->toolIsRunning());
    // Once the Slow meter has settled on the sine (within 0.01 dB after 7
    // time constants), the dose grows by the rule's closed form of the
    // level it reads over the time measured.
    ASSERT_TRUE(waitFor([&] { return live->elapsedTime() > 7.0; }, std::chrono::seconds(120)));
    // Dose and time come from one call, so the growth worked out below sets a dose against the
    // time that belongs to it. The settling phase before it drops out in the difference.
    const ZEVODosimeterDataChannel::DoseReadings settled = live->doseReadings();
    const double read = live->soundLevel();
    EXPECT_NEAR(read, level, 0.1) << "the sine's level, A-weighted at 1 kHz";
    ASSERT_TRUE(waitFor([&] { return live->elapsedTime() > settled.elapsedTime + 3.0; }, std::chrono::seconds(120)));
    // Stopped before the end is read, so the dose, the level and the text on screen can be
    // compared without moving on.
    window->toggleAnalyzer(window);
    ASSERT_TRUE(waitFor([&] { return window->drawnReports() > 0; }, std::chrono::seconds(30)));
    pump(std::chrono::milliseconds(50));
    const ZEVODosimeterDataChannel::DoseReadings end = live->doseReadings();
    EXPECT_NEAR(live->soundLevel(), read, 0.02);
    // 28800 s are the 8 hours that give 100 % at 90 dB. At 85 dB, 3 s add 100 * 3 / 28800 * 0.316,
    // about 0.0033 %. The divisor 10 rounds 3 / log10(2), which is 9.97; at 85 dB the two differ
    // by 0.4 %, inside the 2 % allowed.
    const double grown =
        100.0 * (end.elapsedTime - settled.elapsedTime) / 28800.0 * std::pow(10.0, (read - 90.0) / 10.0);
    EXPECT_NEAR(end.noiseDose - settled.noiseDose, grown, grown * 0.02);
    // A dose of 100 % makes the logarithm 0 and the average 90 dB. Half the dose lowers it by the
    // exchange rate of 3, to 87 dB.
    EXPECT_NEAR(end.timeWeightedAverage, 3.0 / std::log10(2.0) * std::log10(end.noiseDose / 100.0) + 90.0, 1e-9);
    char shown[32];
    // Formats the dose as the view shows it, float cast included, so the two strings can be
    // compared exactly. The wait below gives the view time to draw the last report.
    std::snprintf(shown, sizeof shown, "%3.2f %%", float(live->noiseDose()));
    EXPECT_TRUE(waitFor([&] { return window->dosimeterTextView()->noiseDoseString() == shown; }))
        << window->dosimeterTextView()->noiseDoseString() << " shown, the dose is " << shown;

    // A start continues the dose.
    const double before = live->noiseDose();
    window->toggleAnalyzer(window);
    // Not an equality, because the running tool may already have added to the dose.
    EXPECT_GE(live->noiseDose(), before);
    window->toggleAnalyzer(window);
}

// ---- the project ------------------------------------------------------------

namespace {

class DosimeterProject : public DosimeterWindowFixture {
protected:
    // The unarchiver ends with this call while the window lives on in the fixture's list, to be
    // closed with the others.
    ZEVODosimeterWinController* restore(const tsl::Data& bytes)
    {
        tsl::KeyedUnarchiver unarchiver(bytes);
        return show(unarchiver.decodeOwnedObject<ZEVODosimeterWinController>("tool"));
    }
    ToolArchiveFiles files_;
};

} // namespace

TEST_F(DosimeterProject, ARestoredDosimeterHasItsRuleDoseAndCapture)
{
    ZEVODosimeterDataChannel* live = window->liveDoseChannel();
    ASSERT_NE(live, nullptr);
    window->criterionLevelPopup()->setCurrentText(QStringLiteral("85"));
    window->criterionLevelPopupAction();
    window->exchangeRatePopup()->setCurrentText(QStringLiteral("5"));
    window->exchangeRatePopupAction();
    // Like the 85 and the 5 above, a value a new dosimeter doesn't have, so a window that fell
    // back to its defaults would fail.
    live->setNoiseDose(42.0);
    window->captureCurrentData(nullptr);
    const tsl::Data bytes = files_.archive(window);

    // The keys after the base's, in their order.
    const std::string xml = files_.xmlOf(bytes);
    std::size_t at = xml.find("<key>ZEVOTeSlRevisionKey</key>");
    ASSERT_NE(at, std::string::npos);
    // Each search begins where the key before was found, so a key that is present but written too
    // early counts as missing. Changing the order in the encoder breaks this test.
    for (const char* key : {"ZEVOAnalyzerChannelsKey", "ZEVOLiveAnalyzerChannelsKey", "ZEVODisplayDataTypeSelectionKey",
                            "ZEVOSoundLevelSubtypeKey", "ZEVOSoundLevelTypeKey", "ZEVOAudioFileFormatKey",
                            "ZEVOAudioFileResolutionKey", "ZEVOAudioFileLengthKey"}) {
        const std::size_t next = xml.find(std::string("<key>") + key + "</key>", at);
        ASSERT_NE(next, std::string::npos) << key << " after the one before";
        at = next;
    }
    EXPECT_NE(xml.find("<string>ZEVODosimeterDataChannel</string>"), std::string::npos);
    EXPECT_NE(xml.find("<key>ZEVONoiseDoseKey</key>"), std::string::npos);

    ZEVODosimeterWinController* back = restore(bytes);
    ZEVODosimeterDataChannel* restored = back->liveDoseChannel();
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->noiseDose(), 42.0);
    EXPECT_EQ(restored->criterionLevel(), 85.0);
    EXPECT_EQ(restored->exchangeRate(), 5.0);
    EXPECT_EQ(back->criterionLevelPopup()->currentText(), QStringLiteral("85"));
    EXPECT_EQ(back->exchangeRatePopup()->currentText(), QStringLiteral("5"));
    // The very channel object of the plugged device, not a copy: the source is found again on Loop
    // when the project is read.
    EXPECT_EQ(restored->sourceChannel(), loop->getChannelAtIndex(0, true));
    ASSERT_EQ(back->dataChannelCount(), 2u);
    EXPECT_NE(back->dataChannel<ZEVODosimeterDataChannel>(1), nullptr);
    // It was stopped when it was saved. The last test covers one that was running.
    EXPECT_FALSE(back->toolIsRunning());
}

TEST_F(DosimeterProject, RecordingSettingsOfEarlierReleasesAreTheDefaults)
{
    // The window's own settings, as a project that stored a WAVE, 16-bit,
    // 2.5 s recording wrote them.
    const struct {
        const char* version;
        bool read;
    } cases[] = {{"1.0.9", false}, {"1.1.0", false}, {"1.1.1", true}, {"1.10", true}, {nullptr, true}};
    for (const auto& k : cases) {
        // Built by hand with just these keys, because archiving a window couldn't give it an
        // earlier version.
        tsl::KeyedArchiver a;
        a.encodeInt32("ZEVOAudioFileFormatKey", 1);
        a.encodeInt32("ZEVOAudioFileResolutionKey", 0);
        a.encodeDouble("ZEVOAudioFileLengthKey", 2.5);
        if (k.version)
            a.encodeString(tsl::kVersionKey, k.version);
        tsl::KeyedUnarchiver u(a.encodedData());
        // Made for decoding and never shown. It isn't in the fixture's list and goes at the end of
        // each pass.
        ZEVODosimeterWinController w {tsl::DecodeTag {}};
        w.decode(u);
        const ZEVOLevelSettings s = w.settings();
        // Taken from a default object and not written out as numbers, so the test follows a change
        // of the defaults.
        const ZEVOLevelSettings fallback;
        SCOPED_TRACE(k.version ? k.version : "no version");
        EXPECT_EQ(s.recordingFormat, k.read ? 1 : fallback.recordingFormat);
        EXPECT_EQ(s.recordingResolution, k.read ? 0 : fallback.recordingResolution);
        EXPECT_EQ(s.recordingLength, k.read ? 2.5 : fallback.recordingLength);
    }
}

TEST_F(DosimeterProject, ADosimeterSavedRunningRunsAgainOnceItsRateIsChecked)
{
    window->toggleAnalyzer(window);
    ASSERT_TRUE(window->toolIsRunning());
    // Archived while the tool runs, which is what the restored window must pick up.
    const tsl::Data bytes = files_.archive(window);
    const std::size_t sheets = presenter.sheets.size();
    ZEVODosimeterWinController* back = restore(bytes);
    // The rate has to be checked before the restart, as a start at an unchecked or refused rate
    // would bring the sheet counted below.
    EXPECT_TRUE(back->sampleRateSupported());
    EXPECT_TRUE(back->toolIsRunning());
    EXPECT_EQ(presenter.sheets.size(), sheets) << "no sheet on the way";
    // Two tools run on the same device by now, and both are stopped before the windows close.
    back->toggleAnalyzer(back);
    window->toggleAnalyzer(window);
}
