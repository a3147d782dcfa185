// The window's archive: its channels, then its settings in a fixed key
// order, with the recording settings of earlier releases left at their
// defaults; and its script properties.

#include "ZEVODosimeterWinController.h"

#include "ArchiveFormat.h"
#include "FieldTable.h"
#include "ScriptProperties.h"
#include "Version.h"
#include "ZEVODosimeterDataChannel.h"
#include "ZEVOLevelWindowFields.h"
#include "ZEVORecordingKeys.h"

#include <QComboBox>

using tsl::FieldType;
using namespace levelkeys;
using namespace recordingkeys;

const tsl::FieldTable<ZEVODosimeterWinController>& ZEVODosimeterWinController::settingsTable()
{
    using Window = ZEVODosimeterWinController;
    static const tsl::FieldTable<Window> table = [] {
        tsl::FieldTable<Window> t;
        constexpr ZEVOLevelSettings Window::*value = &Window::settings_;
        using S = ZEVOLevelSettings;
        t.member(kDisplayDataTypeSelection, FieldType::Int32, value, &S::displayDataType).within(0, 1);
        // The level family's display type and subtype: kept for the
        // family's archives, shown by no control of the dosimeter.
        t.member(kSoundLevelSubtype, FieldType::Int32, value, &S::soundLevelSubtype).within(0, 2);
        t.member(kSoundLevelType, FieldType::Int32, value, &S::soundLevelType).within(0, 2);
        t.member(kAudioFileFormat, FieldType::Int32, value, &S::recordingFormat).within(0, 1);
        t.member(kAudioFileResolution, FieldType::Int32, value, &S::recordingResolution).within(0, 1);
        t.member(kAudioFileLength, FieldType::Double, value, &S::recordingLength)
            .within(0.0, Window::kLongestRecording);
        return t;
    }();
    return table;
}

void ZEVODosimeterWinController::encode(tsl::KeyedArchiver& archiver) const
{
    ZEVODataViewWinController::encode(archiver);
    encodeLevelChannels(archiver);
    settingsTable().encode(archiver, *this);
}

void ZEVODosimeterWinController::decode(tsl::KeyedUnarchiver& unarchiver)
{
    ZEVODataViewWinController::decode(unarchiver);
    decodeLevelChannels(unarchiver);
    settingsTable().decode(unarchiver, *this);
    // An archive without a version is taken as one of the first release
    // with recording settings.
    const std::string version = unarchiver.decodeString(tsl::kVersionKey, kFirstVersionWithRecordingSettings);
    if (tsl::compareVersions(version, kFirstVersionWithRecordingSettings) < 0) {
        const ZEVOLevelSettings fallback;
        settings_.recordingFormat = fallback.recordingFormat;
        settings_.recordingResolution = fallback.recordingResolution;
        settings_.recordingLength = fallback.recordingLength;
    }
}

// ---- scripting ------------------------------------------------------------------------

void ZEVODosimeterWinController::setPopupByScript(QComboBox* popup, double value,
                                                  void (ZEVODosimeterWinController::*action)())
{
    ensureWindowLoaded();
    // A value off the popup's titles changes nothing.
    if (selectPopupValue(popup, value) && popupValue(popup) == value)
        (this->*action)();
}

void ZEVODosimeterWinController::buildScripting()
{
    tsl::ScriptProperties& p = scriptPropertiesToExtend();
    // The rule is the live channel's, as its popups show it.
    const auto rule = [this, &p](const char* name, QComboBox* ZEVODosimeterWinController::*popup,
                                 void (ZEVODosimeterWinController::*action)()) {
        p.addReal(
            name,
            [this, popup] {
                ensureWindowLoaded();
                return popupValue(this->*popup);
            },
            [this, popup, action](double value) { setPopupByScript(this->*popup, value, action); });
    };
    rule("criterionLevel", &ZEVODosimeterWinController::criterionLevelPopup_,
         &ZEVODosimeterWinController::criterionLevelPopupAction);
    rule("threshholdLevel", &ZEVODosimeterWinController::thresholdLevelPopup_,
         &ZEVODosimeterWinController::thresholdLevelPopupAction);
    rule("exchangeRate", &ZEVODosimeterWinController::exchangeRatePopup_,
         &ZEVODosimeterWinController::exchangeRatePopupAction);
}

void ZEVODosimeterWinController::setContainer(tsl::ScriptableObject* container)
{
    ZEVODataViewWinController::setContainer(container, "noiseDosimeters");
}
