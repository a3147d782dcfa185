// The signal generator window's part of a project: the base's window keys
// without the input selections, then its settings table (the output device
// and channels, the five generators, the effect chain, the generator unit
// with its editor and the recording settings); the two migrations of older
// projects; and what the window applies of it as it loads.

#include "ZEVOSigGenWinController.h"

#include "ArchiveFormat.h"
#include "FieldTable.h"
#include "KeyedArchiver.h"
#include "KeyedUnarchiver.h"
#include "ScriptErrors.h"
#include "Version.h"
#include "ZEVOAUGenerator.h"
#include "ZEVODeviceChannel.h"
#include "ZEVODeviceChannelSetup.h"
#include "ZEVOFieldControls.h"
#include "ZEVOMasterOutput.h"
#include "ZEVONoiseSignal.h"
#include "ZEVOPeriodicSignal.h"
#include "ZEVORecordingFormatControls.h"
#include "ZEVOSigGenControlsView.h"
#include "ZEVOSigGenRecorder.h"
#include "ZEVOSigGenUnitState.h"
#include "ZEVOSigGenValueTransformers.h"
#include "ZEVOSweptSine.h"
#include "ZVOAUProcessingViewController.h"
#include "ZVOAUViewController.h"

#include <QCheckBox>
#include <QComboBox>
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
constexpr const char* kNoUnit = ZEVOSigGenSettings::kNoUnit;
// Builds before this one wrote no recording settings.
constexpr int kFirstRecordingBuild = 722;
// The recording length such a project opens with.
constexpr double kOlderRecordingLength = 300.0;

// Projects before 1.1.1 stored the pseudo-random length as an order.
int migratedPseudorandomLength(int order)
{
    // Maps the stored order to a power of two, held between 256 and 16384. An order of 8 gives
    // exponent 13 and a length of 8192; an order of 3 or less gives 256, and 9 or more gives
    // 16384.
    const int exponent = std::clamp(order + 5, 8, 14);
    return 1 << exponent;
}

std::vector<tsl::LV2Instance*> instancesOf(tsl::LV2Instance* instance)
{
    // A null instance becomes an empty list, not a list holding a null pointer, so callers can
    // pass currentAU() without testing it first.
    return instance ? std::vector<tsl::LV2Instance*> {instance} : std::vector<tsl::LV2Instance*> {};
}
} // namespace

