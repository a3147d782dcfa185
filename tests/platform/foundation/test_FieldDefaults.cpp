// A settings value reached through its owner, and user defaults named on
// a field: a new owner takes each usable default in the field's form, and
// a default the field's type or range refuses keeps the owner's value.

#include "FieldDefaults.h"

#include "DefaultsStorage.h"
#include "FieldTable.h"
#include "KeyedArchiver.h"
#include "KeyedUnarchiver.h"
#include "UserDefaults.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

struct Settings {
    std::int32_t window = 0;
    bool guard = false;
    double overlap = 0.0;
    std::string label = "none";
    // Compares all four members, the real one exactly, so a single changed setting fails a
    // comparison of whole values.
    bool operator==(const Settings&) const = default;
};

struct Owner {
    Settings settings;
    int other = 0;
};

const std::vector<std::string> kWindowTitles {"Rectangular", "Hann", "Hamming"};

const tsl::FieldTable<Owner>& table()
{
    // Built on the first call and shared by all tests afterwards, so the table must not be changed
    // once returned.
    static const tsl::FieldTable<Owner> t = [] {
        tsl::FieldTable<Owner> t;
        // Two member pointers are followed in turn, first to the settings inside the owner and
        // then to the field inside the settings.
        t.member("WindowKey", tsl::FieldType::Int32, &Owner::settings, &Settings::window)
            .within(0, 2)
            .userDefault("ToolDefaultWindowKey", [](const tsl::Value& v) -> std::optional<tsl::Value> {
                // The default is stored as a title but the field holds its index, so "Hamming"
                // becomes 2. A title not in the list gives no value, which counts as a refusal and
                // leaves the field alone.
                for (std::size_t i = 0; i < kWindowTitles.size(); ++i)
                    if (v.toString() == kWindowTitles[i])
                        return tsl::Value(static_cast<long long>(i));
                return std::nullopt;
            });
        t.member("GuardKey", tsl::FieldType::Bool, &Owner::settings, &Settings::guard)
            .userDefault("ToolDefaultGuardKey");
        t.member("OverlapKey", tsl::FieldType::Double, &Owner::settings, &Settings::overlap)
            .within(0, 99)
            .userDefault("ToolDefaultOverlapKey");
        t.member("LabelKey", tsl::FieldType::String, &Owner::settings, &Settings::label);
        t.member("OtherKey", tsl::FieldType::Int32, &Owner::other);
        return t;
    }();
    return t;
}

tsl::UserDefaults defaultsWith(const tsl::Dictionary& stored)
{
    return tsl::UserDefaults(std::make_unique<tsl::MemoryDefaultsStorage>(stored));
}

} // namespace

TEST(FieldDefaults, MembersOfTheSettingsValueEncodeDecodeAndCopy)
{
    Owner filled;
    filled.settings = {2, true, 50.0, "Left"};
    filled.other = 3;
    tsl::KeyedArchiver archiver;
    table().encode(archiver, filled);
    const tsl::KeyedUnarchiver unarchiver(archiver.encodedData());
    // The nested field is written under its own key at the top level; the settings value adds no
    // level to the archive.
    EXPECT_EQ(unarchiver.decodeInt32("WindowKey"), 2);
    Owner read;
    EXPECT_TRUE(table().decode(unarchiver, read).empty());
    EXPECT_EQ(read.settings, filled.settings);
    EXPECT_EQ(read.other, 3);

    Owner copied;
    table().copy(filled, copied);
    EXPECT_EQ(copied.settings, filled.settings);
    // Looks a field up by the name of its user default rather than its archive key. A field
    // declared without a default is not found this way, even when asked for by its archive key.
    EXPECT_EQ(table().defaultsField("ToolDefaultOverlapKey"), table().field("OverlapKey"));
    EXPECT_EQ(table().defaultsField("LabelKey"), nullptr);
}

TEST(FieldDefaults, ANewOwnerTakesEachUsableDefault)
{
    struct Case {
        const char* what;
        tsl::Dictionary stored;
        Settings expected;
        std::vector<std::string> refused;
    };
    const Settings none;
    // The refused names come in the table's order, not sorted: the window's key precedes the
    // overlap's. Texts are converted to the field's type, so "YES" turns the guard on and "25"
    // gives 25.0, while "half" and a data block are refused.
    const Case cases[] = {
        {"nothing stored", {}, none, {}},
        {"every key, the window by its title",
         {{"ToolDefaultWindowKey", tsl::Value("Hamming")},
          {"ToolDefaultGuardKey", tsl::Value(1)},
          {"ToolDefaultOverlapKey", tsl::Value(62.5)}},
         {2, true, 62.5, "none"},
         {}},
        {"registered texts",
         {{"ToolDefaultGuardKey", tsl::Value("YES")}, {"ToolDefaultOverlapKey", tsl::Value("25")}},
         {0, true, 25.0, "none"},
         {}},
        {"out of range or unknown",
         {{"ToolDefaultWindowKey", tsl::Value("Kaiser")}, {"ToolDefaultOverlapKey", tsl::Value(150.0)}},
         none,
         {"ToolDefaultWindowKey", "ToolDefaultOverlapKey"}},
        {"of another kind",
         {{"ToolDefaultOverlapKey", tsl::Value("half")}, {"ToolDefaultGuardKey", tsl::Value(tsl::Data {1})}},
         none,
         {"ToolDefaultGuardKey", "ToolDefaultOverlapKey"}},
    };
    for (const Case& c : cases) {
        // A fresh owner for each case keeps values taken in one from hiding a refusal in the next.
        const tsl::UserDefaults defaults = defaultsWith(c.stored);
        Owner owner;
        EXPECT_EQ(tsl::applyUserDefaults(table(), owner, defaults), c.refused) << c.what;
        EXPECT_EQ(owner.settings, c.expected) << c.what;
    }
}
