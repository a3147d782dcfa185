#pragma once
// The scripting requests that come from outside the process (the session
// bus), carried out against the live object model on the main thread.
// Each answers a reply and never throws: a handler's error, a thrown
// exception, an unknown object or property and a value of the wrong type
// all become an error number with its text.
//
// Properties and element lists are those an object declares
// (ScriptPropertyOwner) plus, on every object, the read-only "name", "id"
// and "class". A command goes to the direct parameter's own handler when
// that one object declares the command, else to the application-wide
// command of that name; a list of objects that each declare it (and no
// application-wide command) runs it once per object and answers the list
// of results. Object results are answered as specifiers.

#include "ObjectSpecifier.h"
#include "ScriptCommand.h"
#include "ScriptReply.h"

#include <map>
#include <optional>
#include <string>

namespace tsl {

class ScriptRequests {
public:
    using Arguments = std::map<std::string, ScriptParameter>;

    static ScriptReply get(const ObjectSpecifier& object, const std::string& property);
    static ScriptReply set(const ObjectSpecifier& object, const std::string& property, const ScriptParameter& value);
    // The number of elements in one of the object's element lists.
    static ScriptReply count(const ObjectSpecifier& container, const std::string& key);
    // The elements' specifiers, in order.
    static ScriptReply list(const ObjectSpecifier& container, const std::string& key);
    // A new element of the list, given the properties; answers its
    // specifier. When a property cannot be set the new element is deleted
    // again (where the list allows it) and the error answered.
    static ScriptReply make(const ObjectSpecifier& container, const std::string& key, const Arguments& properties);
    static ScriptReply remove(const ObjectSpecifier& element);
    static ScriptReply command(const std::string& name, const std::optional<ScriptParameter>& directParameter,
                               const Arguments& arguments);
    // A record: "class", "name", "id", "specifier" (text), "properties"
    // (records of "name", "type", "writable"), "elements" (records of
    // "key", "count") and "commands" (names).
    static ScriptReply describe(const ObjectSpecifier& object);

    ScriptRequests() = delete;
};

} // namespace tsl
