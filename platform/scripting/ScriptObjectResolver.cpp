/*
 * Walks a specifier from the application root down to the object it names, resolving the container
 * by recursion and then picking one element from that container's list as it is now. The first
 * step that fails supplies the error, and the steps outside it pass it on unchanged. A result
 * without an error has a non-null object, which is why each step uses its container's object
 * unchecked. The same walk tests an element's own specifier before scripts are given it.
 */
#include "ScriptObjectResolver.h"

#include "ScriptProperties.h"
#include "ScriptSpecifierText.h"
#include "ScriptableObject.h"
#include "ScriptingApplication.h"

#include <vector>

namespace tsl {

ScriptResolution ScriptObjectResolver::resolve(const ObjectSpecifier& specifier)
{
    ScriptResolution r;
    if (specifier.isApplication()) {
        r.object = &ScriptingApplication::shared();
        return r;
    }
    const ScriptResolution owner = resolve(*specifier.container());
    if (owner.error) {
        r.error = owner.error;
        return r;
    }
    const std::string& key = specifier.key();
    const std::vector<ScriptableObject*> elements = owner.object->scriptingElements(key);
    const std::string text = ScriptSpecifierText::format(specifier);
    // A declared list that is empty now goes on to the lookup, so the failure reported is about
    // the element and not about the key.
    if (elements.empty() && !hasElementList(*owner.object, key)) {
        r.error = {kScriptErrorNoSuchObject,
                   "Can't get " + text + ": " + ScriptSpecifierText::format(*specifier.container())
                       + " has no element list \"" + key + "\"."};
        return r;
    }
    r.container = owner.object;
    switch (specifier.form()) {
    case ObjectSpecifier::Form::Index: {
        const auto count = static_cast<std::int64_t>(elements.size());
        // Negative indexes count from the end: with 3 elements, -1 becomes 2 and -3 becomes 0,
        // while -4 becomes -1 and is refused below.
        const std::int64_t i = specifier.index() < 0 ? count + specifier.index() : specifier.index();
        if (i < 0 || i >= count) {
            r.error = {kScriptErrorInvalidIndex,
                       "Can't get " + text + ": invalid index; there "
                           + (count == 1 ? "is 1 element." : "are " + std::to_string(count) + " elements.")};
            return r;
        }
        r.index = static_cast<std::size_t>(i);
        r.object = elements[r.index];
        break;
    }
    case ObjectSpecifier::Form::Name:
    case ObjectSpecifier::Form::UniqueID: {
        const bool byName = specifier.form() == ObjectSpecifier::Form::Name;
        // The first match wins, so of two elements with the same name only the earlier is
        // reachable by it; null entries are skipped.
        for (std::size_t i = 0; i < elements.size(); ++i) {
            ScriptableObject* e = elements[i];
            if (e
                && (byName ? e->scriptingName() == specifier.name() : e->scriptingUniqueID() == specifier.uniqueID())) {
                r.index = i;
                r.object = e;
                break;
            }
        }
        break;
    }
    case ObjectSpecifier::Form::Application: break;
    }
    // Reached also when a valid index holds a null entry, so that no result leaves here with
    // neither object nor error.
    if (!r.object)
        r.error = {kScriptErrorNoSuchObject, "Can't get " + text + ": no such object."};
    return r;
}

const ScriptProperties* ScriptObjectResolver::propertiesOf(const ScriptableObject& object)
{
    const auto* owner = dynamic_cast<const ScriptPropertyOwner*>(&object);
    return owner ? &owner->scriptProperties() : nullptr;
}

bool ScriptObjectResolver::hasElementList(const ScriptableObject& object, const std::string& key)
{
    const ScriptProperties* properties = propertiesOf(object);
    return (properties && properties->elementsDefinition(key)) || !object.scriptingElements(key).empty();
}

ObjectSpecifier ScriptObjectResolver::elementSpecifier(const ScriptableObject& container,
                                                       const ObjectSpecifier& containerSpecifier,
                                                       const std::string& key, std::size_t index,
                                                       ScriptableObject& element)
{
    ObjectSpecifier own = element.objectSpecifier();
    // The round trip must end at this very element: a specifier by a name shared with an earlier
    // element would lead to that one, so the index is used instead.
    if (!own.isApplication() && resolve(own).object == &element)
        return own;
    return ObjectSpecifier::byIndex(container.scriptingClassName(), containerSpecifier, key,
                                    static_cast<std::int64_t>(index));
}

} // namespace tsl
