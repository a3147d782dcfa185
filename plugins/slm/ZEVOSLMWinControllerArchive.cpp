// The window's archive: its channels, then its settings in a fixed key
// order, with the forms of earlier releases read as they were written.

#include "ZEVOSLMWinController.h"
#include "ZEVOSLMWinControllerKeys.h"

#include "ArchiveFormat.h"
#include "FieldTable.h"
#include "Version.h"
#include "ZEVOSLMDataChannel.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

using tsl::FieldScriptKind;
using tsl::FieldType;
using namespace slmkeys;
using tsl::compareVersions;

const tsl::FieldTable<ZEVOSLMWinController>& ZEVOSLMWinController::settingsTable()
{
    using Window = ZEVOSLMWinController;
    static const tsl::FieldTable<Window> table = [] {
        tsl::FieldTable<Window> t;
        t.add(
             kDisplayDataTypeSelection, FieldType::Int32,
             [](const Window& w) {
                 return tsl::Value(
                     static_cast<long long>(w.isWindowLoaded() ? w.displayDataTypeSelection()
                                                               : w.rDisplayDataTypeSelection_));
             },
             [](Window& w, const tsl::Value& v) { w.rDisplayDataTypeSelection_ = v.toInt(); })
            .within(0, 1);
        t.add(
            kSoundLevelSubtype, FieldType::Int32,
            [](const Window& w) { return tsl::Value(static_cast<long long>(w.displayValueType_)); },
            [](Window&, const tsl::Value&) {});
        t.add(
             kSoundLevelType, FieldType::Int32,
             [](const Window& w) {
                 return tsl::Value(static_cast<long long>(w.isWindowLoaded() ? w.soundLevelType_.load()
                                                                             : w.soundLevelTypeRestored_));
             },
             [](Window& w, const tsl::Value& v) {
                 w.soundLevelTypeRestored_ = std::uint32_t(v.toInt());
                 if (w.isWindowLoaded() && w.checkedSoundLevelType() != w.soundLevelTypeRestored_) {
                     w.setSoundLevelTypeButton(w.soundLevelTypeRestored_);
                     w.soundLevelTypeRadioButtonsAction();
                 }
             })
            .within(0, 2)
            .codes({kLevelTypeLp, kLevelTypeLeq, kLevelTypeLx}, {}, "Invalid value for sound level type.")
            .scripted(FieldScriptKind::Code, "soundLevelType");
        t.add(
             kSoundLevelPercentile, FieldType::Int64,
             [](const Window& w) { return tsl::Value(static_cast<long long>(w.percentileValue_.load())); },
             [](Window& w, const tsl::Value& v) {
                 const std::int64_t p = std::clamp<std::int64_t>(v.toInt(), 0, 100);
                 if (w.isWindowLoaded())
                     w.setPercentileValue(p);
                 else
                     w.percentileValue_ = p;
             })
            .scripted(FieldScriptKind::Integer, "percentileValue");
        t.add(
             kVerticalScaleSelection, FieldType::Int32,
             [](const Window& w) {
                 return tsl::Value(
                     static_cast<long long>(w.isWindowLoaded() ? w.verticalScaleSelection() : w.decodedScaleSelection_));
             },
             [](Window& w, const tsl::Value& v) { w.decodedScaleSelection_ = std::uint32_t(v.toInt()); })
            .within(0, 13);
        t.add(
             kVerticalOffset, FieldType::Double,
             [](const Window& w) {
                 return tsl::Value(double(w.isWindowLoaded() ? w.range().maxValue : w.decodedMaxValue_));
             },
             [](Window& w, const tsl::Value& v) {
                 w.decodedMaxValue_ = float(v.toDouble());
                 if (w.isWindowLoaded()) {
                     w.maxValueTextField()->setText(
                         QString::fromStdString(w.formatter().formattedStringForValue(w.decodedMaxValue_)));
                     w.maxValueTextFieldAction(w.maxValueTextField());
                 }
             })
            .within(-1000.0, 1000.0)
            .scripted(FieldScriptKind::Real, "maxDisplayValue");
        t.add(
             kAutoscale, FieldType::Int32,
             [](const Window& w) {
                 return tsl::Value(static_cast<long long>(w.isWindowLoaded() ? int(w.autoscaleButton()->isChecked())
                                                                             : w.autoscale_));
             },
             [](Window& w, const tsl::Value& v) {
                 w.autoscale_ = v.toInt() ? 1 : 0;
                 if (w.isWindowLoaded()) {
                     w.autoscaleButton()->setChecked(w.autoscale_ == 1);
                     w.autoscaleButtonAction();
                 }
             })
            .within(0, 1)
            .scripted(FieldScriptKind::Boolean, "autoscale");
        t.add(
             kShowGrid, FieldType::Int32,
             [](const Window& w) {
                 return tsl::Value(static_cast<long long>(w.isWindowLoaded() ? int(w.showGridButton()->isChecked())
                                                                             : w.showGrid_));
             },
             [](Window& w, const tsl::Value& v) {
                 w.showGrid_ = v.toInt() ? 1 : 0;
                 if (w.isWindowLoaded()) {
                     w.showGridButton()->setChecked(w.showGrid_ == 1);
                     w.showGridButtonAction();
                 }
             })
            .within(0, 1)
            .scripted(FieldScriptKind::Boolean, "drawGrid");
        t.add(
             kAudioFileFormat, FieldType::Int32,
             [](const Window& w) {
                 return tsl::Value(static_cast<long long>(
                     w.isWindowLoaded() ? w.audioFileFormatPopup()->currentIndex() : w.audioFileFormatSelection_));
             },
             [](Window& w, const tsl::Value& v) { w.audioFileFormatSelection_ = std::int32_t(v.toInt()); })
            .within(0, 1);
        t.add(
             kAudioFileResolution, FieldType::Int32,
             [](const Window& w) {
                 return tsl::Value(static_cast<long long>(
                     w.isWindowLoaded() ? w.audioFileResolutionPopup()->currentIndex() : w.audioFileResolutionSelection_));
             },
             [](Window& w, const tsl::Value& v) { w.audioFileResolutionSelection_ = std::int32_t(v.toInt()); })
            .within(0, 1);
        t.add(
             kAudioFileLength, FieldType::Double,
             [](const Window& w) {
                 if (!w.isWindowLoaded())
                     return tsl::Value(w.audioFileLength_);
                 bool ok = false;
                 const double seconds = w.audioFileLengthText()->text().toDouble(&ok);
                 return tsl::Value(ok ? seconds : w.audioFileLength_);
             },
             [](Window& w, const tsl::Value& v) { w.audioFileLength_ = v.toDouble(); })
            .within(0.0, 1e7);
        return t;
    }();
    return table;
}

