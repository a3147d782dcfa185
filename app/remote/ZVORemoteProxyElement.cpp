/*
 * Keeps the last known value of each coded parameter of a peer's tool and offers it to scripts. A
 * script write enters through set(), which checks the code against fields_, stores with put() and,
 * for a sending field, hands the formatted value to the application proxy. Values from the peer
 * enter through store(), which skips the access check, the clamp and the sending. Reads go through
 * the virtual fieldValue(), so a subclass can answer a derived value to scripts and C++ callers
 * alike.
 */
#include "ZVORemoteProxyElement.h"

#include "ZVORemoteApp.h"
#include "ZVORemoteMessageSet.h"

#include <algorithm>

// fields is a view, not a copy: the table behind it must outlive the proxy, and so must app, which
// is held as a plain pointer.
ZVORemoteProxyElement::ZVORemoteProxyElement(ZVOToolKind kind, ZVORemoteApp* app,
                                             std::span<const ZVORemoteField> fields, std::string scriptingClass)
    : kind_(kind),
      app_(app),
      fields_(fields),
      scriptingClass_(std::move(scriptingClass))
{
    const std::string_view fixedName = ZVOToolKindSpecFor(kind).defaultName;
    // A kind without a fixed name keeps the base element's name until setName() is called.
    if (!fixedName.empty())
        setName(std::string(fixedName));
    // Needs fields_ and scriptProperties_ already constructed, hence in the body and not in the
    // initializer list.
    declareScriptProperties();
}

ZVORemoteProxyElement::~ZVORemoteProxyElement() = default;

// Without an application proxy the answer is false, the same as in the remote role.
bool ZVORemoteProxyElement::localRole() const { return app_ && !app_->isRemote(); }

const ZVORemoteField* ZVORemoteProxyElement::field(std::string_view code) const
{
    const auto it =
        std::find_if(fields_.begin(), fields_.end(), [code](const ZVORemoteField& f) { return f.code == code; });
    return it == fields_.end() ? nullptr : &*it;
}

// The pointer goes into values_, so a put() of a new code may leave it dangling; use it before
// storing anything.
const ZVOValue* ZVORemoteProxyElement::stored(std::string_view code) const
{
    for (const auto& [key, value] : values_)
        if (key == code)
            return &value;
    return nullptr;
}

// Replaces in place or appends, so a code occurs at most once in values_. The code is not checked
// against fields_.
void ZVORemoteProxyElement::put(std::string_view code, ZVOValue value)
{
    for (auto& [key, held] : values_)
        if (key == code) {
            held = std::move(value);
            return;
        }
    values_.emplace_back(std::string(code), std::move(value));
}

void ZVORemoteProxyElement::store(const ZVOParameterSpec& parameter, ZVOValue value)
{
    // A parameter this proxy has no field for is dropped without a sign.
    if (field(parameter.code))
        put(parameter.code, std::move(value));
}

ZVOValue ZVORemoteProxyElement::fieldValue(std::string_view code) const
{
    const ZVOValue* value = stored(code);
    return value ? *value : ZVOValue {};
}

void ZVORemoteProxyElement::set(std::string_view code, ZVOValue value)
{
    const ZVORemoteField* f = field(code);
    if (!f || f->access == ZVORemoteFieldAccess::ReadOnly)
        return;
    // The specification may be null: the value is then stored as given and not sent, though
    // didSet() still runs for a sending field.
    const ZVOParameterSpec* spec = ZVOFindParameter(ZVOToolKindSpecFor(kind_), code);
    ZVOValue kept = value;
    // Holds integers alone to the range; another type passes through unchanged. With a range of 0
    // to 1, a given 5 is kept as 1 while 5 is what gets sent.
    if (f->clamps && spec)
        if (const auto* given = std::get_if<long long>(&value))
            kept = std::clamp(*given, static_cast<long long>(spec->low), static_cast<long long>(spec->high));
    put(code, std::move(kept));
    // A plain field ends here, so it causes neither a message nor a didSet() call.
    if (f->access != ZVORemoteFieldAccess::Sending)
        return;
    // The value given, not the one kept: the receiving side clamps again.
    if (app_ && spec)
        app_->sendToolValue(name(), spec->code, ZVOFormatValue(spec->setter, value));
    didSet(*f);
}

