// What scripts read and set of a device beside its channel lists.
#include "ZEVODeviceChannelSetup.h"

#include "AudioHardwareError.h"
#include "CAHALAudioDevice.h"
#include "ScriptErrors.h"
#include "ZEVODeviceChannel.h"

#include <cmath>

namespace {

// Reports a bad value to the script command now running. A value set outside a script command has
// no one to tell, so the refusal is then silent.
void refuse(const std::string& text)
{
    if (tsl::ScriptCommand* command = tsl::ScriptCommand::current())
        command->setScriptError(tsl::kScriptErrorInvalidValue, text);
}

} // namespace

// Each property pairs a getter with an optional setter, and the lambdas capture this, so they are
// only good while the object lives. Properties without a setter here are registered for reading
// alone.
void ZEVODeviceChannelSetup::declareScriptProperties()
{
    tsl::ScriptProperties& p = scriptProperties_;
    p.addBoolean(
        "running", [this] { return deviceIsRunning(); },
        [this](bool run) {
            // Either value of run is legitimate, so a false result from StartIO or StopIO is
            // reported as a failed operation, not as an invalid value.
            if (run ? StartIO() : StopIO())
                return;
            if (tsl::ScriptCommand* command = tsl::ScriptCommand::current())
                command->setScriptError(tsl::kScriptErrorFailed,
                                        run ? "The device could not be started." : "The device could not be stopped.");
        });
    // Only values the device offers; anything else leaves it as it is.
    p.addReal(
        "nominalSampleRate", [this] { return nominalSampleRate(); },
        [this](double rate) {
            // The return is the sole way past the refusal. An AudioHardwareError from the check or
            // from the set itself is swallowed and ends in the same message as a rate that is not
            // offered.
            try {
                if (offersRate(rate)) {
                    setNominalSampleRate(rate);
                    return;
                }
            } catch (const tsl::AudioHardwareError&) {
            }
            refuse("Invalid value for nominalSampleRate: the device does not offer that rate.");
        });
    p.addInteger(
        "bufferSize", [this] { return static_cast<std::int64_t>(deviceIOBufferSize()); },
        [this](std::int64_t frames) {
            try {
                // The full 64-bit number is checked before it is narrowed, so a huge or negative
                // request is not first wrapped into a size that might be on offer.
                if (offersBufferSize(frames)) {
                    setDeviceIOBufferSize(static_cast<std::uint32_t>(frames));
                    return;
                }
            } catch (const tsl::AudioHardwareError&) {
            }
            refuse("Invalid value for bufferSize: the device does not offer that buffer size.");
        });
    // The unit its channels' "Default" stands for, and the sensitivity of
    // each direction in it.
    p.addText("unit", [this] { return ZEVODeviceChannel::shownUnit("Default", deviceUnitLabel()); });
    p.addReal("inputSensitivity", [this] { return inputSensitivity(); });
    p.addReal("outputSensitivity", [this] { return outputSensitivity(); });
    // Listed for describe and elements; scriptingElements answers them.
    for (const char* key : {"inputChannels", "outputChannels"})
        p.addElements(key, {[this, key] { return scriptingElements(key); }, {}, {}});
    // Every read calls losses() afresh, so two reads in one script can differ while the device
    // runs.
    p.addInteger("lostFrames", [this] { return static_cast<std::int64_t>(losses().lostFrames()); });
    p.addInteger("overruns", [this] { return static_cast<std::int64_t>(losses().overruns()); });
}
