#pragma once
// What the LV2 layer tells about an installed plug-in, its parameters (its
// control ports) and its presets. Plain values, copied freely.

#include <string>
#include <vector>

namespace tsl {

struct LV2PluginInfo {
    std::string uri;
    std::string name; // empty when the plug-in gives none
    std::string author; // the maker's name; empty when none is given
    std::string className; // "Oscillator Plugin", "Instrument Plugin", ...
    int audioInputs = 0;
    int audioOutputs = 0;
    // An atom (MIDI, events) input: an instrument that stays silent without events.
    bool hasEventInput = false;
    std::vector<std::string> requiredFeatures;
    // The required features and options this host does not give; such a
    // plug-in is refused when instantiated.
    std::vector<std::string> missingFeatures;
    // Symbols of ports of a kind this host cannot connect.
    std::vector<std::string> unconnectablePorts;

    // Makes sound of its own: audio out, no audio in.
    bool isGenerator() const { return audioInputs == 0 && audioOutputs > 0; }
    // Processes audio: audio in and out.
    bool isEffect() const { return audioInputs > 0 && audioOutputs > 0; }
    // Nothing that this host lacks: the generator and effect lists offer
    // only such plug-ins.
    bool canBeInstantiated() const { return missingFeatures.empty() && unconnectablePorts.empty(); }
};

struct LV2ScalePoint {
    std::string label;
    float value = 0;
};

// A control port. Ranges of ports marked as relative to the sample rate are
// given here in absolute units for the instance's rate.
struct LV2Parameter {
    int portIndex = -1;
    std::string symbol;
    std::string name;
    std::string unit; // the unit's symbol ("Hz", "dB"), empty when none
    float minimum = 0;
    float maximum = 1;
    float defaultValue = 0;
    bool isOutput = false; // a read-only meter the plug-in writes
    bool isToggled = false;
    bool isInteger = false;
    bool isEnumeration = false;
    bool isLogarithmic = false;
    std::vector<LV2ScalePoint> scalePoints; // by ascending value
};

struct LV2Preset {
    std::string uri;
    std::string label;
};

} // namespace tsl
