#pragma once
// Where a scriptable object lives: the application root, or one element of
// a container's element list, chosen by index, by name or by unique
// identifier. A specifier is a value; it is resolved against the live
// object model each time it is evaluated.

#include <cstdint>
#include <memory>
#include <string>

namespace tsl {

class ScriptableObject;

class ObjectSpecifier {
public:
    enum class Form { Application, Index, Name, UniqueID };

    // The application root.
    ObjectSpecifier() = default;
    static ObjectSpecifier application() { return {}; }
    // containerClass is the container's scripting class name, carried for
    // the scripting bridge; key names the container's element list. Indexes
    // count from 0; a negative index counts from the end (-1 is the last).
    static ObjectSpecifier byIndex(const std::string& containerClass, const ObjectSpecifier& container,
                                   const std::string& key, std::int64_t index);
    static ObjectSpecifier byName(const std::string& containerClass, const ObjectSpecifier& container,
                                  const std::string& key, const std::string& name);
    static ObjectSpecifier byUniqueID(const std::string& containerClass, const ObjectSpecifier& container,
                                      const std::string& key, const std::string& uniqueID);

    Form form() const { return form_; }
    bool isApplication() const { return form_ == Form::Application; }
    const std::string& containerClassName() const { return containerClass_; }
    // nullptr for the application root.
    const ObjectSpecifier* container() const { return container_.get(); }
    const std::string& key() const { return key_; }
    std::int64_t index() const { return index_; }
    // The name or unique identifier matched, by form.
    const std::string& name() const { return text_; }
    const std::string& uniqueID() const { return text_; }

    // The object designated now, or nullptr when a step names nothing.
    ScriptableObject* resolve() const;
    // For messages: inputChannels id "ASE-12-3" of devices index 0 of application
    std::string description() const;

    bool operator==(const ObjectSpecifier& other) const;
    bool operator!=(const ObjectSpecifier& other) const { return !(*this == other); }

private:
    static ObjectSpecifier element(Form form, const std::string& containerClass, const ObjectSpecifier& container,
                                   const std::string& key);

    Form form_ = Form::Application;
    std::string containerClass_;
    std::shared_ptr<const ObjectSpecifier> container_;
    std::string key_;
    std::int64_t index_ = 0;
    std::string text_;
};

} // namespace tsl
