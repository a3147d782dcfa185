/*
 * Gives scripts access to an effect chain and to a unit's editor through elements that hold
 * references, not copies. The processors element fills its property table once, in its
 * constructor, but the functions in it read the chain's popups and editors at each request, so
 * answers follow the current state. The editor element has no table of its own and forwards its
 * calls to the editor.
 */
#include "ZEVOSigGenScriptElements.h"

#include "ScriptCommand.h"
#include "ScriptErrors.h"
#include "ZEVOScriptTextList.h"
#include "ZVOAUProcessingViewController.h"
#include "ZVOAUViewController.h"

#include <QComboBox>

ZEVOSigGenProcessorsElement::ZEVOSigGenProcessorsElement(ZVOAUProcessingViewController& chain) : chain_(chain)
{
    setName(ZVOAUProcessingViewController::kChainName);
    setUniqueID(chain.uniqueID());
    // The slot editors now point to this element as their container, which the destructor has to
    // undo.
    for (int slot = 0; slot < ZEVOEffectChain::kSlotCount; ++slot)
        chain.viewController(slot)->setContainer(this, "audioUnits");
    properties_.addProperty("auProcessors",
                            {tsl::ScriptType::List, [&chain] { return ZEVOScriptTextList(chain.auProcessors()); },
                             [&chain](const tsl::ScriptParameter& value) {
                                 std::vector<std::string> titles;
                                 // A value that is not a list counts as a list of one, so a script
                                 // may give a single title instead of a list.
                                 if (const tsl::Array* list = value.value().array())
                                     for (const tsl::Value& title : *list)
                                         titles.push_back(title.toString());
                                 else
                                     titles.push_back(value.value().toString());
                                 chain.setAuProcessors(titles);
                             }});
    properties_.addProperty("availableAudioUnits",
                            {tsl::ScriptType::List,
                             [&chain] {
                                 // The first slot's popup stands for the whole chain; the titles
                                 // come in popup order, including any entry for an empty slot.
                                 std::vector<std::string> titles;
                                 const QComboBox* popup = chain.slotPopup(0);
                                 for (int i = 0; i < popup->count(); ++i)
                                     titles.push_back(popup->itemText(i).toStdString());
                                 return ZEVOScriptTextList(titles);
                             },
                             {}});
    properties_.addInteger("maxAudioUnits", [] { return std::int64_t {ZEVOEffectChain::kSlotCount}; });
    tsl::ScriptElementsDefinition units;
    units.list = [&chain] {
        std::vector<tsl::ScriptableObject*> editors;
        // Empty slots are skipped, so a position in this list is not a slot number: with slot 0
        // empty and slots 1 and 2 filled, the first entry is slot 1's editor.
        for (int slot = 0; slot < ZEVOEffectChain::kSlotCount; ++slot)
            if (chain.slotPopup(slot)->currentText() != QLatin1String(ZEVOEffectChain::kNoneTitle))
                editors.push_back(chain.viewController(slot));
        return editors;
    };
    properties_.addElements("audioUnits", units);
}

// Without this the editors would keep a pointer to a destroyed element. It uses chain_, so the
// chain must still exist when the element is destroyed.
ZEVOSigGenProcessorsElement::~ZEVOSigGenProcessorsElement()
{
    for (int slot = 0; slot < ZEVOEffectChain::kSlotCount; ++slot)
        chain_.viewController(slot)->setContainer(nullptr, "audioUnits");
}

// The editor answers for itself; this element only gives it its place
// among the window's elements.
ZEVOSigGenUnitEditorElement::ZEVOSigGenUnitEditorElement(ZVOAUViewController& editor) : editor_(editor) {}

std::string ZEVOSigGenUnitEditorElement::scriptingClassName() const { return editor_.scriptingClassName(); }

// The name is read from the editor's window title at each call, so it follows a change of that
// title.
std::string ZEVOSigGenUnitEditorElement::name() const { return editor_.windowTitle().toStdString(); }

std::string ZEVOSigGenUnitEditorElement::uniqueID() const { return editor_.uniqueID(); }

const tsl::ScriptProperties& ZEVOSigGenUnitEditorElement::scriptProperties() const
{
    return editor_.scriptProperties();
}

std::vector<tsl::ScriptableObject*> ZEVOSigGenUnitEditorElement::scriptingElements(const std::string& key) const
{
    return editor_.scriptingElements(key);
}
