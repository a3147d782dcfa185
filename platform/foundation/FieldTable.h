#pragma once
// One declaration per persisted setting of a class: its archive key and
// type, how to read and write it on an object, the range a stored value
// must lie in, the first build whose archives hold it, and how scripts see
// it. Encoding, decoding with range checks, the capture copy and the script
// property (see ScriptFieldProperties.h) are all driven from it, so a
// setting is spelled out once.
//
// Fields are written in the order they are declared, which is the order of
// the keys in the archive. Keys that are no plain value (sample blocks,
// counters that must agree with a block) are declared in their place as
// written by hand: the table calls their writer and reader in order and
// leaves them out of the copy and the range checks.
//
// A window's table is declared over the window and reaches the members of
// the settings value it holds (member(key, type, &Window::settings_,
// &Settings::x)), so the change action of a field can run the window's
// own code while the value, not a control, holds the setting.
//
// A derived field has no key of its own in the archive: a value scripts
// see that follows from other settings, or that an object the owner
// reaches holds (reaching() finds that object anew at every call, so an
// object an opened project replaced is the one read and set). Scripts may
// see a field's value scaled (a fraction as percent, periods as degrees).

#include "ArchiveError.h"
#include "KeyedArchiver.h"
#include "KeyedUnarchiver.h"
#include "Value.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace tsl {

// How the value is stored. Number stores what the getter gives, an integer
// or a text (an entry typed by the user that may or may not read as one);
// List an array of plain values.
enum class FieldType { Bool, Int32, Int64, Double, String, Number, List };

// How scripts read and set the value; None: not a script property.
// Object: the value stands for an object scripts name, as the field's
// FieldObjects say (below); ObjectList: a list value, each item for one
// object.
enum class FieldScriptKind { None, Boolean, Integer, Real, Text, Code, Object, ObjectList };

// What scripts name an Object field by; the scripting room's, only passed
// through here.
class ScriptableObject;

// What an object a script gave names of an Object field: the value it
// stands for, or why it is refused; Ignored changes nothing and is no error.
struct FieldObjectMatch {
    enum class Is { Named, OtherKind, Unlisted, Ignored };
    Is is = Is::OtherKind;
    tsl::Value value;

    static FieldObjectMatch named(tsl::Value v) { return {Is::Named, std::move(v)}; }
    static FieldObjectMatch otherKind() { return {Is::OtherKind, {}}; }
    static FieldObjectMatch unlisted() { return {Is::Unlisted, {}}; }
    static FieldObjectMatch ignored() { return {Is::Ignored, {}}; }
};

// How an Object field's value and the objects scripts name meet. Both ways
// are looked up anew at every read and change, so a script names what the
// owner has now, never an object it held when the table was made, and an
// object is checked (its kind, that the owner lists it) when it is set.
template <class Owner> struct FieldObjects {
    // The object the value stands for; nullptr: none. An ObjectList
    // field's objects are `objects` instead.
    std::function<ScriptableObject*(const Owner&)> object;
    std::function<std::vector<ScriptableObject*>(const Owner&)> objects;
    // The value a script's object names (the owner may have to make its
    // list first); of a list, each item's.
    std::function<FieldObjectMatch(Owner&, ScriptableObject&)> match;
    // Where the value is the place of an item in a list the owner shows
    // (0 none, k the k-th), scripts may give that place as a number, and
    // see 0 for none: the count of places with 0 among them, nothing while
    // the owner has no list. Empty: scripts give objects only.
    std::function<std::optional<std::int64_t>(Owner&)> places;
    // A place past the list takes the first item (none without one), one
    // below 0 none, instead of being refused.
    bool clampsPlaces = false;
    // The refusals: a value that is neither an object of the field's kind
    // nor a whole number, an object of its kind the owner does not list
    // (or a place while there is no list), and a place outside the list.
    std::string otherKindMessage;
    std::string unlistedMessage;
    std::string outsideMessage;
    // The error number of a value of another kind; 0: that of any refused
    // value.
    int otherKindError = 0;
};

struct FieldScript {
    FieldScriptKind kind = FieldScriptKind::None;
    std::string name;
    // Code: the four-character code of each value, the value being the index.
    std::vector<std::uint32_t> codes;
    // An index without a code; empty: the first code is answered instead.
    // An index whose code is 0 answers no value.
    std::string unknownMessage;
    // Codes a script may also give, each taken as the code beside it.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> aliases;
    // A refused value; empty: "Invalid value for <name>."
    std::string invalidMessage;
};