const tsl::FieldTable<ZEVOSigGenWinController>& ZEVOSigGenWinController::settingsFields()
{
    using W = ZEVOSigGenWinController;
    using S = ZEVOSigGenSettings;
    using tsl::FieldType;
    // The table is built once, on the first call, and shared by every window. Its lambdas
    // therefore take the window as an argument and must not capture one.
    static const tsl::FieldTable<W> table = [] {
        tsl::FieldTable<W> t;
        // Scripts name the device; choosing it chooses its default channels
        // and writes the value, as the popup does.
        t.member(kOutputDeviceUIDKey, FieldType::String, &W::settings_, &S::outputDeviceUID)
            .refersTo("selectedDevice", outputDeviceObjects())
            .setByScriptWith([](W& w, const tsl::Value& uid) {
                // Setting a combo box's index from code does not emit activated, so the action
                // that follows a user's choice is called by hand on the next line.
                w.outputDevicePopup()->setCurrentIndex(w.getIndexOfOutputDeviceWithUID(uid.toString()));
                w.outputDeviceChosen();
            });
        // A channel the device lacks is left for its default when the window loads.
        t.member(kChan1SelectionKey, FieldType::Int32, &W::settings_, &S::channel1).within(-1, INT32_MAX);
        // The lower limit is -1 because keepOutputChoice() writes that number for an output
        // without a channel.
        t.member(kChan2SelectionKey, FieldType::Int32, &W::settings_, &S::channel2).within(-1, INT32_MAX);
        // The channels the generator plays into, as their numbers on the
        // output device; a script's -1 leaves that output as it is.
        t.derived(
             "selectedChannels", FieldType::List,
             [](const W& w) {
                 tsl::Array numbers;
                 // The list counts from zero while chanIndex() counts from one, so a channel whose
                 // chanIndex() is 1 is listed as 0. Outputs without a channel are left out, which
                 // can make the list shorter than the number of outputs.
                 for (int i = 0; i < w.output_->numOutputChannels(); ++i)
                     if (const ZEVODeviceChannel* channel = w.output_->outputChannel(i))
                         numbers.emplace_back(static_cast<long long>(channel->chanIndex()) - 1);
                 return tsl::Value(std::move(numbers));
             },
             [](W& w, const tsl::Value& v) {
                 const tsl::Array* numbers = v.array();
                 ZEVODeviceChannel* master = w.mMasterOutputChannel();
                 // A missing master channel or a value that is not a list ends the loop before its
                 // first pass, and entries after the second are ignored. With [-1, 3], output 0
                 // stays as it is and output 1 gets the master's channel at index 3.
                 for (std::size_t i = 0; master && numbers && i < numbers->size() && i < 2; ++i)
                     if (const std::int64_t n = (*numbers)[i].toInt(-1); n >= 0)
                         w.updateDataSourceSelectionWithItemForIndex(
                             master->getChannelAtIndex(static_cast<std::int32_t>(n)), static_cast<int>(i));
             })
            .accepting([](const tsl::Value& v) { return v.array() && !v.array()->empty(); })
            .invalidMessage("Invalid value for selected channels.")
            .refersTo("selectedChannels", outputChannelObjects());
        // The generators hold their own settings; decode() reads them, with
        // the older projects' migration. After each, the derived fields
        // scripts see it through.
        t.byHand(kMasterOutputKey, [](tsl::KeyedArchiver& a, const W& w) {
            a.encodeObject(kMasterOutputKey, &w.output_->masterOutput());
        });
        addMasterFields(t);
        t.byHand(kPeriodicSignalKey, [](tsl::KeyedArchiver& a, const W& w) {
            a.encodeObject(kPeriodicSignalKey, &w.output_->periodicSignal());
        });
        addToneFields(t);
        t.byHand(kNoiseSignalKey,
                 [](tsl::KeyedArchiver& a, const W& w) { a.encodeObject(kNoiseSignalKey, &w.output_->noiseSignal()); });
        addNoiseFields(t);
        t.byHand(kSweptSineKey,
                 [](tsl::KeyedArchiver& a, const W& w) { a.encodeObject(kSweptSineKey, &w.output_->sweptSine()); });
        addSweepFields(t);
        t.byHand(kAUGeneratorKey,
                 [](tsl::KeyedArchiver& a, const W& w) { a.encodeObject(kAUGeneratorKey, &w.output_->auGenerator()); });
        addUnitFields(t);
        t.byHand(kAUProcessingCtrlKey, [](tsl::KeyedArchiver& a, const W& w) { w.encodeEffectChain(a); });
        t.member(kSelectedAUTitleKey, FieldType::String, &W::settings_, &S::unitTitle)
            .accepting([](const tsl::Value& v) { return !v.toString().empty(); })
            .scripted(tsl::FieldScriptKind::Text, "auGeneratorUnit")
            .setByScriptWith([](W& w, const tsl::Value& title) {
                // The setting itself is written further down, by iaAUPopUpButtonPressed(), once
                // the title is found in the popup. When there are no controls yet or the title is
                // not listed, the script gets an error and this setter leaves the stored title
                // alone.
                if (!w.controlsView_ || !w.selectGeneratorUnit(title.toString()))
                    tsl::reportInvalidValue("Invalid value for AU generator unit.");
            });
        t.byHand(kAUViewWinControllerKey, [](tsl::KeyedArchiver& a, const W& w) { w.encodeGeneratorEditor(a); });
        t.member(kAudioFileFormatKey, FieldType::Int32, &W::settings_, &S::fileFormat)
            .within(0, 1)
            .since(kFirstRecordingBuild)
            .onChange([](W&) { markProjectChanged(); });
        t.member(kAudioFileResolutionKey, FieldType::Int32, &W::settings_, &S::fileResolution)
            .within(0, 1)
            .since(kFirstRecordingBuild)
            .onChange([](W&) { markProjectChanged(); });
        t.member(kAudioFileLengthKey, FieldType::Double, &W::settings_, &S::fileLength)
            .within(0, 1e12)
            .since(kFirstRecordingBuild)
            .onChange([](W& w) { w.audioFileLengthTextAction(); });
        t.member(kAudioFileLengthTypeKey, FieldType::Int32, &W::settings_, &S::fileLengthType)
            .within(0, 1)
            .since(kFirstRecordingBuild)
            .onChange([](W& w) { w.audioFileLengthTypeChosen(); });
        return t;
    }();
    return table;
}

