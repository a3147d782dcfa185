#pragma once
// Stands in for the remote application proxy and its tool and device
// proxies: holds the values the message set stores, answers reports from
// them and records what it is told, for the remote-control tests, the
// fuzz target and the benchmark.

#include "ZVORemoteModel.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tsl::test {

class RemoteProxyDouble : public ZVORemoteProxy {
public:
    RemoteProxyDouble(ZVOToolKind kind, std::string name) : kind_(kind), name_(std::move(name)) {}

    ZVOToolKind kind() const override { return kind_; }
    std::string name() const override { return name_; }
    void setName(const std::string& name) override { name_ = name; }
    ZVOValue value(const ZVOParameterSpec& parameter) const override
    {
        const auto it = values.find(std::string(parameter.code));
        return it == values.end() ? ZVOValue {} : it->second;
    }
    void store(const ZVOParameterSpec& parameter, ZVOValue value) override
    {
        values[std::string(parameter.code)] = std::move(value);
        ++stores;
    }
    void refresh() override { ++refreshes; }

    std::map<std::string, ZVOValue> values;
    int stores = 0;
    int refreshes = 0;

private:
    ZVOToolKind kind_;
    std::string name_;
};

class RemoteApplicationDouble : public ZVORemoteApplication {
public:
    // Each kind gets a proxy under its default name; those the peer names
    // are "Room", "Meter", "Dosimeter" and "Scope".
    explicit RemoteApplicationDouble(const std::vector<ZVOToolKind>& kinds = {})
    {
        static const char* const peerNamed[] = {"Room", "Meter", "Dosimeter", "Scope"};
        for (ZVOToolKind kind : kinds) {
            std::string name(ZVOToolKindSpecFor(kind).defaultName);
            if (name.empty())
                name = peerNamed[static_cast<int>(kind) - static_cast<int>(ZVOToolKind::Room)];
            held.push_back(std::make_unique<RemoteProxyDouble>(kind, name));
        }
    }

    RemoteProxyDouble* proxy(ZVOToolKind kind) const
    {
        for (const auto& p : held)
            if (p->kind() == kind)
                return p.get();
        return nullptr;
    }

    bool remoteRole() const override { return remote; }
    std::optional<std::string> applicationName() const override { return name; }
    std::optional<std::string> selectedTool() const override { return tool; }
    bool running() const override { return isRunning; }
    std::vector<ZVORemoteProxy*> proxies() const override
    {
        std::vector<ZVORemoteProxy*> all;
        for (const auto& p : held)
            all.push_back(p.get());
        return all;
    }
    void receivedApplicationName(const std::string& received) override { name = received; }
    void receivedSelectedTool(const std::string& received) override { tool = received; }
    void receivedRunning(bool received) override { isRunning = received; }
    void receivedConnected(bool received) override { connected = received; }
    void connectionWasMade() override { ++connectionsMade; }
    void connectionReadyForOutput() override { ++readyForOutput; }

    bool remote = true;
    std::optional<std::string> name;
    std::optional<std::string> tool;
    bool isRunning = false;
    bool connected = false;
    int connectionsMade = 0;
    int readyForOutput = 0;
    std::vector<std::unique_ptr<RemoteProxyDouble>> held;
};

} // namespace tsl::test
