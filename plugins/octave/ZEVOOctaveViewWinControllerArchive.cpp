// The window's archive: its channels, then its settings in a fixed key
// order, with the scale indexes of earlier builds moved to today's table.

#include "ZEVOOctaveViewWinController.h"
#include "ZEVOOctaveViewWinControllerKeys.h"

#include "FieldTable.h"
#include "ZEVOLevelWindowFields.h"
#include "ZEVOOctaveDataChannel.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLineEdit>

using tsl::FieldType;
using namespace levelkeys;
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
        addLevelWindowFields(t);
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
