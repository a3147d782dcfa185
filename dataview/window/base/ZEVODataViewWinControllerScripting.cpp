// What scripts can ask of a tool window: its properties, its data channels
// and the start, stop, capture, export, grab and print commands.

#include "ZEVODataViewWinController.h"

#include "ScriptCommand.h"
#include "ScriptErrors.h"
#include "ZEVODeviceChannel.h"
#include "ZEVODeviceChannelSetup.h"
#include "ZEVODisplayExport.h"
#include "ZEVOScriptTargetPath.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace {

const char* const kNotAbsolute = "The 'to' parameter was not an absolute path.";
const char* const kInvalidTarget = "The 'to' parameter was invalid.";
const char* const kUnknownObject = "An unknown object was passed in the direct parameter.";
const char* const kNoPrintImage = "The image data could not be created for printing.";
const char* const kNoPrintDialog = "A script cannot show the print dialog: it opens for a person only.";
const char* const kNotPrinted = "The display could not be printed: no printer took the page.";

std::string lowercase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

std::string replaceColons(std::string path)
{
    std::replace(path.begin(), path.end(), ':', '-');
    return path;
}

// "ToDirectory" as text; empty when absent or not text.
std::string toDirectory(const tsl::ScriptCommand& command)
{
    const tsl::Value value = command.valueArgument("ToDirectory");
    const std::string* text = value.string();
    return text ? *text : std::string();
}

bool hasFormat(const tsl::ScriptCommand& command)
{
    return command.valueArgument("Format").type() != tsl::Value::Type::None;
}

std::uint32_t format(const tsl::ScriptCommand& command)
{
    return static_cast<std::uint32_t>(command.valueArgument("Format").toInt());
}

bool fail(tsl::ScriptCommand& command, int number, const char* text)
{
    command.setScriptError(number, text);
    command.setResult(tsl::Value(false));
    return false;
}

tsl::ScriptParameter objectList(const std::vector<tsl::ScriptableObject*>& objects)
{
    std::vector<tsl::ScriptParameter> list;
    for (tsl::ScriptableObject* object : objects)
        list.emplace_back(object);
    return tsl::ScriptParameter(std::move(list));
}

} // namespace

void ZEVODataViewWinController::buildScripting()
{
    tsl::ScriptProperties& p = scriptProperties_;
    p.addBoolean(
        "running", [this] { return toolIsRunning(); }, [this](bool running) { setToolIsRunning(running); });
    p.addBoolean(
        "armed", [this] { return isArmed(); }, [this](bool armed) { setIsArmed(armed); });
    p.addInteger("lostFrames", [this] { return static_cast<std::int64_t>(inputLosses().lostFrames()); });
    p.addInteger("overruns", [this] { return static_cast<std::int64_t>(inputLosses().overruns()); });
    p.addObject(
        "selectedDevice", [this]() -> tsl::ScriptableObject* { return selectedDevice(); },
        [this](tsl::ScriptableObject* object) {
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
        for (ZEVODeviceChannelSetup* device : availableDevices())
            devices.push_back(device);
        return objectList(devices);
    };
    p.addProperty("availableDevices", available);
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
        for (const auto& channel : dataChannels())
            list.push_back(dynamic_cast<tsl::ScriptableObject*>(channel.get()));
        return list;
    };
    p.addElements("dataChannels", channels);

    const tsl::ScriptArgumentDefinition text {tsl::ScriptType::Text, false};
    const tsl::ScriptArgumentDefinition code {tsl::ScriptType::Code, false};
    const auto command = [this](void (ZEVODataViewWinController::*handler)(tsl::ScriptCommand&)) {
        return [this, handler](tsl::ScriptCommand& c) { (this->*handler)(c); };
    };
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
    p.addCommand("print",
                 {answering(&ZEVODataViewWinController::handlePrintScriptCommand),
                  tsl::ScriptArgumentDefinition {},
                  {{"PrintSettings", {}}, {"ShowPrintDialog", {tsl::ScriptType::Boolean, false}}},
                  tsl::ScriptType::Boolean});
}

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
    command.setResult(tsl::Value(!toolIsRunning()));
}

void ZEVODataViewWinController::handleCaptureScriptCommand(tsl::ScriptCommand& command)
{
    if (auto* tool = dynamic_cast<ZVOLiveModuleCore*>(command.evaluatedDirectParameter()))
        tool->captureCurrentData(this);
}

bool ZEVODataViewWinController::handleExportScriptCommand(tsl::ScriptCommand& command)
{
    // The element export command does the work for every kind of direct
    // parameter, this window among them; the element that runs it plays no
    // part, so one empty element serves (it takes no identifier).
    static const OVRAElement exporter {tsl::decodeTag};
    const bool written = exporter.handleExportScriptCommand(command);
    command.setResult(tsl::Value(written));
    return written;
}

bool ZEVODataViewWinController::handleGrabScriptCommand(tsl::ScriptCommand& command)
{
    std::string type = "pdf";
    if (hasFormat(command)) {
        if (format(command) == kFormatEPS)
            type = "eps";
        else if (format(command) == kFormatTIFF)
            type = "tif";
    }
    auto* display = dynamic_cast<ZEVODisplayImageExport*>(command.evaluatedDirectParameter());
    if (command.argument("ToDirectory")) {
        const std::string path = toDirectory(command);
        if (!hasFormat(command)) {
            const std::string extension = lowercase(ZEVOScriptTargetPath::extension(path));
            if (extension.compare(0, 3, "tif") == 0)
                type = "tif";
            else if (extension == "eps")
                type = "eps";
        }
        if (!std::filesystem::path(path).is_absolute())
            return fail(command, tsl::kScriptErrorInvalidValue, kNotAbsolute);
        if (!ZEVOScriptTargetPath::namesFileInFolder(path) || path.find('\0') != std::string::npos)
            return fail(command, tsl::kScriptErrorInvalidValue, kInvalidTarget);
        if (!display)
            return fail(command, tsl::kScriptErrorWrongKind, kUnknownObject);
        const bool written =
            display->copyDisplayToFile(replaceColons(ZEVOScriptTargetPath::withoutExtension(path)) + "." + type);
        command.setResult(tsl::Value(written));
        return written;
    }
    if (!display)
        return fail(command, tsl::kScriptErrorWrongKind, kUnknownObject);
    const bool copied = display->copyDisplayToClipboard(type);
    command.setResult(tsl::Value(copied));
    return copied;
}

bool ZEVODataViewWinController::handlePrintScriptCommand(tsl::ScriptCommand& command)
{
    const bool showDialog = command.valueArgument("ShowPrintDialog").toBool();
    auto* printing = dynamic_cast<ZEVODisplayPrinting*>(this);
    if (!viewBorder_ || !printing)
        return fail(command, tsl::kScriptErrorInvalidValue, kNoPrintImage);
    // A scripted request never waits for a person.
    if (showDialog)
        return fail(command, tsl::kScriptErrorInvalidValue, kNoPrintDialog);
    if (!printing->printDisplay(false))
        return fail(command, tsl::kScriptErrorFailed, kNotPrinted);
    command.setResult(tsl::Value(true));
    return true;
}
