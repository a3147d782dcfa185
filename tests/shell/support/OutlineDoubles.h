/*
 * Models tools and their channels in memory and writes selected requests into string lists that a
 * test can compare. An OutlineKind creates OutlineTools; a tool owns its OutlineChannels, and each
 * channel refers back to its tool so that destroying captured data can erase it from the tool's
 * list. RecordingOutlineHost acts on no tool: it logs the outline's requests and answers its
 * questions from allowAdding and running, which the test sets.
 */
#pragma once
// Tool kinds, tools and data channels for the project outline's tests and
// benchmark, and a host that records what the outline asked of it.

#include "UnfedDataChannel.h"
#include "ZEVOPlugIn.h"
#include "ZEVOProjectOutlineHost.h"
#include "ZVOLiveModuleCore.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace tsl::test {

// Declared ahead because a channel refers to its tool while the tool's list holds channels.
class OutlineTool;

// Keeps a plain reference to its tool, so the tool must outlive the channel and also any copy made
// by captureCopy.
class OutlineChannel : public UnfedDataChannel {
public:
    OutlineChannel(OutlineTool& tool, std::string label, bool live) : tool_(tool), label_(std::move(label)), live_(live)
    {
    }
    double channelPeriod() const override { return 1.0 / 48000.0; }
    double channelSampleRate() const override { return 48000.0; }
    void destroy() override {}
    // Defined below OutlineTool, since it needs the complete class.
    inline void destroyCapturedData() override;
    bool isLive() const override { return live_; }
    std::string label() const override { return label_; }
    void setLabel(const std::string& label) override { label_ = label; }
    // Writes nothing and reports failure whatever the path.
    bool writeDataToFile(const std::string&) override { return false; }
    // The copy keeps the label but is not live, even when taken from a live channel. The caller
    // owns it and it does not join the tool's list, so calling destroyCapturedData on it removes
    // nothing.
    std::unique_ptr<ZVODataChannelCore> captureCopy() const override
    {
        return std::make_unique<OutlineChannel>(tool_, label_, false);
    }

private:
    OutlineTool& tool_;
    std::string label_;
    bool live_;
};

// A live tool (running, armed, channels) or, with live false, a viewer that
// neither runs nor captures but exports.
class OutlineTool : public QObject, public ZEVOPlugIn, public ZVOLiveModuleCore {
public:
    OutlineTool(std::string kind, std::string name, bool live)
        : kind_(std::move(kind)),
          name_(std::move(name)),
          live_(live)
    {
    }

    std::string plugInPreferredName() const override { return kind_; }
    std::string moduleName() const override { return name_; }
    void setModuleName(const std::string& name) override { name_ = name; }
    bool isLiveTool() const override { return live_; }
    bool isModuleHidden() const override { return hidden; }
    void setModuleHidden(bool h) override { hidden = h; }
    void showWindow(QObject*) override {}
    // Only records the request; the tool stays alive and keeps its state.
    void closeModule(QObject*) override { calls << QStringLiteral("closeModule"); }
    bool supportsDataExport() const override { return true; }
    bool supportsDataCapture() const override { return live_; }
    bool hasSavePanelAccessoryView() const override { return false; }
    // Stays 0 after a capture too: captures show up as data channels instead.
    unsigned numberOfCapturedDataStores() const override { return 0; }
    OVRAElement* capturedDataStoreAtIndex(unsigned) const override { return nullptr; }
    long isDataSourceInUse(const OVRAElement*) const override { return 0; }
    void updateDataSourceSelectionWithItem(OVRAElement*) override {}
    void synchWithPreferences() override {}

    bool isArmed() const override { return armed; }
    void setIsArmed(bool a) override { armed = a; }
    bool toolIsRunning() const override { return running; }
    // Leaves no entry in calls, unlike stopTool; a test sees a start in the running flag.
    void startTool() override { running = true; }
    void stopTool() override
    {
        running = false;
        calls << QStringLiteral("stopTool");
    }
    void toggleAnalyzer(QObject* sender) override
    {
        running = !running;
        // The sender's "text" property tells which control asked: a sender with the text "Stop"
        // gives "toggleAnalyzer:Stop". A null sender, or one without that property, gives
        // "toggleAnalyzer:".
        calls << QStringLiteral("toggleAnalyzer:") + (sender ? sender->property("text").toString() : QString());
    }
    ZEVODeviceChannelSetup* selectedDevice() override { return nullptr; }
    void captureCurrentData(QObject*) override
    {
        // Appended at the end, so with one channel present the capture gets index 1. Repeated
        // captures share the same label and differ only by address.
        channels.push_back(std::make_unique<OutlineChannel>(*this, "Capture", false));
    }
    unsigned dataChannelCount() const override { return unsigned(channels.size()); }
    // The tool keeps ownership, and an index past the end answers null.
    ZVODataChannelCore* dataChannelAtIndex(unsigned index) const override
    {
        return index < channels.size() ? channels[index].get() : nullptr;
    }
    void devicePropertiesChanged() override {}
    void deviceParametersChanged() override {}
    void refreshModuleWindowPosition() override {}

