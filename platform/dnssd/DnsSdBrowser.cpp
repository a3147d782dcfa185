/*
 * Browses for one service type and reports each service found with its address and port. start()
 * creates an Avahi object with its own client; once the daemon is running, the client's callback
 * starts the browser. Each new service gets a resolver, whose answer becomes a DnsSdPeer passed to
 * the found event. Removals and failures go straight to their events, and stop() tears everything
 * down by destroying the Avahi object.
 */
#include "DnsSdBrowser.h"

#include "AvahiQtPoll.h"

#include <avahi-client/client.h>
#include <avahi-client/lookup.h>
#include <avahi-common/address.h>
#include <avahi-common/error.h>

#include <set>

namespace tsl {

// Holds everything that belongs to one run, from start() to stop(). Its address is the user data
// of each callback, so it must not move.
struct DnsSdBrowser::Avahi {
    DnsSdBrowser* owner = nullptr;
    AvahiQtPoll poll;
    AvahiClient* client = nullptr;
    AvahiServiceBrowser* browser = nullptr;
    // Resolvers still waiting for an answer; resolved() takes each out as it answers.
    std::set<AvahiServiceResolver*> resolvers;

    // Resolvers and browser go before the client, because avahi_client_free() also frees what was
    // made from it and their pointers would then dangle. poll, being a member, is destroyed after
    // this body.
    ~Avahi()
    {
        for (AvahiServiceResolver* r : resolvers)
            avahi_service_resolver_free(r);
        if (browser)
            avahi_service_browser_free(browser);
        if (client)
            avahi_client_free(client);
    }

    void fail(const std::string& message) const
    {
        if (owner->events_.failed)
            owner->events_.failed(message);
    }

    void startBrowsing()
    {
        // The running state can be reported more than once, and a second browser would report
        // every service twice.
        if (browser)
            return;
        const std::string& domain = owner->domain_;
        browser = avahi_service_browser_new(client, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, owner->type_.c_str(),
                                            domain.empty() ? nullptr : domain.c_str(), static_cast<AvahiLookupFlags>(0),
                                            &Avahi::browsed, this);
        if (!browser)
            fail(std::string("DNS-SD browsing failed: ") + avahi_strerror(avahi_client_errno(client)));
    }

    static void clientChanged(AvahiClient* client, AvahiClientState state, void* userdata)
    {
        auto* self = static_cast<Avahi*>(userdata);
        // startBrowsing() uses this pointer, and may run before avahi_client_new() has returned it
        // to start().
        self->client = client;
        if (state == AVAHI_CLIENT_S_RUNNING)
            self->startBrowsing();
        else if (state == AVAHI_CLIENT_FAILURE)
            self->fail(std::string("DNS-SD daemon lost: ") + avahi_strerror(avahi_client_errno(client)));
    }

    static void browsed(AvahiServiceBrowser*, AvahiIfIndex interface, AvahiProtocol protocol, AvahiBrowserEvent event,
                        const char* name, const char* type, const char* domain, AvahiLookupResultFlags, void* userdata)
    {
        auto* self = static_cast<Avahi*>(userdata);
        switch (event) {
        case AVAHI_BROWSER_NEW:
            // The interface and protocol of the announcement are passed on, so a service seen on
            // two interfaces is resolved once for each. If no resolver can be made, the service is
            // passed over.
            if (AvahiServiceResolver* r = avahi_service_resolver_new(
                    self->client, interface, protocol, name, type, domain, AVAHI_PROTO_UNSPEC,
                    static_cast<AvahiLookupFlags>(0), &Avahi::resolved, self))
                self->resolvers.insert(r);
            break;
        case AVAHI_BROWSER_REMOVE:
            if (self->owner->events_.removed)
                self->owner->events_.removed(name, interface);
            break;
        case AVAHI_BROWSER_FAILURE:
            self->fail(std::string("DNS-SD browsing failed: ") + avahi_strerror(avahi_client_errno(self->client)));
            break;
        case AVAHI_BROWSER_ALL_FOR_NOW:
        case AVAHI_BROWSER_CACHE_EXHAUSTED: break;
        }
    }

    // Each resolver is used for one answer and then freed, so later changes of address or port are
    // not followed.
    static void resolved(AvahiServiceResolver* r, AvahiIfIndex interface, AvahiProtocol, AvahiResolverEvent event,
                         const char* name, const char* type, const char* domain, const char* host,
                         const AvahiAddress* address, uint16_t port, AvahiStringList*, AvahiLookupResultFlags flags,
                         void* userdata)
    {
        auto* self = static_cast<Avahi*>(userdata);
        // Taken out before it is freed, or the destructor would free it a second time.
        self->resolvers.erase(r);
        if (event == AVAHI_RESOLVER_FOUND && self->owner->events_.found) {
            char text[AVAHI_ADDRESS_STR_MAX] = {};
            avahi_address_snprint(text, sizeof text, address);
            DnsSdPeer peer;
            peer.name = name;
            peer.type = type;
            peer.domain = domain;
            peer.hostName = host ? host : "";
            peer.address = text;
            peer.port = port;
            peer.interfaceIndex = interface;
            // Either flag is enough: announced on this host, or by this same client.
            peer.local = (flags & (AVAHI_LOOKUP_RESULT_LOCAL | AVAHI_LOOKUP_RESULT_OUR_OWN)) != 0;
            // The peer holds copies of the strings by now, as the originals are valid only for
            // this callback. The resolver is freed before the event, so nothing of it is needed
            // once the handler runs.
            avahi_service_resolver_free(r);
            self->owner->events_.found(peer);
            return;
        }
        // A service that cannot be resolved is not offered.
        avahi_service_resolver_free(r);
    }
};

// Only stores its arguments; no connection is made before start().
DnsSdBrowser::DnsSdBrowser(std::string type, std::string domain, Events events)
    : type_(std::move(type)),
      domain_(std::move(domain)),
      events_(std::move(events))
{
}

// Defaulted here, where Avahi is a complete type, so that avahi_ can destroy it.
DnsSdBrowser::~DnsSdBrowser() = default;

// True means that a client exists, not that browsing has begun: later failures arrive through the
// failed event. A second call while started changes nothing.
bool DnsSdBrowser::start()
{
    if (avahi_)
        return true;
    auto avahi = std::make_unique<Avahi>();
    avahi->owner = this;
    int error = 0;
    // The client's callback may run inside avahi_client_new.
    Avahi* raw = avahi.get();
    avahi_ = std::move(avahi);
    AvahiClient* client =
        avahi_client_new(raw->poll.poll(), static_cast<AvahiClientFlags>(0), &Avahi::clientChanged, raw, &error);
    if (!client) {
        // Leaves avahi_ empty, so a later start() tries afresh.
        avahi_.reset();
        if (events_.failed)
            events_.failed(std::string("no DNS-SD daemon: ") + avahi_strerror(error));
        return false;
    }
    raw->client = client;
    return true;
}

// Does nothing if not started; afterwards start() can be called again.
void DnsSdBrowser::stop() { avahi_.reset(); }

} // namespace tsl
