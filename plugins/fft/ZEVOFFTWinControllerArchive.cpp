// The window's project archive, after the base's keys.

#include "ZEVOFFTWinController.h"

#include "KeyedArchiver.h"
#include "KeyedUnarchiver.h"
#include "ZEVOFFTDataChannel.h"
#include "ZEVOFFTOptionRules.h"
#include "ZEVOFFTToolControls.h"
#include "ZEVOInputTrigger.h"
#include "ZEVOInputTriggerList.h"

#include <QCheckBox>
#include <QComboBox>

#include <algorithm>

namespace {

const char* const kAnalyzerChannelsKey = "ZEVOAnalyzerChannelsKey";
const char* const kLiveAnalyzerChannelsKey = "ZEVOLiveAnalyzerChannelsKey";
const char* const kInputTriggersKey = "ZEVOInputTriggersKey";
const char* const kCursor1EnableKey = "ZEVOCursor1EnableKey";
const char* const kCursor2EnableKey = "ZEVOCursor2EnableKey";
const char* const kCursor1PeakTrackKey = "ZEVOCursor1PeakTrackSelectionKey";
const char* const kCursor2PeakTrackKey = "ZEVOCursor2PeakTrackSelectionKey";
const char* const kHarmonicCursorKey = "ZEVOHarmonicCursorSelectionKey";
const char* const kHarmonicCursor2Key = "ZEVOHarmonicCursor2SelectionKey";
const char* const kTriggerAllChannelsKey = "ZEVOTriggerAllChannelsKey";
const char* const kFrequencySpanKey = "ZEVOFrequencySpanSelectionKey";
const char* const kSpectralLinesObjectKey = "ZEVOSpectralLinesObjectKey";
const char* const kSpectralLinesSelectionKey = "ZEVOSpectralLinesSelectionKey";
const char* const kWindowingKey = "ZEVOWindowingSelectionKey";
const char* const kAveragingKey = "ZEVOAveragingSelectionKey";
const char* const kFrequencyWeightingKey = "ZEVOFrequencyWeightingSelectionKey";
const char* const kNumberOfAveragesKey = "ZEVONumberOfAveragesKey";
const char* const kOverlapKey = "ZEVOFFTOverlapKey";
const char* const kGuardbandingKey = "ZEVOGuardbandingKey";
const char* const kAntialiasingKey = "ZEVODigitalAntialiasingKey";
const char* const kVerticalScaleKey = "ZEVOVerticalScaleSelectionKey";
const char* const kLevelTypeKey = "ZEVOFFTLevelTypeKey";
const char* const kHorizontalScaleKey = "ZEVOHorizontalScaleSelectionKey";
// Our addition: each live channel's place in its device's channel list, in
// channel order. The base's channel selection keeps only the set of inputs,
// which loses the order and a second channel on one input.
const char* const kLiveChannelSourcePositionsKey = "ZEVOLiveChannelSourcePositionsKey";

std::int32_t indexOf(const QComboBox* popup) { return popup ? popup->currentIndex() : 0; }

} // namespace

