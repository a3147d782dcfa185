#pragma once
// Shared by the window tests and benchmarks: waits on the event loop, an
// application delegate that records what it is told and forwards device
// notices to the windows, an alert presenter that answers from a script, a
// trace view that counts what it is given, and a small tool window built on
// the base. No GoogleTest here: the tests' Qt application is in
// QtTestApplication.cpp.

#include "LoopbackOnlyProcess.h"
#include "ZEVODataChannel.h"
#include "ZEVODataViewWinController.h"
#include "ZEVODisplayExport.h"
#include "ZEVOPlugInHost.h"
#include "ZEVOProjectSaving.h"
#include "ZEVOTraceDisplay.h"
#include "ZEVOWindowAlertPresenter.h"
#include "ZVOMainWindowController.h"

#include <QAction>
#include <QCoreApplication>
#include <QWidget>

#include <array>
#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace tsl::test {

// Runs the event loop until pred holds or the time is up; answers pred().
bool waitFor(const std::function<bool()>& pred, std::chrono::milliseconds limit = std::chrono::seconds(10));
// Runs the event loop for a while.
void pump(std::chrono::milliseconds time);

class TestDelegate : public QObject, public ZEVOPlugInHost, public ZEVOProjectSaving {
public:
    TestDelegate() : previous_(setShared(this)) {}
    ~TestDelegate() override { setShared(previous_); }

    void add(ZEVODataViewWinController* window)
    {
        windows.push_back(window);
        plugIns.push_back(window);
    }
    void forget(const ZEVOPlugIn* module);
    int count(const std::string& call) const;

    std::vector<std::string> calls;
    std::vector<ZEVODataViewWinController*> windows;
    std::vector<ZEVOPlugIn*> plugIns;
    ZEVODeviceSetupWindowController* setupController = nullptr;
    bool projectNeedsSave = false;
    bool saveSucceeds = true;
    // The application's mode menu items, titled as the application's are.
    std::array<QAction, 4> modeItems {QAction("Select Data"), QAction("Pan Display"), QAction("Zoom Display"),
                                      QAction("3D Trackball")};

    ZEVODeviceSetupWindowController* getDeviceSetupWinController() override { return setupController; }
    void setProjectNeedsSave(bool needsSave) override
    {
        projectNeedsSave = needsSave;
        calls.push_back(needsSave ? "setProjectNeedsSave(true)" : "setProjectNeedsSave(false)");
    }
    std::string UIStringsFileName() const override { return "UIStrings"; }
    std::string projectName() const override { return "Window Test"; }
    void notifyModulesOfDevicePropertiesChange() override;
    void notifyModulesOfDeviceParametersChange() override;
    void notifyOfDeviceParametersChange() override { calls.push_back("notifyOfDeviceParametersChange"); }
    void refreshProjectOutlineView() override { calls.push_back("refreshProjectOutlineView"); }
    void exportDataFromModule(ZEVOPlugIn*) override { calls.push_back("exportDataFromModule"); }
    void saveProject(QObject*) override { calls.push_back("saveProject"); }
    void openPreferencesWindowWithDisplay() override { calls.push_back("openPreferencesWindowWithDisplay"); }
    void removeModule(ZEVOPlugIn* module) override;
    void notifyOfModuleStart(ZEVOPlugIn*) override { calls.push_back("notifyOfModuleStart"); }
    void notifyOfModuleArm(ZEVOPlugIn*) override { calls.push_back("notifyOfModuleArm"); }
    const std::vector<ZEVOPlugIn*>* modulesOfKind(const std::string&) override { return &plugIns; }
    QAction* mouseDataCursorMenuItem() override { return &modeItems[0]; }
    QAction* mousePanCursorMenuItem() override { return &modeItems[1]; }
    QAction* mouseZoomCursorMenuItem() override { return &modeItems[2]; }
    QAction* mouseTrackballCursorMenuItem() override { return &modeItems[3]; }