void ZEVOSigGenWinController::encode(tsl::KeyedArchiver& archiver) const
{
    encodeWindowKeys(archiver, false);
    settingsFields().encode(archiver, *this);
}

// Members, not locals: the archiver knows objects by address. A window that
// never loaded writes back what it read.
void ZEVOSigGenWinController::encodeEffectChain(tsl::KeyedArchiver& archiver) const
{
    // Each save replaces the previous snapshot. The new one stays alive after this method returns,
    // so its address remains valid until the next save.
    archivedProcessors_ = std::make_unique<ZEVOSigGenProcessorsState>();
    // The live chain takes precedence over the state read from the project. With neither of them,
    // a default state is written that carries only the chain name set below.
    if (controlsView_ && processing_) {
        archivedProcessors_->uniqueID = processing_->uniqueID();
        for (int slot = 0; slot < 3; ++slot) {
            archivedProcessors_->titles[slot] = processing_->chain().slotTitle(slot);
            // A slot without an editor still saves its title; its editor state stays as
            // constructed.
            if (ZVOAUViewController* editor = processing_->viewController(slot))
                archivedProcessors_->editors[slot] =
                    ZEVOSigGenUnitState::of(*editor, processing_->chain().slotInstances(slot));
        }
    } else if (decodedProcessors_) {
        *archivedProcessors_ = *decodedProcessors_;
    }
    // Set after both branches, so a state copied from an older project also goes out under this
    // chain name.
    archivedProcessors_->name = ZVOAUProcessingViewController::kChainName;
    archiver.encodeObject(kAUProcessingCtrlKey, archivedProcessors_.get());
}

void ZEVOSigGenWinController::encodeGeneratorEditor(tsl::KeyedArchiver& archiver) const
{
    archivedGeneratorEditor_ = std::make_unique<ZEVOSigGenUnitState>();
    // The same precedence as for the effect chain: live editor, then the decoded state, then a
    // default one. generatorEditor_ is dereferenced on this test alone, so it must exist whenever
    // both the controls and the processing do.
    if (controlsView_ && processing_)
        *archivedGeneratorEditor_ =
            ZEVOSigGenUnitState::of(*generatorEditor_, instancesOf(output_->auGenerator().currentAU()));
    else if (decodedGeneratorEditor_)
        *archivedGeneratorEditor_ = *decodedGeneratorEditor_;
    archiver.encodeObject(kAUViewWinControllerKey, archivedGeneratorEditor_.get());
}

