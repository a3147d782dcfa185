/*
 * Gives the shared scripting application object its properties, element lists and commands, whose
 * handlers call into the application delegate. The constructor declares them and records their
 * names, and the destructor uses those records to take them off again. A command handler reads its
 * parameters from the ScriptCommand and answers by setting a result or an error on that same
 * command. Commands given several objects mostly pass them one by one to the object's own handler,
 * through a private single-object command, and merge the answers. Tool windows belong to the
 * registry, while sine generators are owned by the model itself.
 */
#include "ZEVOScriptingModel.h"

#include "OVRAElement.h"
#include "ScriptCommand.h"
#include "ScriptErrors.h"
#include "ScriptObjectResolver.h"
#include "ScriptingApplication.h"
#include "ZEVOApplicationDelegate.h"
#include "ZEVODataExport.h"
#include "ZEVODataViewWinController.h"
#include "ZEVODeviceChannel.h"
#include "ZEVODeviceChannelSetup.h"
#include "ZEVOExportFileNames.h"
#include "ZEVOExportableModule.h"
#include "ZEVOPlugIn.h"
#include "ZEVOProjectWindow.h"
#include "ZEVORemoteControl.h"
#include "ZEVOScriptTargetPath.h"
#include "ZEVOSineGenerator.h"
#include "ZEVOToolRegistry.h"
#include "ZEVOToolRunner.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <iterator>

#include <sys/stat.h>

namespace {

// Must stay equal to the meterBridges entry of the known lists in toolLists(), because makeTool()
// picks that list out by comparing keys.
const char* const kMeterBridgesKey = "meterBridges";
const char* const kSineGeneratorsKey = "sineGenerators";
const char* const kRelativeTarget = "The 'to' parameter was not an absolute path.";
const char* const kDirectoryNotCreated = "The directory could not be created. Please make sure the directory does not "
                                         "already exist, and that its parent directory does.";
const char* const kUnknownObject = "An unknown object was passed in the direct parameter.";
const char* const kNotOnItsOwn = "The application can only be exported on its own, not in a list.";
const char* const kNoApplicationDisplay = "The application has no display of its own to grab: grab its tools.";
const char* const kInvalidProjectPath = "The project file must be given as an absolute path to a file.";
const char* const kUntitledProject = "The project has never been saved: use \"save project as\" with an absolute path.";
const char* const kToolPlaysNoOutput = "Invalid value for ToChannel: a tool window plays no samples into a channel.";
const char* const kToolReadsDeviceChannels = "Invalid value for FromChannel: a tool window reads device channels.";
const char* const kPlaysNoSamples = "Invalid value for ToChannel: the object plays no samples.";
const char* const kTakesNoSamples = "Invalid value for FromChannel: the object takes no samples.";
const char* const kNoRemoteControl = "Remote devices are not available: this Tessaline has no remote control.";

tsl::ScriptingApplication& application() { return tsl::ScriptingApplication::shared(); }

// Leaves the command with both an error and a false result. Nothing is thrown, so the calling
// handler must still return by itself.
bool fail(tsl::ScriptCommand& command, int number, const std::string& text)
{
    command.setScriptError(number, text);
    command.setResult(tsl::Value(false));
    return false;
}

// Null stands for a null object, an object without script properties and one that lacks the
// command alike; callers treat the three the same way.
const tsl::ScriptCommandDefinition* ownCommand(tsl::ScriptableObject* object, const std::string& name)
{
    const tsl::ScriptProperties* properties = object ? tsl::ScriptObjectResolver::propertiesOf(*object) : nullptr;
    return properties ? properties->command(name) : nullptr;
}

// Runs an object's own handler of the command with that object as the one
// direct parameter, then hands its result and error back to the command.
bool runOwnCommand(tsl::ScriptCommand& command, const std::function<void(tsl::ScriptCommand&)>& handler,
                   tsl::ScriptableObject* object,
                   const std::vector<std::pair<std::string, tsl::ScriptParameter>>& arguments)
{
    // A separate command is needed because the object's handler expects to find just its own
    // object as the direct parameter, while the outer command may hold a whole list.
    tsl::ScriptCommand single(command.name());
    single.setDirectParameter(tsl::ScriptParameter(object));
    for (const auto& [key, value] : arguments)
        single.setArgument(key, value);
    {
        // The braces end the execution scope before the result and error are copied out below.
        tsl::ScriptCommand::Execution execution(single);
        handler(single);
    }
    // Each call overwrites the outer command's result, so a caller that loops over objects must
    // fold the answer into a local variable before the next call.
    command.setResult(single.result());
    // Only an error number counts as failure. A handler that answers false without an error still
    // gives true here, so the caller's loop goes on to the next object and merely remembers the
    // false.
    if (single.errorNumber() != 0) {
        command.setScriptError(single.errorNumber(), single.errorString());
        return false;
    }
    return true;
}

// A model element without an export command of its own (a data channel)
// is written as every element's export writes it.
std::function<void(tsl::ScriptCommand&)> exportHandler(tsl::ScriptableObject* object)
{
    // The object's own export command is preferred; the element export is tried only when there is
    // none.
    if (const tsl::ScriptCommandDefinition* own = ownCommand(object, "export"))
        return own->handler;
    if (auto* element = dynamic_cast<OVRAElement*>(object))
        return [element](tsl::ScriptCommand& c) { c.setResult(tsl::Value(element->handleExportScriptCommand(c))); };
    // An empty function says that the object cannot be exported. Callers must test for it, since
    // calling an empty std::function throws.
    return {};
}

// An argument that was not given is left out rather than copied as an empty value, so the object's
// handler can still tell that it is missing.
std::vector<std::pair<std::string, tsl::ScriptParameter>> copiedArguments(const tsl::ScriptCommand& command,
                                                                          std::initializer_list<const char*> keys)
{
    std::vector<std::pair<std::string, tsl::ScriptParameter>> copied;
    for (const char* key : keys)
        if (const tsl::ScriptParameter* value = command.argument(key))
            copied.emplace_back(key, *value);
    return copied;
}

// Without a direct parameter the list is empty, so each command decides for itself what no objects
// means: start answers true, export and grab answer false.
std::vector<tsl::ScriptableObject*> directObjects(const tsl::ScriptCommand& command)
{
    const tsl::ScriptParameter* direct = command.directParameter();
    return direct ? direct->evaluatedObjects() : std::vector<tsl::ScriptableObject*> {};
}

// The arguments for one of several objects: its own file or directory of
// its name, with the given extension, inside the directory.
std::vector<std::pair<std::string, tsl::ScriptParameter>>
argumentsInside(std::vector<std::pair<std::string, tsl::ScriptParameter>> arguments, const std::string& directory,
                const tsl::ScriptableObject& object, const std::string& extension)
{
    // The arguments came in by value, so the caller's set keeps the original target for the next
    // object. With directory "/tmp/run", extension ".mat" and a name whose path component is
    // "Scope", the target becomes "/tmp/run/Scope.mat". Other keys, such as Format, pass
    // unchanged.
    for (auto& [key, value] : arguments)
        if (key == "ToDirectory")
            value = tsl::ScriptParameter(
                tsl::Value(directory + "/" + ZEVOExportFileNames::pathComponent(object.scriptingName()) + extension));
    return arguments;
}

// Compares addresses, which is enough because the application is one shared object.
bool isApplication(const tsl::ScriptableObject* object) { return object == &application(); }

// A project file's path: absolute, naming a file (not a folder, neither
// "." nor ".."), without a zero byte.
bool isProjectFilePath(const std::string& path)
{
    // The empty test must come first, as front() and back() are undefined on an empty string. A
    // zero byte is refused because stat() would stop reading the path there.
    if (path.empty() || path.front() != '/' || path.back() == '/' || path.find('\0') != std::string::npos)
        return false;
    const std::string name = path.substr(path.rfind('/') + 1);
    struct stat info {};
    // A path that stat() cannot find is accepted, since a project about to be saved need not exist
    // yet. So "/a/new" passes, while "/a/.." and an existing folder do not.
    return name != "." && name != ".." && !(::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode));
}

