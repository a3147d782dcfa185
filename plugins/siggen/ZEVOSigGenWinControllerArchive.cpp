// The signal generator window's part of a project: the base's window keys
// without the input selections, then the output device and channels, the
// five generators, the effect chain, the generator unit with its editor and
// the recording settings; the two migrations of older projects; and the
// replay of all of it as the window loads.

#include "ZEVOSigGenWinController.h"

#include "ArchiveFormat.h"
#include "KeyedArchiver.h"
#include "KeyedUnarchiver.h"
#include "Version.h"
#include "ZEVOAUGenerator.h"
#include "ZEVODeviceChannel.h"
#include "ZEVODeviceChannelSetup.h"
#include "ZEVOMasterOutput.h"
#include "ZEVONoiseSignal.h"
#include "ZEVOPeriodicSignal.h"
#include "ZEVORecordingFormatControls.h"
#include "ZEVOSigGenControlsView.h"
#include "ZEVOSigGenRecorder.h"
#include "ZEVOSigGenRestoredState.h"
#include "ZEVOSigGenUnitState.h"
#include "ZEVOSigGenValueTransformers.h"
#include "ZEVOSweptSine.h"
#include "ZVOAUProcessingViewController.h"
#include "ZVOAUViewController.h"

#include <QComboBox>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <cmath>

namespace {
const char* const kOutputDeviceUIDKey = "ZEVOOutputDeviceUIDKey";
const char* const kChan1SelectionKey = "ZEVOGenChan1SelectionKey";
const char* const kChan2SelectionKey = "ZEVOGenChan2SelectionKey";
const char* const kMasterOutputKey = "ZEVOGenMasterOutputKey";
const char* const kPeriodicSignalKey = "ZEVOGenPeriodicSignalKey";
const char* const kNoiseSignalKey = "ZEVOGenNoiseSignalKey";
const char* const kSweptSineKey = "ZEVOGenSweptSineKey";
const char* const kAUGeneratorKey = "ZEVOGenAUGeneratorKey";
const char* const kAUProcessingCtrlKey = "ZEVOGenAUProcessingCtrlKey";
const char* const kSelectedAUTitleKey = "ZEVOGenSelectedAUTitleKey";
const char* const kAUViewWinControllerKey = "ZEVOAUViewWinControllerKey";
const char* const kAudioFileFormatKey = "ZEVOAudioFileFormatKey";
const char* const kAudioFileResolutionKey = "ZEVOAudioFileResolutionKey";
const char* const kAudioFileLengthKey = "ZEVOAudioFileLengthKey";
const char* const kAudioFileLengthTypeKey = "ZEVOAudioFileLengthTypeKey";
constexpr const char* kNoUnit = "None";

// Projects before 1.1.1 stored the pseudo-random length as an order.
int migratedPseudorandomLength(int order)
{
    const int exponent = std::clamp(order + 5, 8, 14);
    return 1 << exponent;
}

std::vector<tsl::LV2Instance*> instancesOf(tsl::LV2Instance* instance)
{
    return instance ? std::vector<tsl::LV2Instance*> {instance} : std::vector<tsl::LV2Instance*> {};
}
} // namespace


