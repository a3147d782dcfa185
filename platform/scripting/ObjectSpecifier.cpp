/*
 * Builds specifiers as chains of containers ending at the application root, and walks those chains
 * by recursion. Resolving goes out to the root first, then works back in, each step searching the
 * element list its owner returns. Description and comparison start at the innermost element and
 * follow the containers outwards.
 */
#include "ObjectSpecifier.h"

#include "ScriptableObject.h"
#include "ScriptingApplication.h"

#include <vector>

namespace tsl {

ObjectSpecifier ObjectSpecifier::element(Form form, const std::string& containerClass, const ObjectSpecifier& container,
                                         const std::string& key)
{
    ObjectSpecifier s;
    s.form_ = form;
    s.containerClass_ = containerClass;
    // Copies of a specifier share this one container, which is safe to share because it is const.
    s.container_ = std::make_shared<const ObjectSpecifier>(container);
    s.key_ = key;
    return s;
}

ObjectSpecifier ObjectSpecifier::byIndex(const std::string& containerClass, const ObjectSpecifier& container,
                                         const std::string& key, std::int64_t index)
{
    ObjectSpecifier s = element(Form::Index, containerClass, container, key);
    s.index_ = index;
    return s;
}

ObjectSpecifier ObjectSpecifier::byName(const std::string& containerClass, const ObjectSpecifier& container,
                                        const std::string& key, const std::string& name)
{
    ObjectSpecifier s = element(Form::Name, containerClass, container, key);
    s.text_ = name;
    return s;
}

ObjectSpecifier ObjectSpecifier::byUniqueID(const std::string& containerClass, const ObjectSpecifier& container,
                                            const std::string& key, const std::string& uniqueID)
{
    ObjectSpecifier s = element(Form::UniqueID, containerClass, container, key);
    s.text_ = uniqueID;
    return s;
}

ScriptableObject* ObjectSpecifier::resolve() const
{
    if (form_ == Form::Application)
        return &ScriptingApplication::shared();
    // The container is found anew on each call, so nothing is cached between calls; one step that
    // finds nothing ends the whole walk.
    ScriptableObject* owner = container_->resolve();
    if (!owner)
        return nullptr;
    const std::vector<ScriptableObject*> elements = owner->scriptingElements(key_);
    switch (form_) {
    case Form::Index: {
        const auto count = static_cast<std::int64_t>(elements.size());
        // With three elements, index -1 becomes 2 and is found, while -4 becomes -1 and gives
        // nullptr.
        const std::int64_t i = index_ < 0 ? count + index_ : index_;
        return i >= 0 && i < count ? elements[static_cast<std::size_t>(i)] : nullptr;
    }
    // Null entries are skipped, and the first match in list order wins when names repeat.
    case Form::Name:
        for (ScriptableObject* e : elements)
            if (e && e->scriptingName() == text_)
                return e;
        return nullptr;
    case Form::UniqueID:
        for (ScriptableObject* e : elements)
            if (e && e->scriptingUniqueID() == text_)
                return e;
        return nullptr;
    case Form::Application: break;
    }
    return nullptr;
}

std::string ObjectSpecifier::description() const
{
    if (form_ == Form::Application)
        return "application";
    std::string s = key_;
    switch (form_) {
    case Form::Index: s += " index " + std::to_string(index_); break;
    case Form::Name: s += " named \"" + text_ + "\""; break;
    case Form::UniqueID: s += " id \"" + text_ + "\""; break;
    case Form::Application: break;
    }
    return s + " of " + container_->description();
}

bool ObjectSpecifier::operator==(const ObjectSpecifier& other) const
{
    if (form_ != other.form_)
        return false;
    if (form_ == Form::Application)
        return true;
    // Index and text can both be compared whatever the form, because the factories leave the
    // unused one at its default. Containers are compared by content, so two chains built
    // separately can be equal.
    return containerClass_ == other.containerClass_ && key_ == other.key_ && index_ == other.index_
        && text_ == other.text_ && *container_ == *other.container_;
}

} // namespace tsl
