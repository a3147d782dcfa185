#include "ZEVOSigGenScriptElements.h"

#include "ScriptCommand.h"
#include "ScriptErrors.h"
#include "ZVOAUProcessingViewController.h"
#include "ZVOAUViewController.h"

namespace {
tsl::ScriptParameter texts(const std::vector<std::string>& list)
{
    tsl::Array values;
    for (const std::string& text : list)
        values.emplace_back(text);
    return tsl::ScriptParameter(tsl::Value(std::move(values)));
}
} // namespace

ZEVOSigGenProcessorsElement::ZEVOSigGenProcessorsElement(ZVOAUProcessingViewController& chain)
{
    setName(ZVOAUProcessingViewController::kChainName);
    properties_.addProperty("auProcessors", {tsl::ScriptType::List, [&chain] { return texts(chain.auProcessors()); },
                                             [&chain](const tsl::ScriptParameter& value) {
                                                 std::vector<std::string> titles;
                                                 if (const tsl::Array* list = value.value().array())
                                                     for (const tsl::Value& title : *list)
                                                         titles.push_back(title.toString());
                                                 else
                                                     titles.push_back(value.value().toString());
                                                 chain.setAuProcessors(titles);
                                             }});
}

ZEVOSigGenUnitEditorElement::ZEVOSigGenUnitEditorElement(ZVOAUViewController& editor) : editor_(editor)
{
    properties_.addText(
        "preset", [&editor] { return editor.preset(); },
        [&editor](const std::string& preset) {
            if (!editor.setPreset(preset))
                if (tsl::ScriptCommand* command = tsl::ScriptCommand::current())
                    command->setScriptError(editor.errorNumber(), editor.errorMessage());
        });
    properties_.addProperty("availablePresets",
                            {tsl::ScriptType::List, [&editor] { return texts(editor.availablePresets()); }, {}});
}

std::string ZEVOSigGenUnitEditorElement::name() const { return editor_.windowTitle().toStdString(); }
