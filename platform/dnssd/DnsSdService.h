#pragma once
// One DNS-SD service of ours: registered under the host's name (renamed
// when another service holds that name), withdrawn and registered again.
// Main thread; the events are called from its event loop. A stand-in
// takes the place of the Avahi form in tests that must not advertise.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tsl {

class DnsSdService {
public:
    struct Events {
        // The service is published under this name.
        std::function<void(const std::string& name)> registered;
        // It is not published, and will not be until reregister(): no
        // daemon, the daemon went away, or it refused the service.
        std::function<void(const std::string& message)> failed;
    };

    virtual ~DnsSdService() = default;

    void setEvents(Events events) { events_ = std::move(events); }

    // Publishes `type` (e.g. "_x._tcp") in `domain` at `port`.
    virtual void publish(const std::string& type, const std::string& domain, std::uint16_t port) = 0;
    // Withdraws the advertisement; publish's service is kept for reregister.
    virtual void deregister() = 0;
    // Publishes the withdrawn service again.
    virtual void reregister() = 0;
    // A service was published and is withdrawn now.
    virtual bool isDeregistered() const = 0;
    // The name actually advertised, while it is.
    virtual std::optional<std::string> registeredName() const = 0;

protected:
    Events events_;
};

// The service over the Avahi daemon, through the system bus.
std::unique_ptr<DnsSdService> makeAvahiDnsSdService();

} // namespace tsl
