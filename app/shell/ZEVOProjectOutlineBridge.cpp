/*
 * Passes the outline's commands on to the application delegate and hands back its answers
 * unchanged. Most calls go to the delegate's method of the same name. Capturing by name, exporting
 * by name and exporting a channel go one step further, to the object returned by dataExport().
 * Nothing is cached here, so each query reflects what the delegate answers at that moment.
 */
#include "ZEVOProjectOutlineBridge.h"

#include "ZEVOApplicationDelegate.h"
#include "ZEVODataExport.h"

bool ZEVOProjectOutlineBridge::shouldAddToolsWithPlugInName(const std::string& kind) const
{
    return delegate_.shouldAddToolsWithPlugInName(kind);
}

void ZEVOProjectOutlineBridge::newTool(const std::string& kind) { delegate_.newTool(kind); }

void ZEVOProjectOutlineBridge::hideModules(bool hide, const std::string& kind) { delegate_.hideModules(hide, kind); }

bool ZEVOProjectOutlineBridge::noToolsRunningWithPlugInName(const std::string& kind) const
{
    return delegate_.noToolsRunningWithPlugInName(kind);
}

void ZEVOProjectOutlineBridge::startTools(bool start, const std::string& kind) { delegate_.startTools(start, kind); }

void ZEVOProjectOutlineBridge::notifyOfModuleStart(ZEVOPlugIn* module) { delegate_.notifyOfModuleStart(module); }

void ZEVOProjectOutlineBridge::notifyOfModuleArm(ZEVOPlugIn* module) { delegate_.notifyOfModuleArm(module); }

void ZEVOProjectOutlineBridge::notifyOfCapturedDataRemoval(OVRAElement* capturedData)
{
    delegate_.notifyOfCapturedDataRemoval(capturedData);
}

void ZEVOProjectOutlineBridge::notifyOfDeviceParametersChange() { delegate_.notifyOfDeviceParametersChange(); }

void ZEVOProjectOutlineBridge::refreshProjectOutlineView() { delegate_.refreshProjectOutlineView(); }

// The data export object is fetched from the delegate on each call and not kept, so the bridge
// holds no second reference that could go stale.
void ZEVOProjectOutlineBridge::captureDataInModulesWithName(const std::string& kind)
{
    delegate_.dataExport().captureDataInModulesWithName(kind);
}

void ZEVOProjectOutlineBridge::exportDataFromModulesWithName(const std::string& kind)
{
    delegate_.dataExport().exportDataFromModulesWithName(kind);
}

// Unlike the exports by name and by channel, this one goes through the delegate itself and not
// through dataExport().
void ZEVOProjectOutlineBridge::exportDataFromModule(ZEVOPlugIn* module) { delegate_.exportDataFromModule(module); }

void ZEVOProjectOutlineBridge::exportDataFromChannel(ZVODataChannelCore* channel)
{
    delegate_.dataExport().exportDataFromChannel(channel);
}

void ZEVOProjectOutlineBridge::saveProject(QObject* sender) { delegate_.saveProject(sender); }

void ZEVOProjectOutlineBridge::setProjectNeedsSave(bool needsSave) { delegate_.setProjectNeedsSave(needsSave); }
