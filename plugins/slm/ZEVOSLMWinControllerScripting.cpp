// The meter's script properties beside those its field table makes: the
// weightings, the scales, and the channel selection (first entry only).

#include "ZEVOSLMWinController.h"

#include "ScriptCommand.h"
#include "ScriptErrors.h"
#include "ScriptFieldProperties.h"
#include "ScriptProperties.h"
#include "ZEVOLevelScaleScripting.h"
#include "ZEVOSLMDataChannel.h"

#include <QComboBox>
#include <QLineEdit>

#include <functional>

namespace {

// The popup's index as its code, or none for an index off the list.
std::optional<std::uint32_t> codeOf(const QComboBox* popup, const std::array<std::uint32_t, 3>& codes)
{
    const int index = popup ? popup->currentIndex() : -1;
    if (index < 0 || index > 2)
        return std::nullopt;
    return codes[std::size_t(index)];
}

} // namespace

void ZEVOSLMWinController::buildScripting()
{
    tsl::ScriptProperties& p = scriptPropertiesToExtend();
    tsl::addFieldProperties(p, settingsTable(), *this, fields_.pusher());

    static constexpr std::array<std::uint32_t, 3> kFrequency {ZEVOSLMDataChannel::kFrequencyWeightingFlat,
                                                               ZEVOSLMDataChannel::kFrequencyWeightingA,
                                                               ZEVOSLMDataChannel::kFrequencyWeightingC};
    static constexpr std::array<std::uint32_t, 3> kTime {
        ZEVOSLMDataChannel::kTimeWeightFast, ZEVOSLMDataChannel::kTimeWeightSlow, ZEVOSLMDataChannel::kTimeWeightImpulse};
    // A weighting popup as a code: setting the code shown changes nothing,
    // another code of the list selects its item and runs the popup's action.
    const auto popupCode = [this, &p](const char* name, QComboBox* ZEVOSLMWinController::*popup,
                                      const std::array<std::uint32_t, 3>& codes, const char* invalid,
                                      std::function<void()> action) {
        p.addCode(
            name,
            [this, popup, &codes] {
                ensureWindowLoaded();
                return codeOf(this->*popup, codes);
            },
            [this, popup, &codes, invalid, action](std::uint32_t code) {
                ensureWindowLoaded();
                const auto at = std::find(codes.begin(), codes.end(), code);
                if (at == codes.end()) {
                    tsl::reportInvalidValue(invalid);
                    return;
                }
                const int index = int(at - codes.begin());
                if ((this->*popup)->currentIndex() == index)
                    return;
                (this->*popup)->setCurrentIndex(index);
                action();
            });
    };
    popupCode("frequencyWeighting", &ZEVOSLMWinController::frequencyWeightingPopup_, kFrequency,
              "Invalid value for frequency weighting.", [this] { frequencyWeightingPopupAction(this); });
    popupCode("timeWeighting", &ZEVOSLMWinController::timeWeightingPopup_, kTime,
              "Invalid value for time weighting.", [this] { timeWeightingPopupAction(); });
    addLevelScaleScriptProperties(p, *this);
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