// Decoding only stages the project. The generators go to output_, the unit states into members and
// the rest into settings_; the controls are filled later by restoreFromArchive() and
// restoreUnits().
void ZEVOSigGenWinController::decode(tsl::KeyedUnarchiver& unarchiver)
{
    ZEVODataViewWinController::decode(unarchiver);
    ZEVOValueTransformers::registerGeneratorTransformers();
    // The window restarts itself once its outputs and units are back.
    wasRunning_ = restoredRunning();
    setRestoredRunning(false);

    auto noise = unarchiver.containsKey(kNoiseSignalKey)
        ? unarchiver.decodeOwnedObject<ZEVONoiseSignal>(kNoiseSignalKey)
        : nullptr;
    const std::string version = unarchiver.decodeString(tsl::kVersionKey);
    // The migration needs a version string that compares below 1.1.1. A project without one keeps
    // its number as a length already. It has to run here, because the noise signal is moved into
    // output_ further down.
    if (noise && !version.empty() && tsl::compareVersions(version, "1.1.1") < 0)
        noise->setSequenceLengthPsRand(migratedPseudorandomLength(noise->sequenceLengthPsRand()));
    auto au = unarchiver.containsKey(kAUGeneratorKey) ? unarchiver.decodeOwnedObject<ZEVOAUGenerator>(kAUGeneratorKey)
                                                      : nullptr;
    // Noted before the pointer is moved away. restoreFromArchive() uses it to call initData() on
    // the generator of a project that stored none.
    hadAUGenerator_ = au != nullptr;
    // A key the project lacks is passed on as a null pointer in that generator's place.
    output_->adoptGenerators(
        unarchiver.containsKey(kMasterOutputKey) ? unarchiver.decodeOwnedObject<ZEVOMasterOutput>(kMasterOutputKey)
                                                 : nullptr,
        unarchiver.containsKey(kPeriodicSignalKey)
            ? unarchiver.decodeOwnedObject<ZEVOPeriodicSignal>(kPeriodicSignalKey)
            : nullptr,
        std::move(noise),
        unarchiver.containsKey(kSweptSineKey) ? unarchiver.decodeOwnedObject<ZEVOSweptSine>(kSweptSineKey) : nullptr,
        std::move(au));
    // The state is copied because it is needed after this call: restoreUnits() applies it, and
    // encodeEffectChain() writes it back if the window never loads.
    if (const auto* processors = unarchiver.decodeObject<ZEVOSigGenProcessorsState>(kAUProcessingCtrlKey))
        decodedProcessors_ = std::make_unique<ZEVOSigGenProcessorsState>(*processors);
    if (const auto* editor = unarchiver.decodeObject<ZEVOSigGenUnitState>(kAUViewWinControllerKey))
        decodedGeneratorEditor_ = std::make_unique<ZEVOSigGenUnitState>(*editor);

    const int build = tsl::FieldTable<ZEVOSigGenWinController>::archiveBuild(unarchiver);
    // This runs before the table is decoded, so that a length the table does read replaces it.
    // Build 721 starts from 300, while build 722 and a build of zero or less keep the length
    // already in settings_.
    if (build > 0 && build < kFirstRecordingBuild)
        settings_.fileLength = kOlderRecordingLength;
    settingsFields().decode(unarchiver, *this);
    decoded_ = true;
}

void ZEVOSigGenWinController::restoreOutputs()
{
    // Choosing the device chooses its default channels: the saved ones first.
    const std::int32_t chan1 = settings_.channel1;
    const std::int32_t chan2 = settings_.channel2;
    const std::int32_t index = getIndexOfOutputDeviceWithUID(settings_.outputDeviceUID);
    if (index >= 0 && outputPopup_)
        outputPopup_->setCurrentIndex(index);
    // Called even when the saved device was not found, so the window still goes through its normal
    // device choice.
    outputDeviceChosen();
    // Saved channels the device no longer has leave the default ones.
    ZEVODeviceChannel* master = mMasterOutputChannel();
    ZEVODeviceChannelSetup* device = listedDevice_;
    // For a device that was not found, the saved channel numbers are not applied: they count the
    // channels of another device.
    if (index < 0 || !master || !device)
        return;
    const auto outputs = static_cast<std::int32_t>(device->outputChannels().size());
    // The two channels are restored together or not at all. On a device with 4 outputs, saved
    // channels 2 and 3 are accepted; with 2 and 4 the second is out of range and both outputs keep
    // their defaults.
    if (outputs < 2 || chan1 < 0 || chan2 < 0 || chan1 >= outputs || chan2 >= outputs)
        return;
    output_->setOutputChannel(0, master->getChannelAtIndex(chan1));
    output_->setOutputChannel(1, master->getChannelAtIndex(chan2));
    // Records the restored channels in settings_ again, so that the next save writes them and not
    // the defaults chosen with the device.
    keepOutputChoice();
    reloadLists();
}

void ZEVOSigGenWinController::keepOutputChoice()
{
    const ZEVODeviceChannel* master = mMasterOutputChannel();
    // Without a master channel the settings keep their earlier device and channels, so a saved
    // choice is not wiped.
    if (!master)
        return;
    settings_.outputDeviceUID = master->deviceUID();
    // A missing channel is written as -1 and reads back as the default.
    const auto index = [this](int i) {
        const ZEVODeviceChannel* channel = output_->outputChannel(i);
        // The channel's own number counts from one and the stored one from zero: chanIndex() 3 is
        // kept as 2, the index that restoreOutputs() hands to getChannelAtIndex().
        return channel ? static_cast<std::int32_t>(channel->chanIndex()) - 1 : -1;
    };
    settings_.channel1 = index(0);
    settings_.channel2 = index(1);
}

