// What scripts read and set of a device beside its channel lists.
#include "ZEVODeviceChannelSetup.h"

#include "ScriptErrors.h"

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
    p.addReal("nominalSampleRate", [this] { return nominalSampleRate(); });
    p.addInteger("bufferSize", [this] { return static_cast<std::int64_t>(deviceIOBufferSize()); });
}
