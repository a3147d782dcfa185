#pragma once
// A new owner's settings from the user's defaults: each field that names a
// defaults key takes the stored value, in the field's own form and only
// when its type and range admit it. An absent or unusable default keeps
// the owner's value, so a damaged preferences file never gives a window a
// setting it could not have been given by hand.

#include "FieldTable.h"
#include "UserDefaults.h"
#include "Value.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tsl {

// A value stored as the field's default, as the field takes it; nothing
// when its type or range refuses it (what a preferences page may store).
template <class Owner> std::optional<tsl::Value> defaultFromStored(const Field<Owner>& f, const tsl::Value& stored)
{
    std::optional<tsl::Value> value = f.fromDefaults ? f.fromDefaults(stored) : std::optional<tsl::Value>(stored);
    if (!value)
        return std::nullopt;
    // Registered defaults may be texts ("YES", "12.5"); a number field reads
    // one only when the whole text is a number.
    const bool numeric = f.type != FieldType::String && f.type != FieldType::Number && f.type != FieldType::List;
    if (const std::string* text = value->string(); text && numeric) {
        if (*text == "YES" || *text == "NO") {
            value = tsl::Value(*text == "YES" ? 1LL : 0LL);
        } else {
            char* end = nullptr;
            const double x = std::strtod(text->c_str(), &end);
            if (text->empty() || end != text->c_str() + text->size())
                return std::nullopt;
            value = tsl::Value(x);
        }
    }
    if (!f.storable(*value))
        return std::nullopt;
    return f.admit(*value);
}

// A stored default that names an item of a menu by its title, as the
// item's index (Field::userDefault's conversion); the titles outlive it.
inline std::function<std::optional<tsl::Value>(const tsl::Value&)> titleIndexIn(const std::vector<std::string>& titles)
{
    return [&titles](const tsl::Value& stored) -> std::optional<tsl::Value> {
        const auto at = std::find(titles.begin(), titles.end(), stored.toString());
        if (at == titles.end())
            return std::nullopt;
        return tsl::Value(static_cast<long long>(at - titles.begin()));
    };
}

// The field's default as the field takes it; nothing when the key is
// absent or its value is refused.
template <class Owner> std::optional<tsl::Value> fieldDefault(const Field<Owner>& f, const UserDefaults& defaults)
{
    if (f.defaultsKey.empty())
        return std::nullopt;
    const tsl::Value stored = defaults.objectForKey(f.defaultsKey);
    if (stored.isNone())
        return std::nullopt;
    return defaultFromStored(f, stored);
}

// The field of this archive key, whose user default a preferences page
// binds; a key the table lacks, or a field that names no default, is a
// fault of the page's code.
template <class Owner> const Field<Owner>& defaultsFieldFor(const FieldTable<Owner>& table, const std::string& key)
{
    const Field<Owner>* f = table.field(key);
    if (!f || f->defaultsKey.empty())
        std::abort();
    return *f;
}

// Sets every field that has a usable default; returns the defaults keys
// whose stored values were refused.
template <class Owner>
std::vector<std::string> applyUserDefaults(const FieldTable<Owner>& table, Owner& owner,
                                           const UserDefaults& defaults = UserDefaults::standard())
{
    std::vector<std::string> refused;
    for (const Field<Owner>& f : table.fields()) {
        if (f.defaultsKey.empty() || f.byHand())
            continue;
        if (const std::optional<tsl::Value> value = fieldDefault(f, defaults))
            f.set(owner, *value);
        else if (!defaults.objectForKey(f.defaultsKey).isNone())
            refused.push_back(f.defaultsKey);
    }
    return refused;
}

} // namespace tsl