bool ZVORemoteProxyElement::boolean(std::string_view code) const
{
    const ZVOValue value = fieldValue(code);
    const bool* b = std::get_if<bool>(&value);
    return b && *b;
}

long long ZVORemoteProxyElement::integer(std::string_view code) const
{
    const ZVOValue value = fieldValue(code);
    const long long* i = std::get_if<long long>(&value);
    return i ? *i : 0;
}

double ZVORemoteProxyElement::real(std::string_view code) const
{
    const ZVOValue value = fieldValue(code);
    const double* d = std::get_if<double>(&value);
    return d ? *d : 0.0;
}

std::string ZVORemoteProxyElement::text(std::string_view code) const
{
    const ZVOValue value = fieldValue(code);
    const std::string* s = std::get_if<std::string>(&value);
    return s ? *s : std::string();
}

std::vector<double> ZVORemoteProxyElement::reals(std::string_view code) const
{
    const ZVOValue value = fieldValue(code);
    const auto* list = std::get_if<std::vector<double>>(&value);
    return list ? *list : std::vector<double> {};
}

std::vector<std::string> ZVORemoteProxyElement::texts(std::string_view code) const
{
    const ZVOValue value = fieldValue(code);
    const auto* list = std::get_if<std::vector<std::string>>(&value);
    return list ? *list : std::vector<std::string> {};
}

void ZVORemoteProxyElement::declareScriptProperties()
{
    tsl::ScriptProperties& p = scriptProperties_;
    for (const ZVORemoteField& f : fields_) {
        // The view is captured by value in the accessors below, together with this. The characters
        // it points to must last as long as the accessors, and the proxy must stay at its address.
        const std::string_view code = f.code;
        // A read-only field gets an empty function as its setter.
        const bool settable = f.access != ZVORemoteFieldAccess::ReadOnly;
        switch (f.type) {
        case ZVORemoteFieldType::Boolean:
            p.addBoolean(
                f.name, [this, code] { return boolean(code); },
                settable ? std::function<void(bool)>([this, code](bool v) { set(code, v); })
                         : std::function<void(bool)>());
            break;
        case ZVORemoteFieldType::Integer:
            // The casts bridge std::int64_t and long long, which can be distinct types; integer()
            // and the clamp in set() look for exactly long long.
            p.addInteger(
                f.name, [this, code] { return static_cast<std::int64_t>(integer(code)); },
                settable ? std::function<void(std::int64_t)>(
                    [this, code](std::int64_t v) { set(code, static_cast<long long>(v)); })
                         : std::function<void(std::int64_t)>());
            break;
        case ZVORemoteFieldType::Real:
            p.addReal(
                f.name, [this, code] { return real(code); },
                settable ? std::function<void(double)>([this, code](double v) { set(code, v); })
                         : std::function<void(double)>());
            break;
        case ZVORemoteFieldType::Text:
            p.addText(
                f.name, [this, code] { return text(code); },
                settable ? std::function<void(const std::string&)>([this, code](const std::string& v) { set(code, v); })
                         : std::function<void(const std::string&)>());
            break;
        // Lists get no setter, whatever access their field states. An empty list that was stored
        // still reads as an empty list.
        case ZVORemoteFieldType::Reals:
        case ZVORemoteFieldType::Texts:
            // Absent until received or derived: no value rather than an empty list.
            p.addProperty(f.name,
                          {tsl::ScriptType::List,
                           [this, code] {
                               const ZVOValue value = fieldValue(code);
                               tsl::Array list;
                               if (const auto* numbers = std::get_if<std::vector<double>>(&value))
                                   list.assign(numbers->begin(), numbers->end());
                               else if (const auto* strings = std::get_if<std::vector<std::string>>(&value))
                                   list.assign(strings->begin(), strings->end());
                               else
                                   return tsl::ScriptParameter();
                               return tsl::ScriptParameter(tsl::Value(std::move(list)));
                           },
                           {}});
            break;
        }
    }
}
