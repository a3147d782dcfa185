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
                     return tsl::Value(
                         static_cast<long long>(w.isWindowLoaded() ? int(box(w)->isChecked()) : w.*stored));
                 },
                 [stored](Window& w, const tsl::Value& v) { w.*stored = v.toInt() ? 1 : 0; })
                .within(0, 1);
        };
        addLevelWindowFields(t);
        state(kShowExtendedLF, &Window::showExtendedLowFrequencies_,
              [](const Window& w) { return w.showExtendedLFButton_; });
        state(kDrawMaxValues, &Window::drawMaxRestored_,
              [](const Window& w) { return w.drawSecondaryLevelMaxButton_; });
        state(kDrawPeakValues, &Window::drawPeakRestored_,
              [](const Window& w) { return w.drawSecondaryLevelPeakButton_; });
        state(kCursorEnable[0], &Window::cursorState1_, [](const Window& w) { return w.enableCursor1Checkbox_; });
        state(kCursorEnable[1], &Window::cursorState2_, [](const Window& w) { return w.enableCursor2Checkbox_; });
        state(kShowCursorHorzBar[0], &Window::horizontalBar1State_,
              [](const Window& w) { return w.horizontalBarCheckbox1_; });
        state(kShowCursorHorzBar[1], &Window::horizontalBar2State_,
              [](const Window& w) { return w.horizontalBarCheckbox2_; });
        state(kCursorPeakTrackSelection[0], &Window::peakTrack1State_,
              [](const Window& w) { return w.peakTrackCheckbox1_; });
        state(kCursorPeakTrackSelection[1], &Window::peakTrack2State_,
              [](const Window& w) { return w.peakTrackCheckbox2_; });
        return t;
    }();
    return table;
}

void ZEVOOctaveViewWinController::encode(tsl::KeyedArchiver& archiver) const
{
    ZEVODataViewWinController::encode(archiver);
    encodeLevelChannels(archiver);
    settingsTable().encode(archiver, *this);
}

void ZEVOOctaveViewWinController::decode(tsl::KeyedUnarchiver& unarchiver)
{
    ZEVODataViewWinController::decode(unarchiver);
    decodeLevelChannels(unarchiver);
    settingsTable().decode(unarchiver, *this);
    const int build = tsl::FieldTable<ZEVOOctaveViewWinController>::archiveBuild(unarchiver);
    if (build <= kLastBuildWithOlderScaleTable)
        decodedScaleSelection_ = ZEVOLevelDisplayRules::scaleSelectionFromOlderTable(decodedScaleSelection_);
}

bool ZEVOOctaveViewWinController::isOwnDataChannelClass(const ZEVOSLMDataChannel& channel) const
{
    return dynamic_cast<const ZEVOOctaveDataChannel*>(&channel) != nullptr;
}
