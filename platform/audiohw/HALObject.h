#pragma once
// The objects behind the accessors: every device, stream and the system
// object is a HALObject known by its identifier. HALContext is what an
// object needs of the layer around it (identifiers, publication, notices).

#include "AudioHardwareTypes.h"

#include <memory>
#include <vector>

namespace tsl {

class PropertyNotifier;

class HALObject {
public:
    explicit HALObject(AudioObjectID id) : id_(id) {}
    virtual ~HALObject() = default;

    HALObject(const HALObject&) = delete;
    HALObject& operator=(const HALObject&) = delete;

    AudioObjectID objectID() const { return id_; }

private:
    AudioObjectID id_;
};

class HALContext {
public:
    virtual ~HALContext() = default;
    virtual AudioObjectID newObjectID() = 0;
    // Makes an object reachable by its identifier, or no longer.
    virtual void publish(std::shared_ptr<HALObject> object) = 0;
    virtual void retract(AudioObjectID id) = 0;
    virtual PropertyNotifier& notifier() = 0;
    // A device's engine has closed (called with the device's lock held).
    virtual void deviceEngineClosed(AudioObjectID id) { (void)id; }
};

} // namespace tsl
