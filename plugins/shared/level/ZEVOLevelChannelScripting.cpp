/*
 * Scripted weightings are joined here to the window's popups and to the channel's field
 * declarations. A popup's item index doubles as the index into the field's code list, so both must
 * keep the same order. Reading turns the shown index into a code; writing looks the code up,
 * checks it, moves the popup and runs the popup's action, as a user's choice would.
 */
#include "ZEVOLevelChannelScripting.h"

#include "FieldTable.h"
#include "ScriptCommand.h"
#include "ScriptErrors.h"
#include "ScriptProperties.h"
#include "ZEVOLevelWinController.h"
#include "ZEVOSLMDataChannel.h"

#include <QComboBox>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>

namespace {

// A popup of the window that shows a setting of its live channel.
struct ChannelPopupProperty {
    // The window's name of the setting, and the channel field's.
    std::string windowName;
    std::string channelName;
    std::function<QComboBox*()> popup;
    std::function<bool(int index)> unchanged;
    std::function<void()> action;
};

void addChannelPopupProperty(tsl::ScriptProperties& p, ZEVOLevelWinController& window, ChannelPopupProperty property)
{
    const tsl::Field<ZEVOSLMDataChannel>* f = ZEVOSLMDataChannel::slmFields().scriptField(property.channelName);
    // A name the channel does not script is a fault of the window's code.
    if (!f || f->script.codes.empty())
        std::abort();
    // The accessors keep this raw pointer and the field's pointer, so both must outlive the
    // registered property.
    ZEVOLevelWinController* w = &window;
    const std::string name = property.windowName;
    p.addCode(
        name,
        [w, f, popup = property.popup]() -> std::optional<std::uint32_t> {
            w->ensureWindowLoaded();
            // An empty popup has index -1, and a popup may hold more items than there are codes;
            // both read as no value.
            const int index = popup()->currentIndex();
            if (index < 0 || std::size_t(index) >= f->script.codes.size())
                return std::nullopt;
            return f->script.codes[std::size_t(index)];
        },
        [w, f, name, property](std::uint32_t code) {
            w->ensureWindowLoaded();
            const auto& codes = f->script.codes;
            const auto at = std::find(codes.begin(), codes.end(), code);
            const auto index = static_cast<long long>(at - codes.begin());
            // For an unknown code the index equals codes.size(), but the first test ends the check
            // before admit sees it.
            if (at == codes.end() || !f->admit(tsl::Value(index))) {
                tsl::reportInvalidValue(f->script.invalidMessage.empty() ? "Invalid value for " + name + "."
                                                                         : f->script.invalidMessage);
                return;
            }
            const int shown = property.popup()->currentIndex();
            // An empty callback means that choosing the shown item again is a no-op. A callback
            // answering false lets the action run again for the same index.
            if (shown == int(index) && (!property.unchanged || property.unchanged(shown)))
                return;
            // Setting the index from code does not emit QComboBox::activated, so the action is
            // called explicitly, after the popup shows the new item it may read.
            property.popup()->setCurrentIndex(int(index));
            property.action();
        },
        f->script.codes);
}

} // namespace

void addLevelWeightingProperties(tsl::ScriptProperties& p, ZEVOLevelWinController& window,
                                 ZEVOLevelWeightingPopups popups)
{
    addChannelPopupProperty(p, window,
                            {"frequencyWeighting", "frequencyWeighting", std::move(popups.frequency),
                             std::move(popups.frequencyUnchanged), std::move(popups.frequencyAction)});
    addChannelPopupProperty(p, window,
                            {"timeWeighting", "timeWeight", std::move(popups.time), {}, std::move(popups.timeAction)});
}
