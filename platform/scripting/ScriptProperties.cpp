/*
 * Keeps an object's script declarations in maps by name, and adapts typed getters and setters to
 * the one form in which properties are stored. Each typed add function wraps its callables so that
 * they exchange ScriptParameter values, then stores the result through addProperty. Reading a
 * property or listing elements runs the owner's callables at that moment; no values are held here.
 * Adding under a name already in use replaces the earlier declaration, and removing an unknown
 * name does nothing.
 */
#include "ScriptProperties.h"

#include "ScriptableObject.h"

namespace tsl {

namespace {

// The names come out in the map's sorted order, not in the order of declaration.
template <typename Map> std::vector<std::string> keysOf(const Map& map)
{
    std::vector<std::string> keys;
    keys.reserve(map.size());
    for (const auto& entry : map)
        keys.push_back(entry.first);
    return keys;
}

// The pointer leads into the map itself: it stays good while other entries come and go, but not
// once its own entry is removed. Adding the same key again changes what it points to.
template <typename Map> const typename Map::mapped_type* find(const Map& map, const std::string& key)
{
    const auto it = map.find(key);
    return it != map.end() ? &it->second : nullptr;
}

} // namespace

void ScriptProperties::addProperty(const std::string& name, ScriptPropertyDefinition definition)
{
    properties_[name] = std::move(definition);
    // Codes belong to the declaration being replaced; without this, a code property declared anew
    // as text would still answer its old codes.
    codes_.erase(name);
}

void ScriptProperties::addBoolean(const std::string& name, std::function<bool()> get, std::function<void(bool)> set)
{
    ScriptPropertyDefinition d {ScriptType::Boolean, [get] { return ScriptParameter(Value(get())); }, {}};
    // The wrapper is made only around a real setter. Wrapping an empty one would give a non-empty
    // d.set, and the property would no longer count as read-only.
    if (set)
        d.set = [set](const ScriptParameter& p) { set(p.value().toBool()); };
    addProperty(name, std::move(d));
}

void ScriptProperties::addInteger(const std::string& name, std::function<std::int64_t()> get,
                                  std::function<void(std::int64_t)> set)
{
    ScriptPropertyDefinition d {
        ScriptType::Integer, [get] { return ScriptParameter(Value(static_cast<long long>(get()))); }, {}};
    if (set)
        d.set = [set](const ScriptParameter& p) { set(p.value().toInt()); };
    addProperty(name, std::move(d));
}

void ScriptProperties::addReal(const std::string& name, std::function<double()> get, std::function<void(double)> set)
{
    ScriptPropertyDefinition d {ScriptType::Real, [get] { return ScriptParameter(Value(get())); }, {}};
    if (set)
        d.set = [set](const ScriptParameter& p) { set(p.value().toDouble()); };
    addProperty(name, std::move(d));
}

void ScriptProperties::addText(const std::string& name, std::function<std::string()> get,
                               std::function<void(const std::string&)> set)
{
    ScriptPropertyDefinition d {ScriptType::Text, [get] { return ScriptParameter(Value(get())); }, {}};
    if (set)
        d.set = [set](const ScriptParameter& p) { set(p.value().toString()); };
    addProperty(name, std::move(d));
}

void ScriptProperties::addCode(const std::string& name, std::function<std::optional<std::uint32_t>()> get,
                               std::function<void(std::uint32_t)> set, std::vector<std::uint32_t> codes)
{
    ScriptPropertyDefinition d {ScriptType::Code,
                                [get] {
                                    // No code becomes an empty parameter, which a script can tell
                                    // from the number 0. The widening to long long keeps codes
                                    // above 2147483647 positive.
                                    const auto code = get();
                                    return code ? ScriptParameter(Value(static_cast<long long>(*code)))
                                                : ScriptParameter();
                                },
                                {}};
    // The code is passed on without a look at the declared list, so refusing an unlisted one is up
    // to the setter, as setFieldCode does.
    if (set)
        d.set = [set](const ScriptParameter& p) { set(static_cast<std::uint32_t>(p.value().toInt())); };
    addProperty(name, std::move(d));
    // Must follow addProperty, which erases the codes stored under this name.
    if (!codes.empty())
        codes_[name] = std::move(codes);
}

void ScriptProperties::addObject(const std::string& name, std::function<ScriptableObject*()> get,
                                 std::function<void(ScriptableObject*)> set)
{
    ScriptPropertyDefinition d {ScriptType::Object,
                                [get] {
                                    ScriptableObject* object = get();
                                    return object ? ScriptParameter(object) : ScriptParameter();
                                },
                                {}};
    // A specifier is resolved when the property is set, not earlier; if it designates nothing, the
    // owner's setter is not called.
    if (set)
        d.set = [set](const ScriptParameter& p) {
            if (ScriptableObject* object = p.evaluatedObject())
                set(object);
        };
    addProperty(name, std::move(d));
}

void ScriptProperties::removeProperty(const std::string& name)
{
    properties_.erase(name);
    codes_.erase(name);
}

// Answers a copy, and the same empty list for an unknown name as for a property declared without
// codes.
std::vector<std::uint32_t> ScriptProperties::codesOf(const std::string& name) const
{
    const auto it = codes_.find(name);
    return it != codes_.end() ? it->second : std::vector<std::uint32_t> {};
}

const ScriptPropertyDefinition* ScriptProperties::property(const std::string& name) const
{
    return find(properties_, name);
}

std::vector<std::string> ScriptProperties::propertyNames() const { return keysOf(properties_); }

void ScriptProperties::addElements(const std::string& key, ScriptElementsDefinition definition)
{
    elements_[key] = std::move(definition);
}

void ScriptProperties::removeElements(const std::string& key) { elements_.erase(key); }

const ScriptElementsDefinition* ScriptProperties::elementsDefinition(const std::string& key) const
{
    return find(elements_, key);
}

std::vector<std::string> ScriptProperties::elementKeys() const { return keysOf(elements_); }

// Asks the owner for the list at every call. A declaration without a list function answers empty
// here, yet elementsDefinition still finds it, so the resolver treats the key as an existing list.
std::vector<ScriptableObject*> ScriptProperties::elements(const std::string& key) const
{
    const ScriptElementsDefinition* d = elementsDefinition(key);
    return d && d->list ? d->list() : std::vector<ScriptableObject*> {};
}

void ScriptProperties::addCommand(const std::string& name, ScriptCommandDefinition definition)
{
    commands_[name] = std::move(definition);
}

void ScriptProperties::removeCommand(const std::string& name) { commands_.erase(name); }

// The definition is only looked up here; checking arguments against it and running the handler are
// left to the caller.
const ScriptCommandDefinition* ScriptProperties::command(const std::string& name) const
{
    return find(commands_, name);
}

std::vector<std::string> ScriptProperties::commandNames() const { return keysOf(commands_); }

} // namespace tsl
