#pragma once
// The window base of a tool built into the application that takes no live
// input. It answers the tool contract with neutral answers (not live, no
// export, no capture, no sources), and gives a subclass what every such
// window shares: its names (the window's own, shown as its title, and the
// kind's), its scripting identity (a process-unique identifier, container
// and container key, the object specifier built from them), the archive of
// title, frame and hidden state, hiding and closing on the application's
// request, and printing, copying and grabbing of its display, a ZEVOPlotView
// the subclass sets with setPlotView().
//
// A new window is "Untitled n", a decoded one "Restored n" when its archive
// names none; the counters are the class's own. Main thread only.

#include "Archivable.h"
#include "ScriptProperties.h"
#include "ScriptableObject.h"
#include "ZEVODisplayCommands.h"
#include "ZEVODisplayExport.h"
#include "ZEVOPlotStyle.h"
#include "ZEVOPlugIn.h"

#include <QMainWindow>

#include <memory>
#include <string>

class ZEVODisplayImaging;
class ZEVOPlotView;

class ZEVOPlugInBase : public QMainWindow,
                       public ZEVOPlugIn,
                       public ZEVODisplayClient,
                       public ZEVOProjectOutlineClient,
                       public ZEVOScriptingContainment,
                       public ZEVODisplayImageExport,
                       public ZEVODisplayPrinting,
                       public ZEVODisplayCommands,
                       public ZEVOPlotViewOwner,
                       public tsl::ScriptableObject,
                       public tsl::ScriptPropertyOwner,
                       public tsl::Archivable {
    Q_OBJECT
public:
    static constexpr const char* kHostByteOrderKey = "ZEVOModuleHostByteOrderKey";
    static constexpr const char* kWindowTitleKey = "ZEVOModuleWindowTitleKey";
    static constexpr const char* kWindowFrameKey = "ZEVOModuleWindowFrameKey";
    static constexpr const char* kHiddenKey = "ZEVOModuleHiddenKey";
    static constexpr const char* kElementNameKey = "OVRA_Element_Name_Key";
    static constexpr const char* kElementUniqueIDKey = "OVRA_Element_Unique_ID_Key";
    static constexpr const char* kElementContainerPropertyKey = "OVRA_Element_Container_Property_Key";

    // "Plug In Base" for both names.
    ZEVOPlugInBase();
    explicit ZEVOPlugInBase(const std::string& windowName);
    explicit ZEVOPlugInBase(tsl::DecodeTag);
    ~ZEVOPlugInBase() override;

    // ZEVOPlugIn
    std::string plugInPreferredName() const override { return plugInPreferredName_; }
    std::string moduleName() const override { return moduleName_; }
    void setModuleName(const std::string& name) override;
    bool isLiveTool() const override { return false; }
    bool isModuleHidden() const override { return isModuleHidden_; }
    void setModuleHidden(bool hidden) override;
    void showWindow(QObject* sender) override;
    // The application closes the window at once; anyone else through the
    // window's own close check.
    void closeModule(QObject* sender) override;
    bool supportsDataExport() const override { return false; }
    bool supportsDataCapture() const override { return false; }
    bool hasSavePanelAccessoryView() const override { return false; }
    unsigned numberOfCapturedDataStores() const override { return 0; }
    OVRAElement* capturedDataStoreAtIndex(unsigned) const override { return nullptr; }
    long isDataSourceInUse(const OVRAElement*) const override { return 0; }
    void updateDataSourceSelectionWithItem(OVRAElement*) override {}
    void synchWithPreferences() override {}
    void setModuleShouldClose(bool close) { moduleShouldClose_ = close; }
    bool loadedFromFile() const { return loadedFromFile_; }

    // ZEVODisplayClient: redraws the plot.
    void updateDisplay(QObject* sender) override;
    // ZEVOProjectOutlineClient
    void projectOutlineChanged() override {}

    // Scripting identity. The element name is kept for the window's life;
    // the scripting name is the window's name, and a scripted rename
    // renames the window.
    static std::string calculateNewUniqueID();
    const std::string& uniqueID() const { return uniqueID_; }
    void setUniqueID(const std::string& id) { uniqueID_ = id; }
    const std::string& elementName() const { return name_; }
    std::string name() const { return moduleName_; }
    void setName(const std::string& name);
    tsl::ScriptableObject* container() const { return container_; }
    const std::string& containerProperty() const { return containerProperty_; }
    // Subclasses choose their container key here.
    virtual void setContainer(tsl::ScriptableObject* container);
    void setContainer(tsl::ScriptableObject* container, const std::string& property) override;
    std::string scriptingClassName() const override { return "pluginWindow"; }
    tsl::ObjectSpecifier objectSpecifier() const override;
    std::string scriptingName() const override { return name(); }
    std::string scriptingUniqueID() const override { return uniqueID_; }
    std::vector<tsl::ScriptableObject*> scriptingElements(const std::string& key) const override;
    const tsl::ScriptProperties& scriptProperties() const override { return scriptProperties_; }

    // The display given away.
    ZEVOPlotView* linePlotView() const { return plotView_; }
    ZEVOPlotViewStyle* plotView() override;
    bool copyDisplayToFile(const std::string& path) override;
    bool copyDisplayToClipboard(const std::string& type) override;
    bool printDisplay(bool showPrintDialog) override;
    void copy(QObject* sender) override;
    void printToolDisplay(QObject* sender) override;
    void runPageLayout(QObject* sender) override;

    // tsl::Archivable: the base's keys; a subclass writes its own after.
    void encode(tsl::KeyedArchiver& archiver) const override;
    void decode(tsl::KeyedUnarchiver& unarchiver) override;

protected:
    // The kind's name of this instance.
    void setPlugInPreferredName(const std::string& name) { plugInPreferredName_ = name; }
    void setPlotView(ZEVOPlotView* view);
    tsl::ScriptProperties& scriptPropertiesToExtend() { return scriptProperties_; }
    // The archived frame, until the subclass applies it (applyArchivedFrame).
    const std::string& windowFrameString() const { return windowFrameString_; }
    void applyArchivedFrame();
    // "x y width height" of the window's frame.
    std::string savedFrameString() const;
    void closeEvent(QCloseEvent* event) override;

private:
    void initialize();
    void buildScripting();

    std::string plugInPreferredName_;
    std::string moduleName_;
    bool isModuleHidden_ = false;
    bool moduleShouldClose_ = false;
    bool loadedFromFile_ = false;
    std::string windowFrameString_;
    ZEVOPlotView* plotView_ = nullptr;
    std::unique_ptr<ZEVODisplayImaging> imaging_;
    tsl::ScriptableObject* container_ = nullptr;
    std::string containerProperty_;
    std::string uniqueID_;
    std::string name_;
    tsl::ScriptProperties scriptProperties_;
};
