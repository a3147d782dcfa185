// The project archive of the FFT analyzer window: a project of two
// analyzers on a loopback device, one with triggers joined to its two live
// channels, one with a captured sine spectrum, every option and channel
// setting away from its default; the project is reopened and saved again.
// And a project whose device has gone.

#include "WindowFixture.h"

#include "ArchiveClassRegistry.h"
#include "FFTChannelProbe.h"
#include "GoldenArchive.h"
#include "KeyedArchiver.h"
#include "KeyedUnarchiver.h"
#include "ShownAnalyzers.h"
#include "ZEVODataChannel.h"
#include "ZEVOFFTToolControls.h"
#include "ZEVOFFTWinController.h"
#include "ZEVOInputTrigger.h"
#include "ZEVOInputTriggerList.h"
#include "ZEVOOpenGLDataView.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include <array>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <utility>

using namespace tsl::test;
using namespace ffttest;

namespace tsl {
// How the checks print the archive's plain values.
static void PrintTo(const Value& value, std::ostream* os)
{
    if (const std::string* text = value.string())
        *os << '"' << *text << '"';
    else if (value.isNumber())
        *os << value.toDouble();
    else
        *os << "(value of type " << static_cast<int>(value.type()) << ")";
}
} // namespace tsl

static const tsl::ArchiveClassRegistration<ZEVOFFTWinController> registration(ZEVOFFTWinController::kArchiveClassName);

