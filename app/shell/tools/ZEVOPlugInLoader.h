#pragma once
// Finds and loads the tool plug-ins: every Qt plug-in file (".so") below
// the given folders, at any depth, folder by folder in the order given and
// by path within a folder. A plug-in's "bundle name" is its file name
// without the extension; its principal class is its root object when that
// implements ZEVOPlugInClass.

#include <QIcon>

#include <optional>
#include <string>
#include <vector>

class ZEVOPlugInClass;

struct ZEVOLoadedPlugIn {
    std::string bundleName;
    // The plug-in's root object; it lives as long as the process.
    ZEVOPlugInClass* principalClass = nullptr;
    // Each empty when the metadata gives none.
    std::string shortName;
    std::string kind;
    std::string scriptKey;
    // Null when the plug-in has no icon resource.
    QIcon icon;
};

class ZEVOPlugInLoader {
public:
    // The plug-in folders of this program: the build tree's, then the
    // installed one beside the executable ("../lib/tessaline/plugins").
    static std::vector<std::string> standardFolders();

    static std::vector<std::string> allBundles(const std::vector<std::string>& folders);
    // Nothing (and a console line) for a file that is not a tool plug-in, or
    // whose metadata names another kind than its class or a script key
    // that is no plain name (a letter, then letters and digits).
    static std::optional<ZEVOLoadedPlugIn> load(const std::string& path);
};
