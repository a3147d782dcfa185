// The window's project archive after the base's keys: the channel lists,
// the settings of its table, then the triggers.

#include "ZEVOXYPlotterWinController.h"

#include "ZEVOXYPlotterKeys.h"

#include "FieldTable.h"
#include "KeyedArchiver.h"
#include "KeyedUnarchiver.h"
#include "ZEVODataChannel.h"
#include "ZEVOInputTrigger.h"
#include "ZEVOInputTriggerList.h"

#include <QCheckBox>

#include <algorithm>
#include <climits>

using namespace xykeys;

namespace {

using Window = ZEVOXYPlotterWinController;
using tsl::FieldScriptKind;
using tsl::FieldType;

} // namespace

const tsl::FieldTable<ZEVOXYPlotterWinController>& ZEVOXYPlotterWinController::settingsTable()
{
    static const tsl::FieldTable<Window> table = [] {
        tsl::FieldTable<Window> t;
        t.member(kTriggerAllChannels, FieldType::Int32, &Window::settings_, &ZEVOXYPlotterSettings::triggerAllChannels)
            .within(0, 1)
            .scripted(FieldScriptKind::Boolean, "triggerAllChannels")
            .onChange([](Window& w) { w.EnableTriggeringCheckboxAction(&w); });
        // Read into the restored indexes, which the window bounds once it
        // knows its device and captures.
        t.add(
             kXSourceIndex, FieldType::Int32, [](const Window& w) { return tsl::Value(w.settings_.xSourceIndex); },
             [](Window& w, const tsl::Value& v) { w.restoredXSourceIndex_ = v.toInt(); })
            .within(0, INT32_MAX)
            .byDefault(tsl::Value(0LL));
        t.add(
             kYSourceIndex, FieldType::Int32, [](const Window& w) { return tsl::Value(w.settings_.ySourceIndex); },
             [](Window& w, const tsl::Value& v) { w.restoredYSourceIndex_ = v.toInt(); })
            .within(0, INT32_MAX)
            .byDefault(tsl::Value(0LL));
        // Written only when there is a trigger (a project without the key has
        // none); read with the channels, in decode().
        t.byHand(kInputTriggers, [](tsl::KeyedArchiver& archiver, const Window& w) { w.encodeTriggers(archiver); });
        return t;
    }();
    return table;
}

void ZEVOXYPlotterWinController::encode(tsl::KeyedArchiver& archiver) const
{
    ZEVODataViewWinController::encode(archiver);
    encodeChannelLists(archiver);
    settingsTable().encode(archiver, *this);
}

void ZEVOXYPlotterWinController::decode(tsl::KeyedUnarchiver& unarchiver)
{
    ZEVODataViewWinController::decode(unarchiver);
    decodeChannelLists(unarchiver);
    restoredXSourceIndex_ = 0;
    restoredYSourceIndex_ = 0;
    settingsTable().decode(unarchiver, *this);
    decodeTriggers(unarchiver);
}
