#pragma once
// A DNS-SD service that advertises nothing: it records what the link asks
// of it and reports each publication at once under a fixed name, for
// tests that must not touch a daemon.

#include "DnsSdService.h"

#include <string>
#include <vector>

namespace tsl::test {

class RecordingDnsSdService : public tsl::DnsSdService {
public:
    struct Log {
        std::vector<std::string> calls; // "publish <type> <domain> <port>", "deregister", "reregister"
        bool advertised = false;
    };

    // The log outlives the service, which the link owns.
    explicit RecordingDnsSdService(Log& log) : log_(log) {}

    void publish(const std::string& type, const std::string& domain, std::uint16_t port) override
    {
        log_.calls.push_back("publish " + type + " " + domain + " " + std::to_string(port));
        published_ = true;
        advertise();
    }
    void deregister() override
    {
        log_.calls.push_back("deregister");
        log_.advertised = false;
    }
    void reregister() override
    {
        log_.calls.push_back("reregister");
        advertise();
    }
    bool isDeregistered() const override { return published_ && !log_.advertised; }
    std::optional<std::string> registeredName() const override
    {
        return log_.advertised ? std::optional<std::string>("test host") : std::nullopt;
    }

private:
    void advertise()
    {
        log_.advertised = true;
        if (events_.registered)
            events_.registered("test host");
    }

    Log& log_;
    bool published_ = false;
};

} // namespace tsl::test
