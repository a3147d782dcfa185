// The dual FFT window's record in a project: saved, read as XML by
// plistutil (a reader we did not write), and reopened; records of older
// builds (lines kept as a list position, no scale lists, no generators);
// more archived measurements than the reopened window makes.

#include "DualFFTFixture.h"

#include "ArchiveClassRegistry.h"
#include "KeyedArchiver.h"
#include "KeyedUnarchiver.h"
#include "ShellCommand.h"
#include "TempDir.h"
#include "ZEVODeviceChannel.h"
#include "ZEVODeviceChannelSetup.h"
#include "ZEVOFFTToolControls.h"
#include "ZEVOInputTriggerList.h"
#include "ZEVOSweptSine.h"

#include <QComboBox>

#include <fstream>
#include <iterator>

using namespace tsl::test;

static const tsl::ArchiveClassRegistration<ZEVODualFFTWinController>
    registration(ZEVODualFFTWinController::kArchiveClassName);

namespace {

// A record as an older build wrote it: the device, the line list position
// and the guard-banding, and nothing else of the window's.
class OldRecord : public tsl::Archivable {
public:
    OldRecord(std::string deviceUID, std::int32_t linesSelection, bool guardbanding)
        : deviceUID_(std::move(deviceUID)),
          linesSelection_(linesSelection),
          guardbanding_(guardbanding)
    {
    }
    std::string archiveClassName() const override { return ZEVODualFFTWinController::kArchiveClassName; }
    void encode(tsl::KeyedArchiver& archiver) const override
    {
        archiver.encodeString("ZEVOWindowTitleKey", "Dual old");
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

tsl::Data readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return tsl::Data(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class DualFFTArchive : public DualFFTFixture {
protected:
    // The project as plistutil reads it, in XML: a reader we did not write
    // must find the window's keys. (Its XML form cannot be turned back into
    // a keyed archive: it keeps no object references.)
    std::string asXML(const tsl::Data& bytes)
    {
        const std::string binary = dir.path() + "/project.plist";
        const std::string xml = dir.path() + "/project.xml";
        std::ofstream(binary, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        EXPECT_EQ(runCommand("plistutil -i " + shellQuote(binary) + " -o " + shellQuote(xml) + " -f xml").exitCode, 0);
        const tsl::Data text = readFile(xml);
        return std::string(text.begin(), text.end());
    }
    ZEVODualFFTWinController* reopen(const tsl::Data& bytes, const std::string& key)
    {
        tsl::KeyedUnarchiver unarchiver(bytes);
        return show(unarchiver.decodeOwnedObject<ZEVODualFFTWinController>(key), nullptr);
    }
    TempDir dir;
};

} // namespace

TEST_F(DualFFTArchive, AWindowReopensWithItsOptionsScaleTypesAndMeasurements)
{
    ZEVODeviceChannelSetup* loop = plugLoop();
    ZEVODualFFTWinController* w = open(loop);
    ASSERT_NE(w->addMeasurementAction(), nullptr);
    w->setMeasurementSourceChannel(1, 1);
    w->setMeasurementReferenceChannel(1, 3);
    ZEVOFFTToolControls* c = w->controls();
    c->windowingPopup()->setCurrentIndex(0);
    c->windowingPopupAction();
    c->averagingPopup()->setCurrentIndex(2);
    w->averagingPopupAction();
    c->frequencySpanPopup()->setCurrentIndex(1);
    w->frequencySpanPopupAction();
    // Slot 0 shown logarithmic, then slot 11: both remembered.
    c->verticalScaleTypePopup()->setCurrentIndex(1);
    w->verticalScaleTypePopupAction();
    w->functionPopup()->setCurrentIndex(11);
    w->functionPopupAction();
    w->IRWindowingPopup()->setCurrentIndex(5);
    w->IRWindowingPopupAction();
    const auto vertical = w->verticalScaleTypeSelection();
    ASSERT_EQ(vertical[0], 1);
    const std::string lines = c->spectralLinesText();

    tsl::KeyedArchiver project;
    project.encodeObject("Dual 1", w);
    const tsl::Data bytes = project.encodedData();
    const std::string xml = asXML(bytes);
    for (const char* key :
         {"ZEVOAnalyzerChannelsKey", "ZEVOLiveAnalyzerChannelsKey", "ZEVOFunctionSelectionKey",
          "ZEVOVerticalScaleSelectionsKey", "ZEVOHorizontalScaleSelectionsKey", "ZEVOGenNoiseSignalKey",
          "ZEVOGenSweptSineKey", "ZEVOGenPresendsKey", "ZEVODualFFTWinController"})
        EXPECT_NE(xml.find(key), std::string::npos) << key;
    EXPECT_EQ(xml.find("ZEVOInputTriggersKey"), std::string::npos) << "no triggers, no list";
    close(w);
    ZEVODualFFTWinController* re = reopen(bytes, "Dual 1");
    ASSERT_EQ(re->selectedDevice(), loop);
    EXPECT_EQ(re->functionSelection(), 11u);
    EXPECT_EQ(re->IRWindowingPopup()->currentIndex(), 5);
    EXPECT_EQ(re->controls()->windowingPopup()->currentIndex(), 0);
    EXPECT_EQ(re->controls()->averagingPopup()->currentIndex(), 2);
    EXPECT_EQ(re->controls()->frequencySpanPopup()->currentIndex(), 1);
    EXPECT_EQ(re->controls()->spectralLinesText(), lines);
    EXPECT_EQ(re->verticalScaleTypeSelection(), vertical);
    ASSERT_EQ(re->numSelectedLiveSources(), 2u);
    const auto all = loop->allChannels();
    EXPECT_EQ(re->measurement(0)->name(), "Measurement 1");
    EXPECT_EQ(re->measurement(1)->name(), "Measurement 2");
    EXPECT_EQ(re->measurement(1)->sourceChannel(), all[1]);
    EXPECT_EQ(re->measurement(1)->referenceChannel(), all[3]);
    EXPECT_TRUE(listens(all[3], re));
    EXPECT_EQ(re->measurement(1)->IRWindowingSelection(), 5u);
    // The next measurement continues the numbering.
    ASSERT_NE(re->addMeasurementAction(), nullptr);
    EXPECT_EQ(re->measurement(2)->name(), "Measurement 3");
}

TEST_F(DualFFTArchive, AnOlderRecordShowsItsListPositionsLinesAndTheDefaults)
{
    ZEVODeviceChannelSetup* loop = plugLoop();
    // Position 17 of the old lists: 4410 lines, or 3500 guard-banded.
    for (const bool guardbanding : {false, true}) {
        const OldRecord old(loop->deviceUID(), 17, guardbanding);
        tsl::KeyedArchiver project;
        project.encodeObject("Dual old", &old);
        const tsl::Data bytes = project.encodedData();
        ASSERT_NE(asXML(bytes).find("ZEVOSpectralLinesSelectionKey"), std::string::npos);
        ZEVODualFFTWinController* w = reopen(bytes, "Dual old");
        ASSERT_EQ(w->selectedDevice(), loop);
        EXPECT_EQ(w->controls()->guardbanding(), guardbanding);
        EXPECT_EQ(w->controls()->spectralLinesText(), guardbanding ? "3500" : "4410");
        // No scale lists: the types every new window starts with.
        EXPECT_EQ(w->verticalScaleTypeSelection(), ZEVODualFFTOptionRules::defaultVerticalScaleTypes());
        EXPECT_EQ(w->horizontalScaleTypeSelection(), ZEVODualFFTOptionRules::defaultHorizontalScaleTypes());
        // No generators: the window's own, frequency-domain sweep.
        EXPECT_EQ(w->sweptSine().sweepSynthesisDomain(), ZEVOSweptSine::FrequencyDomain);
        EXPECT_TRUE(w->triggers().empty());
        close(w);
    }
}

TEST_F(DualFFTArchive, ArchivedMeasurementsBeyondThoseReopenedAreDropped)
{
    ZEVODeviceChannelSetup* loop = plugLoop();
    ZEVODualFFTWinController* w = open(loop);
    // Inputs 1, 2 and 1: the saved selection names two inputs, so the
    // reopened window makes two measurements.
    ASSERT_NE(w->addMeasurementAction(), nullptr);
    ASSERT_NE(w->addMeasurementAction(), nullptr);
    w->setMeasurementSourceChannel(1, 1);
    w->measurement(2)->setReferenceTimeDelay(0.001);
    tsl::KeyedArchiver project;
    project.encodeObject("Dual 3", w);
    const tsl::Data bytes = project.encodedData();
    close(w);

    ZEVODualFFTWinController* re = reopen(bytes, "Dual 3");
    ASSERT_EQ(re->numSelectedLiveSources(), 2u);
    EXPECT_EQ(re->measurement(0)->name(), "Measurement 1");
    EXPECT_EQ(re->measurement(1)->name(), "Measurement 2");
    EXPECT_EQ(re->measurement(1)->sourceChannel(), loop->inputChannels()[1]);
    EXPECT_EQ(re->dataChannelCount(), 2u) << "the third is not kept as a capture";
}

TEST_F(DualFFTArchive, AnEmptyTriggerListIsNotWritten)
{
    ZEVODualFFTWinController* w = open(plugLoop());
    tsl::KeyedArchiver archiver;
    w->encode(archiver);
    const tsl::KeyedUnarchiver unarchiver(archiver.encodedData());
    EXPECT_FALSE(unarchiver.containsKey("ZEVOInputTriggersKey"));
    for (const char* key :
         {"ZEVOVerticalScaleSelectionsKey", "ZEVOHorizontalScaleSelectionsKey", "ZEVOGenNoiseSignalKey",
          "ZEVOGenSweptSineKey", "ZEVOGenPresendsKey", "ZEVOFunctionSelectionKey"})
        EXPECT_TRUE(unarchiver.containsKey(key)) << key;
}
