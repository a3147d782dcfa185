// The window's archive: its channels, then its settings in a fixed key
// order, with the scale indexes of earlier builds moved to today's table.

#include "ZEVOOctaveViewWinController.h"
#include "ZEVOOctaveViewWinControllerKeys.h"

#include "FieldTable.h"
#include "ZEVOOctaveDataChannel.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLineEdit>

using tsl::FieldScriptKind;
using tsl::FieldType;
using namespace octavekeys;

const tsl::FieldTable<ZEVOOctaveViewWinController>& ZEVOOctaveViewWinController::settingsTable()
{
    using Window = ZEVOOctaveViewWinController;
    static const tsl::FieldTable<Window> table = [] {
        tsl::FieldTable<Window> t;
        // A check box's state: archived in the field until the window is
        // loaded, the box's own afterwards.
        const auto state = [&t](const char* key, std::int32_t Window::*stored, QCheckBox* (*box)(const Window&)) {
            t.add(
                 key, FieldType::Int32,
                 [stored, box](const Window& w) {
                     return tsl::Value(static_cast<long long>(w.isWindowLoaded() ? int(box(w)->isChecked()) : w.*stored));
                 },
                 [stored](Window& w, const tsl::Value& v) { w.*stored = v.toInt() ? 1 : 0; })
                .within(0, 1);
        };
        t.add(
             kDisplayDataTypeSelection, FieldType::Int32,
             [](const Window& w) {
                 return tsl::Value(static_cast<long long>(w.isWindowLoaded() ? w.displayDataTypeSelection()
                                                                             : w.rDisplayDataTypeSelection_));
             },
             [](Window& w, const tsl::Value& v) { w.rDisplayDataTypeSelection_ = v.toInt(); })
            .within(0, 1);
        t.add(
             kSoundLevelSubtype, FieldType::Int32,
             [](const Window& w) { return tsl::Value(static_cast<long long>(w.displayValueType_)); },
             [](Window& w, const tsl::Value& v) { w.displayValueType_ = std::uint32_t(v.toInt()); })
            .within(0, 2);
        t.add(
             kSoundLevelType, FieldType::Int32,
             [](const Window& w) {
                 return tsl::Value(static_cast<long long>(w.isWindowLoaded() ? w.soundLevelType_.load()
                                                                             : w.soundLevelTypeRestored_));
             },
             [](Window& w, const tsl::Value& v) {
                 w.soundLevelTypeRestored_ = std::uint32_t(v.toInt());
                 if (w.isWindowLoaded() && w.soundLevelType_.load() != w.soundLevelTypeRestored_) {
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
        state(kShowExtendedLF, &Window::showExtendedLowFrequencies_, [](const Window& w) { return w.showExtendedLFButton_; });
        state(kDrawMaxValues, &Window::drawMaxRestored_, [](const Window& w) { return w.drawSecondaryLevelMaxButton_; });
        state(kDrawPeakValues, &Window::drawPeakRestored_, [](const Window& w) { return w.drawSecondaryLevelPeakButton_; });
        state(kCursorEnable[0], &Window::cursorState1_, [](const Window& w) { return w.enableCursor1Checkbox_; });
        state(kCursorEnable[1], &Window::cursorState2_, [](const Window& w) { return w.enableCursor2Checkbox_; });
        state(kShowCursorHorzBar[0], &Window::horizontalBar1State_, [](const Window& w) { return w.horizontalBarCheckbox1_; });
        state(kShowCursorHorzBar[1], &Window::horizontalBar2State_, [](const Window& w) { return w.horizontalBarCheckbox2_; });
        state(kCursorPeakTrackSelection[0], &Window::peakTrack1State_, [](const Window& w) { return w.peakTrackCheckbox1_; });
        state(kCursorPeakTrackSelection[1], &Window::peakTrack2State_, [](const Window& w) { return w.peakTrackCheckbox2_; });
        return t;
    }();
    return table;
}

void ZEVOOctaveViewWinController::encode(tsl::KeyedArchiver& archiver) const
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
    // A window without a live channel (no device when it was made) writes
    // none: an empty one would reopen as a channel measuring nothing.
    const tsl::Archivable* live
        = restoredInputChannel_ ? restoredInputChannel_.get() : static_cast<const tsl::Archivable*>(liveLevelChannel());
    if (live)
        archiver.encodeObject(kLiveAnalyzerChannels, live);
    settingsTable().encode(archiver, *this);
}

void ZEVOOctaveViewWinController::decode(tsl::KeyedUnarchiver& unarchiver)
{
    ZEVODataViewWinController::decode(unarchiver);
    const bool hasChannels = unarchiver.containsKey(kAnalyzerChannels);
    ZEVOSLMDataChannel* live = nullptr;
    if (hasChannels) {
        if (unarchiver.containsKey(kLiveAnalyzerChannels))
            live = unarchiver.decodeObject<ZEVOSLMDataChannel>(kLiveAnalyzerChannels);
        for (auto& channel : unarchiver.decodeOwnedObjectArray<ZEVOSLMDataChannel>(kAnalyzerChannels)) {
            // Only octave-band channels belong here.
            if (!dynamic_cast<ZEVOOctaveDataChannel*>(channel.get()))
                continue;
            if (channel.get() == live)
                restoredInputChannel_ = std::move(channel);
            else
                adoptCapturedChannel(std::move(channel));
        }
    }
    settingsTable().decode(unarchiver, *this);
    const int build = tsl::FieldTable<ZEVOOctaveViewWinController>::archiveBuild(unarchiver);
    if (build <= kLastBuildWithOlderScaleTable)
        decodedScaleSelection_ = ZEVOLevelDisplayRules::scaleSelectionFromOlderTable(decodedScaleSelection_);
}
