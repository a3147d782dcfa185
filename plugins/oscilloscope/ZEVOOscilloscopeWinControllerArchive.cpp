// The window's project archive after the base's keys: the channel lists,
// the settings of its table, then the triggers.

#include "ZEVOOscilloscopeWinController.h"

#include "ZEVOOscilloscopeKeys.h"

#include "FieldTable.h"
#include "KeyedArchiver.h"
#include "KeyedUnarchiver.h"
#include "ZEVODataChannel.h"
#include "ZEVOInputTrigger.h"
#include "ZEVOInputTriggerList.h"

#include <QCheckBox>

#include <algorithm>

using namespace oscopekeys;

namespace {

using Window = ZEVOOscilloscopeWinController;
using tsl::FieldScriptKind;
using tsl::FieldType;

} // namespace

const tsl::FieldTable<ZEVOOscilloscopeWinController>& ZEVOOscilloscopeWinController::settingsTable()
{
    static const tsl::FieldTable<Window> table = [] {
        tsl::FieldTable<Window> t;
        t.member(kCursor1Enable, FieldType::Int32, &Window::settings_, &ZEVOOscilloscopeSettings::cursor1Enabled)
            .within(0, 1)
            .scripted(FieldScriptKind::Boolean, "enableCursor1")
            .onChange([](Window& w) { w.EnableCursorCheckboxAction(w.enableCursor1Checkbox_); });
        t.member(kCursor2Enable, FieldType::Int32, &Window::settings_, &ZEVOOscilloscopeSettings::cursor2Enabled)
            .within(0, 1)
            .scripted(FieldScriptKind::Boolean, "enableCursor2")
            .onChange([](Window& w) { w.EnableCursorCheckboxAction(w.enableCursor2Checkbox_); });
        t.member(kTriggerAllChannels, FieldType::Int32, &Window::settings_,
                 &ZEVOOscilloscopeSettings::triggerAllChannels)
            .within(0, 1)
            .scripted(FieldScriptKind::Boolean, "triggerAllChannels")
            .onChange([](Window& w) { w.EnableTriggeringCheckboxAction(&w); });
        // Written only when there is a trigger (a project without the key has
        // none); read with the channels, in decode().
        t.byHand(kInputTriggers, [](tsl::KeyedArchiver& archiver, const Window& w) { w.encodeTriggers(archiver); });
        return t;
    }();
    return table;
}

void ZEVOOscilloscopeWinController::encode(tsl::KeyedArchiver& archiver) const
{
    ZEVODataViewWinController::encode(archiver);
    encodeChannelLists(archiver);
    settingsTable().encode(archiver, *this);
}

void ZEVOOscilloscopeWinController::decode(tsl::KeyedUnarchiver& unarchiver)
{
    ZEVODataViewWinController::decode(unarchiver);
    decodeChannelLists(unarchiver);
    // A value out of its range keeps the default; the window still opens.
    settingsTable().decode(unarchiver, *this);
    decodeTriggers(unarchiver);
}
