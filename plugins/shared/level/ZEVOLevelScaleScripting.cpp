/*
 * Registers a getter that hands scripts the scale table as a list of doubles. The list is built on
 * the first read and reused, as the table is constant.
 */
#include "ZEVOLevelScaleScripting.h"

#include "ScriptProperties.h"
#include "ZEVOLevelDisplayRules.h"

void addLevelScaleScriptProperties(tsl::ScriptProperties& p)
{
    tsl::ScriptPropertyDefinition scales;
    scales.type = tsl::ScriptType::List;
    scales.get = [] {
        static const tsl::Value table = [] {
            tsl::Array list;
            for (const float v : ZEVOLevelDisplayRules::kScaleTable)
                list.emplace_back(static_cast<double>(v));
            return tsl::Value(list);
        }();
        return tsl::ScriptParameter(table);
    };
    p.addProperty("availableScales", scales);
}