bool isAbsolute(const tsl::Value& target)
{
    // A value that is not text gives a null pointer and is refused like a relative path. Whether
    // the place exists is not asked here; mkdir() finds that out later.
    const std::string* path = target.string();
    return path && !path->empty() && path->front() == '/' && path->find('\0') == std::string::npos;
}

} // namespace

// Registered kinds come first and the known lists fill the gaps. A known entry is dropped when
// either its key or its kind is present already: if "Spectrogram" is registered with the key
// "spectra", the key "spectrograms" is not declared as well.
std::vector<ZEVOScriptingModel::ToolList> ZEVOScriptingModel::toolLists() const
{
    // Tools whose windows scripts listed before any declared a key, kept so
    // that a script naming one whose tool is missing finds an empty list.
    static const ToolList kKnownLists[] = {
        {"oscilloscopes", "Oscilloscope"},           {"FFTAnalyzers", "FFT Analyzer"},
        {"dualFFTAnalyzers", "Dual FFT Analyzer"},   {"meterBridges", "Meter Bridge"},
        {"octaveAnalyzers", "Octave Band Analyzer"}, {"spectrograms", "Spectrogram"},
        {"soundLevelMeters", "Sound Level Meter"},   {"XYPlotters", "XY Plotter"},
        {"signalGenerators", "Signal Generator"},    {"noiseDosimeters", "Noise Dosimeter"},
        {"roomAnalyzers", "Room Analyzer"},
    };
    // The application's own elements and properties are no tool's.
    static const char* const kOwnKeys[] = {"devices",         "remoteApps",           kSineGeneratorsKey,
                                           "projectName",     "projectFileExtension", "bonjourDevices",
                                           "enableRemoteApps"};
    std::vector<ToolList> lists;
    // Captures the growing list by reference, so each check also sees the entries added just
    // before it. Of two registered kinds with the same key, the one at the lower registry index
    // wins.
    const auto taken = [&lists](const ToolList& list) {
        return std::any_of(std::begin(kOwnKeys), std::end(kOwnKeys),
                           [&list](const char* key) { return list.key == key; })
            || std::any_of(lists.begin(), lists.end(),
                           [&list](const ToolList& l) { return l.key == list.key || l.kind == list.kind; });
    };
    const ZEVOToolRegistry& registry = delegate_.registry();
    for (std::size_t k = 0; k < registry.kindCount(); ++k) {
        const ZEVOToolKind& kind = registry.kind(k);
        // Skipping leaves the kind unmarked, so a known list may still serve it: a kind named
        // "Oscilloscope" with no script key is reached through "oscilloscopes".
        if (kind.scriptKey.empty())
            continue;
        const ToolList list {kind.scriptKey, kind.name};
        if (taken(list))
            std::fprintf(stderr, "The script key \"%s\" of \"%s\" is taken; its windows get no list\n",
                         list.key.c_str(), list.kind.c_str());
        else
            lists.push_back(list);
    }
    // Must run after the registry loop; the other way round, a known key would take the place of
    // the one a registered kind chose for itself.
    for (const ToolList& known : kKnownLists)
        if (!taken(known))
            lists.push_back(known);
    return lists;
}

