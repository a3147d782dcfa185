#pragma once
// The scriptable elements a signal generator window lists: its effect chain
// ("processors", one element) with the three slot titles as "auProcessors",
// the editors of the filled slots as "audioUnits", the titles a slot offers
// as "availableAudioUnits" and "maxAudioUnits"; and the generator unit's
// editor ("audioUnits", while a unit is chosen), which answers as the
// editor itself. Each refers to the window's live objects, which outlive it.

#include "OVRAElement.h"
#include "ScriptProperties.h"

#include <functional>

class ZVOAUProcessingViewController;
class ZVOAUViewController;

class ZEVOSigGenProcessorsElement : public OVRAElement, public tsl::ScriptPropertyOwner {
public:
    explicit ZEVOSigGenProcessorsElement(ZVOAUProcessingViewController& chain);
    ~ZEVOSigGenProcessorsElement() override;
    std::string scriptingClassName() const override { return "processor"; }
    const tsl::ScriptProperties& scriptProperties() const override { return properties_; }
    std::vector<tsl::ScriptableObject*> scriptingElements(const std::string& key) const override
    {
        return properties_.elements(key);
    }

private:
    ZVOAUProcessingViewController& chain_;
    tsl::ScriptProperties properties_;
};

class ZEVOSigGenUnitEditorElement : public OVRAElement, public tsl::ScriptPropertyOwner {
public:
    explicit ZEVOSigGenUnitEditorElement(ZVOAUViewController& editor);
    std::string scriptingClassName() const override;
    std::string name() const override;
    std::string uniqueID() const override;
    const tsl::ScriptProperties& scriptProperties() const override;
    std::vector<tsl::ScriptableObject*> scriptingElements(const std::string& key) const override;

private:
    ZVOAUViewController& editor_;
};
