#pragma once
// The tool contract: what the application asks of every tool kind and of
// every tool window, built in or loaded from a plug-in.
//
// A tool kind is a ZEVOPlugInClass, the kind's "principal class": a plug-in
// exports one as its Qt plug-in root object (see the end of this file). Its
// windows are ZEVOPlugIn objects, normally QWidget subclasses that also
// answer the small optional interfaces below when they support what those
// offer; the application asks for them with dynamic_cast before each use.
// Live tools also answer ZVOLiveModuleCore.
//
// Archiving: every tool window is also a tsl::Archivable whose class is
// registered with tsl::ArchiveClassRegistry under its archiveClassName() (a
// plug-in does so from a static initialiser), so that a project file can
// hold it and recreate it. A window decoded from a project must not look its
// devices up while it decodes: the project's devices are rebound to the
// hardware after all of the project is read, and the window resolves its
// device by unique identifier when it is first shown.
//
// Everything here runs on the main thread.

#include <QtPlugin>

#include <memory>
#include <string>

class OVRAElement;
class QFileDialog;
class QObject;
class QWidget;
class ZVOPreferencesPane;

namespace tsl {
class ScriptableObject;
}

// One tool window.
class ZEVOPlugIn {
public:
    virtual ~ZEVOPlugIn() = default;

    // The kind's name, as its class answers it.
    virtual std::string plugInPreferredName() const = 0;
    // The window's own name: shown in the project outline, used as its
    // export folder name.
    virtual std::string moduleName() const = 0;
    virtual void setModuleName(const std::string& name) = 0;
    virtual bool isLiveTool() const = 0;

    // A hidden window stays in the project but is off the screen.
    virtual bool isModuleHidden() const = 0;
    virtual void setModuleHidden(bool hidden) = 0;
    // Puts the window on the screen and in front.
    virtual void showWindow(QObject* sender) = 0;
    // Closes the window. With the application delegate as sender it closes
    // at once without asking; otherwise it may ask the user first. A window
    // that closes tells ZEVOPlugInHost::removeModule() with itself.
    virtual void closeModule(QObject* sender) = 0;

    virtual bool supportsDataExport() const = 0;
    virtual bool supportsDataCapture() const = 0;
    virtual bool hasSavePanelAccessoryView() const = 0;

    // The captured data sets the window holds; nullptr out of range.
    virtual unsigned numberOfCapturedDataStores() const = 0;
    virtual OVRAElement* capturedDataStoreAtIndex(unsigned index) const = 0;

    // Whether (and how) the window uses a device channel or captured channel
    // as a source: 0 not at all.
    virtual long isDataSourceInUse(const OVRAElement* item) const = 0;
    // The user ticked or unticked the item as a source; nullptr is ignored.
    virtual void updateDataSourceSelectionWithItem(OVRAElement* item) = 0;

    // Re-read the kind's user defaults.
    virtual void synchWithPreferences() = 0;
};

// One tool kind. The registry asks plugInPreferredName(), then
// hasPreferencesPane() and, when true, preferencesPane() once at launch.
class ZEVOPlugInClass {
public:
    virtual ~ZEVOPlugInClass() = default;

    // The kind's name and the registry's key for it; empty to go by the
    // plug-in file's name.
    virtual std::string plugInPreferredName() const = 0;
    virtual bool isLiveTool() const = 0;
    virtual bool supportsDataExport() const = 0;
    virtual bool supportsDataCapture() const = 0;
    virtual bool hasSavePanelAccessoryView() const = 0;
    virtual bool hasPreferencesPane() const = 0;
    // The kind's page of the preferences window, owned by the kind; making it
    // registers the kind's user defaults.
    virtual ZVOPreferencesPane* preferencesPane() = 0;

    // A new window with that name, not yet shown.
    virtual std::unique_ptr<ZEVOPlugIn> initWithWindowName(const std::string& name) = 0;
};

// Optional: a window that exports its data itself.
class ZEVOPlugInDataExport {
public:
    virtual ~ZEVOPlugInDataExport() = default;
    // The window's own export command.
    virtual void exportData(QObject* sender) = 0;
    // The panel the application opened with the window's accessory view.
    virtual void setSavePanel(QFileDialog* panel) = 0;
    virtual bool exportDataToFile(const std::string& path) = 0;
    // Into a folder the application made for the window.
    virtual bool exportDataToDirectory(const std::string& path) = 0;
    virtual QWidget* savePanelAccessoryView() = 0;
};

// Optional: the project outline changed.
class ZEVOProjectOutlineClient {
public:
    virtual ~ZEVOProjectOutlineClient() = default;
    virtual void projectOutlineChanged() = 0;
};

// Optional: captured data somewhere in the project was deleted.
class ZEVOCapturedDataClient {
public:
    virtual ~ZEVOCapturedDataClient() = default;
    virtual void capturedDataWasRemoved(OVRAElement* capturedData) = 0;
};

// Optional: redraw on request.
class ZEVODisplayClient {
public:
    virtual ~ZEVODisplayClient() = default;
    virtual void updateDisplay(QObject* sender) = 0;
};

// Optional: the window's place in the scripting object model (a container,
// nullptr for the application root, and the element key that lists it).
class ZEVOScriptingContainment {
public:
    virtual ~ZEVOScriptingContainment() = default;
    virtual void setContainer(tsl::ScriptableObject* container, const std::string& property) = 0;
};

// A tool plug-in is a Qt plug-in (a .so named after its kind, found in the
// application's plug-in folders) whose root object implements
// ZEVOPlugInClass:
//
//   class MyTool : public QObject, public ZEVOPlugInClass {
//       Q_OBJECT
//       Q_PLUGIN_METADATA(IID ZEVOPlugInClass_iid FILE "MyTool.json")
//       Q_INTERFACES(ZEVOPlugInClass)
//       ...
//   };
//
// Its JSON metadata may give the toolbar label under "TeSlToolShortName",
// and under "TeSlToolKind" and "TeSlToolScriptKey" the kind's name (as its
// class answers plugInPreferredName()) and the application's script element
// key that lists the kind's windows ("FFTAnalyzers"); its icon is the Qt
// resource ":/images/<file name>ToolIcon".
#define ZEVOPlugInClass_iid "org.tessaline.ZEVOPlugInClass/1"
Q_DECLARE_INTERFACE(ZEVOPlugInClass, ZEVOPlugInClass_iid)

inline constexpr const char* ZEVOToolShortNameKey = "TeSlToolShortName";
inline constexpr const char* ZEVOToolKindKey = "TeSlToolKind";
inline constexpr const char* ZEVOToolScriptKeyKey = "TeSlToolScriptKey";