ZEVOScriptingModel::ZEVOScriptingModel(ZEVOApplicationDelegate& delegate) : delegate_(delegate)
{
    // The registry's kinds should be in place by now, because the set of tool lists is fixed here.
    // The windows inside each list are looked up at every request.
    declareProperties();
    declareToolLists();
    declareSineGenerators();
    declareCommands();
}

ZEVOScriptingModel::~ZEVOScriptingModel()
{
    // The handlers capture this, and the application object is shared and can outlive the model. A
    // name left declared would later call into a destroyed model, so every declaration has to be
    // recorded in one of these three lists.
    tsl::ScriptProperties& p = application().scriptProperties();
    for (const std::string& key : keys_)
        p.removeElements(key);
    for (const std::string& name : commands_)
        p.removeCommand(name);
    for (const std::string& name : properties_)
        p.removeProperty(name);
}

void ZEVOScriptingModel::declareProperties()
{
    using tsl::ScriptType;
    tsl::ScriptProperties& p = application().scriptProperties();
    p.addText("projectName", [this] { return delegate_.projectName(); });
    p.addText("projectFileExtension", [this] { return delegate_.projectFileExtension(); });
    // Starts the record by assignment; the names declared further down are appended to it. An
    // assignment placed after them would lose names that the destructor needs.
    properties_ = {"projectName", "projectFileExtension"};

    // A new list at each request: the controller's devices as they are now.
    p.addElements("devices",
                  {[this] {
                       // The pointers are copied into a vector of the type that scripting expects.
                       // The two empty slots after this getter are where the tool lists put their
                       // make and remove handlers, so scripts can read the devices but neither
                       // make nor remove one.
                       std::vector<tsl::ScriptableObject*> list;
                       for (ZEVODeviceChannelSetup* device : delegate_.devices())
                           list.push_back(device);
                       return list;
                   },
                   {},
                   {}});
    keys_.push_back("devices");

    // Remote control of companion applications, as launched; without it no
    // peer is found, none is connected and it cannot be switched on.
    p.addElements("remoteApps",
                  {[this] {
                       // Fetched at each request instead of being kept, because the real remote
                       // control is made at the end of launch and may be null until then.
                       ZEVORemoteControl* remote = delegate_.remoteControl();
                       return remote ? remote->remoteApps() : std::vector<tsl::ScriptableObject*> {};
                   },
                   {},
                   {}});
    keys_.push_back("remoteApps");
    p.addProperty("bonjourDevices",
                  {ScriptType::List,
                   [this] {
                       // Stays an empty list when there is no remote control, so a script can loop
                       // over it without a special case.
                       tsl::Array names;
                       if (ZEVORemoteControl* remote = delegate_.remoteControl())
                           for (const std::string& name : remote->bonjourDevices())
                               names.emplace_back(name);
                       return tsl::ScriptParameter(tsl::Value(std::move(names)));
                   },
                   {}});
    p.addProperty("enableRemoteApps",
                  {ScriptType::Boolean,
                   [this] {
                       // Reads as false, without an error, when there is no remote control.
                       ZEVORemoteControl* remote = delegate_.remoteControl();
                       return tsl::ScriptParameter(tsl::Value(remote && remote->enableRemoteApps()));
                   },
                   [this](const tsl::ScriptParameter& on) {
                       // With a remote control present the switch is passed on even if the value
                       // is unchanged, as switching on again makes it listen and advertise anew.
                       if (ZEVORemoteControl* remote = delegate_.remoteControl()) {
                           remote->setEnableRemoteApps(on.value().toBool());
                           return;
                       }
                       // Switching off what is not there already holds, so it passes silently;
                       // only switching on is reported.
                       if (!on.value().toBool())
                           return;
                       // A property setter is handed no command, so the error goes to the one
                       // being run. When none is running, the request is dropped without a report.
                       if (tsl::ScriptCommand* command = tsl::ScriptCommand::current())
                           command->setScriptError(tsl::kScriptErrorInvalidValue, kNoRemoteControl);
                   }});
    properties_.insert(properties_.end(), {"bonjourDevices", "enableRemoteApps"});
}

