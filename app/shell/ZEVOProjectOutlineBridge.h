/*
 * Adapts the application delegate to the interface the outline calls, so that outline code needs
 * only ZEVOProjectOutlineHost and not the delegate's type.
 */
#pragma once
// The project outline's commands answered by the application delegate.

#include "ZEVOProjectOutlineHost.h"

class ZEVOApplicationDelegate;

class ZEVOProjectOutlineBridge : public ZEVOProjectOutlineHost {
public:
    // Only binds the reference and calls nothing on the delegate, so the bridge can be made while
    // the delegate is still being set up.
    explicit ZEVOProjectOutlineBridge(ZEVOApplicationDelegate& delegate) : delegate_(delegate) {}

    bool shouldAddToolsWithPlugInName(const std::string& kind) const override;
    void newTool(const std::string& kind) override;
    void hideModules(bool hide, const std::string& kind) override;
    bool noToolsRunningWithPlugInName(const std::string& kind) const override;
    void startTools(bool start, const std::string& kind) override;
    void notifyOfModuleStart(ZEVOPlugIn* module) override;
    void notifyOfModuleArm(ZEVOPlugIn* module) override;
    void notifyOfCapturedDataRemoval(OVRAElement* capturedData) override;
    void notifyOfDeviceParametersChange() override;
    void refreshProjectOutlineView() override;
    void captureDataInModulesWithName(const std::string& kind) override;
    void exportDataFromModulesWithName(const std::string& kind) override;
    void exportDataFromModule(ZEVOPlugIn* module) override;
    void exportDataFromChannel(ZVODataChannelCore* channel) override;
    void saveProject(QObject* sender) override;
    void setProjectNeedsSave(bool needsSave) override;

private:
    // Not owned: the delegate must outlive the bridge. Being a reference, it can't be reseated,
    // which also rules out assigning one bridge to another.
    ZEVOApplicationDelegate& delegate_;
};
