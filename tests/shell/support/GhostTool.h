/*
 * Gives the shell a plain Qt window as a tool kind whose only saved state is its name.
 * addGhostKind extends the launch options' tool list with a GhostToolClass, which in turn creates
 * a GhostTool for a given window name. encode and decode carry the name through the archive, and
 * encode throws instead while the shared failEncoding flag is set. Closing the window takes the
 * tool off the plug-in host.
 */
#pragma once
// A tool kind the tests register as a built-in kind, so that they can write
// projects holding windows whose class a later run does not know (the test
// renames the class inside the file) or whose archive cannot be written.

#include "Archivable.h"
#include "ArchiveError.h"
#include "KeyedArchiver.h"
#include "KeyedUnarchiver.h"
#include "ZEVOApplicationDelegate.h"
#include "ZEVOPlugIn.h"
#include "ZEVOPlugInHost.h"

#include <QCloseEvent>
#include <QWidget>

inline constexpr const char* kGhostKind = "Ghost Tool";
// As written; a test replaces it in the file by a name nobody registered.
inline constexpr const char* kGhostClass = "ShellGhostToolA1";
// As long as kGhostClass, 16 characters, so swapping one for the other inside a file moves no
// bytes and leaves stored lengths right.
inline constexpr const char* kUnknownClass = "ShellGhostToolB2";

class GhostTool : public QWidget, public ZEVOPlugIn, public tsl::Archivable {
public:
    // Shared by all ghosts and not reset here: a test that sets it must clear it, or later saves
    // in the same process fail too.
    static inline bool failEncoding = false;

    explicit GhostTool(const std::string& name = {}) : name_(name) { setWindowFlag(Qt::Window); }
    // Starts with an empty name; decode fills it in.
    explicit GhostTool(tsl::DecodeTag) : GhostTool() {}

    std::string plugInPreferredName() const override { return kGhostKind; }
    std::string moduleName() const override { return name_; }
    void setModuleName(const std::string& name) override { name_ = name; }
    bool isLiveTool() const override { return false; }
    bool isModuleHidden() const override { return false; }
    void setModuleHidden(bool) override {}
    void showWindow(QObject*) override { show(); }
    // Goes through closeEvent, so closing from code and closing by the user both deregister the
    // tool.
    void closeModule(QObject*) override { close(); }
    bool supportsDataExport() const override { return false; }
    bool supportsDataCapture() const override { return false; }
    bool hasSavePanelAccessoryView() const override { return false; }
    unsigned numberOfCapturedDataStores() const override { return 0; }
    OVRAElement* capturedDataStoreAtIndex(unsigned) const override { return nullptr; }
    long isDataSourceInUse(const OVRAElement*) const override { return 0; }
    void updateDataSourceSelectionWithItem(OVRAElement*) override {}
    void synchWithPreferences() override {}

    std::string archiveClassName() const override { return kGhostClass; }
    void encode(tsl::KeyedArchiver& archiver) const override
    {
        // Thrown before anything is written, so a failing ghost leaves no name key in the
        // archiver.
        if (failEncoding)
            throw tsl::ArchiveError("the ghost cannot be written");
        archiver.encodeString("GhostNameKey", name_);
    }
    void decode(tsl::KeyedUnarchiver& unarchiver) override { name_ = unarchiver.decodeString("GhostNameKey"); }

protected:
    void closeEvent(QCloseEvent* event) override
    {
        event->accept();
        // Without a shared host the window just closes. Removal comes last, and no member is
        // touched after it.
        if (ZEVOPlugInHost* host = ZEVOPlugInHost::shared())
            host->removeModule(this);
    }

private:
    std::string name_;
};

// Its answers repeat those of GhostTool; change them in both places.
class GhostToolClass : public ZEVOPlugInClass {
public:
    std::string plugInPreferredName() const override { return kGhostKind; }
    bool isLiveTool() const override { return false; }
    bool supportsDataExport() const override { return false; }
    bool supportsDataCapture() const override { return false; }
    bool hasSavePanelAccessoryView() const override { return false; }
    bool hasPreferencesPane() const override { return false; }
    ZVOPreferencesPane* preferencesPane() override { return nullptr; }
    std::unique_ptr<ZEVOPlugIn> initWithWindowName(const std::string& name) override
    {
        return std::make_unique<GhostTool>(name);
    }
};

// The usual built-in kinds, then the ghost kind.
inline void addGhostKind(ZEVOLaunchOptions& options)
{
    // Copied before the member is replaced: the new function calls the old list, and would call
    // itself if it read the member.
    auto usual = options.builtInTools;
    options.builtInTools = [usual] {
        std::vector<ZEVOBuiltInTool> tools = usual();
        // Built anew on each call, because the list hands over ownership of the class object.
        tools.push_back({std::make_unique<GhostToolClass>(), kGhostKind, {}});
        return tools;
    };
}
