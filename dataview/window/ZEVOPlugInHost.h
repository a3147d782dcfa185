#pragma once
// The application delegate's services that name tool windows, typed by the
// tool contract. The delegate installed with ZVOMainWindowController::
// setShared() implements this too; tools reach it with shared(). Main
// thread.

#include "ZVOMainWindowController.h"

#include <string>
#include <vector>

class ZEVOPlugIn;

class ZEVOPlugInHost {
public:
    virtual ~ZEVOPlugInHost() = default;

    // The installed delegate; nullptr before there is one (or when it does
    // not host tools, as in the model's own tests).
    static ZEVOPlugInHost* shared() { return dynamic_cast<ZEVOPlugInHost*>(ZVOMainWindowController::shared()); }

    // The window is closing: it leaves its kind's list at once and is freed
    // half a second later.
    virtual void removeModule(ZEVOPlugIn* module) = 0;
    // The window started or stopped.
    virtual void notifyOfModuleStart(ZEVOPlugIn* module) = 0;
    // The window was armed or disarmed.
    virtual void notifyOfModuleArm(ZEVOPlugIn* module) = 0;
    // The open windows of a kind, in creation or load order, kept up to date;
    // nullptr for a kind that is not registered.
    virtual const std::vector<ZEVOPlugIn*>* modulesOfKind(const std::string& kind) = 0;
};