namespace {

const char* const kGoldenProject = "fft/window/golden/TwoFFTAnalyzers.archive";
const char* const kGoldenShownProject = "fft/window/golden/TwoFFTAnalyzers.shown.archive";

// The window's keys that hold a plain value, in the order it writes them.
const char* const kOptionKeys[] = {
    "ZEVOCursor1EnableKey",
    "ZEVOCursor2EnableKey",
    "ZEVOCursor1PeakTrackSelectionKey",
    "ZEVOCursor2PeakTrackSelectionKey",
    "ZEVOHarmonicCursorSelectionKey",
    "ZEVOHarmonicCursor2SelectionKey",
    "ZEVOTriggerAllChannelsKey",
    "ZEVOFrequencySpanSelectionKey",
    "ZEVOSpectralLinesObjectKey",
    "ZEVOWindowingSelectionKey",
    "ZEVOAveragingSelectionKey",
    "ZEVOFrequencyWeightingSelectionKey",
    "ZEVONumberOfAveragesKey",
    "ZEVOFFTOverlapKey",
    "ZEVOGuardbandingKey",
    "ZEVODigitalAntialiasingKey",
    "ZEVOVerticalScaleSelectionKey",
    "ZEVOFFTLevelTypeKey",
    "ZEVOHorizontalScaleSelectionKey",
};

// What a reopened window shows for a key. The cursor check boxes and the
// harmonic pop-ups belong to the read-out, not to this window, which only
// keeps their values for the next save: they have no entry.
const std::map<std::string, std::function<double(const ZEVOFFTWinController&)>> kShownAs = {
    {"ZEVOCursor1PeakTrackSelectionKey", [](const auto& w) { return w.peakTrackPopup(0)->currentIndex(); }},
    {"ZEVOCursor2PeakTrackSelectionKey", [](const auto& w) { return w.peakTrackPopup(1)->currentIndex(); }},
    {"ZEVOTriggerAllChannelsKey", [](const auto& w) { return w.enableTriggeringCheckbox()->isChecked(); }},
    {"ZEVOFrequencySpanSelectionKey", [](const auto& w) { return w.controls()->frequencySpanPopup()->currentIndex(); }},
    {"ZEVOSpectralLinesObjectKey", [](const auto& w) { return w.controls()->spectralLines(); }},
    {"ZEVOWindowingSelectionKey", [](const auto& w) { return w.controls()->windowingPopup()->currentIndex(); }},
    {"ZEVOAveragingSelectionKey", [](const auto& w) { return w.controls()->averagingPopup()->currentIndex(); }},
    {"ZEVOFrequencyWeightingSelectionKey",
     [](const auto& w) { return w.controls()->frequencyWeightingPopup()->currentIndex(); }},
    {"ZEVONumberOfAveragesKey", [](const auto& w) { return w.controls()->numberOfAverages(); }},
    {"ZEVOFFTOverlapKey", [](const auto& w) { return w.controls()->overlap(); }},
    {"ZEVOGuardbandingKey", [](const auto& w) { return w.controls()->guardbanding(); }},
    {"ZEVODigitalAntialiasingKey", [](const auto& w) { return w.controls()->antialiasing(); }},
    {"ZEVOVerticalScaleSelectionKey",
     [](const auto& w) { return w.controls()->verticalScaleTypePopup()->currentIndex(); }},
    {"ZEVOFFTLevelTypeKey", [](const auto& w) { return w.controls()->levelTypePopup()->currentIndex(); }},
    {"ZEVOHorizontalScaleSelectionKey",
     [](const auto& w) { return w.controls()->horizontalScaleTypePopup()->currentIndex(); }},
};

// A window of a build whose read-out has the cursor check boxes and the
// harmonic pop-ups: it saves their states with the rest.
class WindowWithReadOut : public ZEVOFFTWinController {
public:
    WindowWithReadOut(const std::string& name, std::array<std::int32_t, 4> readOut)
        : ZEVOFFTWinController(name),
          readOut_(readOut)
    {
    }
    void encode(tsl::KeyedArchiver& archiver) const override
    {
        ZEVOFFTWinController::encode(archiver);
        archiver.encodeInt32("ZEVOCursor1EnableKey", readOut_[0]);
        archiver.encodeInt32("ZEVOCursor2EnableKey", readOut_[1]);
        archiver.encodeInt32("ZEVOHarmonicCursorSelectionKey", readOut_[2]);
        archiver.encodeInt32("ZEVOHarmonicCursor2SelectionKey", readOut_[3]);
    }

private:
    std::array<std::int32_t, 4> readOut_;
};

// The record of an analyzer saved before the spectral lines were kept as a
// count: the position in the old line lists, with the device and the
// guard-banding. Its class name makes it a window when read, so it is only
// ever written.
class OldProjectRecord : public tsl::Archivable {
public:
    OldProjectRecord(std::string deviceUID, std::int32_t linesSelection, bool guardbanding)
        : deviceUID_(std::move(deviceUID)),
          linesSelection_(linesSelection),
          guardbanding_(guardbanding)
    {
    }
    std::string archiveClassName() const override { return ZEVOFFTWinController::kArchiveClassName; }
    void encode(tsl::KeyedArchiver& archiver) const override
    {
        archiver.encodeString("ZEVOWindowTitleKey", "FFT old");
        archiver.encodeString("ZEVODeviceUIDKey", deviceUID_);
        archiver.encodeInt32("ZEVOSpectralLinesSelectionKey", linesSelection_);
        archiver.encodeInt32("ZEVOGuardbandingKey", guardbanding_ ? 1 : 0);
    }
    void decode(tsl::KeyedUnarchiver&) override {}

private:
    std::string deviceUID_;
    std::int32_t linesSelection_;
    bool guardbanding_;
};

// The window's record as a project holds it: the window written at the
// archive's top level and its plain values read back.
struct SavedRecord {
    std::map<std::string, tsl::Value> options;
    bool hasTriggers = false;
};

SavedRecord savedRecord(const ZEVOFFTWinController& window)
{
    tsl::KeyedArchiver archiver;
    window.encode(archiver);
    const tsl::KeyedUnarchiver unarchiver(archiver.encodedData());
    SavedRecord record;
    for (const char* key : kOptionKeys)
        if (unarchiver.containsKey(key))
            record.options[key] = unarchiver.decodeValue(key);
    record.hasTriggers = unarchiver.containsKey("ZEVOInputTriggersKey");
    return record;
}

struct TriggerState {
    std::string name, uniqueID;
    bool theData;
    std::uint64_t mode, slope, source;
    double threshold;
};

TriggerState stateOf(const ZEVOInputTrigger* t)
{
    return {t->name(),         t->uniqueID(),         t->triggerTheData(),     t->triggerModeIdx(),
            t->triggerSlope(), t->triggerSourceIdx(), t->rawTriggerThreshold()};
}

void expectSameTrigger(const ZEVOInputTrigger* t, const TriggerState& was)
{
    const TriggerState now = stateOf(t);
    EXPECT_EQ(now.name, was.name);
    EXPECT_EQ(now.uniqueID, was.uniqueID) << was.name;
    EXPECT_EQ(now.theData, was.theData) << was.name;
    EXPECT_EQ(now.mode, was.mode) << was.name;
    EXPECT_EQ(now.slope, was.slope) << was.name;
    EXPECT_EQ(now.source, was.source) << was.name;
    EXPECT_EQ(now.threshold, was.threshold) << was.name;
}

void expectSameSettings(ZEVOFFTDataChannel* channel, const std::vector<std::pair<std::string, double>>& was,
                        const std::string& which)
{
    const auto now = keptSettings(channel);
    ASSERT_EQ(now.size(), was.size());
    for (std::size_t i = 0; i < now.size(); ++i)
        EXPECT_EQ(now[i].second, was[i].second) << which << ": " << was[i].first;
}

bool listens(const ZEVODeviceChannel* channel, const ZEVODataDestination* window)
{
    for (std::uint32_t i = 0; i < channel->numDestinations(); ++i)
        if (channel->destinationAtIndex(i) == window)
            return true;
    return false;
}

bool aligns(const ZEVOInputTrigger* trigger, const ZEVODataChannel* channel)
{
    const auto& joined = trigger->triggeringDestinations();
    return std::find(joined.begin(), joined.end(), channel) != joined.end();
}

// Both sides of a join, as the trigger table's channel cell makes it.
void join(ZEVODataChannel* channel, ZEVOInputTrigger* trigger, std::int64_t index)
{
    if (ZEVOInputTrigger* old = channel->trigger())
        old->removeTriggerDestination(channel);
    channel->setTrigger(trigger);
    channel->setTriggerIndex(index);
    trigger->addTriggerDestination(channel);
}

// The window options of the archive, by key; the defaults are span 0, no
// guard-banding, flat weighting, anti-aliasing on, uniform window, no
// averaging, 1 average, no overlap, dB, peak, linear frequencies, cursors
// off and untracked, triggering off.
using Options = std::map<std::string, double>;

void chooseOptions(ZEVOFFTWinController* w, const Options& o)
{
    ZEVOFFTToolControls* c = w->controls();
    // Guard-banding first: it turns the typed line count into its own.
    c->guardbandingCheckbox()->setChecked(o.at("ZEVOGuardbandingKey") == 1);
    c->guardbandingButtonAction();
    c->setSpectralLinesText(std::to_string(std::lround(o.at("ZEVOSpectralLinesObjectKey"))));
    c->spectralLinesComboBoxAction();
    c->frequencySpanPopup()->setCurrentIndex(int(o.at("ZEVOFrequencySpanSelectionKey")));
    c->frequencySpanPopupAction();
    c->frequencyWeightingPopup()->setCurrentIndex(int(o.at("ZEVOFrequencyWeightingSelectionKey")));
    c->frequencyWeightingPopupAction(false);
    c->antialiasingCheckbox()->setChecked(o.at("ZEVODigitalAntialiasingKey") == 1);
    c->antialiasingButtonAction();
    c->windowingPopup()->setCurrentIndex(int(o.at("ZEVOWindowingSelectionKey")));
    c->windowingPopupAction();
    c->averagingPopup()->setCurrentIndex(int(o.at("ZEVOAveragingSelectionKey")));
    c->averagingPopupAction();
    c->averagesTextField()->setText(QString::number(o.at("ZEVONumberOfAveragesKey")));
    c->averagesTextFieldAction();
    c->overlapTextField()->setText(QString::number(o.at("ZEVOFFTOverlapKey")));
    c->overlapTextFieldAction();
    c->verticalScaleTypePopup()->setCurrentIndex(int(o.at("ZEVOVerticalScaleSelectionKey")));
    c->verticalScaleTypePopupAction();
    c->levelTypePopup()->setCurrentIndex(int(o.at("ZEVOFFTLevelTypeKey")));
    c->levelTypePopupAction();
    c->horizontalScaleTypePopup()->setCurrentIndex(int(o.at("ZEVOHorizontalScaleSelectionKey")));
    c->horizontalScaleTypePopupAction();
    w->enableTriggeringCheckbox()->setChecked(o.at("ZEVOTriggerAllChannelsKey") == 1);
    w->EnableTriggeringCheckboxAction(w->enableTriggeringCheckbox());
}

// Once the traces the pop-ups offer exist.
void choosePeakTracks(ZEVOFFTWinController* w, const Options& o)
{
    w->peakTrackPopup(0)->setCurrentIndex(int(o.at("ZEVOCursor1PeakTrackSelectionKey")));
    w->peakTrackPopup(1)->setCurrentIndex(int(o.at("ZEVOCursor2PeakTrackSelectionKey")));
}

std::array<std::int32_t, 4> readOutOf(const Options& o)
{
    return {std::int32_t(o.at("ZEVOCursor1EnableKey")), std::int32_t(o.at("ZEVOCursor2EnableKey")),
            std::int32_t(o.at("ZEVOHarmonicCursorSelectionKey")),
            std::int32_t(o.at("ZEVOHarmonicCursor2SelectionKey"))};
}

class FFTAnalyzerProject : public WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        loop = plugLoop();
        ASSERT_NE(loop, nullptr);
    }

    void TearDown() override
    {
        analyzers_.closeAll();
        WindowFixture::TearDown();
    }

    ZEVOFFTWinController* show(std::unique_ptr<ZEVOFFTWinController> analyzer, ZEVODeviceChannelSetup* on)
    {
        return analyzers_.show(std::move(analyzer), on);
    }

    void close(ZEVOFFTWinController* w) { analyzers_.close(w); }

    ZEVODeviceChannelSetup* loop = nullptr;

