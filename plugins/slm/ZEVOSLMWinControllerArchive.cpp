// The window's archive: its channels, then its settings in a fixed key
// order, with the forms of earlier releases read as they were written.

#include "ZEVOSLMWinController.h"
#include "ZEVOSLMWinControllerKeys.h"

#include "ArchiveFormat.h"
#include "FieldTable.h"
#include "Version.h"
#include "ZEVOLevelWindowFields.h"
#include "ZEVOSLMDataChannel.h"
#include "ZEVOSLMPrefsPane.h"

using tsl::FieldType;
using namespace levelkeys;
using namespace slmkeys;
using tsl::compareVersions;

// Describes how the window's settings are stored, and writes and reads its project archive. One
// table names each setting's key, type and limits, and both encode and decode go through it, as do
// the user defaults of a new window. Decoding takes the base's part, then the channels, then the
// settings, and only then corrects what older archives lack or stored differently. Those
// corrections must stay behind the table's decode, which would otherwise overwrite them.
const tsl::FieldTable<ZEVOSLMWinController>& ZEVOSLMWinController::settingsTable()
{
    using Window = ZEVOSLMWinController;
    // Built once, at the first call, and shared by all the windows afterwards.
    static const tsl::FieldTable<Window> table = [] {
        tsl::FieldTable<Window> t;
        addLevelWindowFields(t,
                             {ZEVOSLMPrefsPane::kLevelTypeKey, ZEVOSLMPrefsPane::kVerticalScaleKey,
                              ZEVOSLMPrefsPane::kMaxVertPlotKey, ZEVOSLMPrefsPane::kAutoscaleKey,
                              ZEVOSLMPrefsPane::kDrawGridKey});
        constexpr ZEVOLevelSettings Window::*value = &Window::settings_;
        using S = ZEVOLevelSettings;
        t.member(kAudioFileFormat, FieldType::Int32, value, &S::recordingFormat).within(0, 1);
        t.member(kAudioFileResolution, FieldType::Int32, value, &S::recordingResolution).within(0, 1);
        t.member(kAudioFileLength, FieldType::Double, value, &S::recordingLength)
            .within(0.0, Window::kLongestRecording)
            .onChange([](Window& w) {
                // The value can be set before the window has loaded, when the length's text field
                // does not exist yet.
                if (w.isWindowLoaded())
                    w.audioFileLengthTextAction();
            });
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
    const ZEVOLevelSettings fallback;
    if (!hasChannels) {
        // Replaces what the table has just decoded. The percentile is not touched and keeps its
        // decoded value.
        settings_.soundLevelType = Lp;
        settings_.verticalScaleSelection = fallback.verticalScaleSelection;
        settings_.maxValue = fallback.maxValue;
        settings_.autoscale = false;
        settings_.showGrid = false;
    }
    // An archive without a version reads as "0", which sorts before the first version with
    // recording settings, so it gets the fallbacks.
    const std::string version = unarchiver.decodeString(tsl::kVersionKey, "0");
    if (compareVersions(version, kFirstVersionWithRecordingSettings) < 0) {
        settings_.recordingFormat = fallback.recordingFormat;
        settings_.recordingResolution = fallback.recordingResolution;
        settings_.recordingLength = fallback.recordingLength;
    }
    const int build = tsl::FieldTable<ZEVOSLMWinController>::archiveBuild(unarchiver);
    // Only a build number above 0 counts as old; with 0 or less the stored selection is kept as it
    // is.
    if (build > 0 && build <= kLastBuildWithOlderScaleTable)
        settings_.verticalScaleSelection =
            ZEVOLevelDisplayRules::scaleSelectionFromOlderTable(settings_.verticalScaleSelection);
    clearRecordingState();
}