    // ZEVOProjectSaving
    bool saveProjectForClosingModule(QObject*) override
    {
        calls.push_back("saveProjectForClosingModule");
        return saveSucceeds;
    }

private:
    ZVOMainWindowController* previous_;
};

// Answers alerts and sheets in the order given; an alert without a scripted
// answer takes the last button. Sheets wait until answerSheet().
class ScriptedPresenter : public ZEVOWindowAlertPresenter {
public:
    ScriptedPresenter() : previous_(setShared(this)) {}
    ~ScriptedPresenter() override { setShared(previous_); }

    int runAlert(const ZEVOWindowAlert& alert) override;
    void beginSheet(const ZEVOWindowAlert& sheet, std::function<void(int)> done) override;
    void answerSheet(int button);

    std::deque<int> answers;
    std::vector<ZEVOWindowAlert> alerts;
    std::vector<ZEVOWindowAlert> sheets;

private:
    std::function<void(int)> pendingSheet_;
    ZEVOWindowAlertPresenter* previous_;
};

// A plot view that keeps the last values of each trace and counts its calls.
class RecordingTraceView : public QWidget, public ZEVOTraceDisplay {
public:
    std::uint32_t numberOfTraces() const override;
    void reduceNumberOfTracesTo(std::uint32_t n) override;
    void setYData(const float* y, const float* x, std::uint32_t index, std::uint32_t length,
                  std::uint32_t stride) override;
    void setNeedsDisplay(bool) override { displays.fetch_add(1); }
    void sendUpdateMessageToWindowController(ZEVODataViewWinController*) override { updateMessages.fetch_add(1); }

    std::vector<float> trace(std::uint32_t index) const;

    std::atomic<int> setYDataCalls {0};
    std::atomic<int> displays {0};
    std::atomic<int> updateMessages {0};

private:
    mutable std::mutex mutex_;
    std::vector<std::vector<float>> traces_;
};

// A time-domain channel whose export records the path and writes a small
// file there, so the window's export can be followed without the channel
// export of the data files.
class RecordingDataChannel : public ZEVODataChannel {
public:
    RecordingDataChannel(ZEVODataChannelClient* window, std::uint32_t index) : ZEVODataChannel(window, index) {}
    explicit RecordingDataChannel(tsl::DecodeTag tag) : ZEVODataChannel(tag) {}
    // A decoded channel belongs to the window that reads it.
    void adopt(ZEVODataChannelClient* window) { viewController_ = window; }

    bool writeDataToFile(const std::string& path) override;
    std::string archiveClassName() const override { return "RecordingDataChannel"; }

    static std::vector<std::string> writtenPaths;

protected:
    std::unique_ptr<ZEVODataChannel> makeChannelOfSameClass() const override
    {
        return std::make_unique<RecordingDataChannel>(viewController(), channelIndex());
    }
};

// The tool window of the tests: the base with a recording trace view and
// the standard toolbar and panels; its captured copies are archived under a
// key of its own.
class TestToolWindow : public ZEVODataViewWinController {
public:
    TestToolWindow();
    explicit TestToolWindow(const std::string& name);
    explicit TestToolWindow(tsl::DecodeTag tag);

    RecordingTraceView* view = nullptr;
    std::vector<std::string> displayFiles;
    std::vector<std::string> clipboardTypes;

    std::string archiveClassName() const override { return "TestToolWindow"; }
    void encode(tsl::KeyedArchiver& archiver) const override;
    void decode(tsl::KeyedUnarchiver& unarchiver) override;

    bool copyDisplayToFile(const std::string& path) override
    {
        displayFiles.push_back(path);
        return true;
    }
    bool copyDisplayToClipboard(const std::string& type) override
    {
        clipboardTypes.push_back(type);
        return true;
    }

    using ZEVODataViewWinController::setViewBorder;

protected:
    void awakeFromNib() override;
};

} // namespace tsl::test