private:
    ShownAnalyzers analyzers_ {delegate};
};

} // namespace

TEST_F(FFTAnalyzerProject, TwoAnalyzersReopenWithEveryOptionTheirTriggersChannelsAndCapturedSpectrum)
{
    const Options optionsA = {
        {"ZEVOCursor1EnableKey", 1},
        {"ZEVOCursor2EnableKey", 1},
        {"ZEVOCursor1PeakTrackSelectionKey", 2},
        {"ZEVOCursor2PeakTrackSelectionKey", 1},
        {"ZEVOHarmonicCursorSelectionKey", 3},
        {"ZEVOHarmonicCursor2SelectionKey", 5},
        {"ZEVOTriggerAllChannelsKey", 1},
        {"ZEVOFrequencySpanSelectionKey", 2},
        {"ZEVOSpectralLinesObjectKey", 800},
        {"ZEVOWindowingSelectionKey", 5},
        {"ZEVOAveragingSelectionKey", 2},
        {"ZEVOFrequencyWeightingSelectionKey", 1},
        {"ZEVONumberOfAveragesKey", 7},
        {"ZEVOFFTOverlapKey", 25},
        {"ZEVOGuardbandingKey", 1},
        {"ZEVODigitalAntialiasingKey", 0},
        {"ZEVOVerticalScaleSelectionKey", 1},
        {"ZEVOFFTLevelTypeKey", 2},
        {"ZEVOHorizontalScaleSelectionKey", 1},
    };
    // 600 guard-banded lines are 1536 points; at half of 48 kHz a line is
    // 15.625 Hz, so the 1 kHz sine lies on line 64 exactly.
    const Options optionsB = {
        {"ZEVOCursor1EnableKey", 1},
        {"ZEVOCursor2EnableKey", 1},
        {"ZEVOCursor1PeakTrackSelectionKey", 1},
        {"ZEVOCursor2PeakTrackSelectionKey", 2},
        {"ZEVOHarmonicCursorSelectionKey", 2},
        {"ZEVOHarmonicCursor2SelectionKey", 4},
        {"ZEVOTriggerAllChannelsKey", 1},
        {"ZEVOFrequencySpanSelectionKey", 1},
        {"ZEVOSpectralLinesObjectKey", 600},
        {"ZEVOWindowingSelectionKey", 4},
        {"ZEVOAveragingSelectionKey", 1},
        {"ZEVOFrequencyWeightingSelectionKey", 2},
        {"ZEVONumberOfAveragesKey", 4},
        {"ZEVOFFTOverlapKey", 50},
        {"ZEVOGuardbandingKey", 1},
        {"ZEVODigitalAntialiasingKey", 0},
        {"ZEVOVerticalScaleSelectionKey", 0},
        {"ZEVOFFTLevelTypeKey", 1},
        {"ZEVOHorizontalScaleSelectionKey", 1},
    };
    constexpr std::uint32_t kSineLine = 64;
    const std::vector<ZEVODeviceChannel*> all = loop->allChannels();

    // A: two live channels on inputs 1 and 2, joined crosswise to two
    // triggers, the second on input 2.
    auto* a = show(std::make_unique<WindowWithReadOut>("FFT 1", readOutOf(optionsA)), loop);
    a->addAnalyzerChannelAction();
    a->moveAnalyzerChannelToSource(1, all[1]);
    ZEVOInputTrigger* first = a->triggers().at(0);
    ZEVOInputTrigger* level = a->addInputTriggerAction();
    level->setTriggerSourceIdx(1);
    a->devicePropertiesChanged();
    ASSERT_EQ(level->deviceChannel(), all[1]);
    chooseOptions(a, optionsA);
    choosePeakTracks(a, optionsA);
    first->setTriggerModeIdx(ZEVOInputTrigger::Normal);
    first->setTriggerThreshold(-0.125);
    level->setName("Level trigger");
    level->setTriggerTheData(false);
    level->setTriggerModeIdx(ZEVOInputTrigger::SingleShot);
    level->setTriggerSlope(ZEVOInputTrigger::Falling);
    level->setTriggerThreshold(0.25);
    ZEVODataChannel* left = base(a->liveChannel(0));
    ZEVODataChannel* right = base(a->liveChannel(1));
    join(left, level, 1);
    join(right, first, 0);
    left->setLabel("Left");
    left->setAutoScale(ZEVODataChannel::AutoScaleIncrease);
    setScaleSteps(a->liveChannel(0), 7, 3, 5);
    left->setVerticalOffsetFromText(2.0);
    right->setLabel("Right");
    right->setAutoScale(ZEVODataChannel::AutoScaleDecrease);
    setScaleSteps(a->liveChannel(1), 9, 5, 8);
    right->setVerticalOffsetFromText(0.5);
    right->setDrawChannel(false);
    right->setFreezeDisplay(true);

    // B: no trigger; its averages of the sine complete, are captured and
    // shown beside the live trace.
    auto* b = show(std::make_unique<WindowWithReadOut>("FFT 2", readOutOf(optionsB)), loop);
    b->removeInputTrigger(b->triggers().at(0));
    chooseOptions(b, optionsB);
    ZEVODataChannel* bench = base(b->liveChannel(0));
    bench->setLabel("Bench");
    bench->setAutoScale(ZEVODataChannel::AutoScaleFollow);
    setScaleSteps(b->liveChannel(0), 4, 2, 6);
    playSine(loop, 1);
    tsl::UserDefaults::standard().setInteger(0, ZEVODataViewWinController::kModuleStartDeviceKey);
    b->runAnalyzerToolbarItem()->trigger();
    ASSERT_TRUE(b->toolIsRunning());
    ASSERT_TRUE(waitFor([&] { return !b->toolIsRunning(); })) << "stops once its averages are complete";
    ASSERT_EQ(currentAverageCount(b->liveChannel(0)), 4u);
    b->captureCurrentData(nullptr);
    ASSERT_EQ(b->numberOfCapturedDataStores(), 1u);
    ZEVODataChannel* capture = b->capturedDataStore(0);
    b->updateDataSourceSelectionWithItem(capture);
    ASSERT_EQ(b->numSelectedDataSources(), 2u);
    choosePeakTracks(b, optionsB);
    ASSERT_EQ(peakLine(asFFT(capture)), kSineLine);

    // What the project must bring back.
    const SavedRecord savedA = savedRecord(*a);
    const SavedRecord savedB = savedRecord(*b);
    const TriggerState wasFirst = stateOf(first), wasLevel = stateOf(level);
    const auto wasLeft = keptSettings(a->liveChannel(0));
    const auto wasRight = keptSettings(a->liveChannel(1));
    const auto wasBench = keptSettings(b->liveChannel(0));
    const auto wasCapture = keptSettings(asFFT(capture));
    const std::vector<float> benchSpectrum = spectrum(b->liveChannel(0));
    const std::vector<float> captureSpectrum = spectrum(asFFT(capture));
    const std::string captureLabel = capture->label();
    const std::string captureTime = capture->captureTime();

    tsl::KeyedArchiver project;
    project.encodeObject("FFT 1", a);
    project.encodeObject("FFT 2", b);
    const tsl::Data bytes = project.encodedData();
    if (golden::writing())
        golden::write(kGoldenProject, bytes);
    close(a);
    close(b);
    tsl::KeyedUnarchiver unarchiver(bytes);
    auto decodedA = unarchiver.decodeOwnedObject<ZEVOFFTWinController>("FFT 1");
    auto decodedB = unarchiver.decodeOwnedObject<ZEVOFFTWinController>("FFT 2");
    ASSERT_NE(decodedA, nullptr);
    ASSERT_NE(decodedB, nullptr);
    ZEVOFFTWinController* reA = show(std::move(decodedA), nullptr);
    ZEVOFFTWinController* reB = show(std::move(decodedB), nullptr);
    ASSERT_EQ(reA->selectedDevice(), loop);
    ASSERT_EQ(reB->selectedDevice(), loop);

    // Every key: as chosen when saved, shown by the reopened window where
    // it has a control, and saved again unchanged.
    struct Case {
        const char* window;
        const Options& chosen;
        const SavedRecord& saved;
        ZEVOFFTWinController* reopened;
    };
    for (const Case& w : {Case {"A", optionsA, savedA, reA}, Case {"B", optionsB, savedB, reB}}) {
        const SavedRecord again = savedRecord(*w.reopened);
        for (const char* key : kOptionKeys) {
            const double chosen = w.chosen.at(key);
            ASSERT_TRUE(w.saved.options.contains(key)) << w.window << " " << key;
            EXPECT_EQ(w.saved.options.at(key).toDouble(), chosen) << w.window << " saved " << key;
            if (const auto shown = kShownAs.find(key); shown != kShownAs.end()) {
                EXPECT_EQ(shown->second(*w.reopened), chosen) << w.window << " shows " << key;
            }
            ASSERT_TRUE(again.options.contains(key)) << w.window << " " << key;
            EXPECT_EQ(again.options.at(key), w.saved.options.at(key)) << w.window << " saved again " << key;
        }
        EXPECT_EQ(again.hasTriggers, w.saved.hasTriggers) << w.window;
    }
    EXPECT_TRUE(savedA.hasTriggers);
    EXPECT_FALSE(savedB.hasTriggers) << "no trigger list without triggers";

    // A's triggers with their settings, watching their inputs again, each
    // joined to the channel that named it.
    ASSERT_EQ(reA->triggers().size(), 2u);
    ZEVOInputTrigger* reFirst = reA->triggers().at(0);
    ZEVOInputTrigger* reLevel = reA->triggers().at(1);
    expectSameTrigger(reFirst, wasFirst);
    expectSameTrigger(reLevel, wasLevel);
    EXPECT_DOUBLE_EQ(reLevel->triggerThreshold(), 0.25);
    EXPECT_DOUBLE_EQ(reFirst->triggerThreshold(), -0.125);
    EXPECT_TRUE(reFirst->triggerAllChannels());
    EXPECT_TRUE(reLevel->triggerAllChannels());
    EXPECT_EQ(reFirst->deviceChannel(), all[0]);
    EXPECT_EQ(reLevel->deviceChannel(), all[1]);
    ASSERT_EQ(reA->numSelectedLiveSources(), 2u);
    ZEVODataChannel* reLeft = base(reA->liveChannel(0));
    ZEVODataChannel* reRight = base(reA->liveChannel(1));
    EXPECT_EQ(reLeft->label(), "Left");
    EXPECT_EQ(reRight->label(), "Right");
    EXPECT_EQ(reLeft->sourceChannel(), all[0]);
    EXPECT_EQ(reRight->sourceChannel(), all[1]);
    EXPECT_TRUE(listens(all[0], reA));
    EXPECT_TRUE(listens(all[1], reA));
    EXPECT_EQ(reLeft->trigger(), reLevel);
    EXPECT_EQ(reRight->trigger(), reFirst);
    EXPECT_TRUE(aligns(reLevel, reLeft));
    EXPECT_TRUE(aligns(reFirst, reRight));
    EXPECT_FALSE(aligns(reFirst, reLeft));
    expectSameSettings(reA->liveChannel(0), wasLeft, "Left");
    expectSameSettings(reA->liveChannel(1), wasRight, "Right");
    EXPECT_FALSE(reA->traceView()->shouldDrawTrace(1)) << "the hidden trace stays hidden";
    EXPECT_EQ(reA->numberOfCapturedDataStores(), 0u);

    // B's live spectrum and its capture, shown again, with their data.
    EXPECT_TRUE(reB->triggers().empty()) << "no trigger is added on loading";
    ASSERT_EQ(reB->numSelectedLiveSources(), 1u);
    EXPECT_EQ(base(reB->liveChannel(0))->label(), "Bench");
    expectSameSettings(reB->liveChannel(0), wasBench, "Bench");
    EXPECT_EQ(spectrum(reB->liveChannel(0)), benchSpectrum);
    ASSERT_EQ(reB->numberOfCapturedDataStores(), 1u);
    ZEVODataChannel* reCapture = reB->capturedDataStore(0);
    ASSERT_EQ(reB->numSelectedDataSources(), 2u) << "the capture is shown again";
    EXPECT_EQ(reB->selectedDataSources().at(1), reCapture);
    EXPECT_EQ(reCapture->label(), captureLabel);
    EXPECT_EQ(reCapture->captureTime(), captureTime);
    EXPECT_FALSE(reCapture->isLive());
    expectSameSettings(asFFT(reCapture), wasCapture, "capture");
    EXPECT_EQ(peakLine(asFFT(reCapture)), kSineLine);
    EXPECT_EQ(lineAmplitude(asFFT(reCapture), kSineLine), captureSpectrum[kSineLine]);
    EXPECT_EQ(spectrum(asFFT(reCapture)), captureSpectrum);
}

