#pragma once
// The application object as scripts see it: the project's name and file
// extension, the devices, one element list per tool kind (under the key its
// metadata declares), the application's sine generators, and the application-wide
// commands (projects, route, unroute, start, stop, capture, export, grab,
// connect remote device). Declared on the scripting root while it lives and
// taken off it again when it goes. Main thread.
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ZEVOApplicationDelegate;
class ZEVOSineGenerator;
namespace tsl {
class ScriptCommand;
class ScriptableObject;
}

class ZEVOScriptingModel {
public:
    // Element key and tool kind name of each tool list.
    struct ToolList {
        std::string key;
        std::string kind;
    };
    // The key each registered kind declares, in registry order, then the
    // lists scripts have always named whose key and kind are not taken by
    // then (an empty list while that tool is not installed). A key a kind
    // before it took already, or one of the application's own elements and
    // properties, is not declared for a tool.
    std::vector<ToolList> toolLists() const;

    explicit ZEVOScriptingModel(ZEVOApplicationDelegate& delegate);
    ~ZEVOScriptingModel();
    ZEVOScriptingModel(const ZEVOScriptingModel&) = delete;
    ZEVOScriptingModel& operator=(const ZEVOScriptingModel&) = delete;

private:
    void declareProperties();
    void declareToolLists();
    void declareSineGenerators();
    void declareCommands();

    std::vector<tsl::ScriptableObject*> toolWindows(const std::string& key, const std::string& kind) const;
    tsl::ScriptableObject* makeTool(const std::string& key, const std::string& kind);
    void removeTool(const std::string& kind, std::size_t index);

    void openProject(tsl::ScriptCommand& command);
    void saveProject(tsl::ScriptCommand& command);
    void saveProjectAs(tsl::ScriptCommand& command);
    void route(tsl::ScriptCommand& command, bool attach);
    void capture(tsl::ScriptCommand& command);
    // Start or stop: each listed tool's own command of that name.
    void runEach(tsl::ScriptCommand& command);
    // The application named as a tool: start or stop all tools, export all
    // tools into a new folder.
    bool runAll(tsl::ScriptCommand& command);
    void exportAll(tsl::ScriptCommand& command);
    void exportData(tsl::ScriptCommand& command);
    void grab(tsl::ScriptCommand& command);
    // Connects to the found companion application the direct parameter names.
    void connectRemoteDevice(tsl::ScriptCommand& command);
    // The path a project command names, with the project extension added
    // when it has another one; nothing (the command failed) unless it is an
    // absolute path to a file.
    std::optional<std::string> projectPath(tsl::ScriptCommand& command) const;

    ZEVOApplicationDelegate& delegate_;
    std::vector<std::unique_ptr<ZEVOSineGenerator>> sineGenerators_;
    std::vector<std::string> keys_;
    std::vector<std::string> commands_;
    std::vector<std::string> properties_;
};
