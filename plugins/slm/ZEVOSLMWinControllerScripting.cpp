// The meter's script properties beside those its field table makes: the
// weightings, the scales, and the channel selection (first entry only).

#include "ZEVOSLMWinController.h"

#include "ScriptCommand.h"
#include "ScriptErrors.h"
#include "ScriptFieldProperties.h"
#include "ScriptProperties.h"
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
    // Only the first entry counts: the meter measures one channel.
    p.removeProperty("selectedChannels");
    p.addProperty("selectedChannels",
                  {tsl::ScriptType::ObjectList,
                   [this] {
                       std::vector<tsl::ScriptParameter> list;
                       for (OVRAElement* source : selectedDataSources())
                           if (auto* object = dynamic_cast<tsl::ScriptableObject*>(source))
                               list.emplace_back(object);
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