void ZEVOSigGenWinController::encode(tsl::KeyedArchiver& archiver) const
{
    encodeWindowKeys(archiver, false);
    const ZEVODeviceChannel* master = mMasterOutputChannel();
    archiver.encodeString(kOutputDeviceUIDKey,
                          master ? master->deviceUID() : restored_ ? restored_->outputDeviceUID : std::string());
    // A missing channel is written as -1 and reads back as the default.
    const auto index = [this](int i) {
        const ZEVODeviceChannel* channel = output_->outputChannel(i);
        return channel ? static_cast<std::int32_t>(channel->chanIndex()) - 1 : -1;
    };
    archiver.encodeInt32(kChan1SelectionKey, index(0));
    archiver.encodeInt32(kChan2SelectionKey, index(1));
    archiver.encodeObject(kMasterOutputKey, &output_->masterOutput());
    archiver.encodeObject(kPeriodicSignalKey, &output_->periodicSignal());
    archiver.encodeObject(kNoiseSignalKey, &output_->noiseSignal());
    archiver.encodeObject(kSweptSineKey, &output_->sweptSine());
    archiver.encodeObject(kAUGeneratorKey, &output_->auGenerator());

    // Members, not locals: the archiver knows objects by address.
    archivedProcessors_ = std::make_unique<ZEVOSigGenProcessorsState>();
    archivedGeneratorEditor_ = std::make_unique<ZEVOSigGenUnitState>();
    std::string unitTitle = kNoUnit;
    archivedProcessors_->name = ZVOAUProcessingViewController::kChainName;
    if (controlsView_ && processing_) {
        archivedProcessors_->uniqueID = processing_->uniqueID();
        for (int slot = 0; slot < 3; ++slot) {
            archivedProcessors_->titles[slot] = processing_->chain().slotTitle(slot);
            if (ZVOAUViewController* editor = processing_->viewController(slot))
                archivedProcessors_->editors[slot] =
                    ZEVOSigGenUnitState::of(*editor, processing_->chain().slotInstances(slot));
        }
        unitTitle = controlsView_->auPopUp->currentIndex() > 0 ? controlsView_->auPopUp->currentText().toStdString()
                                                               : std::string(kNoUnit);
        *archivedGeneratorEditor_ =
            ZEVOSigGenUnitState::of(*generatorEditor_, instancesOf(output_->auGenerator().currentAU()));
    } else if (restored_) {
        archivedProcessors_->uniqueID = restored_->processors.uniqueID;
        archivedProcessors_->titles = restored_->processors.titles;
        archivedProcessors_->editors = restored_->processors.editors;
        unitTitle = restored_->selectedAUTitle.empty() ? std::string(kNoUnit) : restored_->selectedAUTitle;
        *archivedGeneratorEditor_ = restored_->generatorEditor;
    }
    archiver.encodeObject(kAUProcessingCtrlKey, archivedProcessors_.get());
    archiver.encodeString(kSelectedAUTitleKey, unitTitle);
    archiver.encodeObject(kAUViewWinControllerKey, archivedGeneratorEditor_.get());

    if (formatControls_) {
        archiver.encodeInt32(kAudioFileFormatKey, formatControls_->formatPopup()->currentIndex());
        archiver.encodeInt32(kAudioFileResolutionKey, formatControls_->resolutionPopup()->currentIndex());
        // Seconds whatever the field's unit: a reopened window shows it × the rate for samples.
        const double typed = lengthText_->text().toDouble();
        archiver.encodeDouble(kAudioFileLengthKey, lengthTypePopup_->currentIndex() == 1 ? typed / sampleRate() : typed);
        archiver.encodeInt32(kAudioFileLengthTypeKey, lengthTypePopup_->currentIndex());
    } else {
        const Restored fallback;
        const Restored& r = restored_ ? *restored_ : fallback;
        archiver.encodeInt32(kAudioFileFormatKey, r.fileFormat);
        archiver.encodeInt32(kAudioFileResolutionKey, r.fileResolution);
        archiver.encodeDouble(kAudioFileLengthKey, r.fileLength);
        archiver.encodeInt32(kAudioFileLengthTypeKey, r.fileLengthType);
    }
}

void ZEVOSigGenWinController::decode(tsl::KeyedUnarchiver& unarchiver)
{
    ZEVODataViewWinController::decode(unarchiver);
    ZEVOValueTransformers::registerGeneratorTransformers();
    auto r = std::make_unique<Restored>();
    // The window restarts itself once its outputs and units are back.
    r->wasRunning = restoredRunning();
    setRestoredRunning(false);
    r->outputDeviceUID = unarchiver.decodeString(kOutputDeviceUIDKey);
    r->chan1 = unarchiver.decodeInt32(kChan1SelectionKey, -1);
    r->chan2 = unarchiver.decodeInt32(kChan2SelectionKey, -1);

    auto noise = unarchiver.containsKey(kNoiseSignalKey) ? unarchiver.decodeOwnedObject<ZEVONoiseSignal>(kNoiseSignalKey)
                                                         : nullptr;
    const std::string version = unarchiver.decodeString(tsl::kVersionKey);
    if (noise && !version.empty() && tsl::compareVersions(version, "1.1.1") < 0)
        noise->setSequenceLengthPsRand(migratedPseudorandomLength(noise->sequenceLengthPsRand()));
    auto au = unarchiver.containsKey(kAUGeneratorKey) ? unarchiver.decodeOwnedObject<ZEVOAUGenerator>(kAUGeneratorKey)
                                                      : nullptr;
    r->hadAUGenerator = au != nullptr;
    output_->adoptGenerators(
        unarchiver.containsKey(kMasterOutputKey) ? unarchiver.decodeOwnedObject<ZEVOMasterOutput>(kMasterOutputKey)
                                                 : nullptr,
        unarchiver.containsKey(kPeriodicSignalKey)
            ? unarchiver.decodeOwnedObject<ZEVOPeriodicSignal>(kPeriodicSignalKey)
            : nullptr,
        std::move(noise),
        unarchiver.containsKey(kSweptSineKey) ? unarchiver.decodeOwnedObject<ZEVOSweptSine>(kSweptSineKey) : nullptr,
        std::move(au));

    if (const auto* processors = unarchiver.decodeObject<ZEVOSigGenProcessorsState>(kAUProcessingCtrlKey)) {
        r->processors = *processors;
        r->hadProcessors = true;
    }
    r->selectedAUTitle = unarchiver.decodeString(kSelectedAUTitleKey);
    if (const auto* editor = unarchiver.decodeObject<ZEVOSigGenUnitState>(kAUViewWinControllerKey)) {
        r->generatorEditor = *editor;
        r->hadGeneratorEditor = true;
    }

    const std::string revision = unarchiver.decodeString(tsl::kRevisionKey);
    if (revision.empty() || tsl::compareVersions(revision, "722") >= 0) {
        r->fileFormat = unarchiver.decodeInt32(kAudioFileFormatKey);
        r->fileResolution = unarchiver.decodeInt32(kAudioFileResolutionKey);
        r->fileLength = unarchiver.decodeDouble(kAudioFileLengthKey);
        r->fileLengthType = unarchiver.decodeInt32(kAudioFileLengthTypeKey);
    }
    restored_ = std::move(r);
}

