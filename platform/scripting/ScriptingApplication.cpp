#include "ScriptingApplication.h"

#include "Version.h"

namespace tsl {

ScriptingApplication& ScriptingApplication::shared()
{
    static ScriptingApplication application;
    return application;
}

std::string ScriptingApplication::scriptingClassName() const
{
    return "application";
}

ObjectSpecifier ScriptingApplication::objectSpecifier() const
{
    return ObjectSpecifier::application();
}

std::string ScriptingApplication::scriptingName() const
{
    return applicationName();
}

std::vector<ScriptableObject*> ScriptingApplication::scriptingElements(const std::string& key) const
{
    const auto it = lists_.find(key);
    return it != lists_.end() ? it->second() : std::vector<ScriptableObject*>{};
}

void ScriptingApplication::setElementList(const std::string& key, ElementList list)
{
    if (list)
        lists_[key] = std::move(list);
    else
        lists_.erase(key);
}

} // namespace tsl
