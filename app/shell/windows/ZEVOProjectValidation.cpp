/*
 * Decides what is enabled by matching strings against fixed names and a snapshot of the
 * application's state. Nothing is kept between calls, so the caller has to fill in a current
 * ZEVOValidationState for each round of validation.
 */
#include "ZEVOProjectValidation.h"

#include "ZEVOProjectWindow.h"

#include <algorithm>

namespace ZEVOProjectValidation {

std::vector<std::string> defaultItemIdentifiers()
{
    return {
        ZEVODeviceIOItemIdentifier,      kFlexibleSpace, ZEVOStartToolsItemIdentifier, ZEVOCaptureAllDataItemIdentifier,
        ZEVOExportAllDataItemIdentifier, kFlexibleSpace, ZEVONewToolsItemIdentifier};
}

std::vector<std::string> allowedItemIdentifiers(const std::vector<std::string>& kindNames)
{
    std::vector<std::string> identifiers = {ZEVODeviceIOItemIdentifier,
                                            ZEVOStartToolsItemIdentifier,
                                            ZEVOCaptureAllDataItemIdentifier,
                                            ZEVOExportAllDataItemIdentifier,
                                            ZEVONewToolsItemIdentifier,
                                            kCustomize,
                                            kFlexibleSpace,
                                            kSpace,
                                            kSeparator};
    identifiers.insert(identifiers.end(), kindNames.begin(), kindNames.end());
    return identifiers;
}

bool validateToolbarItem(const std::string& identifier, const ZEVOValidationState& state)
{
    if (identifier == ZEVODeviceIOItemIdentifier || identifier == ZEVONewToolsItemIdentifier || identifier == kPrint)
        return true;
    if (identifier == ZEVOStartToolsItemIdentifier || identifier == ZEVOCaptureAllDataItemIdentifier
        || identifier == ZEVOExportAllDataItemIdentifier)
        return state.totalToolCount > 0;
    // Any other identifier is enabled only if it equals a registered kind's name, so the spacers
    // and the customise item give false unless a kind bears their name.
    return std::find(state.kindNames.begin(), state.kindNames.end(), identifier) != state.kindNames.end();
}

ZEVOMenuValidation validateMenuItem(const QString& title, const ZEVOValidationState& state)
{
    const auto begins = [&title](const char* prefix) { return title.startsWith(QLatin1String(prefix)); };
    const bool tools = state.totalToolCount > 0;
    // A title that matches no prefix keeps the default, enabled. "Save Project" is such a title,
    // being shorter than "Save Project As".
    ZEVOMenuValidation v;
    // The longer prefix has to be tested first: "New Project" also begins with "New" and would
    // otherwise be disabled while the project window is hidden.
    if (begins("New Project"))
        v.enabled = true;
    else if (begins("New"))
        v.enabled = state.projectWindowVisible;
    else if (begins("Open"))
        v.enabled = true;
    else if (begins("Save Project As") || begins("Close"))
        v.enabled = state.projectWindowVisible;
    else if (begins("Start All") || begins("Stop All")) {
        // Both wordings lead here, so the command is still recognised after its title has been
        // changed. The wording follows the running state, but enabling follows the count of armed
        // tools.
        v.title = state.anyToolRunning ? QStringLiteral("Stop All Tools") : QStringLiteral("Start All Tools");
        v.enabled = tools;
    } else if (begins("Capture All") || begins("Export All"))
        v.enabled = tools;
    else if (begins("Select") || begins("Pan") || begins("Zoom Dis") || begins("3D Track")) {
        v.enabled = false;
        v.uncheck = true;
    }
    return v;
}

} // namespace ZEVOProjectValidation
