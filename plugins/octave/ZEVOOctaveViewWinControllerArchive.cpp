// The window's archive: its channels, then its settings in a fixed key
// order, with the scale indexes of earlier builds moved to today's table.

#include "ZEVOOctaveViewWinController.h"
#include "ZEVOOctaveViewWinControllerKeys.h"

#include "FieldTable.h"
#include "ZEVOLevelWindowFields.h"
#include "ZEVOOctaveDataChannel.h"
#include "ZEVOOctaveRTAPrefsPane.h"

using tsl::FieldScriptKind;
using tsl::FieldType;
using namespace levelkeys;
using namespace octavekeys;

// Describes the window's settings once, in a table that both archiving and scripting use, and
// saves and restores the window through it. The table takes the fields common to level windows
// first, then this window's check boxes. Encode and decode both go through the base class, the
// channels and the settings in that order, and have to stay in step. Decode then converts the
// scale index if the archive comes from an older build. The table is built on first use and shared
// by all windows, so its callbacks receive the window as an argument instead of capturing one.
const tsl::FieldTable<ZEVOOctaveViewWinController>& ZEVOOctaveViewWinController::settingsTable()
{
    using Window = ZEVOOctaveViewWinController;
    static const tsl::FieldTable<Window> table = [] {
        tsl::FieldTable<Window> t;
        using P = ZEVOOctaveRTAPrefsPane;
        addLevelWindowFields(
            t, {P::kLevelTypeKey, P::kVerticalScaleKey, P::kMaxVertPlotKey, P::kAutoscaleKey, P::kDrawGridKey});
        // A check box's state, with its user default; a script's change
        // runs the box's action once the window is loaded.
        constexpr ZEVOLevelSettings Window::*value = &Window::settings_;
        // Returns the new field by reference so that a caller can chain a script name onto it. The
        // action is a plain function pointer copied into the callback, because the table outlives
        // this lambda and everything local to it.
        const auto state = [&t](const char* key, bool ZEVOLevelSettings::*member, const char* defaultsKey,
                                void (*action)(Window&)) -> tsl::Field<Window>& {
            return t.member(key, FieldType::Int32, value, member)
                .within(0, 1)
                .userDefault(defaultsKey)
                .onChange([action](Window& w) {
                    // The actions work on the check boxes through their pointers, so before
                    // loading a change stays in the settings alone.
                    if (!w.isWindowLoaded())
                        return;
                    action(w);
                    // The hold and cursor actions do not mark the project themselves, so it is
                    // done here for all of them.
                    markProjectChanged();
                });
        };
        using S = ZEVOLevelSettings;
        state(kShowExtendedLF, &S::showExtendedLF, P::kShowExtLFKey, [](Window& w) {
            w.showExtendedLFButtonAction();
        }).scripted(FieldScriptKind::Boolean, "enableExtendedLF");
        // The two hold marks are the only boxes here without a script name.
        state(kDrawMaxValues, &S::drawMax, P::kDrawMaxValuesKey,
              [](Window& w) { w.drawSecondaryLevelMaxButtonAction(); });
        state(kDrawPeakValues, &S::drawPeak, P::kDrawPeakValuesKey,
              [](Window& w) { w.drawSecondaryLevelPeakButtonAction(); });
        // The box is passed as the sender because the action uses it to tell which cursor to
        // change.
        state(kCursorEnable[0], &S::cursor1, P::kCursor1StateKey, [](Window& w) {
            w.enableCursorCheckboxAction(w.enableCursor1Checkbox_);
        }).scripted(FieldScriptKind::Boolean, "enableCursor1");
        state(kCursorEnable[1], &S::cursor2, P::kCursor2StateKey, [](Window& w) {
            w.enableCursorCheckboxAction(w.enableCursor2Checkbox_);
        }).scripted(FieldScriptKind::Boolean, "enableCursor2");
        state(kShowCursorHorzBar[0], &S::horizontalBar1, P::kCursor1BarKey, [](Window& w) {
            w.horizontalBarCheckboxAction(w.horizontalBarCheckbox1_);
        }).scripted(FieldScriptKind::Boolean, "enableCursor1Bar");
        state(kShowCursorHorzBar[1], &S::horizontalBar2, P::kCursor2BarKey, [](Window& w) {
            w.horizontalBarCheckboxAction(w.horizontalBarCheckbox2_);
        }).scripted(FieldScriptKind::Boolean, "enableCursor2Bar");
        state(kCursorPeakTrackSelection[0], &S::peakTrack1, P::kCursor1PeakTrackKey, [](Window& w) {
            w.peakTrackCheckboxAction();
        }).scripted(FieldScriptKind::Boolean, "enableCursor1PeakTrack");
        state(kCursorPeakTrackSelection[1], &S::peakTrack2, P::kCursor2PeakTrackKey, [](Window& w) {
            w.peakTrackCheckboxAction();
        }).scripted(FieldScriptKind::Boolean, "enableCursor2PeakTrack");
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
    // This has to follow the table's decode, which fills in the selection. It must also stay
    // limited to old builds, since an index from today's table would otherwise be moved a second
    // time: build 972 is converted, 973 is not.
    if (build <= kLastBuildWithOlderScaleTable)
        settings_.verticalScaleSelection =
            ZEVOLevelDisplayRules::scaleSelectionFromOlderTable(settings_.verticalScaleSelection);
}

bool ZEVOOctaveViewWinController::isOwnDataChannelClass(const ZEVOSLMDataChannel& channel) const
{
    // A cast instead of an exact type comparison, so a class derived from the octave channel is
    // accepted too.
    return dynamic_cast<const ZEVOOctaveDataChannel*>(&channel) != nullptr;
}
