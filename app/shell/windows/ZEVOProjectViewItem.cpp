/*
 * Answers for one tool kind by its index in the registry, asking again on each call for the class
 * and the open windows.
 */
#include "ZEVOProjectViewItem.h"

#include "ZEVOToolRegistry.h"

// The registry is held by reference and must outlive the item; names and icon are copies taken
// here.
ZEVOProjectViewItem::ZEVOProjectViewItem(const ZEVOToolRegistry& registry, std::size_t kindIndex)
    : registry_(registry),
      kindIndex_(kindIndex),
      name_(registry.kind(kindIndex).name),
      bundleName_(registry.kind(kindIndex).bundleName),
      icon_(registry.kind(kindIndex).icon)
{
}

ZEVOPlugInClass* ZEVOProjectViewItem::plugInClass() const { return registry_.kind(kindIndex_).principalClass; }

const std::vector<ZEVOPlugIn*>& ZEVOProjectViewItem::instances() const { return registry_.kind(kindIndex_).modules; }

std::size_t ZEVOProjectViewItem::count() const { return instances().size(); }

ZEVOPlugIn* ZEVOProjectViewItem::objectAtIndex(std::size_t index) const
{
    return index < count() ? instances()[index] : nullptr;
}