void ZEVOScriptingModel::declareToolLists()
{
    tsl::ScriptProperties& p = application().scriptProperties();
    for (const ToolList& tool : toolLists()) {
        // Named copies for the lambdas to capture by value: the handlers live on in the
        // application object, long after this loop's list is gone.
        const std::string key = tool.key;
        const std::string kind = tool.kind;
        p.addElements(key,
                      {[this, key, kind] { return toolWindows(key, kind); },
                       [this, key, kind] { return makeTool(key, kind); },
                       [this, kind](std::size_t index) { removeTool(kind, index); }});
        keys_.push_back(key);
    }
}

std::vector<tsl::ScriptableObject*> ZEVOScriptingModel::toolWindows(const std::string& key,
                                                                    const std::string& kind) const
{
    std::vector<tsl::ScriptableObject*> list;
    // The registry gives null for a kind it does not hold. The empty answer is what lets a script
    // name a known tool that is missing.
    const std::vector<ZEVOPlugIn*>* modules = delegate_.registry().getModuleArrayForPlugIn(kind);
    if (!modules)
        return list;
    for (ZEVOPlugIn* module : *modules) {
        // Windows loaded with a project learn their container key here.
        if (auto* contained = dynamic_cast<ZEVOScriptingContainment*>(module))
            contained->setContainer(&application(), key);
        if (auto* scriptable = dynamic_cast<tsl::ScriptableObject*>(module))
            list.push_back(scriptable);
    }
    return list;
}

tsl::ScriptableObject* ZEVOScriptingModel::makeTool(const std::string& key, const std::string& kind)
{
    // Refused before anything is created, with an error on the running command if there is one.
    // The meterBridges key takes this way whatever the registry holds, so its windows can be
    // listed but not made by a script.
    if (key == kMeterBridgesKey || !delegate_.registry().getPrincipalClassOfPlugIn(kind)) {
        if (tsl::ScriptCommand* command = tsl::ScriptCommand::current())
            command->setScriptError(tsl::kScriptErrorInvalidValue,
                                    "Can't make " + key + ": no \"" + kind + "\" tool is installed.");
        return nullptr;
    }
    // From here on a failure gives null without an error being set in this method.
    if (!delegate_.createModule(kind))
        return nullptr;
    // Looked up only after createModule(), since that call reports success but not which window it
    // made. The new window is taken from the back, which relies on the registry appending its
    // modules.
    const std::vector<ZEVOPlugIn*>* modules = delegate_.registry().getModuleArrayForPlugIn(kind);
    if (!modules || modules->empty())
        return nullptr;
    ZEVOPlugIn* made = modules->back();
    // Set at once, so the script can refer to the new window without toolWindows() having run
    // first.
    if (auto* contained = dynamic_cast<ZEVOScriptingContainment*>(made))
        contained->setContainer(&application(), key);
    return dynamic_cast<tsl::ScriptableObject*>(made);
}

void ZEVOScriptingModel::removeTool(const std::string& kind, std::size_t index)
{
    // The index counts in the registry's own module list, and one past its end is ignored without
    // an error.
    const std::vector<ZEVOPlugIn*>* modules = delegate_.registry().getModuleArrayForPlugIn(kind);
    if (!modules || index >= modules->size())
        return;
    // Asked by the application, a window closes without a prompt and leaves
    // the registry, which frees it once it has finished closing.
    (*modules)[index]->closeModule(&delegate_);
}

void ZEVOScriptingModel::declareSineGenerators()
{
    application().scriptProperties().addElements(
        kSineGeneratorsKey,
        {[this] {
             std::vector<tsl::ScriptableObject*> list;
             for (const auto& generator : sineGenerators_)
                 list.push_back(generator.get());
             return list;
         },
         [this]() -> tsl::ScriptableObject* {
             // Unlike a tool window, a generator has no entry in the registry: the model's vector
             // is its owner.
             auto generator = std::make_unique<ZEVOSineGenerator>();
             generator->setContainer(&application(), kSineGeneratorsKey);
             // Taken before the move below, which leaves the unique_ptr null.
             ZEVOSineGenerator* made = generator.get();
             // The newest goes to the front, so existing indexes shift by one: after making A and
             // then B, index 0 is B and index 1 is A. Tool windows are taken from the back
             // instead.
             sineGenerators_.insert(sineGenerators_.begin(), std::move(generator));
             return made;
         },
         [this](std::size_t index) {
             if (index >= sineGenerators_.size())
                 return;
             // The audio thread may be asking it for samples right now.
             for (ZEVODeviceChannelSetup* device : delegate_.devices())
                 device->detachEverywhere(sineGenerators_[index].get(), nullptr);
             // Erasing destroys the generator, so it has to come after the loop that detaches it
             // from the devices. In the other order a device would be left holding a dangling
             // pointer.
             sineGenerators_.erase(sineGenerators_.begin() + static_cast<std::ptrdiff_t>(index));
         }});
    keys_.push_back(kSineGeneratorsKey);
}

