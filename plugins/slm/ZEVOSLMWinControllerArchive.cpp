// The window's archive: its channels, then its settings in a fixed key
// order, with the forms of earlier releases read as they were written.

#include "ZEVOSLMWinController.h"
#include "ZEVOSLMWinControllerKeys.h"

#include "ArchiveFormat.h"
#include "FieldTable.h"
#include "Version.h"
#include "ZEVOLevelWindowFields.h"
#include "ZEVOSLMDataChannel.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

using tsl::FieldType;
using namespace levelkeys;
using namespace slmkeys;
using tsl::compareVersions;

const tsl::FieldTable<ZEVOSLMWinController>& ZEVOSLMWinController::settingsTable()
{
    using Window = ZEVOSLMWinController;
    static const tsl::FieldTable<Window> table = [] {
        tsl::FieldTable<Window> t;
        addLevelWindowFields(t);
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
    encodeLevelChannels(archiver);
    settingsTable().encode(archiver, *this);
}

void ZEVOSLMWinController::decode(tsl::KeyedUnarchiver& unarchiver)
{
    ZEVODataViewWinController::decode(unarchiver);
    const bool hasChannels = unarchiver.containsKey(kAnalyzerChannels);
    decodeLevelChannels(unarchiver);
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
