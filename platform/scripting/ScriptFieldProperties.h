#pragma once
// The script properties of a field table's scripted fields on one object.
// A refused value sets -1708 on the current command and changes nothing; an
// enumerated value naming the current one changes nothing either; any other
// accepted value is set, the owner's controls are shown it (the `shown`
// hook a window passes, which pushes the value into its bound control) and
// the field's change action runs. A scaled field's numbers are the
// script's (percent, degrees) both ways; its range is checked in them. An
// Object field's scripts see and give an object (or a place in the owner's
// list) through its FieldObjects, looked up and checked at every call; an
// ObjectList field's a list of objects.

#include "CheckedConversion.h"
#include "FieldTable.h"
#include "ScriptCommand.h"
#include "ScriptErrors.h"
#include "ScriptProperties.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace tsl {

template <class Owner> using FieldShown = std::function<void(const Field<Owner>&)>;

namespace script_fields {

template <class Owner> void refuse(const Field<Owner>& f)
{
    reportInvalidValue(f.script.invalidMessage.empty() ? "Invalid value for " + f.script.name + "."
                                                       : f.script.invalidMessage);
}

// The value as a script sees it.
template <class Owner> tsl::Value toScript(const Field<Owner>& f, const tsl::Value& held)
{
    return f.isScaled() ? tsl::Value(held.toDouble() * f.scriptScale + f.scriptOffset) : held;
}

// A script's value as the field holds it; nothing when the field's range
// (in the script's units), its rules or the owner's refuse it.
template <class Owner>
std::optional<tsl::Value> fromScript(const Field<Owner>& f, const Owner& owner, const tsl::Value& value)
{
    tsl::Value held = value;
    if (f.isScaled()) {
        if (!value.isNumber())
            return std::nullopt;
        const double x = value.toDouble();
        if (f.range) {
            const double a = f.range->first * f.scriptScale + f.scriptOffset;
            const double b = f.range->second * f.scriptScale + f.scriptOffset;
            if (!(x >= std::min(a, b) && x <= std::max(a, b)))
                return std::nullopt;
        }
        held = tsl::Value((x - f.scriptOffset) / f.scriptScale);
    }
    std::optional<tsl::Value> admitted = f.admit(held);
    if (admitted && f.scriptAccepts && !f.scriptAccepts(owner, *admitted))
        return std::nullopt;
    return admitted;
}

template <class Owner>
void change(const Field<Owner>& f, Owner& owner, const tsl::Value& value, const FieldShown<Owner>& shown = {})
{
    const std::optional<tsl::Value> admitted = fromScript(f, owner, value);
    if (!admitted) {
        refuse(f);
        return;
    }
    (f.scriptSet ? f.scriptSet : f.set)(owner, *admitted);
    if (shown)
        shown(f);
    if (f.changed)
        f.changed(owner);
}

} // namespace script_fields

// An enumerated field's value as its code. An index without a code answers
// the first code, or nothing with the field's message; a code of 0 is none.
template <class Owner> std::optional<std::uint32_t> fieldCode(const Field<Owner>& f, const Owner& owner)
{
    const std::vector<std::uint32_t>& codes = f.script.codes;
    const std::int64_t index = f.get(owner).toInt(-1);
    if (index >= 0 && static_cast<std::size_t>(index) < codes.size()) {
        const std::uint32_t code = codes[static_cast<std::size_t>(index)];
        return code == 0 ? std::nullopt : std::optional<std::uint32_t>(code);
    }
    if (f.script.unknownMessage.empty())
        return codes.empty() ? std::nullopt : std::optional<std::uint32_t>(codes.front());
    reportInvalidValue(f.script.unknownMessage);
    return std::nullopt;
}

// Sets an enumerated field by its code (or one of its aliases); an unknown
// code is refused, the code of the current value changes nothing.
template <class Owner>
void setFieldCode(const Field<Owner>& f, Owner& owner, std::uint32_t code, const FieldShown<Owner>& shown = {})
{
    const std::vector<std::uint32_t>& codes = f.script.codes;
    for (const auto& [alias, standsFor] : f.script.aliases)
        if (code == alias)
            code = standsFor;
    const auto at = code == 0 ? codes.end() : std::find(codes.begin(), codes.end(), code);
    if (at == codes.end()) {
        script_fields::refuse(f);
        return;
    }
    const auto index = static_cast<long long>(at - codes.begin());
    if (f.get(owner).toInt(-1) != index)
        script_fields::change(f, owner, tsl::Value(index), shown);
}

// How scripts see an object form's value: its object, or 0 for none where
// places name the items.
template <class Owner> ScriptParameter objectParameter(const FieldObjects<Owner>& form, const Owner& owner)
{
    if (ScriptableObject* object = form.object(owner))
        return ScriptParameter(object);
    return form.places ? ScriptParameter(tsl::Value(0)) : ScriptParameter();
}