void ZEVOScriptingModel::declareCommands()
{
    using tsl::ScriptType;
    const tsl::ScriptArgumentDefinition objects {ScriptType::ObjectList, true};
    const tsl::ScriptArgumentDefinition path {ScriptType::Text, true};
    const tsl::ScriptArgumentDefinition channel {ScriptType::Object, false};
    const tsl::ScriptArgumentDefinition target {ScriptType::Text, false};
    const tsl::ScriptArgumentDefinition format {ScriptType::Code, false};

    // Declaring through this helper keeps commands_ in step with the application; a direct
    // addCommand() would leave a handler behind after the model is gone.
    const auto add = [this](const std::string& name, tsl::ScriptCommandDefinition definition) {
        application().scriptProperties().addCommand(name, std::move(definition));
        commands_.push_back(name);
    };
    add("new project",
        {[this](tsl::ScriptCommand&) {
             delegate_.newProject(nullptr);
             // Comes after newProject() so that whatever was set while building the new project
             // does not count as an unsaved change.
             delegate_.setProjectNeedsSave(false);
         },
         std::nullopt,
         {},
         ScriptType::Any});
    add("open project", {[this](tsl::ScriptCommand& c) { openProject(c); }, path, {}, ScriptType::Boolean});
    add("close project",
        {[this](tsl::ScriptCommand&) { delegate_.closeProject(); }, std::nullopt, {}, ScriptType::Any});
    add("save project", {[this](tsl::ScriptCommand& c) { saveProject(c); }, std::nullopt, {}, ScriptType::Boolean});
    add("save project as", {[this](tsl::ScriptCommand& c) { saveProjectAs(c); }, path, {}, ScriptType::Boolean});
    // Route and unroute share one handler and differ only in the flag, so the checks on objects
    // and channels cannot drift apart.
    add("route",
        {[this](tsl::ScriptCommand& c) { route(c, true); },
         objects,
         {{"ToChannel", channel}, {"FromChannel", channel}},
         ScriptType::Boolean});
    add("unroute",
        {[this](tsl::ScriptCommand& c) { route(c, false); },
         objects,
         {{"ToChannel", channel}, {"FromChannel", channel}},
         ScriptType::Boolean});
    // Several tools at once; one tool answers these itself.
    add("start", {[this](tsl::ScriptCommand& c) { runEach(c); }, objects, {}, ScriptType::Boolean});
    add("stop", {[this](tsl::ScriptCommand& c) { runEach(c); }, objects, {}, ScriptType::Boolean});
    add("capture", {[this](tsl::ScriptCommand& c) { capture(c); }, objects, {}, ScriptType::Any});
    add("export",
        {[this](tsl::ScriptCommand& c) { exportData(c); },
         objects,
         {{"ToDirectory", {ScriptType::Text, true}}, {"Format", format}},
         ScriptType::Boolean});
    add("grab",
        {[this](tsl::ScriptCommand& c) { grab(c); },
         objects,
         {{"ToDirectory", target}, {"Format", format}},
         ScriptType::Boolean});
    // Reuses the text definition called path, but the text here is a peer's name and is not
    // checked as a file path.
    add("connect remote device",
        {[this](tsl::ScriptCommand& c) { connectRemoteDevice(c); }, path, {}, ScriptType::Boolean});
}

void ZEVOScriptingModel::connectRemoteDevice(tsl::ScriptCommand& command)
{
    ZEVORemoteControl* remote = delegate_.remoteControl();
    // Without remote control the script gets an error. A name that is not text, is unknown or
    // cannot be connected gives a plain false below.
    if (!remote) {
        fail(command, tsl::kScriptErrorInvalidValue, kNoRemoteControl);
        return;
    }
    const tsl::ScriptParameter* direct = command.directParameter();
    const std::string* name = direct ? direct->value().string() : nullptr;
    command.setResult(tsl::Value(name && remote->connectBonjourDevice(*name)));
}

// Gives the path with the project extension added where needed, or nothing once the error is set
// on the command, so callers can simply return.
std::optional<std::string> ZEVOScriptingModel::projectPath(tsl::ScriptCommand& command) const
{
    const tsl::ScriptParameter* direct = command.directParameter();
    const std::string* given = direct ? direct->value().string() : nullptr;
    if (!given || !isProjectFilePath(*given)) {
        fail(command, tsl::kScriptErrorInvalidValue, kInvalidProjectPath);
        return std::nullopt;
    }
    std::string path = *given;
    const std::string extension = delegate_.projectFileExtension();
    // Certain to be found, since the check above demands a leading slash.
    const auto slash = path.rfind('/');
    const auto dot = path.rfind('.');
    // A dot counts only after at least one character of the file name. In "/p/.hidden" the slash
    // is at 2 and the dot at 3, which is not above 3, so there is no extension. In "/p.d/a" the
    // dot lies before the last slash. With the extension "teslproj", "/p/a.txt" has a different
    // one and becomes "/p/a.txt.teslproj".
    const bool hasExtension = dot != std::string::npos && dot > slash + 1;
    if (!hasExtension || path.substr(dot + 1) != extension)
        path += "." + extension;
    // Checked again because the lengthened path is a new one: "/p/a" may be free while
    // "/p/a.teslproj" is an existing folder.
    if (!isProjectFilePath(path)) {
        fail(command, tsl::kScriptErrorInvalidValue, kInvalidProjectPath);
        return std::nullopt;
    }
    return path;
}