// The device of the kept project, as the first test of a run names it.
class FFTAnalyzerKeptProject : public FFTAnalyzerProject {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        useDevicePrefix("win1-");
        loop = plugLoop();
        ASSERT_NE(loop, nullptr);
    }
};

// The project the test above saved, kept from an earlier build, read back:
// the two windows save what that build saved after reading it, before they
// are shown and once they are.
TEST_F(FFTAnalyzerKeptProject, TwoAnalyzersSaveWhatTheySavedBefore)
{
    if (golden::writing() && golden::read(kGoldenProject).empty())
        GTEST_SKIP() << "the project is written by the test above";
    const tsl::Data kept = golden::read(kGoldenProject);
    ASSERT_FALSE(kept.empty());
    tsl::KeyedUnarchiver unarchiver(kept);
    auto decodedA = unarchiver.decodeOwnedObject<ZEVOFFTWinController>("FFT 1");
    auto decodedB = unarchiver.decodeOwnedObject<ZEVOFFTWinController>("FFT 2");
    ASSERT_NE(decodedA, nullptr);
    ASSERT_NE(decodedB, nullptr);
    const auto saved = [](const ZEVOFFTWinController* a, const ZEVOFFTWinController* b) {
        tsl::KeyedArchiver project;
        project.encodeObject("FFT 1", a);
        project.encodeObject("FFT 2", b);
        return project.encodedData();
    };
    golden::expectSameAsFile(golden::decodedFile(kGoldenProject), saved(decodedA.get(), decodedB.get()));

    ZEVOFFTWinController* a = show(std::move(decodedA), nullptr);
    ZEVOFFTWinController* b = show(std::move(decodedB), nullptr);
    ASSERT_EQ(a->selectedDevice(), loop);
    EXPECT_EQ(a->numSelectedLiveSources(), 2u);
    EXPECT_EQ(a->triggers().size(), 2u);
    EXPECT_EQ(b->numberOfCapturedDataStores(), 1u);
    EXPECT_EQ(b->controls()->spectralLines(), 600);
    EXPECT_EQ(a->controls()->windowingPopup()->currentIndex(), 5);
    // A shown window's size follows its layout, which is not the archive's.
    golden::expectSameAsFile(kGoldenShownProject, saved(a, b),
                             {"ZEVOWindowContentWidthKey", "ZEVOWindowContentHeightKey", "ZEVOWindowFrameKey"});
}

