#pragma once
// The noise dosimeter's tool kind, built into the application: the class
// queries of a live tool and the windows it makes. The application's list
// of built-in kinds (ZEVOLaunchOptions) registers it as "Noise Dosimeter".

#include "ZEVODataViewPlugInClass.h"

class ZEVODosimeterToolClass : public ZEVODataViewPlugInClass {
public:
    std::string plugInPreferredName() const override;
    std::unique_ptr<ZEVOPlugIn> initWithWindowName(const std::string& name) override;
};