template <class Owner> struct Field {
    std::string key;
    FieldType type = FieldType::Int32;
    std::function<tsl::Value(const Owner&)> get;
    std::function<void(Owner&, const tsl::Value&)> set;
    // Inclusive bounds of a number; a stored value outside is refused.
    std::optional<std::pair<double, double>> range;
    // A further rule the value must pass (an open bound, a valid count).
    std::function<bool(const tsl::Value&)> accepts;
    // What the owner holds when no value was ever set.
    tsl::Value fallback;
    // Archives of earlier builds lack the key, so they are not read for it.
    int sinceBuild = 0;
    // False: read from older archives only, never written again.
    bool written = true;
    // An empty value (or text) from the getter writes nothing.
    bool optional = false;
    // Set after the other fields on decoding, for a setter that acts on them.
    bool decodedLast = false;
    // False: a capture starts without it (it names something of the live
    // object only).
    bool copied = true;
    // False: a derived field, which the archive, the copy and the range
    // checks of decoding leave alone.
    bool archived = true;
    FieldScript script;
    // An Object field's objects.
    FieldObjects<Owner> objects;
    // Scripts see value × scriptScale + scriptOffset; the range applies to
    // the value, so a script's bounds are the range's, scaled alike.
    double scriptScale = 1.0;
    double scriptOffset = 0.0;
    // A rule of the owner's state a script's value must also pass (a
    // frequency below half the device's rate); takes the value as held.
    std::function<bool(const Owner&, const tsl::Value&)> scriptAccepts;
    // What a script's change performs after the value is set (the control's
    // action); empty when setting the value is all.
    std::function<void(Owner&)> changed;
    // What a script's change sets where that is more than the stored value
    // (the owner's own setter, which rebuilds what depends on it); empty:
    // `set`.
    std::function<void(Owner&, const tsl::Value&)> scriptSet;
    // A key written by hand: its writer, and its reader (may throw
    // ArchiveError; empty when another key's reader reads it).
    std::function<void(tsl::KeyedArchiver&, const Owner&)> writeByHand;
    std::function<void(const tsl::KeyedUnarchiver&, Owner&)> readByHand;
    // The user-defaults key a new owner takes its value from and that a
    // preferences page writes; empty: none.
    std::string defaultsKey;
    // The stored default in this field's form (a title into an index);
    // empty: stored alike. Nothing: the stored default is not usable.
    std::function<std::optional<tsl::Value>(const tsl::Value&)> fromDefaults;

    bool byHand() const { return static_cast<bool>(writeByHand); }

    // ---- declaration helpers -------------------------------------------
    Field& within(double minimum, double maximum)
    {
        range = std::make_pair(minimum, maximum);
        return *this;
    }
    Field& accepting(std::function<bool(const tsl::Value&)> rule)
    {
        accepts = std::move(rule);
        return *this;
    }
    // Above zero: a divisor, a reference of a level.
    Field& positive()
    {
        return accepting([](const tsl::Value& v) { return v.toDouble() > 0.0; });
    }
    Field& byDefault(tsl::Value value)
    {
        fallback = std::move(value);
        return *this;
    }
    Field& since(int build)
    {
        sinceBuild = build;
        return *this;
    }
    Field& readOnlyFromOlderArchives()
    {
        written = false;
        return *this;
    }
    Field& decodedAfterTheOthers()
    {
        decodedLast = true;
        return *this;
    }
    Field& leftOutOfCopies()
    {
        copied = false;
        return *this;
    }
    Field& writtenWhenPresent()
    {
        optional = true;
        return *this;
    }
    Field& scripted(FieldScriptKind kind, std::string name)
    {
        script.kind = kind;
        script.name = std::move(name);
        return *this;
    }
    // Scripted by the field's key: a derived field's name.
    Field& scriptedAs(FieldScriptKind kind) { return scripted(kind, key); }
    // Scripts see and name the value as an object, or a list value as a
    // list of objects.
    Field& refersTo(std::string name, FieldObjects<Owner> form)
    {
        const FieldScriptKind kind = form.objects ? FieldScriptKind::ObjectList : FieldScriptKind::Object;
        objects = std::move(form);
        return scripted(kind, std::move(name));
    }
    Field& codes(std::vector<std::uint32_t> codes, std::string unknownMessage, std::string invalidMessage)
    {
        script.kind = FieldScriptKind::Code;
        script.codes = std::move(codes);
        script.unknownMessage = std::move(unknownMessage);
        script.invalidMessage = std::move(invalidMessage);
        return *this;
    }
    Field& alias(std::uint32_t code, std::uint32_t standsFor)
    {
        script.aliases.emplace_back(code, standsFor);
        return *this;
    }
    Field& invalidMessage(std::string message)
    {
        script.invalidMessage = std::move(message);
        return *this;
    }
    Field& onChange(std::function<void(Owner&)> action)
    {
        changed = std::move(action);
        return *this;
    }
    Field& userDefault(std::string key, std::function<std::optional<tsl::Value>(const tsl::Value&)> convert = {})
    {
        defaultsKey = std::move(key);
        fromDefaults = std::move(convert);
        return *this;
    }
    Field& setByScriptWith(std::function<void(Owner&, const tsl::Value&)> setter)
    {
        scriptSet = std::move(setter);
        return *this;
    }
    Field& scaled(double factor, double offset = 0.0)
    {
        scriptScale = factor;
        scriptOffset = offset;
        return *this;
    }
    Field& acceptingFromScripts(std::function<bool(const Owner&, const tsl::Value&)> rule)
    {
        scriptAccepts = std::move(rule);
        return *this;
    }

    bool isScaled() const { return scriptScale != 1.0 || scriptOffset != 0.0; }

    // Whether the getter's value is one an optional field does not write.
    bool absent(const tsl::Value& value) const
    {
        const std::string* text = value.string();
        return optional && (value.isNone() || (type == FieldType::String && text && text->empty()));
    }

    // The stored value as this field takes it, or nothing when its type or
    // range refuses it.
    std::optional<tsl::Value> admit(const tsl::Value& stored) const
    {
        std::optional<tsl::Value> value = admitType(stored);
        if (value && accepts && !accepts(*value))
            return std::nullopt;
        return value;
    }

    // Whether a stored value is of this field's kind at all (an integer of a
    // 32-bit field within 32 bits). One that is not is a damaged archive,
    // as the unarchiver takes a key of the wrong type; one that is but lies
    // out of range is only refused.
    bool storable(const tsl::Value& stored) const
    {
        switch (type) {
        case FieldType::List: return stored.array() != nullptr;
        case FieldType::String: return stored.string() != nullptr;
        case FieldType::Number: return stored.string() || stored.isNumber();
        case FieldType::Int32:
            return stored.isNumber()
                && (stored.type() != tsl::Value::Type::Integer
                    || (stored.toInt() >= INT32_MIN && stored.toInt() <= INT32_MAX));
        case FieldType::Bool:
        case FieldType::Int64:
        case FieldType::Double: return stored.isNumber();
        }
        return false;
    }

private:
    std::optional<tsl::Value> admitType(const tsl::Value& stored) const
    {
        const bool integral = type == FieldType::Int32 || type == FieldType::Int64;
        switch (type) {
        case FieldType::List:
            if (!stored.array())
                return std::nullopt;
            return stored;
        case FieldType::String:
            if (!stored.string())
                return std::nullopt;
            return stored;
        case FieldType::Number:
            if (stored.string())
                return stored;
            [[fallthrough]];
        case FieldType::Bool:
        case FieldType::Int32:
        case FieldType::Int64:
        case FieldType::Double: {
            if (!stored.isNumber())
                return std::nullopt;
            const double x = stored.toDouble();
            if (!std::isfinite(x) || (range && (x < range->first || x > range->second)))
                return std::nullopt;
            if ((integral || type == FieldType::Number) && stored.type() == tsl::Value::Type::Real
                && x != std::floor(x))
                return std::nullopt;
            if (type == FieldType::Int32 && (x < INT32_MIN || x > INT32_MAX))
                return std::nullopt;
            if (type == FieldType::Bool)
                return tsl::Value(stored.toBool());
            if (type == FieldType::Double)
                return tsl::Value(x);
            return tsl::Value(static_cast<long long>(stored.toInt()));
        }
        }
        return std::nullopt;
    }
};

