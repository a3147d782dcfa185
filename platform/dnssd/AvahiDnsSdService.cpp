// The Avahi form of DnsSdService: one client and one entry group. A name
// taken by another service (here or on the network) is replaced by Avahi's
// alternative ("name #2") and published again.
#include "AvahiQtPoll.h"
#include "DnsSdService.h"

#include <avahi-client/client.h>
#include <avahi-client/publish.h>
#include <avahi-common/alternative.h>
#include <avahi-common/error.h>
#include <avahi-common/malloc.h>

namespace tsl {
namespace {

// wanted_ says whether the service should be published, registered_ holds the name once Avahi has
// confirmed it. Publishing goes through addService() when the client is running; otherwise
// clientChanged() calls it on reaching that state.
class AvahiDnsSdService final : public DnsSdService {
public:
    // The client is freed in the body, while poll_ still exists, because freeing it releases
    // watches and timeouts through poll_.
    ~AvahiDnsSdService() override
    {
        // Freeing the client frees its entry group too.
        if (client_)
            avahi_client_free(client_);
    }

    void publish(const std::string& type, const std::string& domain, std::uint16_t port) override
    {
        type_ = type;
        domain_ = domain;
        port_ = port;
        // Must be set before the client is made, as clientChanged() reads it and may run inside
        // avahi_client_new().
        wanted_ = true;
        if (!client_) {
            int error = 0;
            // The callback may run (and set client_) inside avahi_client_new.
            AvahiClient* client = avahi_client_new(poll_.poll(), static_cast<AvahiClientFlags>(0),
                                                   &AvahiDnsSdService::clientChanged, this, &error);
            if (!client) {
                fail(std::string("no DNS-SD daemon: ") + avahi_strerror(error));
                return;
            }
            client_ = client;
        }
        // If clientChanged() has already added the service, this adds it again; addService()
        // empties the group first, so there is still one entry.
        if (avahi_client_get_state(client_) == AVAHI_CLIENT_S_RUNNING)
            addService();
    }

    // Withdraws the entry but keeps type, domain, port, name and group, so reregister() can
    // publish the same service again. Does nothing before the first publish().
    void deregister() override
    {
        if (type_.empty())
            return;
        wanted_ = false;
        if (group_)
            avahi_entry_group_reset(group_);
        registered_.reset();
    }

    // Acts only when the service is not wanted, after deregister() or a failure. The name last
    // used is tried first, including an alternative.
    void reregister() override
    {
        if (type_.empty() || wanted_ || !client_)
            return;
        wanted_ = true;
        if (avahi_client_get_state(client_) == AVAHI_CLIENT_S_RUNNING)
            addService();
    }

    bool isDeregistered() const override { return !type_.empty() && !wanted_; }

    std::optional<std::string> registeredName() const override { return registered_; }

private:
    static void clientChanged(AvahiClient* client, AvahiClientState state, void* userdata)
    {
        auto* self = static_cast<AvahiDnsSdService*>(userdata);
        // addService() needs client_, and publish() may not have received the pointer yet.
        self->client_ = client;
        switch (state) {
        case AVAHI_CLIENT_S_RUNNING:
            if (self->wanted_)
                self->addService();
            break;
        case AVAHI_CLIENT_S_COLLISION:
        case AVAHI_CLIENT_S_REGISTERING:
            // The host's own name is being settled: ours follows once it runs.
            if (self->group_)
                avahi_entry_group_reset(self->group_);
            // No name is reported while the entry is withdrawn. wanted_ stays set, so the service
            // returns when the client runs again.
            self->registered_.reset();
            break;
        case AVAHI_CLIENT_FAILURE:
            self->fail(std::string("DNS-SD daemon lost: ") + avahi_strerror(avahi_client_errno(client)));
            break;
        case AVAHI_CLIENT_CONNECTING: break;
        }
    }

    static void groupChanged(AvahiEntryGroup* group, AvahiEntryGroupState state, void* userdata)
    {
        auto* self = static_cast<AvahiDnsSdService*>(userdata);
        // The callback may come before avahi_entry_group_new() has returned the group to
        // addService().
        self->group_ = group;
        switch (state) {
        case AVAHI_ENTRY_GROUP_ESTABLISHED:
            // A confirmation that arrives after deregister() must not bring the name back.
            if (!self->wanted_)
                break;
            self->registered_ = self->name_;
            if (self->events_.registered)
                self->events_.registered(self->name_);
            break;
        case AVAHI_ENTRY_GROUP_COLLISION:
            // A conflict on the network shows up here, after the commit. The new name is kept even
            // if the service is no longer wanted, and a later reregister() starts with it.
            self->rename();
            if (self->wanted_)
                self->addService();
            break;
        case AVAHI_ENTRY_GROUP_FAILURE:
            self->fail(std::string("DNS-SD registration failed: ")
                       + avahi_strerror(avahi_client_errno(avahi_entry_group_get_client(group))));
            break;
        case AVAHI_ENTRY_GROUP_UNCOMMITED:
        case AVAHI_ENTRY_GROUP_REGISTERING: break;
        }
    }

    // "Studio" becomes "Studio #2", then "Studio #3". Avahi allocates the string, so it is
    // released with avahi_free().
    void rename()
    {
        char* alternative = avahi_alternative_service_name(name_.c_str());
        name_ = alternative;
        avahi_free(alternative);
        registered_.reset();
    }

    // Adds and commits the entry under name_. Success here only means the request was accepted;
    // registered_ is set later by groupChanged().
    void addService()
    {
        if (!group_) {
            group_ = avahi_entry_group_new(client_, &AvahiDnsSdService::groupChanged, this);
            if (!group_) {
                fail(std::string("DNS-SD registration failed: ") + avahi_strerror(avahi_client_errno(client_)));
                return;
            }
        }
        // The host name is only the first choice; once set, name_ survives later calls.
        if (name_.empty())
            name_ = avahi_client_get_host_name(client_);
        // Clears earlier entries, so a repeated call replaces the service rather than adding to
        // it.
        avahi_entry_group_reset(group_);
        // A name held by another service of this host is refused at once;
        // Avahi's alternatives are finite, so this ends.
        int result = AVAHI_ERR_COLLISION;
        // Starting from a collision gets the loop going. Any other result ends it, and if all 100
        // names collide the error is reported below.
        for (int attempt = 0; attempt < 100 && result == AVAHI_ERR_COLLISION; ++attempt) {
            result = avahi_entry_group_add_service(
                group_, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, static_cast<AvahiPublishFlags>(0), name_.c_str(),
                type_.c_str(), domain_.empty() ? nullptr : domain_.c_str(), nullptr, port_, nullptr);
            if (result == AVAHI_ERR_COLLISION)
                rename();
        }
        if (result >= 0)
            result = avahi_entry_group_commit(group_);
        if (result < 0)
            fail(std::string("DNS-SD registration failed: ") + avahi_strerror(result));
    }

    // The state is cleared before the event is raised, so a handler that asks sees the service as
    // not registered.
    void fail(const std::string& message)
    {
        wanted_ = false;
        registered_.reset();
        if (events_.failed)
            events_.failed(message);
    }

    AvahiQtPoll poll_;
    AvahiClient* client_ = nullptr;
    AvahiEntryGroup* group_ = nullptr;
    std::string type_;
    std::string domain_;
    std::uint16_t port_ = 0;
    std::string name_;
    std::optional<std::string> registered_;
    bool wanted_ = false;
};

} // namespace

std::unique_ptr<DnsSdService> makeAvahiDnsSdService() { return std::make_unique<AvahiDnsSdService>(); }

} // namespace tsl
