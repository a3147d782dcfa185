#pragma once
// Root of every scriptable model object: a process-unique identifier, a
// name, a place in the scripting object model (a container and the key of
// the container's element list that holds it), keyed archiving of the four,
// and the route and unroute script commands.
//
// Elements are created and changed on the main thread.

#include "Archivable.h"
#include "ScriptableObject.h"

#include <string>

namespace tsl {
class ScriptCommand;
}

class OVRAElement : public tsl::ScriptableObject, public tsl::Archivable {
public:
    // A new element: a new identifier, the name "Untitled N" and no
    // container (which stands for the application root).
    OVRAElement();
    // An empty element for the unarchiver: consumes no identifier and no
    // name number; decode() gives it its state.
    explicit OVRAElement(tsl::DecodeTag);
    ~OVRAElement() override;
    OVRAElement(const OVRAElement&) = delete;
    OVRAElement& operator=(const OVRAElement&) = delete;

    // "ASE-<process id>-<n>", n counting from 1 over the whole process.
    static std::string calculateNewUniqueID();

    // A back reference: the container owns or outlives its elements.
    // nullptr means the application root.
    tsl::ScriptableObject* container() const { return container_; }
    void setContainer(tsl::ScriptableObject* container) { container_ = container; }
    void setContainer(tsl::ScriptableObject* container, const std::string& property);
    const std::string& containerProperty() const { return containerProperty_; }
    void setContainerProperty(const std::string& property) { containerProperty_ = property; }

    virtual std::string name() const { return name_; }
    virtual void setName(const std::string& name) { name_ = name; }
    virtual std::string uniqueID() const { return uniqueID_; }
    void setUniqueID(const std::string& uniqueID) { uniqueID_ = uniqueID; }
    // True for an element decoded from an archive.
    bool isRestored() const { return restored_; }

    std::string scriptingClassName() const override;
    // By unique identifier, in the container's element list.
    tsl::ObjectSpecifier objectSpecifier() const override;
    std::string scriptingName() const override { return name(); }
    std::string scriptingUniqueID() const override { return uniqueID(); }

    std::string archiveClassName() const override;
    void encode(tsl::KeyedArchiver& archiver) const override;
    void decode(tsl::KeyedUnarchiver& unarchiver) override;

    // Attach (detach) the direct parameter as a data source of "ToChannel"
    // and as a data destination of "FromChannel". True when either was done;
    // an argument that is not such a channel is skipped.
    bool handleRouteScriptCommand(tsl::ScriptCommand& command) const;
    bool handleUnrouteScriptCommand(tsl::ScriptCommand& command) const;
    bool handleExportScriptCommand(
        tsl::ScriptCommand& command) const; // the direct parameter to files; OVRAElementExport.cpp

private:
    tsl::ScriptableObject* container_ = nullptr;
    std::string containerProperty_;
    std::string uniqueID_;
    std::string name_;
    bool restored_ = false;
};
