#pragma once
// The services of the application delegate that the model calls: the
// project's name for export headers and the device notices. The application
// shell implements it (with the window-facing rest, ZEVOPlugInHost) and
// installs its one instance with setShared() at launch; until then shared()
// answers nullptr, and callers that may run before (or without) an
// application skip their notice.
//
// Main thread, unless an operation says otherwise.

#include <string>

class ZVOMainWindowController {
public:
    virtual ~ZVOMainWindowController() = default;

    // The process's delegate; nullptr before one is installed. Safe from any
    // thread.
    static ZVOMainWindowController* shared();
    // Installs (or, with nullptr, removes) the delegate; answers the previous
    // one.
    static ZVOMainWindowController* setShared(ZVOMainWindowController* controller);

    // The project file's name without folder and extension.
    virtual std::string projectName() const = 0;

    // Tells every live tool that device properties changed and marks the
    // project changed; dropped while a project loads or while another such
    // notice is being delivered.
    virtual void notifyModulesOfDevicePropertiesChange() = 0;
    // Tells every live tool that device channel parameters changed and marks
    // the project changed; nothing while a project loads.
    virtual void notifyModulesOfDeviceParametersChange() = 0;
};