void ZEVOSigGenWinController::restoreOutputs()
{
    const Restored& r = *restored_;
    const std::int32_t index = getIndexOfOutputDeviceWithUID(r.outputDeviceUID);
    if (index >= 0 && outputPopup_)
        outputPopup_->setCurrentIndex(index);
    outputDeviceChosen();
    // Saved channels the device no longer has leave the default ones.
    ZEVODeviceChannel* master = mMasterOutputChannel();
    ZEVODeviceChannelSetup* device = listedDevice_;
    if (index < 0 || !master || !device)
        return;
    const auto outputs = static_cast<std::int32_t>(device->outputChannels().size());
    if (outputs < 2 || r.chan1 < 0 || r.chan2 < 0 || r.chan1 >= outputs || r.chan2 >= outputs)
        return;
    output_->setOutputChannel(0, master->getChannelAtIndex(r.chan1));
    output_->setOutputChannel(1, master->getChannelAtIndex(r.chan2));
    reloadLists();
}

void ZEVOSigGenWinController::restoreFromArchive()
{
    const Restored& r = *restored_;
    // The record has no input selection: the base's replay of an older
    // form gave the window an analysis channel it never uses.
    removeChannelSelections();
    restoreOutputs();
    showSweepDuration();
    ZEVOSigGenControlsView& v = *controlsView_;
    showNoiseLengths();
    setNoiseParameters(v.pseudorandom.onOff);
    placeToneSliders(0, output_->periodicSignal().fundamentalFrequency());
    placeToneSliders(1, output_->periodicSignal().fundamentalFrequency2());
    if (!r.hadAUGenerator)
        output_->auGenerator().initData();
    const bool unitWasOn = output_->auGenerator().runningState();
    // The decoded switch is on without the graph running: it restarts with the button.
    output_->auGenerator().setRunningState(false);
    v.playStopButton->setChecked(unitWasOn);

    formatControls_->formatPopup()->setCurrentIndex(
        std::clamp(r.fileFormat, 0, std::max(0, formatControls_->formatPopup()->count() - 1)));
    formatControls_->resolutionPopup()->setCurrentIndex(
        std::clamp(r.fileResolution, 0, std::max(0, formatControls_->resolutionPopup()->count() - 1)));
    const int lengthType = r.fileLengthType == 1 ? 1 : 0;
    lengthTypePopup_->setCurrentIndex(lengthType);
    const double shown = lengthType == 0 ? r.fileLength : std::trunc(r.fileLength * sampleRate());
    lengthText_->setText(QString::number(std::isfinite(shown) && shown >= 0 ? shown : 0.0, 'f', lengthType == 0 ? 3 : 0));
    formatControls_->audioFileFormatPopupAction();
    formatControls_->audioFileResolutionPopupAction();
    audioFileLengthTextAction();
}

void ZEVOSigGenWinController::restoreUnits()
{
    const Restored& r = *restored_;
    ZEVOSigGenControlsView& v = *controlsView_;
    const bool unitWasOn = v.playStopButton->isChecked();
    v.playStopButton->setChecked(false);
    if (!r.selectedAUTitle.empty()) {
        const int index = v.auPopUp->findText(QString::fromStdString(r.selectedAUTitle));
        v.auPopUp->setCurrentIndex(index >= 0 ? index : 0);
    }
    iaAUPopUpButtonPressed();
    if (r.hadGeneratorEditor && v.auPopUp->currentIndex() > 0)
        r.generatorEditor.restoreInto(*generatorEditor_, instancesOf(output_->auGenerator().currentAU()));
    if (unitWasOn && v.auPopUp->currentIndex() > 0) {
        v.playStopButton->setChecked(true);
        iaPlayStopButtonPressed(v.playStopButton);
    }
    if (!r.hadProcessors)
        return;
    for (int slot = 0; slot < 3; ++slot) {
        const std::string& title = r.processors.titles[static_cast<std::size_t>(slot)];
        if (title != kNoUnit && !processing_->selectSlot(slot, title))
            processing_->selectSlot(slot, kNoUnit);
    }
    for (int slot = 0; slot < 3; ++slot)
        if (ZVOAUViewController* editor = processing_->viewController(slot))
            r.processors.editors[static_cast<std::size_t>(slot)].restoreInto(*editor,
                                                                             processing_->chain().slotInstances(slot));
}
