// What scripts can ask of a tool window: its properties, its data channels
// and the start, stop, capture, export, grab and print commands.

#include "ZEVODataViewWinController.h"

#include "ScriptCommand.h"
#include "ScriptErrors.h"
#include "ZEVODeviceChannel.h"
#include "ZEVODeviceChannelSetup.h"
#include "ZEVODisplayExport.h"
#include "ZEVODisplayGrab.h"

namespace {

// Wraps each object as a parameter of its own and the whole as one list value, in the same order;
// no objects give an empty list.
tsl::ScriptParameter objectList(const std::vector<tsl::ScriptableObject*>& objects)
{
    std::vector<tsl::ScriptParameter> list;
    for (tsl::ScriptableObject* object : objects)
        list.emplace_back(object);
    return tsl::ScriptParameter(std::move(list));
}

} // namespace

// Registers the names a script can use. Nothing is read here: the closures hold this window and
// ask it anew at each access, so the values are those of the moment.
void ZEVODataViewWinController::buildScripting()
{
    tsl::ScriptProperties& p = scriptProperties_;
    // Writing goes through setToolIsRunning, so setting the present state again does nothing and a
    // script's start never brings up the device question.
    p.addBoolean(
        "running", [this] { return toolIsRunning(); }, [this](bool running) { setToolIsRunning(running); });
    p.addBoolean(
        "armed", [this] { return isArmed(); }, [this](bool armed) { setIsArmed(armed); });
    // Without a setter the two counts are read-only. Each read adds up the losses of the live
    // channels afresh.
    p.addInteger("lostFrames", [this] { return static_cast<std::int64_t>(inputLosses().lostFrames()); });
    p.addInteger("overruns", [this] { return static_cast<std::int64_t>(inputLosses().overruns()); });
    p.addObject(
        "selectedDevice", [this]() -> tsl::ScriptableObject* { return selectedDevice(); },
        [this](tsl::ScriptableObject* object) {
            // An object of another kind, or none at all, leaves the device as it is. The error
            // needs a current command to carry it; without one the value is passed over in
            // silence.
            if (auto* device = dynamic_cast<ZEVODeviceChannelSetup*>(object)) {
                setSelectedDevice(device);
            } else if (tsl::ScriptCommand* command = tsl::ScriptCommand::current()) {
                command->setScriptError(tsl::kScriptErrorWrongKind, "The object is not an audio device.");
            }
        });
    tsl::ScriptPropertyDefinition available;
    available.type = tsl::ScriptType::ObjectList;
    available.get = [this] {
        std::vector<tsl::ScriptableObject*> devices;
        // A fresh list is built at each read, because the devices can change while the window is
        // open.
        for (ZEVODeviceChannelSetup* device : availableDevices())
            devices.push_back(device);
        return objectList(devices);
    };
    p.addProperty("availableDevices", available);
    // Writing replaces the live selection rather than adding to it, as setSelectedChannels removes
    // the live channels first.
    p.addProperty("selectedChannels",
                  {tsl::ScriptType::ObjectList,
                   [this] {
                       std::vector<tsl::ScriptableObject*> channels;
                       for (ZEVODeviceChannel* channel : selectedChannels())
                           channels.push_back(channel);
                       return objectList(channels);
                   },
                   [this](const tsl::ScriptParameter& value) { setSelectedChannels(value.evaluatedObjects()); }});
    tsl::ScriptElementsDefinition channels;
    channels.list = [this] {
        std::vector<tsl::ScriptableObject*> list;
        // The entry is added whatever the cast gives, so a position in this list is the same
        // position in dataChannels().
        for (const auto& channel : dataChannels())
            list.push_back(dynamic_cast<tsl::ScriptableObject*>(channel.get()));
        return list;
    };
    p.addElements("dataChannels", channels);

    const tsl::ScriptArgumentDefinition text {tsl::ScriptType::Text, false};
    const tsl::ScriptArgumentDefinition code {tsl::ScriptType::Code, false};
    // Binds a handler of this window to the plain function form that a command definition takes.
    const auto command = [this](void (ZEVODataViewWinController::*handler)(tsl::ScriptCommand&)) {
        return [this, handler](tsl::ScriptCommand& c) { (this->*handler)(c); };
    };
    // The same for handlers that return a bool. The bool is dropped here; a script sees only what
    // is put into the command, as handleExportScriptCommand does with setResult.
    const auto answering = [this](bool (ZEVODataViewWinController::*handler)(tsl::ScriptCommand&)) {
        return [this, handler](tsl::ScriptCommand& c) { (this->*handler)(c); };
    };
    // A script names the tool itself as the direct parameter ("start FFTAnalyzers[1]").
    p.addCommand("start",
                 {command(&ZEVODataViewWinController::handleStartScriptCommand),
                  tsl::ScriptArgumentDefinition {},
                  {},
                  tsl::ScriptType::Boolean});
    p.addCommand("stop",
                 {command(&ZEVODataViewWinController::handleStopScriptCommand),
                  tsl::ScriptArgumentDefinition {},
                  {},
                  tsl::ScriptType::Boolean});
    // Capture declares no answer type, and its handler sets no result.
    p.addCommand(
        "capture",
        {command(&ZEVODataViewWinController::handleCaptureScriptCommand), tsl::ScriptArgumentDefinition {}, {}, {}});
    p.addCommand("export",
                 {answering(&ZEVODataViewWinController::handleExportScriptCommand),
                  tsl::ScriptArgumentDefinition {},
                  {{"ToDirectory", text}, {"Format", code}},
                  tsl::ScriptType::Boolean});
    p.addCommand("grab",
                 {answering(&ZEVODataViewWinController::handleGrabScriptCommand),
                  tsl::ScriptArgumentDefinition {},
                  {{"ToDirectory", text}, {"Format", code}},
                  tsl::ScriptType::Boolean});
    // Unlike export and grab, print takes its settings as an argument without a declared type, and
    // the dialog choice as a Boolean.
    p.addCommand("print",
                 {answering(&ZEVODataViewWinController::handlePrintScriptCommand),
                  tsl::ScriptArgumentDefinition {},
                  {{"PrintSettings", {}}, {"ShowPrintDialog", {tsl::ScriptType::Boolean, false}}},
                  tsl::ScriptType::Boolean});
}