void ZEVOSigGenWinController::restoreFromArchive()
{
    // The record has no input selection: the base's replay of an older
    // form gave the window an analysis channel it never uses.
    removeChannelSelections();
    // The outputs come before the sweep duration and the tone sliders, because both are worked out
    // with sampleRate(), which asks output_.
    restoreOutputs();
    showSweepDuration();
    ZEVOSigGenControlsView& v = *controlsView_;
    showNoiseLengths();
    // Passing the switch rather than the length popup rebuilds the sequence from the decoded
    // length. With the popup as sender, its text would be written to the generator, even if the
    // decoded length is not among its items.
    setNoiseParameters(v.pseudorandom.onOff);
    placeToneSliders(0, output_->periodicSignal().fundamentalFrequency());
    placeToneSliders(1, output_->periodicSignal().fundamentalFrequency2());
    if (!hadAUGenerator_)
        output_->auGenerator().initData();
    // Read before the switch is cleared on the generator; after that, only the play button
    // remembers that the unit was on.
    const bool unitWasOn = output_->auGenerator().runningState();
    // The decoded switch is on without the graph running: it restarts with the button.
    output_->auGenerator().setRunningState(false);
    // setChecked() emits no clicked signal, so nothing starts here. restoreUnits() reads the
    // button later, which is why it must run after this method.
    v.playStopButton->setChecked(unitWasOn);

    // Once the device's rate is known: a length in samples shows in it.
    fields_->pushAll();
    settingsShown_ = true;
    formatControls_->audioFileFormatPopupAction();
    formatControls_->audioFileResolutionPopupAction();
    audioFileLengthTextAction();
}

void ZEVOSigGenWinController::restoreUnits()
{
    ZEVOSigGenControlsView& v = *controlsView_;
    const bool unitWasOn = v.playStopButton->isChecked();
    // The button is released before the unit is chosen. Otherwise iaAUPopUpButtonPressed() would
    // take the unit for a playing one and start it again from its timer; here it is started below,
    // after its editor state is back.
    v.playStopButton->setChecked(false);
    const int unit = v.auPopUp->findText(QString::fromStdString(settings_.unitTitle));
    // A unit that is no longer listed falls back to item 0. The action below then stores "no unit"
    // as the title, so the next save no longer names the missing one.
    v.auPopUp->setCurrentIndex(unit >= 0 ? unit : 0);
    iaAUPopUpButtonPressed();
    // This follows the popup action, which loads the unit that currentAU() returns here. Without a
    // chosen unit the decoded editor state is not applied.
    if (decodedGeneratorEditor_ && v.auPopUp->currentIndex() > 0)
        decodedGeneratorEditor_->restoreInto(*generatorEditor_, instancesOf(output_->auGenerator().currentAU()));
    if (unitWasOn && v.auPopUp->currentIndex() > 0) {
        v.playStopButton->setChecked(true);
        iaPlayStopButtonPressed(v.playStopButton);
    }
    if (!decodedProcessors_)
        return;
    const ZEVOSigGenProcessorsState& processors = *decodedProcessors_;
    for (int slot = 0; slot < 3; ++slot) {
        const std::string& title = processors.titles[static_cast<std::size_t>(slot)];
        // A slot whose unit cannot be selected is set to no unit instead of keeping what it held.
        // A saved title of no unit makes no call at all.
        if (title != kNoUnit && !processing_->selectSlot(slot, title))
            processing_->selectSlot(slot, kNoUnit);
    }
    // Editor states are put back only after all three slots have their units. A slot without an
    // editor is passed over.
    for (int slot = 0; slot < 3; ++slot)
        if (ZVOAUViewController* editor = processing_->viewController(slot))
            processors.editors[static_cast<std::size_t>(slot)].restoreInto(*editor,
                                                                           processing_->chain().slotInstances(slot));
}
