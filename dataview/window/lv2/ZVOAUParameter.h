#pragma once
// One parameter (control port) of a plug-in shown in an LV2 editor window,
// over every instance that plays the plug-in (two for a mono effect on a
// stereo chain): values are read from the first and set on all. The flag
// texts are those scripts know from the editor's parameters, mapped from
// the port's properties. A script element of its editor ("parameters"),
// named by the port's name, identified by the port's index. Main thread.

#include "LV2PluginInfo.h"
#include "OVRAElement.h"
#include "ScriptProperties.h"

#include <string>
#include <vector>

namespace tsl {
class LV2Instance;
}

class ZVOAUParameter : public OVRAElement, public tsl::ScriptPropertyOwner {
public:
    static constexpr const char* kInvalidValueMessage = "Invalid value for audio unit parameter.";

    ZVOAUParameter(tsl::ScriptableObject* container, std::vector<tsl::LV2Instance*> instances, int index);

    const tsl::LV2Parameter& info() const;
    int index() const { return index_; }
    const std::string& units() const { return info().unit; }
    float minValue() const { return info().minimum; }
    float maxValue() const { return info().maximum; }
    float defaultValue() const { return info().defaultValue; }
    bool isReadOnly() const { return info().isOutput; }

    float value() const;
    // Clamped to the range; false for a meter or a value that is not a number.
    bool setValue(float value);
    // The scale point's label of the current value, else the number ("%g").
    std::string stringValue() const;
    // A scale point's label or a number; false when it is neither.
    bool setStringValue(const std::string& text);
    // The labels of the scale points, or none.
    std::vector<std::string> availableIndexedValues() const;
    std::vector<std::string> flags() const;
    static std::vector<std::string> flagsFor(const tsl::LV2Parameter& parameter);

    std::string scriptingClassName() const override { return "audioUnitParameter"; }
    const tsl::ScriptProperties& scriptProperties() const override { return properties_; }

private:
    void declareScriptProperties();

    std::vector<tsl::LV2Instance*> instances_;
    int index_;
    tsl::ScriptProperties properties_;
};