TEST_F(FFTAnalyzerProject, WithItsDeviceGoneTheFirstChannelAndTheTriggersTakeTheFirstDevice)
{
    // More channels than any other device lists, so that a trigger can
    // watch a position the others do not have.
    const tsl::AudioObjectID goneID = plug("Gone", 16, 2);
    deliverNotices();
    ZEVODeviceChannelSetup* gone = device("Gone");
    ASSERT_NE(gone, nullptr);
    const std::vector<ZEVODeviceChannel*> onGone = gone->allChannels();
    auto* w = show(std::make_unique<ZEVOFFTWinController>("FFT 1"), gone);
    ASSERT_EQ(w->selectedDevice(), gone);
    w->addAnalyzerChannelAction();
    w->moveAnalyzerChannelToSource(1, onGone[2]);
    ZEVOInputTrigger* beyond = w->addInputTriggerAction();
    beyond->setTriggerSourceIdx(17);
    ZEVOInputTrigger* second = w->addInputTriggerAction();
    second->setTriggerSourceIdx(1);
    w->devicePropertiesChanged();
    ASSERT_EQ(beyond->deviceChannel(), onGone[17]);
    ASSERT_EQ(second->deviceChannel(), onGone[1]);
    beyond->setTriggerModeIdx(ZEVOInputTrigger::SingleShot);
    second->setTriggerSlope(ZEVOInputTrigger::Falling);
    second->setTriggerThreshold(0.5);
    ZEVODataChannel* firstArchived = base(w->liveChannel(0));
    join(firstArchived, second, 2);
    firstArchived->setLabel("first archived");
    firstArchived->setAutoScale(ZEVODataChannel::AutoScaleIncrease);
    base(w->liveChannel(1))->setLabel("second archived");
    const auto wasFirstArchived = keptSettings(w->liveChannel(0));
    std::vector<TriggerState> was;
    for (const auto& trigger : w->triggers().triggers())
        was.push_back(stateOf(trigger.get()));

    tsl::KeyedArchiver project;
    project.encodeObject("FFT 1", w);
    const tsl::Data bytes = project.encodedData();
    close(w);
    tsl::AudioHardware::instance().removeLoopbackDevice(goneID);
    deliverNotices();
    ASSERT_EQ(device("Gone"), nullptr);

    tsl::KeyedUnarchiver unarchiver(bytes);
    ZEVOFFTWinController* re = show(unarchiver.decodeOwnedObject<ZEVOFFTWinController>("FFT 1"), nullptr);
    ZEVODeviceChannelSetup* first = controller->getDeviceList().front();
    const std::vector<ZEVODeviceChannel*> onFirst = first->allChannels();
    ASSERT_EQ(re->selectedDevice(), first);
    ASSERT_GT(onFirst.size(), 2u);
    ASSERT_LE(onFirst.size(), 17u);

    // One live channel on the device's first channel: the first archived
    // one, with its settings and its trigger; the second is gone for good.
    ASSERT_EQ(re->numSelectedLiveSources(), 1u);
    ZEVODataChannel* channel = base(re->liveChannel(0));
    EXPECT_EQ(channel->label(), "first archived");
    EXPECT_EQ(channel->sourceChannel(), onFirst[0]);
    expectSameSettings(re->liveChannel(0), wasFirstArchived, "first archived");
    EXPECT_EQ(re->numberOfCapturedDataStores(), 0u) << "an archived live channel left over is no capture";

    // Every trigger keeps its settings and takes the channel at its source
    // position, the first one where the device has no such position.
    ASSERT_EQ(re->triggers().size(), 3u);
    const std::size_t expectedChannel[] = {0, 0, 1};
    for (std::size_t i = 0; i < 3; ++i) {
        ZEVOInputTrigger* trigger = re->triggers().at(i);
        TriggerState state = was[i];
        state.source = expectedChannel[i];
        expectSameTrigger(trigger, state);
        EXPECT_EQ(trigger->deviceChannel(), onFirst[expectedChannel[i]]) << state.name;
    }
    EXPECT_EQ(channel->trigger(), re->triggers().at(2));
    EXPECT_TRUE(aligns(re->triggers().at(2), channel));
    EXPECT_TRUE(listens(onFirst[0], re));
    EXPECT_TRUE(listens(onFirst[1], re)) << "the third trigger's channel";
}

