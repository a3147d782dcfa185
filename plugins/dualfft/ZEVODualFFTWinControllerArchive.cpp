// The window's project archive after the base's keys: the measurement
// lists, triggers, the option and cursor choices, the per-slot scale types
// and the excitation generators with their choices.

#include "ZEVODualFFTWinController.h"

#include "KeyedArchiver.h"
#include "KeyedUnarchiver.h"
#include "ZEVODeviceChannel.h"
#include "ZEVODualFFTDataChannel.h"
#include "ZEVOFFTToolControls.h"
#include "ZEVOInputTrigger.h"
#include "ZEVOInputTriggerList.h"
#include "ZEVONoiseSignal.h"
#include "ZEVOOpenGLDataView.h"
#include "ZEVOSweptSine.h"

#include <QCheckBox>
#include <QComboBox>

#include <algorithm>

namespace {

// Integer choices, in the order they are written.
constexpr const char* kIntegerKeys[] = {
    "ZEVOFunctionSelectionKey",       "ZEVOIRWindowingSelectionKey",   "ZEVOCursor1EnableKey",
    "ZEVOCursor2EnableKey",           "ZEVOCursor1PeakTrackSelectionKey", "ZEVOCursor2PeakTrackSelectionKey",
    "ZEVOHarmonicCursorSelectionKey", "ZEVOHarmonicCursor2SelectionKey", "ZEVOTriggerAllChannelsKey",
    "ZEVOFrequencySpanSelectionKey",
};
constexpr const char* kLaterIntegerKeys[] = {
    "ZEVOWindowingSelectionKey", "ZEVOAveragingSelectionKey", "ZEVONumberOfAveragesKey",
};

int indexOf(const QComboBox* popup) { return popup ? popup->currentIndex() : 0; }
int stateOf(const QCheckBox* box) { return box && box->isChecked() ? 1 : 0; }

tsl::Array numbers(const auto& values)
{
    tsl::Array list;
    for (std::int32_t v : values)
        list.emplace_back(v);
    return list;
}

} // namespace

void ZEVODualFFTWinController::encode(tsl::KeyedArchiver& archiver) const
{
    ZEVODataViewWinController::encode(archiver);

    std::vector<const tsl::Archivable*> all;
    std::vector<const tsl::Archivable*> live;
    for (unsigned i = 0; i < dataChannelCount(); ++i) {
        all.push_back(dataChannel(i));
        if (i < numSelectedLiveSources())
            live.push_back(dataChannel(i));
    }
    // Not yet loaded: the archived live measurements are still held.
    if (live.empty())
        for (const auto& channel : archivedLiveChannels_) {
            all.insert(all.begin() + static_cast<std::ptrdiff_t>(live.size()), channel.get());
            live.push_back(channel.get());
        }
    archiver.encodeObjectList("ZEVOAnalyzerChannelsKey", all);
    archiver.encodeObjectList("ZEVOLiveAnalyzerChannelsKey", live);

    const bool shown = controls_ != nullptr;
    const auto value = [&](const char* key, int current) { return shown ? current : static_cast<int>(held(key).toInt()); };
    const int values[] = {
        value(kIntegerKeys[0], indexOf(functionPopup_)),  value(kIntegerKeys[1], indexOf(IRWindowingPopup_)),
        value(kIntegerKeys[2], stateOf(enableCursor1_)),  value(kIntegerKeys[3], stateOf(enableCursor2_)),
        value(kIntegerKeys[4], indexOf(peakTrackPopup1_)), value(kIntegerKeys[5], indexOf(peakTrackPopup2_)),
        value(kIntegerKeys[6], indexOf(harmonicPopup1_)), value(kIntegerKeys[7], indexOf(harmonicPopup2_)),
        value(kIntegerKeys[8], 0),
        value(kIntegerKeys[9], shown ? indexOf(controls_->frequencySpanPopup()) : 0),
    };
    for (std::size_t i = 0; i < 2; ++i)
        archiver.encodeInt32(kIntegerKeys[i], values[i]);
    if (!triggers_->empty()) {
        std::vector<const tsl::Archivable*> triggers;
        for (const auto& trigger : triggers_->triggers())
            triggers.push_back(trigger.get());
        archiver.encodeObjectList("ZEVOInputTriggersKey", triggers);
    }
    for (std::size_t i = 2; i < std::size(kIntegerKeys); ++i)
        archiver.encodeInt32(kIntegerKeys[i], values[i]);
    if (shown) {
        archiver.encodeValue("ZEVOSpectralLinesObjectKey",
                             tsl::Value(static_cast<long long>(std::max<std::int64_t>(0, controls_->spectralLines()))));
        archiver.encodeInt32(kLaterIntegerKeys[0], indexOf(controls_->windowingPopup()));
        archiver.encodeInt32(kLaterIntegerKeys[1], indexOf(controls_->averagingPopup()));
        archiver.encodeInt32(kLaterIntegerKeys[2], controls_->numberOfAverages());
        archiver.encodeDouble("ZEVOFFTOverlapKey", controls_->overlap());
        archiver.encodeInt32("ZEVOGuardbandingKey", controls_->guardbanding() ? 1 : 0);
        archiver.encodeInt32("ZEVODigitalAntialiasingKey", controls_->antialiasing() ? 1 : 0);
    } else {
        if (const tsl::Value lines = held("ZEVOSpectralLinesObjectKey"); !lines.isNone())
            archiver.encodeValue("ZEVOSpectralLinesObjectKey", lines);
        for (const char* key : kLaterIntegerKeys)
            archiver.encodeInt32(key, static_cast<std::int32_t>(held(key).toInt()));
        archiver.encodeDouble("ZEVOFFTOverlapKey", held("ZEVOFFTOverlapKey").toDouble());
        archiver.encodeInt32("ZEVOGuardbandingKey", static_cast<std::int32_t>(held("ZEVOGuardbandingKey").toInt()));
        archiver.encodeInt32("ZEVODigitalAntialiasingKey",
                             static_cast<std::int32_t>(held("ZEVODigitalAntialiasingKey").toInt(1)));
    }
    archiver.encodeValue("ZEVOVerticalScaleSelectionsKey", tsl::Value(numbers(verticalScaleTypes_)));
    archiver.encodeValue("ZEVOHorizontalScaleSelectionsKey", tsl::Value(numbers(horizontalScaleTypes_)));
    archiver.encodeObject("ZEVOGenNoiseSignalKey", noiseSignal_.get());
    archiver.encodeObject("ZEVOGenSweptSineKey", sweptSine_.get());
    archiver.encodeInt32("ZEVOGenMasterOutputKey", excitationOutputChannelSelection_);
    archiver.encodeInt32("ZEVOGenTypeSelectionKey", excitationTypeSelection_);
    archiver.encodeInt32("ZEVOGenPresendsKey", excitationPresends_);
    if (excitationOptions_) {
        archivedOptions_ = excitationOptions_->state();
        archiver.encodeObject("ZEVOExcitationOptionsControllerKey", &archivedOptions_);
    } else if (heldOptions_) {
        archiver.encodeObject("ZEVOExcitationOptionsControllerKey", &*heldOptions_);
    }
}

