#pragma once
// What the message set needs of the objects that mirror the peer (or stand
// for this application): the application with its state and its proxies,
// each proxy a tool or the audio device of one kind. The proxies store the
// values the message handler has already converted and clamped.

#include "ZVORemoteMessageSet.h"

#include <optional>
#include <string>
#include <vector>

class ZVORemoteProxy {
public:
    virtual ~ZVORemoteProxy() = default;
    virtual ZVOToolKind kind() const = 0;
    virtual std::string name() const = 0;
    virtual void setName(const std::string& name) = 0;
    // The property's value for a report; none when it has none.
    virtual ZVOValue value(const ZVOParameterSpec& parameter) const = 0;
    virtual void store(const ZVOParameterSpec& parameter, ZVOValue value) = 0;
    // Brings the values up to date before a report.
    virtual void refresh() = 0;
};

class ZVORemoteApplication {
public:
    virtual ~ZVORemoteApplication() = default;
    // Mirrors the peer (true) or stands for this application (false).
    virtual bool remoteRole() const = 0;
    virtual std::optional<std::string> applicationName() const = 0;
    virtual std::optional<std::string> selectedTool() const = 0;
    virtual bool running() const = 0;
    // The proxies present, in any order.
    virtual std::vector<ZVORemoteProxy*> proxies() const = 0;

    // Received in the remote role: stores the name, then makes the
    // proxies missing for that application.
    virtual void receivedApplicationName(const std::string& name) = 0;
    virtual void receivedSelectedTool(const std::string& tool) = 0;
    virtual void receivedRunning(bool running) = 0;
    // Either role.
    virtual void receivedConnected(bool connected) = 0;

    // The connection's coming, as the link tells its listener.
    virtual void connectionWasMade() = 0;
    virtual void connectionReadyForOutput() = 0;
};