// Calls startTool directly instead of toggleAnalyzer, so the device is neither started nor asked
// about. On a tool that already runs it still resets the live buffers.
void ZEVODataViewWinController::handleStartScriptCommand(tsl::ScriptCommand& command)
{
    startTool();
    notifyApplicationOfStart();
    command.setResult(tsl::Value(toolIsRunning()));
}

void ZEVODataViewWinController::handleStopScriptCommand(tsl::ScriptCommand& command)
{
    stopTool();
    notifyApplicationOfStart();
    // The answer is true when the tool has stopped, the reverse of the running state that start
    // reports.
    command.setResult(tsl::Value(!toolIsRunning()));
}

void ZEVODataViewWinController::handleCaptureScriptCommand(tsl::ScriptCommand& command)
{
    // The tool to capture is the one the script names, which need not be this window; anything
    // else than a live module is ignored.
    if (auto* tool = dynamic_cast<ZVOLiveModuleCore*>(command.evaluatedDirectParameter()))
        tool->captureCurrentData(this);
}

bool ZEVODataViewWinController::handleExportScriptCommand(tsl::ScriptCommand& command)
{
    // The element export command does the work for every kind of direct
    // parameter, this window among them; the element that runs it plays no
    // part, so one empty element serves (it takes no identifier).
    static const OVRAElement exporter {tsl::decodeTag};
    // The element is built at the first export and then shared by all windows.
    const bool written = exporter.handleExportScriptCommand(command);
    command.setResult(tsl::Value(written));
    return written;
}

bool ZEVODataViewWinController::handleGrabScriptCommand(tsl::ScriptCommand& command)
{
    return ZEVODisplayGrab::handleGrabScriptCommand(command);
}

bool ZEVODataViewWinController::handlePrintScriptCommand(tsl::ScriptCommand& command)
{
    // A tool without printing of its own passes null here, and the last argument says whether
    // there is a display frame to print.
    return ZEVODisplayGrab::handlePrintScriptCommand(command, dynamic_cast<ZEVODisplayPrinting*>(this),
                                                     viewBorder_ != nullptr);
}