void ZEVODualFFTWinController::decode(tsl::KeyedUnarchiver& unarchiver)
{
    ZEVODataViewWinController::decode(unarchiver);

    // The live measurements are in both lists, as the same objects.
    auto all = unarchiver.decodeOwnedObjectArray<ZEVODataChannel>("ZEVOAnalyzerChannelsKey");
    const std::vector<ZEVODataChannel*> live = unarchiver.decodeObjectArray<ZEVODataChannel>("ZEVOLiveAnalyzerChannelsKey");
    for (auto& channel : all) {
        if (!dynamic_cast<ZEVODualFFTDataChannel*>(channel.get()))
            continue;
        auto* m = static_cast<ZEVODualFFTDataChannel*>(channel.get());
        if (std::find(live.begin(), live.end(), channel.get()) != live.end()) {
            m->updateDisplayXBuffer();
            m->updateFunctionResultBuffer();
            archivedLiveChannels_.push_back(std::move(channel));
        } else {
            adoptCapturedChannel(std::move(channel));
        }
    }
    triggers_->adoptTriggers(unarchiver.decodeOwnedObjectArray<ZEVOInputTrigger>("ZEVOInputTriggersKey"));

    held_.clear();
    for (const char* key : kIntegerKeys)
        held_[key] = tsl::Value(unarchiver.decodeInt32(key));
    for (const char* key : kLaterIntegerKeys)
        held_[key] = tsl::Value(unarchiver.decodeInt32(key));
    held_["ZEVOSpectralLinesObjectKey"] = unarchiver.decodeValue("ZEVOSpectralLinesObjectKey");
    held_["ZEVOSpectralLinesSelectionKey"] = tsl::Value(unarchiver.decodeInt32("ZEVOSpectralLinesSelectionKey"));
    held_["ZEVOFFTOverlapKey"] = tsl::Value(unarchiver.decodeDouble("ZEVOFFTOverlapKey"));
    held_["ZEVOGuardbandingKey"] = tsl::Value(unarchiver.decodeInt32("ZEVOGuardbandingKey"));
    held_["ZEVODigitalAntialiasingKey"] = tsl::Value(unarchiver.decodeInt32("ZEVODigitalAntialiasingKey"));
    verticalScaleTypes_ = ZEVODualFFTOptionRules::verticalScaleTypesFrom(unarchiver.decodeValue("ZEVOVerticalScaleSelectionsKey"));
    horizontalScaleTypes_ =
        ZEVODualFFTOptionRules::horizontalScaleTypesFrom(unarchiver.decodeValue("ZEVOHorizontalScaleSelectionsKey"));
    // An archive without generators keeps the window's new ones.
    if (auto noise = unarchiver.decodeOwnedObject<ZEVONoiseSignal>("ZEVOGenNoiseSignalKey"))
        noiseSignal_ = std::move(noise);
    if (auto sweep = unarchiver.decodeOwnedObject<ZEVOSweptSine>("ZEVOGenSweptSineKey"))
        sweptSine_ = std::move(sweep);
    sweptSine_->setSweepSynthesisDomain(ZEVOSweptSine::FrequencyDomain);
    for (const char* key : {"ZEVOGenMasterOutputKey", "ZEVOGenTypeSelectionKey", "ZEVOGenPresendsKey"})
        held_[key] = tsl::Value(unarchiver.decodeInt32(key));
    if (auto options = unarchiver.decodeOwnedObject<ZEVOExcitationOptionsState>("ZEVOExcitationOptionsControllerKey"))
        heldOptions_ = *options;
}

