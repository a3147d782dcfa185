#pragma once
// The process-wide scripting root: the container of every element that has
// no other. Its element lists ("devices", one per tool kind, ...) are
// supplied by the parts of the application that own those objects.
// Main thread only, like all scripting.

#include "ScriptableObject.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace tsl {

class ScriptingApplication final : public ScriptableObject {
public:
    using ElementList = std::function<std::vector<ScriptableObject*>()>;

    static ScriptingApplication& shared();

    std::string scriptingClassName() const override;
    ObjectSpecifier objectSpecifier() const override;
    std::string scriptingName() const override;
    std::vector<ScriptableObject*> scriptingElements(const std::string& key) const override;

    // The list is asked each time the key is evaluated; an empty function
    // removes the key.
    void setElementList(const std::string& key, ElementList list);

private:
    ScriptingApplication() = default;
    std::map<std::string, ElementList> lists_;
};

} // namespace tsl
