#pragma once
// What scripts can do with one object, declared by the object itself:
// typed properties (a getter, and a setter unless read-only), element lists
// (listing, and optionally making and deleting elements) and the commands
// it handles as their receiver. The application root holds the
// application-wide commands.
//
// The request layer has already converted a value to the declared type and
// resolved object specifiers when a setter or handler runs. Setters and
// handlers report failures on the current script command
// (ScriptCommand::current()), never by throwing.

#include "ScriptCommand.h"
#include "ScriptType.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tsl {

class ScriptableObject;

struct ScriptPropertyDefinition {
    ScriptType type = ScriptType::Any;
    // Answers the value; an empty parameter is "no value".
    std::function<ScriptParameter()> get;
    // Empty for a read-only property.
    std::function<void(const ScriptParameter&)> set;
};

struct ScriptElementsDefinition {
    std::function<std::vector<ScriptableObject*>()> list;
    // Makes a new element and inserts it into the list; nullptr when it
    // could not (with the reason set on the current command). Empty when
    // scripts cannot make elements of this list.
    std::function<ScriptableObject*()> make;
    // Removes (closes, deletes) the element at this index of the list as it
    // is now. Empty when scripts cannot delete elements of this list.
    std::function<void(std::size_t index)> remove;
};

struct ScriptArgumentDefinition {
    ScriptType type = ScriptType::Any;
    bool required = false;
};

struct ScriptCommandDefinition {
    // Reads the command's direct parameter and arguments, sets its result
    // or its error.
    std::function<void(ScriptCommand&)> handler;
    // None: the command takes no direct parameter.
    std::optional<ScriptArgumentDefinition> directParameter = ScriptArgumentDefinition {};
    // Named arguments ("ToChannel", "Format", ...); others are refused.
    std::map<std::string, ScriptArgumentDefinition> arguments;
    ScriptType resultType = ScriptType::Any;
};

class ScriptProperties {
public:
    void addProperty(const std::string& name, ScriptPropertyDefinition definition);
    // Typed forms; leave the setter out for a read-only property.
    void addBoolean(const std::string& name, std::function<bool()> get, std::function<void(bool)> set = {});
    void addInteger(const std::string& name, std::function<std::int64_t()> get,
                    std::function<void(std::int64_t)> set = {});
    void addReal(const std::string& name, std::function<double()> get, std::function<void(double)> set = {});
    void addText(const std::string& name, std::function<std::string()> get,
                 std::function<void(const std::string&)> set = {});
    // An enumerated value; a getter answering none gives no value. The codes
    // it takes, when given, are listed by describe.
    void addCode(const std::string& name, std::function<std::optional<std::uint32_t>()> get,
                 std::function<void(std::uint32_t)> set = {}, std::vector<std::uint32_t> codes = {});
    // An object; a getter answering nullptr gives no value. The setter is
    // given the object the script named, never nullptr.
    void addObject(const std::string& name, std::function<ScriptableObject*()> get,
                   std::function<void(ScriptableObject*)> set = {});
    void removeProperty(const std::string& name);
    // The codes a code property was declared with; empty when none were.
    std::vector<std::uint32_t> codesOf(const std::string& name) const;
    // nullptr for an unknown name.
    const ScriptPropertyDefinition* property(const std::string& name) const;
    std::vector<std::string> propertyNames() const;

    void addElements(const std::string& key, ScriptElementsDefinition definition);
    void removeElements(const std::string& key);
    const ScriptElementsDefinition* elementsDefinition(const std::string& key) const;
    std::vector<std::string> elementKeys() const;
    // The list as it is now; empty for an unknown key. An owner answers
    // ScriptableObject::scriptingElements() with this.
    std::vector<ScriptableObject*> elements(const std::string& key) const;

    void addCommand(const std::string& name, ScriptCommandDefinition definition);
    void removeCommand(const std::string& name);
    const ScriptCommandDefinition* command(const std::string& name) const;
    std::vector<std::string> commandNames() const;

private:
    std::map<std::string, ScriptPropertyDefinition> properties_;
    std::map<std::string, std::vector<std::uint32_t>> codes_;
    std::map<std::string, ScriptElementsDefinition> elements_;
    std::map<std::string, ScriptCommandDefinition> commands_;
};

// A scriptable object that declares its properties, element lists and
// commands. Found with dynamic_cast; objects without it still have the
// built-in properties name, id and class and their scriptingElements().
class ScriptPropertyOwner {
public:
    virtual ~ScriptPropertyOwner() = default;
    virtual const ScriptProperties& scriptProperties() const = 0;
};

} // namespace tsl
