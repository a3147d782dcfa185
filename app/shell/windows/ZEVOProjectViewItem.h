#pragma once
// The project outline's row of one tool kind: its class, name and icon,
// and its open windows, read from the registry's own list each time so
// that the row follows every change of the kind. Main thread.

#include <QIcon>

#include <cstddef>
#include <string>
#include <vector>

class ZEVOPlugIn;
class ZEVOPlugInClass;
class ZEVOToolRegistry;

class ZEVOProjectViewItem {
public:
    ZEVOProjectViewItem(const ZEVOToolRegistry& registry, std::size_t kindIndex);

    bool isModuleArray() const { return true; }
    ZEVOPlugInClass* plugInClass() const;
    // The registry's key of the kind.
    const std::string& plugInName() const { return name_; }
    // The name the outline shows.
    const std::string& displayName() const { return bundleName_; }
    const QIcon& plugInIcon() const { return icon_; }
    std::size_t count() const;
    // nullptr past the end.
    ZEVOPlugIn* objectAtIndex(std::size_t index) const;
    const std::vector<ZEVOPlugIn*>& instances() const;

private:
    const ZEVOToolRegistry& registry_;
    std::size_t kindIndex_;
    std::string name_;
    std::string bundleName_;
    QIcon icon_;
};
