#pragma once
// A script command as its handlers see it: a name, a direct parameter,
// named arguments ("ToChannel", "FromChannel", "ToDirectory", "Format", ...),
// a result, and an error number with its text. Handlers never throw to the
// caller; they set the error and answer.

#include "ObjectSpecifier.h"
#include "Value.h"

#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace tsl {

class ScriptableObject;

inline constexpr int kScriptErrorInvalidValue = -1708;
inline constexpr int kScriptErrorMissingArgument = -1715;
inline constexpr int kScriptErrorWrongKind = -1731;

// A parameter, argument or result: a plain value, an object given
// directly or by specifier, or a list of parameters (a list of objects, as
// the direct parameter of route or export; a list of plain values travels
// as an Array value).
class ScriptParameter {
public:
    ScriptParameter() = default;
    ScriptParameter(tsl::Value value) : v_(std::move(value)) {}
    ScriptParameter(ScriptableObject* object) : v_(object) {}
    ScriptParameter(ObjectSpecifier specifier) : v_(std::move(specifier)) {}
    ScriptParameter(std::vector<ScriptParameter> list) : v_(std::move(list)) {}

    // A four-character code as a script sent it: its value is the code's
    // number, yet it is taken for no number.
    static ScriptParameter code(std::uint32_t code);
    bool isCode() const { return code_; }

    bool isObject() const { return v_.index() == 1 || v_.index() == 2; }
    bool isList() const { return v_.index() == 3; }
    // The plain value; empty when the parameter is an object or a list.
    const tsl::Value& value() const;
    // The object as given: directly, or by specifier; nullptr otherwise.
    ScriptableObject* object() const;
    const ObjectSpecifier* specifier() const;
    // nullptr unless the parameter is a list.
    const std::vector<ScriptParameter>* list() const;
    // The object designated, with a specifier resolved now; nullptr for a
    // plain value, a list or a specifier that names nothing.
    ScriptableObject* evaluatedObject() const;
    // Each element of a list evaluated in order, or the one object; an
    // entry is nullptr where an element designates nothing.
    std::vector<ScriptableObject*> evaluatedObjects() const;

private:
    std::variant<tsl::Value, ScriptableObject*, ObjectSpecifier, std::vector<ScriptParameter>> v_;
    bool code_ = false;
};

class ScriptCommand {
public:
    explicit ScriptCommand(std::string name) : name_(std::move(name)) {}
    ScriptCommand(const ScriptCommand&) = delete;
    ScriptCommand& operator=(const ScriptCommand&) = delete;

    const std::string& name() const { return name_; }

    void setDirectParameter(ScriptParameter parameter);
    // nullptr when the command has none.
    const ScriptParameter* directParameter() const;
    ScriptableObject* evaluatedDirectParameter() const;

    void setArgument(const std::string& key, ScriptParameter argument);
    // nullptr when absent.
    const ScriptParameter* argument(const std::string& key) const;
    // The object an argument designates; nullptr when absent or a value.
    ScriptableObject* evaluatedObjectArgument(const std::string& key) const;
    // The plain value of an argument; empty when absent or an object.
    tsl::Value valueArgument(const std::string& key) const;

    void setResult(ScriptParameter result) { result_ = std::move(result); }
    const ScriptParameter& result() const { return result_; }

    void setScriptError(int number, const std::string& text);
    // 0 while no error was set.
    int errorNumber() const { return errorNumber_; }
    const std::string& errorString() const { return errorString_; }

    // The command being carried out on this thread, or nullptr; model code
    // that a command reaches reports its errors here.
    static ScriptCommand* current();

    // Makes a command the current one for its own lifetime.
    class Execution {
    public:
        explicit Execution(ScriptCommand& command);
        ~Execution();
        Execution(const Execution&) = delete;
        Execution& operator=(const Execution&) = delete;

    private:
        ScriptCommand* previous_;
    };

private:
    std::string name_;
    bool hasDirectParameter_ = false;
    ScriptParameter directParameter_;
    std::map<std::string, ScriptParameter> arguments_;
    ScriptParameter result_;
    int errorNumber_ = 0;
    std::string errorString_;
};

} // namespace tsl
