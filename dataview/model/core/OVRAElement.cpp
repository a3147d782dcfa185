/*
 * Gives a model element its identity, its place in the scripting object tree and its archived
 * form, and carries out the route and unroute commands. The container, its property and the
 * identifier together feed objectSpecifier(), by which scripts find the element again. encode()
 * and decode() share the key strings below; decode() has to follow the DecodeTag constructor,
 * which leaves the element blank. The two command handlers use no element state: they take the
 * object and the channels from the command.
 */
#include "OVRAElement.h"

#include "ArchiveClassRegistry.h"
#include "KeyedArchiver.h"
#include "KeyedUnarchiver.h"
#include "ScriptCommand.h"
#include "ScriptingApplication.h"
#include "ZEVODataProtocols.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>

namespace {

// These strings are part of the stored form: if one changes, decode() no longer finds that value
// in existing archives and uses its fallback instead.
const char* const kNameKey = "OVRA_Element_Name_Key";
const char* const kUniqueIDKey = "OVRA_Element_Unique_ID_Key";
const char* const kContainerKey = "OVRA_Element_Container_Key";
const char* const kContainerPropertyKey = "OVRA_Element_Container_Property_Key";

// Process-wide and never reset. New and decoded elements number their
// default names separately, so loading a project does not move the
// "Untitled" numbers.
std::atomic<long> gElementCounter {1};
std::atomic<long> gNameCounter {1};
std::atomic<long> gReloadedNameCounter {1};

std::string numbered(const char* format, long n)
{
    char text[64];
    std::snprintf(text, sizeof text, format, n);
    return text;
}

const tsl::ArchiveClassRegistration<OVRAElement> registration("OVRAElement");

} // namespace

OVRAElement::OVRAElement()
    : uniqueID_(calculateNewUniqueID()),
      name_(numbered("Untitled %ld", gNameCounter.fetch_add(1)))
{
}

OVRAElement::OVRAElement(tsl::DecodeTag) {}

OVRAElement::~OVRAElement() = default;

std::string OVRAElement::calculateNewUniqueID()
{
    static const int processID = static_cast<int>(getpid());
    char text[64];
    // fetch_add() answers the count before the addition, so in process 812 the first identifier is
    // "ASE-812-1" and the next "ASE-812-2".
    std::snprintf(text, sizeof text, "ASE-%d-%ld", processID, gElementCounter.fetch_add(1));
    return text;
}

void OVRAElement::setContainer(tsl::ScriptableObject* container, const std::string& property)
{
    container_ = container;
    if (property != containerProperty_)
        containerProperty_ = property;
}

std::string OVRAElement::scriptingClassName() const { return "element"; }

tsl::ObjectSpecifier OVRAElement::objectSpecifier() const
{
    // The container's own specifier is nested inside this one, so the chain climbs until it
    // reaches the application root, which stands in for a null container.
    tsl::ScriptableObject* container = container_ ? container_ : &tsl::ScriptingApplication::shared();
    return tsl::ObjectSpecifier::byUniqueID(container->scriptingClassName(), container->objectSpecifier(),
                                            containerProperty_, uniqueID());
}

std::string OVRAElement::archiveClassName() const { return "OVRAElement"; }

void OVRAElement::encode(tsl::KeyedArchiver& archiver) const
{
    // The fields are written directly, so a subclass that overrides name() or uniqueID() does not
    // change what is archived here.
    archiver.encodeString(kNameKey, name_);
    archiver.encodeString(kUniqueIDKey, uniqueID_);
    // The application root is left out and comes back by default. A
    // container that cannot be archived is left out too: the element then
    // reads back under the application rather than failing the whole save.
    if (container_ && container_ != &tsl::ScriptingApplication::shared())
        archiver.encodeObject(kContainerKey, dynamic_cast<const tsl::Archivable*>(container_));
    if (!containerProperty_.empty())
        archiver.encodeString(kContainerPropertyKey, containerProperty_);
}

void OVRAElement::decode(tsl::KeyedUnarchiver& unarchiver)
{
    // Testing for the key, not for an empty string, keeps a name that was stored empty; only a
    // missing one takes a "Reloaded" number.
    name_ = unarchiver.containsKey(kNameKey) ? unarchiver.decodeString(kNameKey)
                                             : numbered("Reloaded %ld", gReloadedNameCounter.fetch_add(1));
    // A decoded identifier keeps the process identifier of its creator.
    uniqueID_ = unarchiver.containsKey(kUniqueIDKey) ? unarchiver.decodeString(kUniqueIDKey) : calculateNewUniqueID();
    container_ = unarchiver.decodeObject<tsl::ScriptableObject>(kContainerKey);
    // After decoding, container() answers the application object where a new element answers
    // nullptr; encode() and objectSpecifier() treat the two alike.
    if (!container_)
        container_ = &tsl::ScriptingApplication::shared();
    containerProperty_ = unarchiver.decodeString(kContainerPropertyKey);
    restored_ = true;
}

bool OVRAElement::handleRouteScriptCommand(tsl::ScriptCommand& command) const
{
    tsl::ScriptableObject* object = command.evaluatedDirectParameter();
    bool routed = false;
    auto* toChannel = dynamic_cast<ZEVODataSourceList*>(command.evaluatedObjectArgument("ToChannel"));
    // Checked before anything is attached, so a refused ToChannel also leaves FromChannel
    // untouched.
    if (toChannel && !toChannel->takesDataSources()) {
        command.setScriptError(tsl::kScriptErrorInvalidValue, ZEVODataSourceList::kTakesNoSources);
        return false;
    }
    // The two halves are independent: an object that is both source and destination can be
    // attached to both channels by one command. A null object fails both casts and attaches
    // nothing.
    if (auto* source = dynamic_cast<ZEVODataSource*>(object); toChannel && source) {
        toChannel->addDataSource(source);
        routed = true;
    }
    auto* fromChannel = dynamic_cast<ZEVODataDestinationList*>(command.evaluatedObjectArgument("FromChannel"));
    if (auto* destination = dynamic_cast<ZEVODataDestination*>(object); fromChannel && destination) {
        fromChannel->addDataDestination(destination);
        routed = true;
    }
    return routed;
}

bool OVRAElement::handleUnrouteScriptCommand(tsl::ScriptCommand& command) const
{
    tsl::ScriptableObject* object = command.evaluatedDirectParameter();
    bool unrouted = false;
    auto* toChannel = dynamic_cast<ZEVODataSourceList*>(command.evaluatedObjectArgument("ToChannel"));
    if (auto* source = dynamic_cast<ZEVODataSource*>(object); toChannel && source) {
        toChannel->removeDataSourceFirstInstance(source);
        // Reports that a removal was requested, even if the source was not attached. A source
        // routed twice to the channel needs two unroutes.
        unrouted = true;
    }
    auto* fromChannel = dynamic_cast<ZEVODataDestinationList*>(command.evaluatedObjectArgument("FromChannel"));
    if (auto* destination = dynamic_cast<ZEVODataDestination*>(object); fromChannel && destination) {
        fromChannel->removeDataDestination(destination);
        unrouted = true;
    }
    return unrouted;
}
