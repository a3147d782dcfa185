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
        // A check box's state: the settings value's until the window is
        // loaded, the box's own afterwards.
        const auto state = [&t](const char* key, bool ZEVOLevelSettings::Bands::*member,
                                QCheckBox* (*box)(const Window&)) {
            t.add(
                 key, FieldType::Int32,
                 [member, box](const Window& w) {
                     return tsl::Value(
                         static_cast<long long>(w.isWindowLoaded() ? box(w)->isChecked() : w.settings_.bands.*member));
                 },
                 [member](Window& w, const tsl::Value& v) { w.settings_.bands.*member = v.toInt() != 0; })
                .within(0, 1);
        };
        // One of the two cursors' states.
        const auto cursorState = [&t](const char* key, std::array<bool, 2> ZEVOLevelSettings::Bands::*member,
                                      int cursor, QCheckBox* (*box)(const Window&)) {
            t.add(
                 key, FieldType::Int32,
                 [member, cursor, box](const Window& w) {
                     return tsl::Value(static_cast<long long>(
                         w.isWindowLoaded() ? box(w)->isChecked() : (w.settings_.bands.*member)[std::size_t(cursor)]));
                 },
                 [member, cursor](Window& w, const tsl::Value& v) {
                     (w.settings_.bands.*member)[std::size_t(cursor)] = v.toInt() != 0;
                 })
                .within(0, 1);
        };
        using Bands = ZEVOLevelSettings::Bands;
        addLevelWindowFields(t);
        state(kShowExtendedLF, &Bands::showExtendedLF, [](const Window& w) { return w.showExtendedLFButton_; });
        state(kDrawMaxValues, &Bands::drawMax, [](const Window& w) { return w.drawSecondaryLevelMaxButton_; });
        state(kDrawPeakValues, &Bands::drawPeak, [](const Window& w) { return w.drawSecondaryLevelPeakButton_; });
        cursorState(kCursorEnable[0], &Bands::cursor, 0, [](const Window& w) { return w.enableCursor1Checkbox_; });
        cursorState(kCursorEnable[1], &Bands::cursor, 1, [](const Window& w) { return w.enableCursor2Checkbox_; });
        cursorState(kShowCursorHorzBar[0], &Bands::horizontalBar, 0,
                    [](const Window& w) { return w.horizontalBarCheckbox1_; });
        cursorState(kShowCursorHorzBar[1], &Bands::horizontalBar, 1,
                    [](const Window& w) { return w.horizontalBarCheckbox2_; });
        cursorState(kCursorPeakTrackSelection[0], &Bands::peakTrack, 0,
                    [](const Window& w) { return w.peakTrackCheckbox1_; });
        cursorState(kCursorPeakTrackSelection[1], &Bands::peakTrack, 1,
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
        settings_.verticalScaleSelection =
            ZEVOLevelDisplayRules::scaleSelectionFromOlderTable(settings_.verticalScaleSelection);
}

bool ZEVOOctaveViewWinController::isOwnDataChannelClass(const ZEVOSLMDataChannel& channel) const
{
    return dynamic_cast<const ZEVOOctaveDataChannel*>(&channel) != nullptr;
}
