#pragma once
// A tool window for the shell's tests, built into the test plug-ins. Tests
// steer it through its Qt properties (the test program does not link the
// plug-in's classes): "armed", "running", "deviceUID", "setting" and the log
// "calls" of what the application asked of it.

#include "Archivable.h"
#include "ZEVOPlugIn.h"
#include "ZVOLiveModuleCore.h"

#include <QStringList>
#include <QWidget>

#include <string>

class TestToolWindow : public QWidget,
                       public ZEVOPlugIn,
                       public ZVOLiveModuleCore,
                       public ZEVOProjectOutlineClient,
                       public ZEVOCapturedDataClient,
                       public ZEVOScriptingContainment,
                       public tsl::Archivable {
    Q_OBJECT
    Q_PROPERTY(bool armed MEMBER armed_)
    Q_PROPERTY(bool running MEMBER running_)
    Q_PROPERTY(QString deviceUID MEMBER deviceUID_)
    Q_PROPERTY(int setting MEMBER setting_)
    Q_PROPERTY(QStringList calls MEMBER calls_)
    Q_PROPERTY(bool hasContainer MEMBER hasContainer_)
public:
    struct Kind {
        const char* name;
        const char* archiveClass;
        bool live;
    };

    TestToolWindow(const Kind& kind, const std::string& name);

    std::string plugInPreferredName() const override { return kind_.name; }
    std::string moduleName() const override { return name_; }
    void setModuleName(const std::string& name) override;
    bool isLiveTool() const override { return kind_.live; }
    bool isModuleHidden() const override { return hidden_; }
    void setModuleHidden(bool hidden) override;
    void showWindow(QObject* sender) override;
    void closeModule(QObject* sender) override;
    bool supportsDataExport() const override { return false; }
    bool supportsDataCapture() const override { return kind_.live; }
    bool hasSavePanelAccessoryView() const override { return false; }
    unsigned numberOfCapturedDataStores() const override { return 0; }
    OVRAElement* capturedDataStoreAtIndex(unsigned) const override { return nullptr; }
    long isDataSourceInUse(const OVRAElement*) const override { return 0; }
    void updateDataSourceSelectionWithItem(OVRAElement*) override {}
    void synchWithPreferences() override { log("synchWithPreferences"); }

    bool isArmed() const override { return armed_; }
    bool toolIsRunning() const override { return running_; }
    void startTool() override;
    void stopTool() override;
    ZEVODeviceChannelSetup* selectedDevice() override;
    void captureCurrentData(QObject*) override { log("captureCurrentData"); }
    unsigned dataChannelCount() const override { return 0; }
    ZVODataChannelCore* dataChannelAtIndex(unsigned) const override { return nullptr; }
    void devicePropertiesChanged() override { log("devicePropertiesChanged"); }
    void deviceParametersChanged() override { log("deviceParametersChanged"); }
    void refreshModuleWindowPosition() override { log("refreshModuleWindowPosition"); }

    void projectOutlineChanged() override { log("projectOutlineChanged"); }
    void capturedDataWasRemoved(OVRAElement*) override { log("capturedDataWasRemoved"); }
    void setContainer(tsl::ScriptableObject* container, const std::string&) override;

    std::string archiveClassName() const override { return kind_.archiveClass; }
    void encode(tsl::KeyedArchiver& archiver) const override;
    void decode(tsl::KeyedUnarchiver& unarchiver) override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void log(const char* call) { calls_ << QLatin1String(call); }

    Kind kind_;
    std::string name_;
    bool hidden_ = false;
    bool armed_ = true;
    bool running_ = false;
    bool hasContainer_ = false;
    QString deviceUID_;
    int setting_ = 0;
    QStringList calls_;
};

// The plug-in's principal class for one kind of test window.
template <class Window>
class TestToolClass : public ZEVOPlugInClass {
public:
    std::string plugInPreferredName() const override { return Window::kind.name; }
    bool isLiveTool() const override { return Window::kind.live; }
    bool supportsDataExport() const override { return false; }
    bool supportsDataCapture() const override { return Window::kind.live; }
    bool hasSavePanelAccessoryView() const override { return false; }
    bool hasPreferencesPane() const override { return false; }
    ZVOPreferencesPane* preferencesPane() override { return nullptr; }
    std::unique_ptr<ZEVOPlugIn> initWithWindowName(const std::string& name) override
    {
        return std::make_unique<Window>(name);
    }
};
