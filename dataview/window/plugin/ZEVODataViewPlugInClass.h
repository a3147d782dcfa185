#pragma once
// The class queries of a live tool kind as the tool-window base answers
// them. A tool plug-in's root object derives from it (and QObject), gives
// its own name and makes its windows; it overrides the other answers only
// where its kind differs.

#include "ZEVOPlugIn.h"

class ZEVODataViewPlugInClass : public ZEVOPlugInClass {
public:
    std::string plugInPreferredName() const override { return "Data View"; }
    bool isLiveTool() const override { return true; }
    bool supportsDataExport() const override { return true; }
    bool supportsDataCapture() const override { return true; }
    bool hasSavePanelAccessoryView() const override { return false; }
    bool hasPreferencesPane() const override { return false; }
    ZVOPreferencesPane* preferencesPane() override { return nullptr; }
};
