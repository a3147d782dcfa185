/*
 * Wraps one kind's windows as a single archivable object: the constructor gathers borrowed
 * pointers for encode() to write, while decode() fills an owned list that takeModules() hands
 * over.
 */
#include "ZEVOToolInstanceList.h"

#include "ArchiveClassRegistry.h"
#include "ArchiveError.h"
#include "KeyedArchiver.h"
#include "KeyedUnarchiver.h"
#include "ZEVOPlugIn.h"

namespace {

const tsl::ArchiveClassRegistration<ZEVOToolInstanceList> registration("ZEVOToolInstanceList");

constexpr const char* kModulesKey = "ZEVOToolInstancesKey";

} // namespace

ZEVOToolInstanceList::ZEVOToolInstanceList(const std::vector<ZEVOPlugIn*>& modules)
{
    for (ZEVOPlugIn* module : modules) {
        // A module that is not also Archivable fails the whole list, so a save cannot silently
        // drop a window.
        const auto* archivable = dynamic_cast<const tsl::Archivable*>(module);
        if (!archivable)
            throw tsl::ArchiveError("the tool window \"" + module->moduleName() + "\" cannot be saved");
        modules_.push_back(archivable);
    }
}

std::string ZEVOToolInstanceList::archiveClassName() const { return "ZEVOToolInstanceList"; }

void ZEVOToolInstanceList::encode(tsl::KeyedArchiver& archiver) const
{
    archiver.encodeObjectList(kModulesKey, modules_);
}

void ZEVOToolInstanceList::decode(tsl::KeyedUnarchiver& unarchiver)
{
    try {
        // Only tsl::ArchiveError is absorbed here; another exception would leave decode().
        decoded_ = unarchiver.decodeOwnedObjectArray<ZEVOPlugIn>(kModulesKey);
    } catch (const tsl::ArchiveError& e) {
        decoded_.clear();
        error_ = e.what();
    }
}
