#pragma once
// Capturing the current data of every armed live tool at once, and
// exporting the data files of all tools, of all tools of one kind, of one
// tool or of one data channel. The user names a new folder (or one file)
// in an export panel; the folder then holds a folder per kind and a folder
// per tool, and each data channel writes itself there as a MAT-file
// ("mat") or tab-separated text ("txt"), as the panel's format pop-up says.
//
// Names become path components (ZEVOExportFileNames): no label leaves its
// folder, and two channels, tools or kinds of one name get " 2", " 3", ...
// instead of overwriting each other. Every folder is made new, without its
// parents; one that cannot be made is reported in an alert and its kind or
// tool is left out. The exports answer true only when every folder and
// every file was written. Main thread.

#include <optional>
#include <string>
#include <vector>

class ZEVOApplicationDelegate;
struct ZEVOExportPanel;
class ZEVOPlugIn;
class ZVODataChannelCore;

class ZEVODataExport {
public:
    explicit ZEVODataExport(ZEVOApplicationDelegate& delegate);

    // Every armed live tool of every kind, in registry order, captures; the
    // project is then marked changed.
    void captureAllData();
    void captureDataInModulesWithName(const std::string& kind);

    // Marks the project changed at the end, also after a cancel.
    bool exportAllData();
    // The same without a panel, into a folder that exists (a script's):
    // MAT-files or text files.
    bool exportAllDataInto(const std::string& folder, bool matFiles);
    bool exportDataFromModulesWithName(const std::string& kind);
    bool exportDataFromModule(ZEVOPlugIn* tool);
    bool exportDataFromChannel(ZVODataChannelCore* channel);

private:
    // Every armed live tool of the kind (all kinds: none) captures.
    void captureIn(std::optional<std::size_t> kind);
    // A panel on the project window, showing the format last chosen.
    ZEVOExportPanel panel(bool savingDir) const;
    // Makes the folder the user names; false after a cancel or a failure
    // (reported).
    bool chooseFolder(std::string& folder, ZEVOPlugIn* accessoryOwner);
    bool makeFolder(const std::string& path);
    // A folder per kind with a folder per tool inside the folder.
    bool writeAllInto(const std::string& folder);
    // One folder per tool inside the folder, named after the tools.
    bool writeTools(const std::vector<ZEVOPlugIn*>& tools, const std::string& folder);
    bool writeTool(ZEVOPlugIn* tool, const std::string& folder);
    bool writeChannels(ZEVOPlugIn* tool, const std::string& folder);

    ZEVOApplicationDelegate& delegate_;
    // The format pop-up's item, kept from one export to the next: 1 MAT-files.
    int formatIndex_ = 1;
};
