/*
 * Turns scripting requests into calls on live objects. Each request runs inside guarded, resolves
 * its specifier to an object, looks up that object's property, element list or command definition,
 * and answers a ScriptReply. Getters, setters, makers, removers and command handlers are called
 * through run, which makes a ScriptCommand current and reads its error afterwards. Values for
 * setters and command handlers are first coerced to the declared type, then checked for specifiers
 * that designate nothing. Values read from getters and command handlers pass through asSpecifiers
 * on the way out.
 */
#include "ScriptRequests.h"

#include "FourCharCode.h"
#include "ScriptCoercion.h"
#include "ScriptObjectResolver.h"
#include "ScriptProperties.h"
#include "ScriptSpecifierText.h"
#include "ScriptableObject.h"
#include "ScriptingApplication.h"

#include <exception>
#include <functional>
#include <vector>

namespace tsl {

namespace {

std::string applicationText() { return ScriptingApplication::shared().scriptingName(); }

std::string quotedName(const std::string& name) { return "\"" + name + "\""; }

// Lower-cases the first letter of a message that is continued after a colon.
std::string continued(std::string text)
{
    // Only an ASCII capital is changed and empty text is left alone, so "Invalid value" becomes
    // "invalid value" after "Can't set x of y: ".
    if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z')
        text[0] = static_cast<char>(text[0] - 'A' + 'a');
    return text;
}

// Runs fn as the current command; the command's error, or anything thrown,
// becomes the error.
ScriptError run(ScriptCommand& command, const std::function<void()>& fn)
{
    // The execution lives only in this block, so it has ended, also after a throw, by the time an
    // error is built or read below. An exception wins over an error number the handler may have
    // set before throwing.
    try {
        ScriptCommand::Execution execution(command);
        fn();
    } catch (const std::exception& e) {
        return {kScriptErrorFailed, applicationText() + " got an error: " + e.what()};
    } catch (...) {
        return {kScriptErrorFailed, applicationText() + " got an error."};
    }
    // A handler can fail without throwing, by leaving an error number on its command.
    if (command.errorNumber() != 0) {
        std::string text = command.errorString();
        // A number without text still gets a message: 5 ends in "got an error (5).".
        if (text.empty())
            text = applicationText() + " got an error (" + std::to_string(command.errorNumber()) + ").";
        return {command.errorNumber(), text};
    }
    // The default error counts as none, which lets callers write if (ScriptError error = run(...))
    // and go on when it is false.
    return {};
}

// The outer net around a whole request. It catches what is thrown outside run, for example while
// resolving a specifier, coercing a value or fetching elements, and words it as run does.
ScriptReply guarded(const std::function<ScriptReply()>& fn)
{
    try {
        return fn();
    } catch (const std::exception& e) {
        return ScriptReply::failure({kScriptErrorFailed, applicationText() + " got an error: " + e.what()});
    } catch (...) {
        return ScriptReply::failure({kScriptErrorFailed, applicationText() + " got an error."});
    }
}

// Every specifier in the parameter must designate something now.
ScriptError checkResolvable(const ScriptParameter& p)
{
    // Only the error of the resolution is kept; the object found is dropped, and whoever uses the
    // parameter later resolves it again.
    if (const ObjectSpecifier* s = p.specifier())
        return ScriptObjectResolver::resolve(*s).error;
    // Lists are searched to any depth and the first failure ends the search. Plain values and
    // direct object pointers pass unchecked.
    if (const auto* list = p.list()) {
        for (const ScriptParameter& e : *list)
            if (ScriptError error = checkResolvable(e))
                return error;
    }
    return {};
}

// Objects leave the process as specifiers.
ScriptParameter asSpecifiers(const ScriptParameter& p)
{
    // Lists are rebuilt with their elements converted, at any depth and in the same order.
    // Specifiers and plain values come back unchanged.
    if (ScriptableObject* o = p.object())
        return ScriptParameter(o->objectSpecifier());
    if (const auto* list = p.list()) {
        std::vector<ScriptParameter> out;
        out.reserve(list->size());
        for (const ScriptParameter& e : *list)
            out.push_back(asSpecifiers(e));
        return ScriptParameter(std::move(out));
    }
    return p;
}

// Finds a declared property first and falls back to the built-in "name", "class" and "id", so an
// object that declares its own "name" replaces the built-in one and may make it writable. The
// definition is returned by value, but the built-in getters hold a reference to the object and
// must not be called after it is gone. Their empty setter is what makes them read-only.
std::optional<ScriptPropertyDefinition> findProperty(ScriptableObject& object, const std::string& name)
{
    if (const ScriptProperties* properties = ScriptObjectResolver::propertiesOf(object))
        if (const ScriptPropertyDefinition* d = properties->property(name))
            return *d;
    if (name == "name")
        return ScriptPropertyDefinition {
            ScriptType::Text, [&object] { return ScriptParameter(Value(object.scriptingName())); }, {}};
    if (name == "class")
        return ScriptPropertyDefinition {
            ScriptType::Text, [&object] { return ScriptParameter(Value(object.scriptingClassName())); }, {}};
    if (name == "id")
        return ScriptPropertyDefinition {ScriptType::Text,
                                         [&object] {
                                             const std::string id = object.scriptingUniqueID();
                                             // An object without an id answers "no value" instead
                                             // of empty text.
                                             return id.empty() ? ScriptParameter() : ScriptParameter(Value(id));
                                         },
                                         {}};
    return std::nullopt;
}

// Sets one property of a resolved object; what names the object in messages.
ScriptError setProperty(ScriptableObject& object, const std::string& what, const std::string& name,
                        const ScriptParameter& value)
{
    // The checks go from cheap to specific: the property exists, it has a setter, the value fits
    // its type, its specifiers designate something. The setter runs only after they have all
    // passed, so a refused value changes nothing.
    const auto definition = findProperty(object, name);
    if (!definition)
        return {kScriptErrorNoSuchObject, "Can't set " + name + " of " + what + ": no such property."};
    // A missing setter marks a read-only property, the built-in ones included.
    if (!definition->set)
        return {kScriptErrorAccessDenied, "Can't set " + name + " of " + what + ": access not allowed."};
    ScriptError error;
    // From here on the coerced value is used, not the caller's, since the setter expects the
    // declared type.
    const auto coerced = ScriptCoercion::coerce(value, definition->type, error);
    if (!coerced)
        return {error.number, "Can't set " + name + " of " + what + ": " + continued(error.text)};
    // A specifier can be of the right type and still name an object that does not exist.
    if (ScriptError unresolved = checkResolvable(*coerced))
        return unresolved;
    ScriptCommand command("set");
    return run(command, [&] { definition->set(*coerced); });
}

// The object and the element list named by container and key.
struct ListTarget {
    // Valid only while error is unset. Even then definition may be null, because the list check
    // and the definition lookup are separate questions; count and list need just the container,
    // while make has to test definition itself.
    ScriptableObject* container = nullptr;
    const ScriptElementsDefinition* definition = nullptr;
    ScriptError error;
};

// Resolves the container and confirms that it has the list. The verb only serves the message, as
// in "Can't count rows of application: no such element list."
ListTarget listTarget(const ObjectSpecifier& container, const std::string& key, const char* verb)
{
    ListTarget t;
    const ScriptResolution r = ScriptObjectResolver::resolve(container);
    if (r.error) {
        t.error = r.error;
        return t;
    }
    if (!ScriptObjectResolver::hasElementList(*r.object, key)) {
        t.error = {kScriptErrorNoSuchObject,
                   std::string("Can't ") + verb + " " + key + " of " + ScriptSpecifierText::format(container)
                       + ": no such element list."};
        return t;
    }
    t.container = r.object;
    if (const ScriptProperties* properties = ScriptObjectResolver::propertiesOf(*r.object))
        t.definition = properties->elementsDefinition(key);
    return t;
}

// Compares addresses, so it finds this very object and not an equal one; no match gives no index.
std::optional<std::size_t> indexOf(const std::vector<ScriptableObject*>& elements, const ScriptableObject* element)
{
    for (std::size_t i = 0; i < elements.size(); ++i)
        if (elements[i] == element)
            return i;
    return std::nullopt;
}

// Checks the request against the definition, fills a ScriptCommand with the coerced values and
// runs the handler on it. The order is direct parameter, given arguments, missing arguments,
// handler, and the first problem is the one reported. Nothing runs until the checks have passed.
ScriptReply execute(const ScriptCommandDefinition& definition, const std::string& name,
                    const std::optional<ScriptParameter>& directParameter, const ScriptRequests::Arguments& arguments)
{
    const std::string command = quotedName(name);
    ScriptCommand script(name);
    ScriptError error;
    if (directParameter) {
        // A direct parameter that the command does not declare is refused, not dropped, so the
        // caller learns that it would have had no effect.
        if (!definition.directParameter)
            return ScriptReply::failure(
                {kScriptErrorInvalidValue, "The " + command + " command takes no direct parameter."});
        const auto coerced = ScriptCoercion::coerce(*directParameter, definition.directParameter->type, error);
        if (!coerced)
            return ScriptReply::failure(
                {error.number, "Invalid direct parameter of " + command + ": " + continued(error.text)});
        if (ScriptError unresolved = checkResolvable(*coerced))
            return ScriptReply::failure(unresolved);
        script.setDirectParameter(*coerced);
    } else if (definition.directParameter && definition.directParameter->required) {
        return ScriptReply::failure(
            {kScriptErrorMissingArgument, "The " + command + " command needs a direct parameter."});
    }
    // The arguments are a map, so they are checked in key order, and with two bad ones the
    // alphabetically first is reported.
    for (const auto& [key, value] : arguments) {
        const auto declared = definition.arguments.find(key);
        // An undeclared key is an error, which exposes a misspelled optional argument.
        if (declared == definition.arguments.end())
            return ScriptReply::failure(
                {kScriptErrorInvalidValue, "The " + command + " command has no " + key + " parameter."});
        const auto coerced = ScriptCoercion::coerce(value, declared->second.type, error);
        if (!coerced)
            return ScriptReply::failure(
                {error.number, "Invalid " + key + " parameter of " + command + ": " + continued(error.text)});
        if (ScriptError unresolved = checkResolvable(*coerced))
            return ScriptReply::failure(unresolved);
        script.setArgument(key, *coerced);
    }
    // Goes through the declared arguments this time, because the loop above sees only those that
    // were given and cannot notice an absent one.
    for (const auto& [key, declared] : definition.arguments)
        if (declared.required && !arguments.count(key))
            return ScriptReply::failure(
                {kScriptErrorMissingArgument, "The " + command + " command needs the " + key + " parameter."});
    // A command may be declared without a handler. This is tested after the parameters, so a bad
    // parameter is reported first.
    if (!definition.handler)
        return ScriptReply::failure(
            {kScriptErrorNotUnderstood, applicationText() + " doesn't understand the " + command + " message."});
    // The handler reads its parameters from script and leaves its result there; script outlives
    // the run, so the result can still be taken below.
    if (ScriptError failed = run(script, [&] { definition.handler(script); }))
        return ScriptReply::failure(failed);
    return ScriptReply::success(asSpecifiers(script.result()), definition.resultType);
}

// The parameter as objects where it can be one: text in specifier form
// counts, since callers that cannot send object references send text.
ScriptParameter asObjects(const ScriptParameter& p)
{
    // A failed conversion is no error here: the parameter is handed back as it was, and plain text
    // such as "hello" can still go to a command that takes text.
    ScriptError ignored;
    if (p.value().string()) {
        auto object = ScriptCoercion::coerce(p, ScriptType::Object, ignored);
        return object ? *object : p;
    }
    // Both an array value and a parameter list are tried as a list of objects. If the coercion
    // fails, the original list is kept whole.
    if (p.value().array() || p.isList()) {
        auto objects = ScriptCoercion::coerce(p, ScriptType::ObjectList, ignored);
        return objects ? *objects : p;
    }
    return p;
}

// Accepts a null receiver and answers null for it, as it does for an object without declarations,
// so callers need no test of their own.
const ScriptCommandDefinition* receiverCommand(ScriptableObject* receiver, const std::string& name)
{
    const ScriptProperties* properties = receiver ? ScriptObjectResolver::propertiesOf(*receiver) : nullptr;
    return properties ? properties->command(name) : nullptr;
}

} // namespace

// Reads one property by resolving the object, finding the definition and running its getter as a
// "get" command. The declared type goes into the reply along with the value.
ScriptReply ScriptRequests::get(const ObjectSpecifier& object, const std::string& property)
{
    return guarded([&] {
        const ScriptResolution r = ScriptObjectResolver::resolve(object);
        if (r.error)
            return ScriptReply::failure(r.error);
        const auto definition = findProperty(*r.object, property);
        if (!definition)
            return ScriptReply::failure(
                {kScriptErrorNoSuchObject,
                 "Can't get " + property + " of " + ScriptSpecifierText::format(object) + ": no such property."});
        ScriptCommand command("get");
        ScriptParameter value;
        // A property without a getter reads as "no value". The lambda writes to value outside it,
        // because run itself hands back only an error.
        if (ScriptError error = run(command, [&] { value = definition->get ? definition->get() : ScriptParameter(); }))
            return ScriptReply::failure(error);
        return ScriptReply::success(asSpecifiers(value), definition->type);
    });
}

// Leaves the checks and the setter to setProperty. The formatted specifier is passed along only to
// name the object in messages.
ScriptReply ScriptRequests::set(const ObjectSpecifier& object, const std::string& property,
                                const ScriptParameter& value)
{
    return guarded([&] {
        const ScriptResolution r = ScriptObjectResolver::resolve(object);
        if (r.error)
            return ScriptReply::failure(r.error);
        if (ScriptError error = setProperty(*r.object, ScriptSpecifierText::format(object), property, value))
            return ScriptReply::failure(error);
        return ScriptReply::success();
    });
}

ScriptReply ScriptRequests::count(const ObjectSpecifier& container, const std::string& key)
{
    return guarded([&] {
        const ListTarget t = listTarget(container, key, "count");
        if (t.error)
            return ScriptReply::failure(t.error);
        // Counts what the container itself answers for the key, so no element definition is
        // needed.
        const auto n = static_cast<long long>(t.container->scriptingElements(key).size());
        return ScriptReply::success(ScriptParameter(Value(n)), ScriptType::Integer);
    });
}

ScriptReply ScriptRequests::list(const ObjectSpecifier& container, const std::string& key)
{
    return guarded([&] {
        const ListTarget t = listTarget(container, key, "list");
        if (t.error)
            return ScriptReply::failure(t.error);
        const std::vector<ScriptableObject*> elements = t.container->scriptingElements(key);
        std::vector<ScriptParameter> specifiers;
        specifiers.reserve(elements.size());
        // Null entries are skipped but i still counts them, so the index passed on is the position
        // in the full list: with a null at 0, the next element is given index 1.
        for (std::size_t i = 0; i < elements.size(); ++i)
            if (elements[i])
                specifiers.emplace_back(
                    ScriptObjectResolver::elementSpecifier(*t.container, container, key, i, *elements[i]));
        return ScriptReply::success(ScriptParameter(std::move(specifiers)), ScriptType::ObjectList);
    });
}

// Creates the element first and sets its properties afterwards, one by one through setProperty.
// The first property that fails ends the request and the new element is removed again if possible.
ScriptReply ScriptRequests::make(const ObjectSpecifier& container, const std::string& key, const Arguments& properties)
{
    return guarded([&] {
        const ListTarget t = listTarget(container, key, "make");
        if (t.error)
            return ScriptReply::failure(t.error);
        const std::string where = key + " of " + ScriptSpecifierText::format(container);
        // A list that can be counted and listed need not allow making, so the maker is tested
        // separately.
        if (!t.definition || !t.definition->make)
            return ScriptReply::failure(
                {kScriptErrorNotUnderstood, "Can't make " + where + ": scripts can't make these elements."});
        ScriptCommand command("make");
        ScriptableObject* made = nullptr;
        if (ScriptError error = run(command, [&] { made = t.definition->make(); }))
            return ScriptReply::failure(error);
        // A maker can answer null without setting an error, and made is dereferenced below.
        if (!made)
            return ScriptReply::failure({kScriptErrorFailed, "Can't make " + where + "."});
        // Properties are set in the map's name order, not in the order the caller gave them.
        for (const auto& [name, value] : properties) {
            ScriptError error = setProperty(*made, "the new element of " + where, name, value);
            if (!error)
                continue;
            // The position is looked up only now, since setting earlier properties may have moved
            // the element. If it is not in the list, or the list has no remover, the element
            // stays.
            const auto index = indexOf(t.definition->list(), made);
            if (index && t.definition->remove) {
                ScriptCommand undo("delete");
                // The outcome of the undo is ignored on purpose of the reply: the caller gets the
                // property's error, not one from the deletion.
                run(undo, [&] { t.definition->remove(*index); });
            }
            return ScriptReply::failure(error);
        }
        // Looked up after the properties are set, so the specifier names the final position. An
        // element that does not appear in the list answers with its own specifier.
        const auto index = indexOf(t.definition->list(), made);
        ObjectSpecifier specifier = index
            ? ScriptObjectResolver::elementSpecifier(*t.container, container, key, *index, *made)
            : made->objectSpecifier();
        return ScriptReply::success(ScriptParameter(std::move(specifier)), ScriptType::Object);
    });
}

ScriptReply ScriptRequests::remove(const ObjectSpecifier& element)
{
    return guarded([&] {
        // Has to come before the lookup below, which goes through the container: the application
        // is not an element of a list and has none.
        if (element.isApplication())
            return ScriptReply::failure({kScriptErrorNotUnderstood, "Can't delete the application."});
        const ScriptResolution r = ScriptObjectResolver::resolve(element);
        if (r.error)
            return ScriptReply::failure(r.error);
        const ScriptProperties* properties = ScriptObjectResolver::propertiesOf(*r.container);
        const ScriptElementsDefinition* definition =
            properties ? properties->elementsDefinition(element.key()) : nullptr;
        // The remover belongs to the container's list, not to the element being deleted.
        if (!definition || !definition->remove)
            return ScriptReply::failure({kScriptErrorNotUnderstood,
                                         "Can't delete " + ScriptSpecifierText::format(element)
                                             + ": scripts can't delete " + element.key() + "."});
        ScriptCommand command("delete");
        // Removal is by the resolved position, whichever form the caller used to name the element:
        // index, name or id.
        if (ScriptError error = run(command, [&] { definition->remove(r.index); }))
            return ScriptReply::failure(error);
        return ScriptReply::success();
    });
}

// Looks for a handler in three places: the single receiver's own command, the application-wide
// command, then each element of a list. The direct parameter is tentatively read as objects to
// find a receiver, and execute does the checking and the call.
ScriptReply ScriptRequests::command(const std::string& name, const std::optional<ScriptParameter>& directParameter,
                                    const Arguments& arguments)
{
    return guarded([&] {
        const ScriptParameter objects = directParameter ? asObjects(*directParameter) : ScriptParameter();
        ScriptableObject* receiver = nullptr;
        if (objects.isObject()) {
            // A specifier must resolve at this point; if it does not, the request fails even when
            // an application-wide command of that name exists.
            if (const ObjectSpecifier* s = objects.specifier()) {
                const ScriptResolution r = ScriptObjectResolver::resolve(*s);
                if (r.error)
                    return ScriptReply::failure(r.error);
                receiver = r.object;
            } else {
                receiver = objects.object();
            }
        }
        if (const ScriptCommandDefinition* own = receiverCommand(receiver, name))
            return execute(*own, name, objects, arguments);
        // Gets the parameter as the caller sent it, not the tentative objects, so text that
        // happens to look like a specifier is coerced by the command's own declared type.
        if (const ScriptCommandDefinition* global = ScriptingApplication::shared().scriptProperties().command(name))
            return execute(*global, name, directParameter, arguments);

        // A list of receivers that each handle the command.
        const auto* list = objects.list();
        const ScriptReply notUnderstood =
            ScriptReply::failure({kScriptErrorNotUnderstood,
                                  applicationText() + " doesn't understand the " + quotedName(name) + " message."});
        // An empty list has no element to supply a definition, so the command counts as not
        // understood.
        if (!list || list->empty())
            return notUnderstood;
        // The first pass only collects definitions and runs nothing, so one element that does not
        // exist or does not know the command stops the request before an earlier element is acted
        // on.
        std::vector<std::pair<const ScriptCommandDefinition*, ScriptParameter>> each;
        for (const ScriptParameter& e : *list) {
            if (ScriptError unresolved = checkResolvable(e))
                return ScriptReply::failure(unresolved);
            const ScriptCommandDefinition* own = receiverCommand(e.evaluatedObject(), name);
            if (!own)
                return notUnderstood;
            each.emplace_back(own, e);
        }
        std::vector<ScriptParameter> results;
        // The second pass runs them in list order. A failure stops it and is the whole answer:
        // results so far are dropped, while what the earlier handlers did remains done.
        for (const auto& [definition, element] : each) {
            ScriptReply reply = execute(*definition, name, element, arguments);
            if (!reply.ok())
                return reply;
            results.push_back(std::move(reply.result));
        }
        return ScriptReply::success(ScriptParameter(std::move(results)), ScriptType::List);
    });
}

ScriptReply ScriptRequests::describe(const ObjectSpecifier& object)
{
    return guarded([&] {
        const ScriptResolution r = ScriptObjectResolver::resolve(object);
        if (r.error)
            return ScriptReply::failure(r.error);
        ScriptableObject& o = *r.object;
        const ScriptProperties* properties = ScriptObjectResolver::propertiesOf(o);
        // Built by the same call that list uses for its elements, so the text can differ in form
        // from the specifier the caller sent. Without a container the object is the application.
        const ObjectSpecifier canonical = r.container
            ? ScriptObjectResolver::elementSpecifier(*r.container, *object.container(), object.key(), r.index, o)
            : ObjectSpecifier::application();

        Dictionary d;
        d["class"] = o.scriptingClassName();
        d["name"] = o.scriptingName();
        d["id"] = o.scriptingUniqueID();
        d["specifier"] = ScriptSpecifierText::format(canonical);

        Array propertyList;
        const auto addProperty = [&](const std::string& name, ScriptType type, bool writable,
                                     const std::vector<std::uint32_t>& codes = {}) {
            // The entry is a reference to the record just appended, so it is filled in place.
            Dictionary& entry = *propertyList.emplace_back(Dictionary {}).dictionary();
            entry["name"] = name;
            entry["type"] = scriptTypeName(type);
            entry["writable"] = writable;
            // The "codes" entry is present only for properties that have codes. A code without a
            // four-character text is given as its decimal number.
            if (!codes.empty()) {
                Array texts;
                for (std::uint32_t code : codes)
                    texts.emplace_back(fourCharCodeText(code).value_or(std::to_string(code)));
                entry["codes"] = texts;
            }
        };
        std::vector<std::string> names = properties ? properties->propertyNames() : std::vector<std::string> {};
        // A built-in is added only where the object does not declare that name itself, the same
        // precedence as in findProperty, so it is not listed twice.
        for (const char* builtin : {"class", "id", "name"})
            if (!properties || !properties->property(builtin))
                addProperty(builtin, ScriptType::Text, false);
        for (const std::string& name : names) {
            // Safe to use properties here, since names is empty when it is null.
            const ScriptPropertyDefinition* p = properties->property(name);
            addProperty(name, p->type, static_cast<bool>(p->set), properties->codesOf(name));
        }
        d["properties"] = propertyList;

        Array elementList;
        if (properties)
            for (const std::string& key : properties->elementKeys()) {
                Dictionary& entry = *elementList.emplace_back(Dictionary {}).dictionary();
                entry["key"] = key;
                // Uses the same call as the count request, so the two agree for an unchanged
                // object.
                entry["count"] = static_cast<long long>(o.scriptingElements(key).size());
            }
        d["elements"] = elementList;

        Array commandList;
        if (properties)
            for (const std::string& name : properties->commandNames())
                commandList.push_back(name);
        d["commands"] = commandList;
        return ScriptReply::success(ScriptParameter(Value(std::move(d))), ScriptType::Record);
    });
}

} // namespace tsl
