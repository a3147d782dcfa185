#pragma once
// An application delegate that records the calls it receives by name, in
// order, and installs itself as the shared delegate for its lifetime.

#include "ZVOMainWindowController.h"

#include <string>
#include <vector>

namespace tsl::test {

class ZVOMainWindowControllerRecorder : public ZVOMainWindowController {
public:
    ZVOMainWindowControllerRecorder() : previous_(setShared(this)) {}
    ~ZVOMainWindowControllerRecorder() override { setShared(previous_); }
    ZVOMainWindowControllerRecorder(const ZVOMainWindowControllerRecorder&) = delete;
    ZVOMainWindowControllerRecorder& operator=(const ZVOMainWindowControllerRecorder&) = delete;

    std::vector<std::string> calls;
    std::string project = "Test Project";

    std::string projectName() const override { return project; }
    void notifyModulesOfDevicePropertiesChange() override { calls.push_back("notifyModulesOfDevicePropertiesChange"); }
    void notifyModulesOfDeviceParametersChange() override { calls.push_back("notifyModulesOfDeviceParametersChange"); }

private:
    ZVOMainWindowController* previous_;
};

} // namespace tsl::test
