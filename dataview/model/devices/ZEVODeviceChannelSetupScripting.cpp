// What scripts read and set of a device beside its channel lists.
#include "ZEVODeviceChannelSetup.h"

#include "AudioHardwareError.h"
#include "ZEVODeviceChannel.h"
#include "CAHALAudioDevice.h"
#include "ScriptErrors.h"

#include <cmath>

namespace {

void refuse(const std::string& text)
{
    if (tsl::ScriptCommand* command = tsl::ScriptCommand::current())
        command->setScriptError(tsl::kScriptErrorInvalidValue, text);
}

// A rate inside one of the device's nominal-rate ranges.
bool offersRate(const tsl::CAHALAudioDevice& device, double rate)
{
    if (!std::isfinite(rate) || rate <= 0.0)
        return false;
    for (const tsl::AudioValueRange& range : device.GetAvailableNominalSampleRateRanges())
        if (range.mMinimum <= rate && rate <= range.mMaximum)
            return true;
    return false;
}

bool offersBufferSize(const tsl::CAHALAudioDevice& device, std::int64_t frames)
{
    std::uint32_t minimum = 0;
    std::uint32_t maximum = 0;
    device.GetIOBufferSizeRange(minimum, maximum);
    return frames >= std::int64_t(minimum) && frames <= std::int64_t(maximum) && frames > 0;
}

} // namespace

void ZEVODeviceChannelSetup::declareScriptProperties()
{
    tsl::ScriptProperties& p = scriptProperties_;
    p.addBoolean(
        "running", [this] { return deviceIsRunning(); },
        [this](bool run) {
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
            try {
                if (isBound() && offersRate(tsl::CAHALAudioDevice(deviceID_), rate)) {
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
                if (isBound() && offersBufferSize(tsl::CAHALAudioDevice(deviceID_), frames)) {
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
    p.addInteger("lostFrames", [this] { return static_cast<std::int64_t>(losses().lostFrames()); });
    p.addInteger("overruns", [this] { return static_cast<std::int64_t>(losses().overruns()); });
}