void ZEVOScriptingModel::openProject(tsl::ScriptCommand& command)
{
    const std::optional<std::string> path = projectPath(command);
    if (!path)
        return;
    // The load closes the current project only once the file has been read
    // whole; a file that cannot be opened leaves it, changes and all.
    const bool loaded = delegate_.loadProjectFile(*path);
    // The project window takes the start window's place; without a window
    // left, closing the project's last tool would end the application.
    if (loaded) {
        delegate_.hideMainWindow();
        delegate_.projectWindow().show();
        // Cleared last, so that nothing done while loading and showing the window marks the
        // freshly read project as changed.
        delegate_.setProjectNeedsSave(false);
    }
    // A file that cannot be loaded answers false; this method adds no error of its own.
    command.setResult(tsl::Value(loaded));
}

// A search from position 0 with rfind can match only at the very start, so it is a prefix test:
// "untitled 2" is refused, "my untitled" is saved.
void ZEVOScriptingModel::saveProject(tsl::ScriptCommand& command)
{
    // Nobody is there to name the file in a panel.
    if (delegate_.projectFilename().rfind("untitled", 0) == 0) {
        fail(command, tsl::kScriptErrorInvalidValue, kUntitledProject);
        return;
    }
    command.setResult(tsl::Value(delegate_.shouldSaveProjectAs(&delegate_)));
}

void ZEVOScriptingModel::saveProjectAs(tsl::ScriptCommand& command)
{
    // No else is needed: on a bad path, projectPath() has already set the error and the false
    // result.
    if (const std::optional<std::string> path = projectPath(command))
        command.setResult(tsl::Value(delegate_.saveProjectFile(*path)));
}

// Makes each object a source of ToChannel, a destination of FromChannel, or both in one command,
// and undoes the same when attach is false. Tool windows are a case of their own in both loops.
void ZEVOScriptingModel::route(tsl::ScriptCommand& command, bool attach)
{
    // An object of the wrong kind becomes null in these casts and then counts as a channel that
    // was not given.
    auto* toChannel = dynamic_cast<ZEVODataSourceList*>(command.evaluatedObjectArgument("ToChannel"));
    auto* fromChannel = dynamic_cast<ZEVODataDestinationList*>(command.evaluatedObjectArgument("FromChannel"));
    // Depends on the channel alone, so it is settled before any object is looked at.
    if (toChannel && !toChannel->takesDataSources()) {
        fail(command, tsl::kScriptErrorInvalidValue, ZEVODataSourceList::kTakesNoSources);
        return;
    }
    const std::vector<tsl::ScriptableObject*> objects = directObjects(command);
    // Every object's kind is checked before any is routed, so a wrong kind
    // changes nothing; a tool that refuses its channel stops the command
    // there, the objects before it routed.
    for (tsl::ScriptableObject* object : objects) {
        // Tested before the general kinds and left with continue, so a tool is judged by its own
        // rules even if it is also a source or a destination.
        if (dynamic_cast<ZEVODataViewWinController*>(object)) {
            if (toChannel)
                return void(fail(command, tsl::kScriptErrorInvalidValue, kToolPlaysNoOutput));
            if (fromChannel && !dynamic_cast<ZEVODeviceChannel*>(fromChannel))
                return void(fail(command, tsl::kScriptErrorInvalidValue, kToolReadsDeviceChannels));
            continue;
        }
        // Asked only for the channel that was given: an object that merely plays samples is fine
        // as long as FromChannel is absent.
        if (toChannel && !dynamic_cast<ZEVODataSource*>(object))
            return void(fail(command, tsl::kScriptErrorInvalidValue, kPlaysNoSamples));
        if (fromChannel && !dynamic_cast<ZEVODataDestination*>(object))
            return void(fail(command, tsl::kScriptErrorInvalidValue, kTakesNoSamples));
    }
    for (tsl::ScriptableObject* object : objects) {
        // A tool reads a channel through its own source selection: being the
        // channel's destination alone would hand its blocks to no analysis.
        if (auto* tool = dynamic_cast<ZEVODataViewWinController*>(object)) {
            // The inner cast cannot give null, as the first loop let a tool through only with a
            // ZEVODeviceChannel. A refusal answers false without setting an error here.
            if (fromChannel && !tool->routeSourceByScript(dynamic_cast<ZEVODeviceChannel*>(fromChannel), attach)) {
                command.setResult(tsl::Value(false));
                return;
            }
            continue;
        }
        // This test and the one for destinations are independent, so an object that is both can be
        // attached on both sides.
        if (auto* source = dynamic_cast<ZEVODataSource*>(object); toChannel && source) {
            if (attach)
                toChannel->addDataSource(source);
            else
                toChannel->removeDataSourceFirstInstance(source);
        }
        if (auto* destination = dynamic_cast<ZEVODataDestination*>(object); fromChannel && destination) {
            if (attach)
                fromChannel->addDataDestination(destination);
            else
                fromChannel->removeDataDestination(destination);
        }
    }
    // Says that at least one usable channel was given, not how many objects were routed; an empty
    // object list with a valid channel also answers true.
    command.setResult(tsl::Value(toChannel != nullptr || fromChannel != nullptr));
}

