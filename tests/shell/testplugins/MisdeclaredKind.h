#pragma once
// A tool kind whose plug-ins declare metadata the loader refuses; it makes
// no windows.

#include "ZEVOPlugIn.h"

class MisdeclaredKind : public ZEVOPlugInClass {
public:
    std::string plugInPreferredName() const override { return "Misdeclared Kind"; }
    bool isLiveTool() const override { return false; }
    bool supportsDataExport() const override { return false; }
    bool supportsDataCapture() const override { return false; }
    bool hasSavePanelAccessoryView() const override { return false; }
    bool hasPreferencesPane() const override { return false; }
    ZVOPreferencesPane* preferencesPane() override { return nullptr; }
    std::unique_ptr<ZEVOPlugIn> initWithWindowName(const std::string&) override { return nullptr; }
};
