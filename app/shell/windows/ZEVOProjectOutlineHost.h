#pragma once
// What the project outline asks of the application: the tool and project
// commands its action cells run. The application delegate answers them;
// tests put a recording double in its place. Kinds go by their registry
// name. Main thread.

#include <string>

class OVRAElement;
class QObject;
class ZEVOPlugIn;
class ZVODataChannelCore;

class ZEVOProjectOutlineHost {
public:
    virtual ~ZEVOProjectOutlineHost() = default;

    virtual bool shouldAddToolsWithPlugInName(const std::string& kind) const = 0;
    virtual void newTool(const std::string& kind) = 0;
    virtual void hideModules(bool hide, const std::string& kind) = 0;
    virtual bool noToolsRunningWithPlugInName(const std::string& kind) const = 0;
    virtual void startTools(bool start, const std::string& kind) = 0;
    virtual void notifyOfModuleStart(ZEVOPlugIn* module) = 0;
    virtual void notifyOfModuleArm(ZEVOPlugIn* module) = 0;
    virtual void notifyOfCapturedDataRemoval(OVRAElement* capturedData) = 0;
    virtual void notifyOfDeviceParametersChange() = 0;
    virtual void refreshProjectOutlineView() = 0;
    virtual void captureDataInModulesWithName(const std::string& kind) = 0;
    virtual void exportDataFromModulesWithName(const std::string& kind) = 0;
    virtual void exportDataFromModule(ZEVOPlugIn* module) = 0;
    virtual void exportDataFromChannel(ZVODataChannelCore* channel) = 0;
    virtual void saveProject(QObject* sender) = 0;
    virtual void setProjectNeedsSave(bool needsSave) = 0;
};
