/*
 * Makes dosimeter windows under a given name, and registers their class with the archive during
 * static initialisation, so that a project can be decoded without a window made beforehand.
 */
#include "ZEVODosimeterToolClass.h"

#include "ArchiveClassRegistry.h"
#include "ZEVODosimeterWinController.h"

namespace {

// Projects name the window by this class name.
const tsl::ArchiveClassRegistration<ZEVODosimeterWinController>
    registration(ZEVODosimeterWinController::kArchiveClassName);

} // namespace

std::string ZEVODosimeterToolClass::plugInPreferredName() const { return ZEVODosimeterWinController::kPlugInName; }

std::unique_ptr<ZEVOPlugIn> ZEVODosimeterToolClass::initWithWindowName(const std::string& name)
{
    return std::make_unique<ZEVODosimeterWinController>(name);
}
