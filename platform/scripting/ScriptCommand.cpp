/*
 * Holds the parameters a script command carries and tracks which command is running on the current
 * thread. A parameter holds a plain value, a live object, a specifier or a list, and asking for a
 * kind it does not hold gives an empty answer. The evaluated accessors also resolve specifiers, at
 * the moment of the call.
 */
#include "ScriptCommand.h"

#include "ScriptableObject.h"

namespace tsl {

namespace {
// Each thread has its own pointer, null while no Execution is alive there.
thread_local ScriptCommand* currentCommand = nullptr;
}

ScriptParameter ScriptParameter::code(std::uint32_t code)
{
    ScriptParameter p(Value(static_cast<long long>(code)));
    // This flag tells a code from an ordinary integer with the same value.
    p.code_ = true;
    return p;
}

const Value& ScriptParameter::value() const
{
    // Static, so the returned reference stays valid when no plain value is held.
    static const Value none;
    const auto* v = std::get_if<Value>(&v_);
    return v ? *v : none;
}

ScriptableObject* ScriptParameter::object() const
{
    const auto* object = std::get_if<ScriptableObject*>(&v_);
    return object ? *object : nullptr;
}

const ObjectSpecifier* ScriptParameter::specifier() const { return std::get_if<ObjectSpecifier>(&v_); }

const std::vector<ScriptParameter>* ScriptParameter::list() const
{
    return std::get_if<std::vector<ScriptParameter>>(&v_);
}

std::vector<ScriptableObject*> ScriptParameter::evaluatedObjects() const
{
    std::vector<ScriptableObject*> objects;
    if (const auto* elements = list()) {
        objects.reserve(elements->size());
        // An item that yields no object stays in the result as nullptr, which keeps positions in
        // step with the list; test each entry before use.
        for (const ScriptParameter& e : *elements)
            objects.push_back(e.evaluatedObject());
    } else if (isObject()) {
        objects.push_back(evaluatedObject());
    }
    return objects;
}

ScriptableObject* ScriptParameter::evaluatedObject() const
{
    if (const auto* object = std::get_if<ScriptableObject*>(&v_))
        return *object;
    if (const auto* specifier = std::get_if<ObjectSpecifier>(&v_))
        return specifier->resolve();
    return nullptr;
}

void ScriptCommand::setDirectParameter(ScriptParameter parameter)
{
    directParameter_ = std::move(parameter);
    hasDirectParameter_ = true;
}

const ScriptParameter* ScriptCommand::directParameter() const
{
    // The flag separates a command with no direct parameter from one whose parameter is an empty
    // value.
    return hasDirectParameter_ ? &directParameter_ : nullptr;
}

ScriptableObject* ScriptCommand::evaluatedDirectParameter() const
{
    return hasDirectParameter_ ? directParameter_.evaluatedObject() : nullptr;
}

void ScriptCommand::setArgument(const std::string& key, ScriptParameter argument)
{
    arguments_[key] = std::move(argument);
}

const ScriptParameter* ScriptCommand::argument(const std::string& key) const
{
    const auto it = arguments_.find(key);
    return it != arguments_.end() ? &it->second : nullptr;
}

ScriptableObject* ScriptCommand::evaluatedObjectArgument(const std::string& key) const
{
    const ScriptParameter* a = argument(key);
    return a ? a->evaluatedObject() : nullptr;
}

Value ScriptCommand::valueArgument(const std::string& key) const
{
    const ScriptParameter* a = argument(key);
    // A missing argument and one holding an object, specifier or list all give none; use
    // argument() to tell them apart.
    return a ? a->value() : Value();
}

void ScriptCommand::setScriptError(int number, const std::string& text)
{
    errorNumber_ = number;
    errorString_ = text;
}

ScriptCommand* ScriptCommand::current() { return currentCommand; }

// Executions must end in reverse order, on the thread that began them. If A runs B, current()
// gives B, then A again once B's Execution is destroyed.
ScriptCommand::Execution::Execution(ScriptCommand& command) : previous_(currentCommand) { currentCommand = &command; }

ScriptCommand::Execution::~Execution() { currentCommand = previous_; }

} // namespace tsl