TEST_F(FFTAnalyzerProject, AnOldProjectShowsTheLinesOfItsPositionInTheOldLists)
{
    // Position 9 of the old lists: 1024 lines, or 800 guard-banded; either
    // is 2048 points.
    for (const bool guardbanding : {false, true}) {
        const OldProjectRecord old(loop->deviceUID(), 9, guardbanding);
        tsl::KeyedArchiver project;
        project.encodeObject("FFT old", &old);
        tsl::KeyedUnarchiver unarchiver(project.encodedData());
        ZEVOFFTWinController* w = show(unarchiver.decodeOwnedObject<ZEVOFFTWinController>("FFT old"), nullptr);
        ASSERT_EQ(w->selectedDevice(), loop);
        EXPECT_EQ(w->controls()->guardbanding(), guardbanding);
        EXPECT_EQ(w->controls()->spectralLinesText(), guardbanding ? "800" : "1024");
        ASSERT_NE(w->liveChannel(0), nullptr);
        EXPECT_EQ(fftLength(w->liveChannel(0)), 2048u) << guardbanding;
        close(w);
    }
}

// A window read from a project and saved again before it was ever shown
// writes back the live channels it read: shown later, they are the same
// channels with their own settings.
TEST_F(FFTAnalyzerKeptProject, ANeverShownWindowSavesTheLiveChannelsItRead)
{
    const tsl::Data kept = golden::read(kGoldenProject);
    if (kept.empty())
        GTEST_SKIP() << "the project is written by the test above";
    const auto decoded = [](const tsl::Data& bytes) {
        tsl::KeyedUnarchiver unarchiver(bytes);
        return unarchiver.decodeOwnedObject<ZEVOFFTWinController>("FFT 1");
    };
    ZEVOFFTWinController* shownFirst = show(decoded(kept), nullptr);
    ASSERT_EQ(shownFirst->numSelectedLiveSources(), 2u);
    std::vector<std::string> ids;
    std::vector<int> lines;
    for (unsigned i = 0; i < 2; ++i) {
        ids.push_back(shownFirst->dataChannel(i)->uniqueID());
        lines.push_back(shownFirst->dataChannel(i)->displayBufferLength());
    }
    close(shownFirst);

    tsl::KeyedArchiver project;
    const std::unique_ptr<ZEVOFFTWinController> neverShown = decoded(kept);
    project.encodeObject("FFT 1", neverShown.get());
    ZEVOFFTWinController* again = show(decoded(project.encodedData()), nullptr);
    ASSERT_EQ(again->numSelectedLiveSources(), 2u);
    for (unsigned i = 0; i < 2; ++i) {
        EXPECT_EQ(again->dataChannel(i)->uniqueID(), ids[i]) << "channel " << i;
        EXPECT_EQ(again->dataChannel(i)->displayBufferLength(), lines[i]) << "channel " << i;
    }
}