// The value a script's parameter names through an object form: an object
// its match takes, or a whole number of a place; nothing when it is
// refused (with the form's message) or ignored.
template <class Owner>
std::optional<tsl::Value> objectValue(const FieldObjects<Owner>& form, Owner& owner, const ScriptParameter& parameter)
{
    const auto refuse = [](const std::string& text, int number = kScriptErrorInvalidValue) {
        if (ScriptCommand* command = ScriptCommand::current())
            command->setScriptError(number == 0 ? kScriptErrorInvalidValue : number, text);
        return std::optional<tsl::Value>();
    };
    const bool plain = !parameter.isObject() && !parameter.isList() && !parameter.isCode();
    if (form.places && plain && parameter.value().isNumber()) {
        const std::optional<std::int64_t> number = integerOf(parameter.value());
        if (!number)
            return refuse(form.otherKindMessage, form.otherKindError);
        const std::optional<std::int64_t> count = form.places(owner);
        if (!count)
            return refuse(form.unlistedMessage);
        std::int64_t place = *number;
        if (form.clampsPlaces) {
            place = std::max<std::int64_t>(place, 0);
            if (place >= *count)
                place = *count >= 2 ? 1 : 0;
        } else if (place < 0 || place >= *count) {
            return refuse(form.outsideMessage);
        }
        return tsl::Value(static_cast<long long>(place));
    }
    ScriptableObject* object = parameter.evaluatedObject();
    const FieldObjectMatch match = object ? form.match(owner, *object) : FieldObjectMatch::otherKind();
    switch (match.is) {
    case FieldObjectMatch::Is::Named: return match.value;
    case FieldObjectMatch::Is::OtherKind: return refuse(form.otherKindMessage, form.otherKindError);
    case FieldObjectMatch::Is::Unlisted: return refuse(form.unlistedMessage);
    case FieldObjectMatch::Is::Ignored: break;
    }
    return std::nullopt;
}

// The list value a script's list names through an object form: every item
// an object its match takes (one it ignores left out); nothing when one is
// refused, with the form's message.
template <class Owner>
std::optional<tsl::Value> objectListValue(const FieldObjects<Owner>& form, Owner& owner,
                                          const ScriptParameter& parameter)
{
    tsl::Array items;
    for (ScriptableObject* object : parameter.evaluatedObjects()) {
        const FieldObjectMatch match = object ? form.match(owner, *object) : FieldObjectMatch::otherKind();
        if (match.is == FieldObjectMatch::Is::Named) {
            items.push_back(match.value);
        } else if (match.is != FieldObjectMatch::Is::Ignored) {
            if (ScriptCommand* command = ScriptCommand::current())
                command->setScriptError(form.otherKindError == 0 ? kScriptErrorInvalidValue : form.otherKindError,
                                        match.is == FieldObjectMatch::Is::Unlisted ? form.unlistedMessage
                                                                                   : form.otherKindMessage);
            return std::nullopt;
        }
    }
    return tsl::Value(std::move(items));
}

// The owner (and what `shown` reaches) must outlive the properties. An
// Object field without its form's lookups is a fault of the table's code.
template <class Owner>
void addFieldProperties(ScriptProperties& properties, const FieldTable<Owner>& table, Owner& owner,
                        std::type_identity_t<FieldShown<Owner>> shown = {})
{
    for (const Field<Owner>& field : table.fields()) {
        const Field<Owner>* f = &field;
        Owner* o = &owner;
        const std::string& name = f->script.name;
        switch (f->script.kind) {
        case FieldScriptKind::None: break;
        case FieldScriptKind::Boolean:
            properties.addBoolean(
                name, [f, o] { return f->get(*o).toBool(); },
                [f, o, shown](bool on) { script_fields::change(*f, *o, tsl::Value(on), shown); });
            break;
        case FieldScriptKind::Integer:
            properties.addInteger(
                name, [f, o] { return script_fields::toScript(*f, f->get(*o)).toInt(); },
                [f, o, shown](std::int64_t n) {
                    script_fields::change(*f, *o, tsl::Value(static_cast<long long>(n)), shown);
                });
            break;
        case FieldScriptKind::Real:
            properties.addReal(
                name, [f, o] { return script_fields::toScript(*f, f->get(*o)).toDouble(); },
                [f, o, shown](double x) { script_fields::change(*f, *o, tsl::Value(x), shown); });
            break;
        case FieldScriptKind::Text:
            properties.addText(
                name, [f, o] { return f->get(*o).toString(); },
                [f, o, shown](const std::string& text) { script_fields::change(*f, *o, tsl::Value(text), shown); });
            break;
        case FieldScriptKind::Code:
            properties.addCode(
                name, [f, o] { return fieldCode(*f, *o); },
                [f, o, shown](std::uint32_t code) { setFieldCode(*f, *o, code, shown); }, f->script.codes);
            break;
        case FieldScriptKind::Object: {
            const FieldObjects<Owner>& form = f->objects;
            if (!form.object || !form.match)
                std::abort();
            ScriptPropertyDefinition d {
                form.places ? ScriptType::Any : ScriptType::Object, [&form, o] { return objectParameter(form, *o); },
                [&form, f, o, shown](const ScriptParameter& parameter) {
                    if (const std::optional<tsl::Value> value = objectValue(form, *o, parameter))
                        script_fields::change(*f, *o, *value, shown);
                }};
            properties.addProperty(name, std::move(d));
            break;
        }
        case FieldScriptKind::ObjectList: {
            const FieldObjects<Owner>& form = f->objects;
            if (!form.objects || !form.match)
                std::abort();
            ScriptPropertyDefinition d {ScriptType::ObjectList,
                                        [&form, o] {
                                            std::vector<ScriptParameter> items;
                                            for (ScriptableObject* object : form.objects(*o))
                                                items.emplace_back(object);
                                            return ScriptParameter(std::move(items));
                                        },
                                        [&form, f, o, shown](const ScriptParameter& parameter) {
                                            if (const std::optional<tsl::Value> value =
                                                    objectListValue(form, *o, parameter))
                                                script_fields::change(*f, *o, *value, shown);
                                        }};
            properties.addProperty(name, std::move(d));
            break;
        }
        }
    }
}

} // namespace tsl
