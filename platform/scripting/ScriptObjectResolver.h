#pragma once
// Resolving object specifiers for requests from outside: like
// ObjectSpecifier::resolve(), but saying which step names nothing and why
// (-1719 for an index outside the list, -1728 for a name, identifier or
// element list that does not exist).

#include "ObjectSpecifier.h"
#include "ScriptErrors.h"

#include <cstddef>
#include <string>

namespace tsl {

class ScriptableObject;
class ScriptProperties;

struct ScriptResolution {
    ScriptableObject* object = nullptr;
    // For an element: its container, and its position in the container's
    // list as it is now.
    ScriptableObject* container = nullptr;
    std::size_t index = 0;
    ScriptError error;
};

class ScriptObjectResolver {
public:
    static ScriptResolution resolve(const ObjectSpecifier& specifier);
    // The declarations of an object that has them; nullptr otherwise.
    static const ScriptProperties* propertiesOf(const ScriptableObject& object);
    // Whether key names an element list of the object: declared, or
    // listing elements now.
    static bool hasElementList(const ScriptableObject& object, const std::string& key);
    // How scripts should name an element found at index of container's
    // list: its own specifier when that designates it, else by index.
    static ObjectSpecifier elementSpecifier(const ScriptableObject& container,
                                            const ObjectSpecifier& containerSpecifier, const std::string& key,
                                            std::size_t index, ScriptableObject& element);
};

} // namespace tsl
