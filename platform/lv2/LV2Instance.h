#pragma once
// One running copy of an LV2 plug-in at a fixed sample rate and maximum
// block length, made by LV2World::instantiate. Every port is connected to a
// buffer of ours when it is made: audio inputs read silence until the caller
// writes them, atom inputs carry no events, CV inputs stay at zero.
//
// Threads: run() is the audio I/O thread's; it neither allocates nor waits
// for a lock. Everything else is the main thread's. Parameter values may be
// set and read while another thread runs the instance (they reach the
// plug-in at the start of the next run); activate, deactivate and the
// destructor must not overlap a run. Applying a preset or restoring a state
// may overlap runs: a run that meets one in progress outputs silence.

#include "LV2PluginInfo.h"
#include "LV2World.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tsl {

class LV2Instance {
public:
    ~LV2Instance();
    LV2Instance(const LV2Instance&) = delete;
    LV2Instance& operator=(const LV2Instance&) = delete;

    const LV2PluginInfo& plugin() const;
    double sampleRate() const;
    int maxBlockLength() const;

    // Buffers of maxBlockLength() frames, one per audio port, in port order.
    int audioInputCount() const;
    int audioOutputCount() const;
    float* audioInput(int index);
    const float* audioOutput(int index) const;

    // Control ports, inputs and outputs, in port order.
    const std::vector<LV2Parameter>& parameters() const;
    // -1 when no control port has that symbol.
    int parameterIndex(std::string_view symbol) const;
    // For an output, the value the plug-in wrote in the last run.
    float parameterValue(int index) const;
    // Clamped to the parameter's range. False (nothing changes) for an
    // index out of range, an output, or a value that is not a number.
    bool setParameterValue(int index, float value);

    void activate();
    void deactivate();
    bool isActive() const;

    // Renders `frames` frames (1 … maxBlockLength()) from the audio inputs
    // into the audio outputs. False, with nothing run, when inactive or out
    // of range.
    bool run(int frames) noexcept;

    // Presets of this plug-in (LV2World::presets).
    std::vector<LV2Preset> presets() const;
    // Throws LV2Error (UnknownPreset) for a preset that is not this plug-in's.
    void applyPreset(const std::string& presetURI);
    // Writes the current settings as a preset bundle into `bundleDirectory`
    // (made when missing), with `label` as its name and a file name made
    // safe from it, and lists it with the plug-in's presets. Throws LV2Error
    // (SaveFailed).
    LV2Preset savePreset(const std::string& label, const std::string& bundleDirectory);

    // The plug-in's whole state (parameter values, and the plug-in's own
    // state where it keeps one) as text, and back. restoreState throws
    // LV2Error (BadState) for text that cannot be read or that belongs to
    // another plug-in, and then changes nothing.
    std::string saveState() const;
    void restoreState(const std::string& state);
    // Whether the plug-in keeps state beyond its parameter values.
    bool hasStateInterface() const;

    struct Impl;

private:
    friend class LV2World;
    LV2Instance(LV2World::Impl& world, const std::string& uri, double sampleRate, int maxBlockLength);

    std::unique_ptr<Impl> impl_;
};

} // namespace tsl
