#pragma once
// The process-wide scripting root: the container of every element that has
// no other. Its element lists ("devices", one per tool kind, ...) are
// supplied by the parts of the application that own those objects; its
// properties and the application-wide commands are declared in its
// scriptProperties(). Main thread only, like all scripting.

#include "ScriptProperties.h"
#include "ScriptableObject.h"

#include <functional>
#include <string>
#include <vector>

namespace tsl {

class ScriptingApplication final : public ScriptableObject, public ScriptPropertyOwner {
public:
    using ElementList = std::function<std::vector<ScriptableObject*>()>;

    static ScriptingApplication& shared();

    std::string scriptingClassName() const override;
    ObjectSpecifier objectSpecifier() const override;
    std::string scriptingName() const override;
    std::vector<ScriptableObject*> scriptingElements(const std::string& key) const override;

    // The list is asked each time the key is evaluated; an empty function
    // removes the key. Make and delete hooks already declared for the key
    // stay.
    void setElementList(const std::string& key, ElementList list);

    const ScriptProperties& scriptProperties() const override { return properties_; }
    ScriptProperties& scriptProperties() { return properties_; }

private:
    ScriptingApplication() = default;
    ScriptProperties properties_;
};

} // namespace tsl
