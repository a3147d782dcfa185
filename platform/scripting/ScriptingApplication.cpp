/*
 * Answers script lookups at the root of the object tree from one shared instance, handing element
 * keys to the ScriptProperties member that setElementList() fills.
 */
#include "ScriptingApplication.h"

#include "Version.h"

namespace tsl {

ScriptingApplication& ScriptingApplication::shared()
{
    static ScriptingApplication application;
    return application;
}

std::string ScriptingApplication::scriptingClassName() const { return "application"; }

ObjectSpecifier ScriptingApplication::objectSpecifier() const { return ObjectSpecifier::application(); }

std::string ScriptingApplication::scriptingName() const { return applicationName(); }

std::vector<ScriptableObject*> ScriptingApplication::scriptingElements(const std::string& key) const
{
    return properties_.elements(key);
}

void ScriptingApplication::setElementList(const std::string& key, ElementList list)
{
    if (!list) {
        properties_.removeElements(key);
        return;
    }
    // Starting from a copy of the existing definition keeps its other fields, such as the make and
    // delete hooks; a fresh one would drop them when a list is set again.
    const ScriptElementsDefinition* existing = properties_.elementsDefinition(key);
    ScriptElementsDefinition definition = existing ? *existing : ScriptElementsDefinition {};
    definition.list = std::move(list);
    properties_.addElements(key, std::move(definition));
}

} // namespace tsl
