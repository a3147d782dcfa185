#pragma once
// An object that scripts can address: it names its class, says where it
// lives (its object specifier) and lists the elements it contains.

#include "ObjectSpecifier.h"

#include <string>
#include <vector>

namespace tsl {

class ScriptableObject {
public:
    virtual ~ScriptableObject() = default;

    // The class name scripts know the object by.
    virtual std::string scriptingClassName() const = 0;
    virtual ObjectSpecifier objectSpecifier() const = 0;

    // What specifiers by name and by unique identifier match; empty when
    // the object has none.
    virtual std::string scriptingName() const { return {}; }
    virtual std::string scriptingUniqueID() const { return {}; }

    // The elements of one of the object's element lists ("devices",
    // "inputChannels"), in order; empty for a key it does not have.
    virtual std::vector<ScriptableObject*> scriptingElements(const std::string& key) const
    {
        (void)key;
        return {};
    }
};

} // namespace tsl
