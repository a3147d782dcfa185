#pragma once
// A tool window as the application's lists see it, without a window: a
// kind, a name, and the answers of a live tool with nothing to export or
// capture. Tests derive what they look at.

#include "ZEVOPlugIn.h"

#include <string>
#include <utility>

class PlugInDouble : public ZEVOPlugIn {
public:
    PlugInDouble(std::string kind, std::string name) : kind_(std::move(kind)), name_(std::move(name)) {}
    std::string plugInPreferredName() const override { return kind_; }
    std::string moduleName() const override { return name_; }
    void setModuleName(const std::string& name) override { name_ = name; }
    bool isLiveTool() const override { return true; }
    bool isModuleHidden() const override { return false; }
    void setModuleHidden(bool) override {}
    void showWindow(QObject*) override {}
    void closeModule(QObject*) override {}
    bool supportsDataExport() const override { return false; }
    bool supportsDataCapture() const override { return false; }
    bool hasSavePanelAccessoryView() const override { return false; }
    unsigned numberOfCapturedDataStores() const override { return 0; }
    OVRAElement* capturedDataStoreAtIndex(unsigned) const override { return nullptr; }
    long isDataSourceInUse(const OVRAElement*) const override { return 0; }
    void updateDataSourceSelectionWithItem(OVRAElement*) override {}
    void synchWithPreferences() override {}

private:
    std::string kind_;
    std::string name_;
};