void ZEVOSLMWinController::encode(tsl::KeyedArchiver& archiver) const
{
    ZEVODataViewWinController::encode(archiver);
    std::vector<const tsl::Archivable*> all;
    for (unsigned i = 0; i < dataChannelCount(); ++i)
        if (const auto* channel = dataChannel<ZEVOSLMDataChannel>(i))
            all.push_back(channel);
    // A window never shown still holds the channel it was restored with.
    if (restoredInputChannel_)
        all.insert(all.begin(), restoredInputChannel_.get());
    archiver.encodeObjectList(kAnalyzerChannels, all);
    archiver.encodeObject(kLiveAnalyzerChannels,
                          restoredInputChannel_ ? restoredInputChannel_.get()
                                                : static_cast<const tsl::Archivable*>(liveLevelChannel()));
    settingsTable().encode(archiver, *this);
}

void ZEVOSLMWinController::decode(tsl::KeyedUnarchiver& unarchiver)
{
    ZEVODataViewWinController::decode(unarchiver);
    const bool hasChannels = unarchiver.containsKey(kAnalyzerChannels);
    ZEVOSLMDataChannel* live = nullptr;
    if (hasChannels) {
        live = unarchiver.decodeObject<ZEVOSLMDataChannel>(kLiveAnalyzerChannels);
        for (auto& channel : unarchiver.decodeOwnedObjectArray<ZEVOSLMDataChannel>(kAnalyzerChannels)) {
            if (!channel)
                continue;
            if (channel.get() == live)
                restoredInputChannel_ = std::move(channel);
            else
                adoptCapturedChannel(std::move(channel));
        }
    }
    settingsTable().decode(unarchiver, *this);
    if (!hasChannels) {
        soundLevelTypeRestored_ = Lp;
        decodedScaleSelection_ = ZEVOLevelDisplayRules::kDefaultScaleSelection;
        decodedMaxValue_ = 100.0f;
        autoscale_ = 0;
        showGrid_ = 0;
    }
    const std::string version = unarchiver.decodeString(tsl::kVersionKey, "0");
    if (compareVersions(version, kFirstVersionWithRecordingSettings) < 0) {
        audioFileFormatSelection_ = 0;
        audioFileResolutionSelection_ = 1;
        audioFileLength_ = 300.0;
    }
    const int build = tsl::FieldTable<ZEVOSLMWinController>::archiveBuild(unarchiver);
    if (build > 0 && build <= kLastBuildWithOlderScaleTable)
        decodedScaleSelection_ = ZEVOLevelDisplayRules::scaleSelectionFromOlderTable(decodedScaleSelection_);
    isRecordingToAudioFile_ = false;
}