void ZEVOScriptingModel::capture(tsl::ScriptCommand& command)
{
    // An object without a capture command is passed over, whereas start and stop fail on one. An
    // error from an object ends the loop and stays on the command.
    for (tsl::ScriptableObject* object : directObjects(command))
        if (isApplication(object))
            delegate_.captureAllData(nullptr);
        else if (const tsl::ScriptCommandDefinition* own = ownCommand(object, "capture"))
            if (!runOwnCommand(command, own->handler, object, {}))
                return;
    // Wipes the last object's answer, which runOwnCommand() had copied here, because capture has
    // no result of its own.
    command.setResult({});
}

void ZEVOScriptingModel::runEach(tsl::ScriptCommand& command)
{
    // Starts as true, so an empty list answers true. One false makes the whole answer false, yet
    // the remaining objects are still run.
    bool all = true;
    for (tsl::ScriptableObject* object : directObjects(command)) {
        if (isApplication(object)) {
            // On an error runAll() has already filled in the command, so there is nothing left to
            // set.
            if (!runAll(command))
                return;
            all = all && command.result().value().toBool();
            continue;
        }
        // Looking the handler up by the command's own name lets this one method serve both start
        // and stop.
        const tsl::ScriptCommandDefinition* own = ownCommand(object, command.name());
        if (!own) {
            // The objects before this one have already been started or stopped and stay so.
            fail(command, tsl::kScriptErrorWrongKind, kUnknownObject);
            return;
        }
        if (!runOwnCommand(command, own->handler, object, {}))
            return;
        all = all && command.result().value().toBool();
    }
    command.setResult(tsl::Value(all));
}

// Serves start and stop for the application as a whole. Returns false only when an error has been
// set; having nothing to stop counts as success.
bool ZEVOScriptingModel::runAll(tsl::ScriptCommand& command)
{
    ZEVOToolRunner& runner = delegate_.runner();
    if (command.name() == "start") {
        // Start all when none runs (devices as the start policy says), else
        // the armed tools of each kind that are still stopped.
        if (runner.noToolsRunning())
            delegate_.startAllTools(nullptr);
        else
            for (std::size_t k = 0; k < delegate_.registry().kindCount(); ++k)
                delegate_.startTools(true, delegate_.registry().kind(k).name);
    } else if (!runner.noToolsRunning()) {
        // The same call starts the tools when none runs, so this relies on startAllTools() acting
        // as a switch. That is why stop calls it only while something is running; otherwise a stop
        // would start everything.
        delegate_.startAllTools(nullptr);
    }
    // The delegate calls above hand back no answer that is looked at, so trouble shows only as an
    // error number on this command.
    if (command.errorNumber() != 0) {
        command.setResult(tsl::Value(false));
        return false;
    }
    command.setResult(tsl::Value(true));
    return true;
}

void ZEVOScriptingModel::exportAll(tsl::ScriptCommand& command)
{
    const tsl::Value target = command.valueArgument("ToDirectory");
    if (!isAbsolute(target)) {
        fail(command, tsl::kScriptErrorInvalidValue, kRelativeTarget);
        return;
    }
    const std::string directory = ZEVOScriptTargetPath::withoutExtension(*target.string());
    // Anything but "mat" gives false. The untouched target is passed, since the extension has
    // already been cut from directory.
    const bool matFiles = ZEVOScriptTargetPath::exportExtension(command, *target.string()) == "mat";
    // Fails when the directory exists, so an export does not mix with older files, and also when
    // the parent is missing, as mkdir() makes a single level.
    if (::mkdir(directory.c_str(), 0777) != 0) {
        fail(command, tsl::kScriptErrorInvalidValue, kDirectoryNotCreated);
        return;
    }
    command.setResult(tsl::Value(delegate_.dataExport().exportAllDataInto(directory, matFiles)));
}

