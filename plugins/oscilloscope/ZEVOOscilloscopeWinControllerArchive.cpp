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
        t.byHand(kInputTriggers, [](tsl::KeyedArchiver& archiver, const Window& w) {
            if (w.triggers_->empty())
                return;
            std::vector<const tsl::Archivable*> triggers;
            for (const auto& trigger : w.triggers_->triggers())
                triggers.push_back(trigger.get());
            archiver.encodeObjectList(kInputTriggers, triggers);
        });
        return t;
    }();
    return table;
}

void ZEVOOscilloscopeWinController::encode(tsl::KeyedArchiver& archiver) const
{
    ZEVODataViewWinController::encode(archiver);
    std::vector<const tsl::Archivable*> all;
    std::vector<const tsl::Archivable*> live;
    // A window decoded but never loaded still holds its live channels as read.
    for (const auto& channel : archivedLiveChannels_) {
        all.push_back(channel.get());
        live.push_back(channel.get());
    }
    for (unsigned i = 0; i < dataChannelCount(); ++i) {
        all.push_back(dataChannel(i));
        if (i < numSelectedLiveSources())
            live.push_back(dataChannel(i));
    }
    archiver.encodeObjectList(kAnalyzerChannels, all);
    archiver.encodeObjectList(kLiveAnalyzerChannels, live);
    settingsTable().encode(archiver, *this);
}

void ZEVOOscilloscopeWinController::decode(tsl::KeyedUnarchiver& unarchiver)
{
    ZEVODataViewWinController::decode(unarchiver);
    // The live channels are in both lists, as the same objects: those of
    // the full list that are live wait for the window's load, the others
    // are the captured channels.
    auto all = unarchiver.decodeOwnedObjectArray<ZEVODataChannel>(kAnalyzerChannels);
    const std::vector<ZEVODataChannel*> live = unarchiver.decodeObjectArray<ZEVODataChannel>(kLiveAnalyzerChannels);
    for (auto& channel : all) {
        if (!channel)
            continue;
        channel->updateDisplayXBuffer();
        channel->updateDisplayYBuffer();
        if (std::find(live.begin(), live.end(), channel.get()) != live.end()) {
            archivedLiveChannels_.push_back(std::move(channel));
        } else {
            channel->setContainer(this, "dataChannels");
            adoptCapturedChannel(std::move(channel));
        }
    }
    // A value out of its range keeps the default; the window still opens.
    settingsTable().decode(unarchiver, *this);
    triggers_->adoptTriggers(unarchiver.decodeOwnedObjectArray<ZEVOInputTrigger>(kInputTriggers));
}