template <class Owner> class FieldTable {
public:
    using Getter = std::function<tsl::Value(const Owner&)>;
    using Setter = std::function<void(Owner&, const tsl::Value&)>;

    Field<Owner>& add(std::string key, FieldType type, Getter get, Setter set)
    {
        Field<Owner> field;
        field.key = std::move(key);
        field.type = type;
        field.get = std::move(get);
        field.set = std::move(set);
        fields_.push_back(std::move(field));
        return fields_.back();
    }

    // A plain data member; numbers, bools and strings convert to and from
    // the stored type.
    template <class T> Field<Owner>& member(std::string key, FieldType type, T Owner::*m)
    {
        return add(
            std::move(key), type, [m](const Owner& o) { return toValue(o.*m); },
            [m](Owner& o, const tsl::Value& v) { o.*m = fromValue<T>(v); });
    }

    // A plain data member of a member of the owner: the settings value a
    // window holds.
    // The member may be one of a base of the value (the settings a family
    // of tools shares).
    template <class Part, class Base, class T>
    Field<Owner>& member(std::string key, FieldType type, Part Owner::*part, T Base::*m)
    {
        static_assert(std::is_base_of_v<Base, Part>);
        return add(
            std::move(key), type, [part, m](const Owner& o) { return toValue((o.*part).*m); },
            [part, m](Owner& o, const tsl::Value& v) { (o.*part).*m = fromValue<T>(v); });
    }

    // A getter and a setter of the owner (or of a base of it); a virtual
    // setter runs its override.
    template <class Get, class Set> Field<Owner>& accessor(std::string key, FieldType type, Get get, Set set)
    {
        using Argument = decltype(argumentOf(set));
        return add(
            std::move(key), type, [get](const Owner& o) { return toValue(std::invoke(get, o)); },
            [set](Owner& o, const tsl::Value& v) { std::invoke(set, o, fromValue<Argument>(v)); });
    }

    // A value with no archive key of its own, named in the table by its
    // script name (see above).
    Field<Owner>& derived(std::string name, FieldType type, Getter get, Setter set)
    {
        Field<Owner>& f = add(std::move(name), type, std::move(get), std::move(set));
        f.archived = false;
        return f;
    }

    // Derived fields of an object the owner reaches, looked up at every
    // read and change.
    template <class Target> class Reached {
    public:
        Reached(FieldTable& table, std::function<Target&(const Owner&)> resolve)
            : table_(table),
              resolve_(std::move(resolve))
        {
        }
        Field<Owner>& add(std::string name, FieldType type, std::function<tsl::Value(const Target&)> get,
                          std::function<void(Target&, const tsl::Value&)> set)
        {
            return table_.derived(
                std::move(name), type, [r = resolve_, get](const Owner& o) { return get(r(o)); },
                [r = resolve_, set](Owner& o, const tsl::Value& v) { set(r(o), v); });
        }
        // A getter and a setter of the object (or of a base of it).
        template <class Get, class Set> Field<Owner>& accessor(std::string name, FieldType type, Get get, Set set)
        {
            using Argument = decltype(argumentOf(set));
            return add(
                std::move(name), type, [get](const Target& t) { return toValue(std::invoke(get, t)); },
                [set](Target& t, const tsl::Value& v) { std::invoke(set, t, fromValue<Argument>(v)); });
        }

    private:
        FieldTable& table_;
        std::function<Target&(const Owner&)> resolve_;
    };
    template <class Target> Reached<Target> reaching(std::function<Target&(const Owner&)> resolve)
    {
        return Reached<Target>(*this, std::move(resolve));
    }

    // A key the owner writes and reads itself, at this place in the order.
    Field<Owner>& byHand(std::string key, std::function<void(tsl::KeyedArchiver&, const Owner&)> write,
                         std::function<void(const tsl::KeyedUnarchiver&, Owner&)> read = {})
    {
        Field<Owner> field;
        field.key = std::move(key);
        field.writeByHand = std::move(write);
        field.readByHand = std::move(read);
        fields_.push_back(std::move(field));
        return fields_.back();
    }

    const std::vector<Field<Owner>>& fields() const { return fields_; }
    const Field<Owner>* field(const std::string& key) const
    {
        for (const Field<Owner>& f : fields_)
            if (f.key == key)
                return &f;
        return nullptr;
    }

    // The field whose user default is stored under this key; nullptr for
    // none.
    const Field<Owner>* defaultsField(const std::string& defaultsKey) const
    {
        for (const Field<Owner>& f : fields_)
            if (!f.defaultsKey.empty() && f.defaultsKey == defaultsKey)
                return &f;
        return nullptr;
    }

    // The field scripts know by this name; nullptr for none.
    const Field<Owner>* scriptField(const std::string& name) const
    {
        for (const Field<Owner>& f : fields_)
            if (f.script.kind != FieldScriptKind::None && f.script.name == name)
                return &f;
        return nullptr;
    }

    void encode(tsl::KeyedArchiver& archiver, const Owner& owner) const
    {
        for (const Field<Owner>& f : fields_) {
            if (f.byHand())
                f.writeByHand(archiver, owner);
            else if (f.written && f.archived)
                encodeValue(archiver, f, f.get(owner));
        }
    }

    static void encodeValue(tsl::KeyedArchiver& archiver, const Field<Owner>& f, const tsl::Value& value)
    {
        if (f.absent(value))
            return;
        switch (f.type) {
        case FieldType::Bool: archiver.encodeBool(f.key, value.toBool()); break;
        case FieldType::Int32: archiver.encodeInt32(f.key, static_cast<std::int32_t>(value.toInt())); break;
        case FieldType::Int64: archiver.encodeInt64(f.key, value.toInt()); break;
        case FieldType::Double: archiver.encodeDouble(f.key, value.toDouble()); break;
        case FieldType::String: archiver.encodeString(f.key, value.toString()); break;
        case FieldType::Number:
        case FieldType::List: archiver.encodeValue(f.key, value); break;
        }
    }

    // The archive's build number, 0 when it names none.
    static int archiveBuild(const tsl::KeyedUnarchiver& unarchiver)
    {
        if (!unarchiver.containsKey(kRevisionKey))
            return 0;
        const tsl::Value revision = unarchiver.decodeValue(kRevisionKey);
        if (const std::string* text = revision.string())
            return std::atoi(text->c_str());
        return static_cast<int>(revision.toInt());
    }

    // Each stored value the field admits, key by key, handed to `take`;
    // the keys of refused values are returned and noted in the unarchiver's
    // report. A value of another type
    // throws ArchiveError. Keys the archive lacks and
    // fields newer than the archive are left alone. Keys written by hand are
    // read by their reader on `owner`, when one is given.
    std::vector<std::string> decodeEach(const tsl::KeyedUnarchiver& unarchiver,
                                        const std::function<void(const Field<Owner>&, const tsl::Value&)>& take,
                                        Owner* owner = nullptr) const
    {
        std::vector<std::string> refused;
        const int build = archiveBuild(unarchiver);
        for (const bool last : {false, true}) {
            for (const Field<Owner>& f : fields_) {
                if (f.decodedLast != last || !f.archived)
                    continue;
                if (f.byHand()) {
                    if (owner && f.readByHand)
                        f.readByHand(unarchiver, *owner);
                    continue;
                }
                if (!unarchiver.containsKey(f.key) || (build > 0 && build < f.sinceBuild))
                    continue;
                const tsl::Value stored = unarchiver.decodeValue(f.key);
                if (!f.storable(stored))
                    throw tsl::ArchiveError(f.key + " holds a value of another type");
                const std::optional<tsl::Value> value = f.admit(stored);
                if (value) {
                    take(f, *value);
                } else {
                    refused.push_back(f.key);
                    unarchiver.noteRefusedValue(f.key);
                }
            }
        }
        return refused;
    }

    // Sets every admitted stored value on the owner; a refused one keeps the
    // owner's value. Returns the refused keys; throws ArchiveError for a
    // value of another type.
    std::vector<std::string> decode(const tsl::KeyedUnarchiver& unarchiver, Owner& owner) const
    {
        return decodeEach(
            unarchiver, [&owner](const Field<Owner>& f, const tsl::Value& v) { f.set(owner, v); }, &owner);
    }

    // Every written field of one object onto another, as a capture copies
    // them, in the order of decoding; keys written by hand are the owner's
    // to copy.
    void copy(const Owner& from, Owner& to) const
    {
        for (const bool last : {false, true})
            for (const Field<Owner>& f : fields_)
                if (f.decodedLast == last && f.written && f.archived && f.copied && !f.byHand())
                    f.set(to, f.get(from));
    }

private:
    template <class C, class A> static std::decay_t<A> argumentOf(void (C::*)(A));
    template <class T> static tsl::Value toValue(const T& x)
    {
        if constexpr (std::is_same_v<T, bool>)
            return tsl::Value(x);
        else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>)
            return tsl::Value(static_cast<long long>(x));
        else if constexpr (std::is_floating_point_v<T>)
            return tsl::Value(static_cast<double>(x));
        else
            return tsl::Value(x);
    }
    template <class T> static T fromValue(const tsl::Value& v)
    {
        if constexpr (std::is_same_v<T, bool>)
            return v.toBool();
        else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>)
            return static_cast<T>(v.toInt());
        else if constexpr (std::is_floating_point_v<T>)
            return static_cast<T>(v.toDouble());
        else if constexpr (std::is_same_v<T, tsl::Value>)
            return v;
        else
            return v.toString();
    }

    std::vector<Field<Owner>> fields_;
};

} // namespace tsl
