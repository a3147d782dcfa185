#pragma once
// The scriptable elements a signal generator window lists: its effect chain
// ("processors", one element) with the three slot titles as "auProcessors",
// and the generator unit's editor ("audioUnits", while a unit is chosen)
// with its preset as "preset" and "availablePresets". Each refers to the
// window's live objects, which outlive it.

#include "OVRAElement.h"
#include "ScriptProperties.h"

#include <functional>

class ZVOAUProcessingViewController;
class ZVOAUViewController;

class ZEVOSigGenProcessorsElement : public OVRAElement, public tsl::ScriptPropertyOwner {
public:
    explicit ZEVOSigGenProcessorsElement(ZVOAUProcessingViewController& chain);
    std::string scriptingClassName() const override { return "processor"; }
    const tsl::ScriptProperties& scriptProperties() const override { return properties_; }

private:
    tsl::ScriptProperties properties_;
};

class ZEVOSigGenUnitEditorElement : public OVRAElement, public tsl::ScriptPropertyOwner {
public:
    explicit ZEVOSigGenUnitEditorElement(ZVOAUViewController& editor);
    std::string scriptingClassName() const override { return "audioUnit"; }
    std::string name() const override;
    const tsl::ScriptProperties& scriptProperties() const override { return properties_; }

private:
    ZVOAUViewController& editor_;
    tsl::ScriptProperties properties_;
};