// The base made one fresh measurement per archived selection; the archived
// ones take their places with their own channels where the device has them.
void ZEVODualFFTWinController::replaceRestoredMeasurements()
{
    const std::vector<ZEVODeviceChannel*> all = selectedDeviceChannels();
    const std::size_t count = std::min<std::size_t>(archivedLiveChannels_.size(), numSelectedLiveSources());
    for (std::size_t i = 0; i < count; ++i) {
        std::unique_ptr<ZEVODataChannel> channel = std::move(archivedLiveChannels_[i]);
        auto* restored = static_cast<ZEVODualFFTDataChannel*>(channel.get());
        ZEVODualFFTDataChannel* fresh = measurement(i);
        ZEVODeviceChannel* reference = restored->referenceSelection() < all.size() ? all[restored->referenceSelection()]
                                                                                  : fresh->referenceChannel();
        ZEVODeviceChannel* source =
            restored->sourceSelection() < all.size() ? all[restored->sourceSelection()] : fresh->sourceChannel();
        restored->setReferenceChannel(reference);
        restored->setSourceChannel(source, restored->sourceSelection() < all.size() ? restored->sourceSelection()
                                                                                   : fresh->sourceSelection());
        restored->synchronizeWithSourceChannel();
        restored->setTrigger(nullptr);
        const std::unique_ptr<ZVODataChannelCore> old = replaceLiveChannel(i, std::move(channel));
        if (old)
            old->destroy();
        if (source != fresh->sourceChannel())
            moveAnalyzerChannelToSource(static_cast<std::uint32_t>(i), source);
        ZEVODualFFTDataChannel* placed = measurement(i);
        configuredMeasurements_.insert(placed->uniqueID());
        measurementCounter_ = std::max<std::uint32_t>(measurementCounter_, static_cast<std::uint32_t>(i + 1));
        if (const ZEVODeviceChannel* input = placed->sourceChannel())
            placed->setRawDataBufferLength(input->deviceIOBufferSize());
        traceView_->setTraceBufferLength(static_cast<std::uint32_t>(std::max(0, placed->displayBufferLength())),
                                         static_cast<std::uint32_t>(i));
        traceView_->setDrawTrace(placed->drawChannel(), static_cast<std::uint32_t>(i));
        redrawChannel(placed);
    }
    // Archived measurements beyond those the base re-created are dropped.
    archivedLiveChannels_.clear();
    measurementCounter_ = std::max<std::uint32_t>(measurementCounter_, numSelectedLiveSources());
    for (int cursor = 0; cursor < 2; ++cursor) {
        enableCursorCheckbox(cursor)->setChecked(cursorStates_[cursor] == 1);
        EnableCursorCheckboxAction(enableCursorCheckbox(cursor));
    }
    updatePeakTrackPopups();
    for (int cursor = 0; cursor < 2; ++cursor) {
        const auto selection = held(kIntegerKeys[4 + cursor]).toInt();
        if (selection >= 0 && selection < peakTrackPopup(cursor)->count())
            peakTrackPopup(cursor)->setCurrentIndex(static_cast<int>(selection));
        ZEVOFFTToolControls::selectIndex(harmonicCursorPopup(cursor), static_cast<int>(held(kIntegerKeys[6 + cursor]).toInt()));
        harmonicCursorPopupAction(cursor);
    }
    syncReferenceDestinations();
    updateDataChannels();
}