    void addChannel(const std::string& label, bool live)
    {
        channels.push_back(std::make_unique<OutlineChannel>(*this, label, live));
    }
    // Matches by address, not by label. The channel is destroyed here, so the caller's pointer is
    // dead afterwards and later channels move down one index. A channel that is not in the list
    // changes nothing.
    void removeChannel(const ZVODataChannelCore* channel)
    {
        std::erase_if(channels, [channel](const auto& c) { return c.get() == channel; });
    }

    bool hidden = false;
    // A new tool is armed but stopped.
    bool armed = true;
    bool running = false;
    QStringList calls;
    std::vector<std::unique_ptr<OutlineChannel>> channels;

private:
    std::string kind_;
    std::string name_;
    bool live_;
};

// The call deletes this very channel, so nothing may use its members after it.
inline void OutlineChannel::destroyCapturedData() { tool_.removeChannel(this); }

class OutlineKind : public ZEVOPlugInClass {
public:
    OutlineKind(std::string name, bool live) : name_(std::move(name)), live_(live) {}
    std::string plugInPreferredName() const override { return name_; }
    bool isLiveTool() const override { return live_; }
    bool supportsDataExport() const override { return true; }
    bool supportsDataCapture() const override { return live_; }
    bool hasSavePanelAccessoryView() const override { return false; }
    bool hasPreferencesPane() const override { return false; }
    ZVOPreferencesPane* preferencesPane() override { return nullptr; }
    std::unique_ptr<ZEVOPlugIn> initWithWindowName(const std::string& name) override
    {
        // Kind first, then window name: both are strings, so a swap would compile unnoticed.
        return std::make_unique<OutlineTool>(name_, name, live_);
    }

private:
    std::string name_;
    bool live_;
};

// Each request becomes one entry in calls, in the order made, and has no other effect: newTool
// creates no tool and startTools leaves running as it was.
class RecordingOutlineHost : public ZEVOProjectOutlineHost {
public:
    // The same answer for every kind.
    bool shouldAddToolsWithPlugInName(const std::string&) const override { return allowAdding; }
    void newTool(const std::string& kind) override { log("newTool", kind); }
    // The flag picks the word: hiding kind "A" logs "hide:A", showing it logs "show:A".
    void hideModules(bool hide, const std::string& kind) override { log(hide ? "hide" : "show", kind); }
    bool noToolsRunningWithPlugInName(const std::string& kind) const override
    {
        // True when the kind is absent from running, so an empty list means that nothing runs.
        return std::find(running.begin(), running.end(), kind) == running.end();
    }
    void startTools(bool start, const std::string& kind) override { log(start ? "startTools" : "stopTools", kind); }
    void notifyOfModuleStart(ZEVOPlugIn*) override { log("notifyOfModuleStart"); }
    void notifyOfModuleArm(ZEVOPlugIn*) override { log("notifyOfModuleArm"); }
    void notifyOfCapturedDataRemoval(OVRAElement*) override { log("notifyOfCapturedDataRemoval"); }
    void notifyOfDeviceParametersChange() override { log("notifyOfDeviceParametersChange"); }
    void refreshProjectOutlineView() override { log("refresh"); }
    void captureDataInModulesWithName(const std::string& kind) override { log("captureKind", kind); }
    void exportDataFromModulesWithName(const std::string& kind) override { log("exportKind", kind); }
    // Reads the name at once, so the module must not be null; the same holds for the channel
    // below.
    void exportDataFromModule(ZEVOPlugIn* module) override { log("exportTool", module->moduleName()); }
    void exportDataFromChannel(ZVODataChannelCore* channel) override { log("exportChannel", channel->label()); }
    void saveProject(QObject*) override { log("saveProject"); }
    void setProjectNeedsSave(bool needsSave) override { log(needsSave ? "needsSave" : "saved"); }

    // Compares whole entries: after newTool("A"), "newTool:A" counts 1 and "newTool" counts 0.
    int count(const QString& call) const { return int(calls.count(call)); }

    bool allowAdding = true;
    // Names of kinds, not of single tools; filled by the test.
    std::vector<std::string> running;
    QStringList calls;

private:
    void log(const char* call, const std::string& what = {})
    {
        // An empty detail drops the colon as well, so newTool("") is logged as plain "newTool".
        calls << (what.empty() ? QString::fromLatin1(call)
                               : QString::fromLatin1(call) + ":" + QString::fromStdString(what));
    }
};

} // namespace tsl::test
