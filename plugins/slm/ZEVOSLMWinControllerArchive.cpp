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
        const auto integer = [](auto x) { return tsl::Value(static_cast<long long>(x)); };
        t.add(
             kAudioFileFormat, FieldType::Int32,
             [integer](const Window& w) {
                 return integer(w.isWindowLoaded() ? w.audioFileFormatPopup()->currentIndex()
                                                   : w.settings_.recording.format);
             },
             [](Window& w, const tsl::Value& v) { w.settings_.recording.format = std::int32_t(v.toInt()); })
            .within(0, 1);
        t.add(
             kAudioFileResolution, FieldType::Int32,
             [integer](const Window& w) {
                 return integer(w.isWindowLoaded() ? w.audioFileResolutionPopup()->currentIndex()
                                                   : w.settings_.recording.resolution);
             },
             [](Window& w, const tsl::Value& v) { w.settings_.recording.resolution = std::int32_t(v.toInt()); })
            .within(0, 1);
        t.add(
             kAudioFileLength, FieldType::Double,
             [](const Window& w) {
                 if (!w.isWindowLoaded())
                     return tsl::Value(w.settings_.recording.length);
                 bool ok = false;
                 const double seconds = w.audioFileLengthText()->text().toDouble(&ok);
                 return tsl::Value(ok ? seconds : w.settings_.recording.length);
             },
             [](Window& w, const tsl::Value& v) { w.settings_.recording.length = v.toDouble(); })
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
    // Without its channels an archive holds none of the meter's own
    // settings: the meter's fallbacks, but for the percentile.
    if (!hasChannels) {
        const ZEVOLevelSettings fallback;
        settings_.soundLevelType = Lp;
        settings_.verticalScaleSelection = fallback.verticalScaleSelection;
        settings_.maxValue = fallback.maxValue;
        settings_.autoscale = false;
        settings_.showGrid = false;
    }
    const std::string version = unarchiver.decodeString(tsl::kVersionKey, "0");
    if (compareVersions(version, kFirstVersionWithRecordingSettings) < 0)
        settings_.recording = ZEVOLevelSettings::Recording();
    const int build = tsl::FieldTable<ZEVOSLMWinController>::archiveBuild(unarchiver);
    if (build > 0 && build <= kLastBuildWithOlderScaleTable)
        settings_.verticalScaleSelection =
            ZEVOLevelDisplayRules::scaleSelectionFromOlderTable(settings_.verticalScaleSelection);
    isRecordingToAudioFile_ = false;
}
