// The meter's script properties beside those its field table makes: the
// weightings, the scales, and the channel selection (first entry only).

#include "ZEVOSLMWinController.h"

#include "ScriptCommand.h"
#include "ScriptErrors.h"
#include "ScriptFieldProperties.h"
#include "ScriptProperties.h"
#include "ZEVODeviceChannel.h"
#include "ZEVOLevelChannelScripting.h"
#include "ZEVOLevelScaleScripting.h"
#include "ZEVOSLMDataChannel.h"

void ZEVOSLMWinController::buildScripting()
{
    tsl::ScriptProperties& p = scriptPropertiesToExtend();
    tsl::addFieldProperties(p, settingsTable(), *this, fields_.pusher());

    addLevelWeightingProperties(p, *this,
                                {[this] { return frequencyWeightingPopup_; },
                                 [this] { frequencyWeightingPopupAction(this); },
                                 {},
                                 [this] { return timeWeightingPopup_; },
                                 [this] { timeWeightingPopupAction(); }});
    addLevelScaleScriptProperties(p);
    // Read as every tool's: the live entry, without a shown capture. Set,
    // only the first entry counts: the meter measures one channel.
    p.removeProperty("selectedChannels");
    p.addProperty("selectedChannels",
                  {tsl::ScriptType::ObjectList,
                   [this] {
                       std::vector<tsl::ScriptParameter> list;
                       const auto& sources = selectedDataSources();
                       for (std::size_t i = 0; i < numSelectedLiveSources() && i < sources.size(); ++i)
                           if (auto* channel = dynamic_cast<ZEVODeviceChannel*>(sources[i]))
                               list.emplace_back(static_cast<tsl::ScriptableObject*>(channel));
                       return tsl::ScriptParameter(std::move(list));
                   },
                   [this](const tsl::ScriptParameter& value) {
                       const std::vector<tsl::ScriptableObject*> objects = value.evaluatedObjects();
                       if (objects.empty())
                           return;
                       ensureWindowLoaded();
                       updateDataSourceSelectionWithItem(dynamic_cast<OVRAElement*>(objects.front()));
                   }});
}

void ZEVOSLMWinController::setContainer(tsl::ScriptableObject* container)
{
    ZEVODataViewWinController::setContainer(container, "soundLevelMeters");
}
