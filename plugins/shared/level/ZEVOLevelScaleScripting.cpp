#include "ZEVOLevelScaleScripting.h"

#include "ScriptCommand.h"
#include "ScriptErrors.h"
#include "ScriptProperties.h"
#include "ZEVOLevelWinController.h"

#include <QComboBox>

void addLevelScaleScriptProperties(tsl::ScriptProperties& p, ZEVOLevelWinController& window)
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
    ZEVOLevelWinController* w = &window;
    p.addReal(
        "verticalScale",
        [w] {
            w->ensureWindowLoaded();
            return double(w->scaleValue());
        },
        [w](double value) {
            w->ensureWindowLoaded();
            const std::optional<std::uint32_t> selection = ZEVOLevelDisplayRules::scaleSelectionForValue(value);
            if (!selection) {
                tsl::reportInvalidValue("Invalid value for vertical scale.");
                return;
            }
            w->verticalScalePopup()->setCurrentIndex(int(*selection));
            w->verticalScalePopupAction();
        });
}