// Takes one of three ways: the application alone, a single object with the target as given, or
// several objects, each with a target inside a new directory.
void ZEVOScriptingModel::exportData(tsl::ScriptCommand& command)
{
    const std::vector<tsl::ScriptableObject*> objects = directObjects(command);
    const auto arguments = copiedArguments(command, {"ToDirectory", "Format"});
    if (objects.size() == 1 && isApplication(objects.front())) {
        exportAll(command);
        return;
    }
    // A lone application has returned by now, so one found here stands in a list with other
    // objects.
    if (std::find_if(objects.begin(), objects.end(), isApplication) != objects.end()) {
        fail(command, tsl::kScriptErrorInvalidValue, kNotOnItsOwn);
        return;
    }
    if (objects.size() == 1) {
        // One tool or one channel: written as its own export writes it.
        const auto handler = exportHandler(objects.front());
        if (!handler) {
            fail(command, tsl::kScriptErrorWrongKind, kUnknownObject);
            return;
        }
        // The return value is not needed, because the result and any error are already on the
        // command. The path was not checked here either; that is left to the object's handler.
        runOwnCommand(command, handler, objects.front(), arguments);
        return;
    }
    const tsl::Value target = command.valueArgument("ToDirectory");
    if (!isAbsolute(target)) {
        fail(command, tsl::kScriptErrorInvalidValue, kRelativeTarget);
        return;
    }
    // Has to be a prefix of the trimmed target, because the extension is cut off below by length.
    // If "/tmp/run.mat" gives "/tmp/run", the remainder is ".mat", dot included, ready to be
    // appended to each object's name.
    const std::string directory = ZEVOScriptTargetPath::withoutExtension(*target.string());
    // The given extension, kept for each object's own choice of format.
    const std::string extension = ZEVOScriptTargetPath::trimmed(*target.string()).substr(directory.size());
    // An empty object list gets this far too: the directory is made and the answer is false.
    if (::mkdir(directory.c_str(), 0777) != 0) {
        fail(command, tsl::kScriptErrorInvalidValue, kDirectoryNotCreated);
        return;
    }
    // True only when every object wrote every file.
    bool written = !objects.empty();
    // Objects are written one after another, and an error ends the loop with the files of the
    // earlier objects left in place.
    for (tsl::ScriptableObject* object : objects) {
        const auto handler = exportHandler(object);
        if (!handler) {
            fail(command, tsl::kScriptErrorWrongKind, kUnknownObject);
            return;
        }
        if (!runOwnCommand(command, handler, object, argumentsInside(arguments, directory, *object, extension)))
            return;
        // Read straight after each run, before the next object's answer replaces it.
        written = command.result().value().toBool() && written;
    }
    command.setResult(tsl::Value(written));
}

void ZEVOScriptingModel::grab(tsl::ScriptCommand& command)
{
    const std::vector<tsl::ScriptableObject*> objects = directObjects(command);
    const auto arguments = copiedArguments(command, {"ToDirectory", "Format"});
    // Answers false without an error and before a directory could be made, unlike export, which
    // makes it first.
    if (objects.empty()) {
        command.setResult(tsl::Value(false));
        return;
    }
    if (std::find_if(objects.begin(), objects.end(), isApplication) != objects.end()) {
        fail(command, tsl::kScriptErrorInvalidValue, kNoApplicationDisplay);
        return;
    }
    const tsl::Value target = command.valueArgument("ToDirectory");
    // Asks whether the argument was given, not whether it is usable: a relative path is then
    // refused below instead of being taken for no target at all.
    const bool toFiles = command.argument("ToDirectory") != nullptr;
    if (toFiles && !isAbsolute(target)) {
        fail(command, tsl::kScriptErrorInvalidValue, kRelativeTarget);
        return;
    }
    // No directory is needed here: a single object gets the target unchanged, and without a target
    // there is no path to divide among several.
    if (objects.size() == 1 || !toFiles) {
        bool grabbed = true;
        for (tsl::ScriptableObject* object : objects) {
            const tsl::ScriptCommandDefinition* own = ownCommand(object, "grab");
            if (!own) {
                fail(command, tsl::kScriptErrorWrongKind, kUnknownObject);
                return;
            }
            if (!runOwnCommand(command, own->handler, object, arguments))
                return;
            grabbed = command.result().value().toBool() && grabbed;
        }
        command.setResult(tsl::Value(grabbed));
        return;
    }
    // Reached only with several objects and an absolute target; each display then gets a target of
    // its own inside this directory.
    const std::string directory = ZEVOScriptTargetPath::withoutExtension(*target.string());
    if (::mkdir(directory.c_str(), 0777) != 0) {
        fail(command, tsl::kScriptErrorInvalidValue, kDirectoryNotCreated);
        return;
    }
    // Empty when the target had no extension, in which case the objects' names are used bare.
    const std::string extension = ZEVOScriptTargetPath::trimmed(*target.string()).substr(directory.size());
    // True only when every display was written, as export answers.
    bool grabbed = true;
    for (tsl::ScriptableObject* object : objects) {
        const tsl::ScriptCommandDefinition* own = ownCommand(object, "grab");
        if (!own) {
            fail(command, tsl::kScriptErrorWrongKind, kUnknownObject);
            return;
        }
        // Builds a fresh set of arguments for each object; changing the shared set would nest the
        // second object's target inside the first one's.
        if (!runOwnCommand(command, own->handler, object, argumentsInside(arguments, directory, *object, extension)))
            return;
        grabbed = command.result().value().toBool() && grabbed;
    }
    command.setResult(tsl::Value(grabbed));
}
