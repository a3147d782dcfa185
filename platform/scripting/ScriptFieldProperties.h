#pragma once
// The script properties of a field table's scripted fields on one object.
// A refused value sets -1708 on the current command and changes nothing; an
// enumerated value naming the current one changes nothing either; any other
// accepted value is set, the owner's controls are shown it (the `shown`
// hook a window passes, which pushes the value into its bound control) and
// the field's change action runs. A scaled field's numbers are the
// script's (percent, degrees) both ways; its range is checked in them.

#include "FieldTable.h"
#include "ScriptCommand.h"
#include "ScriptErrors.h"
#include "ScriptProperties.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <type_traits>

namespace tsl {

template <class Owner> using FieldShown = std::function<void(const Field<Owner>&)>;

// How scripts see an Object field: the object its value stands for (or the
// parameter for none), and the value a script's parameter names; nothing
// when the parameter is refused (`take` answers the error) or changes
// nothing.
template <class Owner> struct FieldObjectForm {
    std::function<ScriptParameter(const Owner&)> get;
    std::function<std::optional<tsl::Value>(Owner&, const ScriptParameter&)> take;
};
template <class Owner> using FieldObjectForms = std::map<std::string, FieldObjectForm<Owner>>;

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

// The owner (and what `shown` reaches) must outlive the properties. Each
// Object field needs its form; one without is a fault of the caller's code.
template <class Owner>
void addFieldProperties(ScriptProperties& properties, const FieldTable<Owner>& table, Owner& owner,
                        std::type_identity_t<FieldShown<Owner>> shown = {},
                        const std::type_identity_t<FieldObjectForms<Owner>>& objects = {})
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
            const auto form = objects.find(name);
            if (form == objects.end())
                std::abort();
            properties.addProperty(name,
                                   {ScriptType::Any, [get = form->second.get, o] { return get(*o); },
                                    [take = form->second.take, f, o, shown](const ScriptParameter& parameter) {
                                        if (const std::optional<tsl::Value> value = take(*o, parameter))
                                            script_fields::change(*f, *o, *value, shown);
                                    }});
            break;
        }
        }
    }
}

} // namespace tsl
