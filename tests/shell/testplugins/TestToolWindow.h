#pragma once
// A tool window for the shell's tests, built into the test plug-ins. Tests
// steer it through its Qt properties (the test program does not link the
// plug-in's classes): "armed", "running", "deviceUID", "setting", the
// labels of its data channels "channelLabels" (each writes a one-line text
// file, or fails while "failWrites" is set) and the log "calls" of what the
// application asked of it. A window that is not live exports itself: one
// file "viewer.txt" into the folder it is given.

#include "Archivable.h"
#include "UnfedDataChannel.h"
#include "ZEVOPlugIn.h"
#include "ZVOLiveModuleCore.h"

#include <QStringList>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

// A data channel that writes its label and the file's own name.
class TestDataChannel : public UnfedDataChannel {
public:
    TestDataChannel(std::string label, const bool& failWrites) : label_(std::move(label)), failWrites_(failWrites) {}
    double channelPeriod() const override { return 1.0 / 48000.0; }
    double channelSampleRate() const override { return 48000.0; }
    void destroy() override {}
    void destroyCapturedData() override {}
    bool isLive() const override { return true; }
    std::string label() const override { return label_; }
    void setLabel(const std::string& label) override { label_ = label; }
    bool writeDataToFile(const std::string& path) override;
    std::unique_ptr<ZVODataChannelCore> captureCopy() const override
    {
        return std::make_unique<TestDataChannel>(label_, failWrites_);
    }

private:
    std::string label_;
    const bool& failWrites_;
};

class TestToolWindow : public QWidget,
                       public ZEVOPlugIn,
                       public ZVOLiveModuleCore,
                       public ZEVOProjectOutlineClient,
                       public ZEVOCapturedDataClient,
                       public ZEVOScriptingContainment,
                       public ZEVOPlugInDataExport,
                       public tsl::Archivable {
    Q_OBJECT
    Q_PROPERTY(bool armed MEMBER armed_)
    Q_PROPERTY(bool running MEMBER running_)
    Q_PROPERTY(QString deviceUID MEMBER deviceUID_)
    Q_PROPERTY(int setting MEMBER setting_)
    Q_PROPERTY(QStringList calls MEMBER calls_)
    Q_PROPERTY(bool hasContainer MEMBER hasContainer_)
    Q_PROPERTY(QStringList channelLabels READ channelLabels WRITE setChannelLabels)
    Q_PROPERTY(bool failWrites MEMBER failWrites_)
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
    bool supportsDataExport() const override { return !kind_.live; }
    bool supportsDataCapture() const override { return kind_.live; }
    bool hasSavePanelAccessoryView() const override { return false; }
    unsigned numberOfCapturedDataStores() const override { return 0; }
    OVRAElement* capturedDataStoreAtIndex(unsigned) const override { return nullptr; }
    long isDataSourceInUse(const OVRAElement*) const override { return 0; }
    void updateDataSourceSelectionWithItem(OVRAElement*) override {}
    void synchWithPreferences() override { log("synchWithPreferences"); }

    bool isArmed() const override { return armed_; }
    void setIsArmed(bool armed) override { armed_ = armed; }
    void toggleAnalyzer(QObject*) override { running_ ? stopTool() : startTool(); }
    bool toolIsRunning() const override { return running_; }
    void startTool() override;
    void stopTool() override;
    ZEVODeviceChannelSetup* selectedDevice() override;
    void captureCurrentData(QObject*) override { log("captureCurrentData"); }
    unsigned dataChannelCount() const override { return static_cast<unsigned>(channels_.size()); }
    ZVODataChannelCore* dataChannelAtIndex(unsigned index) const override
    {
        return index < channels_.size() ? channels_[index].get() : nullptr;
    }
    QStringList channelLabels() const;
    void setChannelLabels(const QStringList& labels);

    void exportData(QObject*) override {}
    void setSavePanel(QFileDialog*) override {}
    bool exportDataToFile(const std::string&) override { return false; }
    bool exportDataToDirectory(const std::string& path) override;
    QWidget* savePanelAccessoryView() override { return nullptr; }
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
    bool failWrites_ = false;
    std::vector<std::unique_ptr<TestDataChannel>> channels_;
};

// The plug-in's principal class for one kind of test window.
template <class Window> class TestToolClass : public ZEVOPlugInClass {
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