void ZEVOFFTWinController::encode(tsl::KeyedArchiver& archiver) const
{
    ZEVODataViewWinController::encode(archiver);

    std::vector<const tsl::Archivable*> all;
    std::vector<const tsl::Archivable*> live;
    for (std::size_t i = 0; i < dataChannels_.size(); ++i) {
        all.push_back(dataChannels_[i].get());
        if (i < numSelectedLiveSources_)
            live.push_back(dataChannels_[i].get());
    }
    archiver.encodeObjectList(kAnalyzerChannelsKey, all);
    archiver.encodeObjectList(kLiveAnalyzerChannelsKey, live);
    if (!triggers_->empty()) {
        std::vector<const tsl::Archivable*> triggers;
        for (const auto& trigger : triggers_->triggers())
            triggers.push_back(trigger.get());
        archiver.encodeObjectList(kInputTriggersKey, triggers);
    }
    // The read-out cursors and harmonic markers belong to the read-out; the
    // keys keep what was decoded so that a project keeps them.
    archiver.encodeInt32(kCursor1EnableKey, restored_.cursor1);
    archiver.encodeInt32(kCursor2EnableKey, restored_.cursor2);
    archiver.encodeInt32(kCursor1PeakTrackKey, peakTrackPopup1_ ? indexOf(peakTrackPopup1_) : restored_.peakTrack1);
    archiver.encodeInt32(kCursor2PeakTrackKey, peakTrackPopup2_ ? indexOf(peakTrackPopup2_) : restored_.peakTrack2);
    archiver.encodeInt32(kHarmonicCursorKey, restored_.harmonic1);
    archiver.encodeInt32(kHarmonicCursor2Key, restored_.harmonic2);
    tsl::Array positions;
    for (std::int64_t position : controls_ ? liveSourcePositions() : restored_.sourcePositions)
        positions.push_back(tsl::Value(static_cast<long long>(position)));
    archiver.encodeValue(kLiveChannelSourcePositionsKey, tsl::Value(std::move(positions)));
    if (!controls_) {
        // Never shown: the decoded options go back unchanged.
        const Restored& r = restored_;
        archiver.encodeInt32(kTriggerAllChannelsKey, r.enableTriggering);
        archiver.encodeInt32(kFrequencySpanKey, r.frequencySpan);
        if (r.hasSpectralLinesObject)
            archiver.encodeValue(kSpectralLinesObjectKey, tsl::Value(r.spectralLinesText));
        archiver.encodeInt32(kWindowingKey, r.windowing);
        archiver.encodeInt32(kAveragingKey, r.averaging);
        archiver.encodeInt32(kFrequencyWeightingKey, r.weighting);
        archiver.encodeInt32(kNumberOfAveragesKey, r.numAverages);
        archiver.encodeDouble(kOverlapKey, r.percentOverlap);
        archiver.encodeInt32(kGuardbandingKey, r.guardbanding);
        archiver.encodeInt32(kAntialiasingKey, r.antialiasing);
        archiver.encodeInt32(kVerticalScaleKey, r.verticalScale);
        archiver.encodeInt32(kLevelTypeKey, r.levelType);
        archiver.encodeInt32(kHorizontalScaleKey, r.horizontalScale);
        return;
    }
    archiver.encodeInt32(kTriggerAllChannelsKey, enableTriggeringCheckbox_->isChecked() ? 1 : 0);
    archiver.encodeInt32(kFrequencySpanKey, indexOf(controls_->frequencySpanPopup()));
    // A number when it reads as one, else the text as typed.
    const std::string lines = controls_->spectralLinesText();
    const std::int64_t count = ZEVOFFTOptionRules::integerValue(lines);
    if (std::to_string(count) == lines)
        archiver.encodeValue(kSpectralLinesObjectKey, tsl::Value(static_cast<long long>(count)));
    else
        archiver.encodeValue(kSpectralLinesObjectKey, tsl::Value(lines));
    archiver.encodeInt32(kWindowingKey, indexOf(controls_->windowingPopup()));
    archiver.encodeInt32(kAveragingKey, indexOf(controls_->averagingPopup()));
    archiver.encodeInt32(kFrequencyWeightingKey, indexOf(controls_->frequencyWeightingPopup()));
    archiver.encodeInt32(kNumberOfAveragesKey, controls_->numberOfAverages());
    archiver.encodeDouble(kOverlapKey, controls_->overlap());
    archiver.encodeInt32(kGuardbandingKey, controls_->guardbanding() ? 1 : 0);
    archiver.encodeInt32(kAntialiasingKey, controls_->antialiasing() ? 1 : 0);
    archiver.encodeInt32(kVerticalScaleKey, indexOf(controls_->verticalScaleTypePopup()));
    archiver.encodeInt32(kLevelTypeKey, indexOf(controls_->levelTypePopup()));
    archiver.encodeInt32(kHorizontalScaleKey, indexOf(controls_->horizontalScaleTypePopup()));
}

