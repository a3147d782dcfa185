// What scripts read and set on an LV2 editor: its plug-in's identity, its
// preset, and its parameters as elements.

#include "ZVOAUViewController.h"

#include "LV2Instance.h"
#include "ScriptCommand.h"
#include "ZEVOScriptTextList.h"

std::string ZVOAUViewController::manufacturer() const
{
    // All instances play the same plug-in, so the first one answers for them.
    return instances_.empty() ? std::string() : instances_.front()->plugin().author;
}

std::string ZVOAUViewController::component() const
{
    if (instances_.empty())
        return {};
    const tsl::LV2PluginInfo& plugin = instances_.front()->plugin();
    // A plug-in without a name is shown by its URI.
    return plugin.name.empty() ? plugin.uri : plugin.name;
}

std::string ZVOAUViewController::info() const { return component() + " by " + manufacturer(); }

void ZVOAUViewController::declareScriptProperties()
{
    // The getters run at each request, so the answers follow the plug-in now bound without
    // declaring anything again.
    properties_.addText("manufacturer", [this] { return manufacturer(); });
    properties_.addText("component", [this] { return component(); });
    properties_.addText("info", [this] { return info(); });
    properties_.addText(
        "preset", [this] { return preset(); },
        [this](const std::string& value) {
            // A refused preset is reported to the script command being run; with none running, the
            // error stays readable only through errorNumber() and errorMessage().
            if (!setPreset(value))
                if (tsl::ScriptCommand* command = tsl::ScriptCommand::current())
                    command->setScriptError(errorNumber(), errorMessage());
        });
    properties_.addProperty("availablePresets",
                            {tsl::ScriptType::List, [this] { return ZEVOScriptTextList(availablePresets()); }, {}});
    tsl::ScriptElementsDefinition parameters;
    // Built anew at each request. The pointers are borrowed from parameters_, which owns the
    // objects, so they must not outlive its entries.
    parameters.list = [this] {
        std::vector<tsl::ScriptableObject*> list;
        for (const std::unique_ptr<ZVOAUParameter>& parameter : parameters_)
            list.push_back(parameter.get());
        return list;
    };
    properties_.addElements("parameters", parameters);
}
