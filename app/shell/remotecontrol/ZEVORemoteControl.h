#pragma once
// What the application shell asks of remote control: the switch, the
// companion applications found on the network, the proxies of the
// connected one, and connecting to a found one by name. The shell declares
// it; main.cpp makes the real one at the end of launch. Main thread.

#include <string>
#include <vector>

namespace tsl {
class ScriptableObject;
}

class ZEVORemoteControl {
public:
    virtual ~ZEVORemoteControl() = default;

    virtual bool enableRemoteApps() const = 0;
    // On: listens and advertises (again); off: stops both and closes an
    // open connection.
    virtual void setEnableRemoteApps(bool enable) = 0;
    // The names of the found peers, in the order found.
    virtual std::vector<std::string> bonjourDevices() const = 0;
    // The proxies of the connected application: none or one.
    virtual std::vector<tsl::ScriptableObject*> remoteApps() const = 0;
    // Connects to the found peer of that name; false for an unknown name
    // or a connection that cannot be opened.
    virtual bool connectBonjourDevice(const std::string& name) = 0;
};