void ZEVOFFTWinController::decode(tsl::KeyedUnarchiver& unarchiver)
{
    ZEVODataViewWinController::decode(unarchiver);

    // The live channels are archived in both lists, as the same objects:
    // those of the full list that are live wait for the window's load, the
    // others are the captured channels.
    auto all = unarchiver.decodeOwnedObjectArray<ZEVODataChannel>(kAnalyzerChannelsKey);
    const std::vector<ZEVODataChannel*> live = unarchiver.decodeObjectArray<ZEVODataChannel>(kLiveAnalyzerChannelsKey);
    for (auto& channel : all) {
        if (!channel)
            continue;
        if (std::find(live.begin(), live.end(), channel.get()) != live.end()) {
            channel->updateDisplayXBuffer();
            channel->updateDisplayYBuffer();
            restored_.liveChannels.push_back(std::move(channel));
        } else {
            dataChannels_.push_back(std::move(channel));
        }
    }
    triggers_->adoptTriggers(unarchiver.decodeOwnedObjectArray<ZEVOInputTrigger>(kInputTriggersKey));

    Restored& r = restored_;
    r.cursor1 = unarchiver.decodeInt32(kCursor1EnableKey);
    r.cursor2 = unarchiver.decodeInt32(kCursor2EnableKey);
    r.peakTrack1 = unarchiver.decodeInt32(kCursor1PeakTrackKey);
    r.peakTrack2 = unarchiver.decodeInt32(kCursor2PeakTrackKey);
    r.harmonic1 = unarchiver.decodeInt32(kHarmonicCursorKey);
    r.harmonic2 = unarchiver.decodeInt32(kHarmonicCursor2Key);
    r.enableTriggering = unarchiver.decodeInt32(kTriggerAllChannelsKey);
    r.frequencySpan = unarchiver.decodeInt32(kFrequencySpanKey);
    if (unarchiver.containsKey(kSpectralLinesObjectKey)) {
        const tsl::Value lines = unarchiver.decodeValue(kSpectralLinesObjectKey);
        if (const std::string* text = lines.string()) {
            r.spectralLinesText = *text;
            r.hasSpectralLinesObject = true;
        } else if (lines.isNumber()) {
            r.spectralLinesText = std::to_string(lines.toInt());
            r.hasSpectralLinesObject = true;
        }
    }
    r.spectralLinesSelection = unarchiver.decodeInt32(kSpectralLinesSelectionKey);
    r.windowing = unarchiver.decodeInt32(kWindowingKey);
    r.averaging = unarchiver.decodeInt32(kAveragingKey);
    r.weighting = unarchiver.decodeInt32(kFrequencyWeightingKey);
    r.numAverages = unarchiver.decodeInt32(kNumberOfAveragesKey);
    r.percentOverlap = unarchiver.decodeDouble(kOverlapKey);
    r.guardbanding = unarchiver.decodeInt32(kGuardbandingKey);
    r.antialiasing = unarchiver.decodeInt32(kAntialiasingKey);
    r.verticalScale = unarchiver.decodeInt32(kVerticalScaleKey);
    r.levelType = unarchiver.decodeInt32(kLevelTypeKey);
    r.horizontalScale = unarchiver.decodeInt32(kHorizontalScaleKey);
    r.sourcePositions.clear();
    for (const tsl::Value& position : unarchiver.decodeArray(kLiveChannelSourcePositionsKey))
        r.sourcePositions.push_back(position.isNumber() ? position.toInt() : -1);
}

std::vector<std::int64_t> ZEVOFFTWinController::liveSourcePositions() const
{
    const std::vector<ZEVODeviceChannel*> all = selectedDeviceChannels();
    std::vector<std::int64_t> positions;
    for (std::uint32_t i = 0; i < numSelectedLiveSources_ && i < dataChannels_.size(); ++i) {
        const auto at = std::find(all.begin(), all.end(), dataChannels_[i]->sourceChannel());
        positions.push_back(at == all.end() ? -1 : static_cast<std::int64_t>(at - all.begin()));
    }
    return positions;
}
