// The field table: keys written in declaration order with their types,
// stored values admitted by type and range (a refused one keeps the owner's
// value), fields newer than the archive skipped, legacy keys read and never
// written, setters called through accessors and in their decoding order.

#include "FieldTable.h"

#include "ArchiveClassRegistry.h"
#include "ArchiveError.h"
#include "ArchiveFormat.h"

#include <gtest/gtest.h>

#include <plist/plist.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Settings {
    bool on = false;
    std::int32_t mode = 0;
    std::int64_t length = 0;
    double overlap = 0.0;
    std::string label;
    // Held as a general value so that it can be absent, or text instead of a number.
    tsl::Value lines;
    std::int32_t legacy = 0;
    std::int32_t recent = 0;
};

const tsl::FieldTable<Settings>& table()
{
    static const tsl::FieldTable<Settings> t = [] {
        tsl::FieldTable<Settings> t;
        t.member("OnKey", tsl::FieldType::Bool, &Settings::on);
        // Both bounds belong to the range: 3 is admitted and 4 refused.
        t.member("ModeKey", tsl::FieldType::Int32, &Settings::mode).within(0, 3);
        t.member("LengthKey", tsl::FieldType::Int64, &Settings::length).within(1, 1 << 20);
        // The range includes 100, and the extra condition then takes the upper bound out again, so
        // 99.9 passes and 100.0 is refused. A stored value has to satisfy both.
        t.member("OverlapKey", tsl::FieldType::Double, &Settings::overlap).within(0, 100).accepting([](const auto& v) {
            return v.toDouble() < 100.0;
        });
        t.member("LabelKey", tsl::FieldType::String, &Settings::label);
        t.member("LinesKey", tsl::FieldType::Number, &Settings::lines).writtenWhenPresent();
        // Encoding skips this field, but decoding still takes the key when an archive has it.
        t.member("LegacyKey", tsl::FieldType::Int32, &Settings::legacy).readOnlyFromOlderArchives();
        // Read only when the archive's recorded build is 40 or later. An archive that records no
        // build is read in full, as the round trip below relies on.
        t.member("RecentKey", tsl::FieldType::Int32, &Settings::recent).since(40);
        return t;
    }();
    return t;
}

// Each value lies inside its field's range and differs from the type's initial value, so a test
// can tell a kept value from one that was reset.
Settings sample()
{
    Settings s;
    s.on = true;
    s.mode = 2;
    s.length = 4096;
    s.overlap = 62.5;
    s.label = "Left";
    s.lines = tsl::Value(800);
    s.legacy = 7;
    s.recent = 3;
    return s;
}

tsl::Data encoded(const Settings& s, const std::string& build = {})
{
    // The build is written only when one is given, which lets a test choose between an archive of
    // a known age and one that says nothing about it.
    tsl::KeyedArchiver archiver;
    if (!build.empty())
        archiver.encodeString(tsl::kRevisionKey, build);
    table().encode(archiver, s);
    return archiver.encodedData();
}

// The top-level keys of an archive in the order the file holds them,
// read with libplist.
std::vector<std::string> keysInFile(const tsl::Data& bytes)
{
    std::vector<std::string> keys;
    // Stays null when the bytes cannot be parsed; top and the iterator then stay null too, the
    // loop does not run and the result is empty.
    plist_t root = nullptr;
    plist_from_bin(reinterpret_cast<const char*>(bytes.data()), static_cast<uint32_t>(bytes.size()), &root);
    // Belongs to the root and is released with it, so it must not be freed separately.
    plist_t top = root ? plist_dict_get_item(root, "$top") : nullptr;
    plist_dict_iter it = nullptr;
    if (top)
        plist_dict_new_iter(top, &it);
    // The iterator stands as the loop condition because it exists only if the top dictionary was
    // found. The end of the entries is seen inside, when libplist hands back a null key.
    for (char* key = nullptr; it;) {
        plist_t item = nullptr;
        plist_dict_next_item(top, it, &key, &item);
        if (!key)
            break;
        keys.emplace_back(key);
        // libplist allocates a new copy of each key and leaves freeing it to the caller; the item
        // stays part of the tree.
        free(key);
    }
    // The iterator is a plain allocation of its own, and freeing a null one does nothing.
    free(it);
    plist_free(root);
    return keys;
}

} // namespace

TEST(FieldTable, WritesEveryWrittenFieldWithItsTypeAndReadsItBack)
{
    const tsl::Data bytes = encoded(sample());
    // The bytes are decoded without the table first, so a wrong stored type shows even where the
    // table would convert it back.
    const tsl::KeyedUnarchiver u(bytes);
    EXPECT_EQ(u.decodeValue("OnKey").type(), tsl::Value::Type::Bool);
    EXPECT_EQ(u.decodeValue("ModeKey").type(), tsl::Value::Type::Integer);
    EXPECT_EQ(u.decodeValue("OverlapKey").type(), tsl::Value::Type::Real);
    EXPECT_EQ(u.decodeValue("LabelKey").type(), tsl::Value::Type::String);
    EXPECT_EQ(u.decodeValue("LinesKey"), tsl::Value(800));
    EXPECT_FALSE(u.containsKey("LegacyKey")) << "read from older archives only";

    Settings back;
    EXPECT_TRUE(table().decode(u, back).empty());
    EXPECT_TRUE(back.on);
    EXPECT_EQ(back.mode, 2);
    EXPECT_EQ(back.length, 4096);
    EXPECT_EQ(back.overlap, 62.5);
    EXPECT_EQ(back.label, "Left");
    EXPECT_EQ(back.lines, tsl::Value(800));
    // The sample holds 7 here, but the key was never written, so the new object keeps its initial
    // 0.
    EXPECT_EQ(back.legacy, 0);
    EXPECT_EQ(back.recent, 3);
}

TEST(FieldTable, KeysKeepTheirDeclaredOrderInTheFile)
{
    const std::vector<std::string> keys = keysInFile(encoded(sample()));
    const std::vector<std::string> declared = {"OnKey",    "ModeKey",  "LengthKey", "OverlapKey",
                                               "LabelKey", "LinesKey", "RecentKey"};
    std::vector<std::string> ours;
    // The file may hold keys that the table did not write. Only the declared ones are kept, in the
    // order met, so a missing, repeated or misplaced key makes the comparison fail.
    for (const std::string& key : keys)
        if (std::find(declared.begin(), declared.end(), key) != declared.end())
            ours.push_back(key);
    EXPECT_EQ(ours, declared);
}

TEST(FieldTable, AnEmptyOptionalValueWritesNothing)
{
    Settings s = sample();
    // A value of no kind stands for "not set", and the key is then left out altogether.
    s.lines = tsl::Value();
    const tsl::KeyedUnarchiver u(encoded(s));
    EXPECT_FALSE(u.containsKey("LinesKey"));
    EXPECT_TRUE(u.containsKey("ModeKey"));
}

TEST(FieldTable, AnEmptyOptionalTextWritesNothing)
{
    tsl::FieldTable<Settings> t;
    // For text, being present means not being empty: "" leaves the key out and "Left" writes it.
    t.member("LabelKey", tsl::FieldType::String, &Settings::label).writtenWhenPresent();
    for (const std::string label : {"", "Left"}) {
        Settings s;
        s.label = label;
        tsl::KeyedArchiver archiver;
        t.encode(archiver, s);
        EXPECT_EQ(tsl::KeyedUnarchiver(archiver.encodedData()).containsKey("LabelKey"), !label.empty()) << label;
    }
}

// Out of range: refused. Of another type: a damaged archive. Neither
// changes a value.
TEST(FieldTable, RefusedStoredValuesKeepThePreviousValue)
{
    struct Case {
        const char* key;
        tsl::Value stored;
        bool damaged;
    };
    // The last column separates two outcomes. A number the field will not take, such as 4 above
    // the limit of 3 or 1.5 for an integer, is refused and named. A value of the wrong kind, or an
    // integer that does not fit 32 bits, makes decoding throw. The length 1 << 21 is 2097152,
    // twice the upper bound of 1048576.
    const Case cases[] = {
        {"ModeKey", tsl::Value(4), false},
        {"ModeKey", tsl::Value(-1), false},
        {"ModeKey", tsl::Value(1.5), false},
        {"LengthKey", tsl::Value(0), false},
        {"LengthKey", tsl::Value(1 << 21), false},
        {"OverlapKey", tsl::Value(100.0), false},
        {"OverlapKey", tsl::Value(-0.5), false},
        {"OverlapKey", tsl::Value(1.0 / 0.0), false},
        {"LinesKey", tsl::Value(2.5), false},
        {"ModeKey", tsl::Value("2"), true},
        {"ModeKey", tsl::Value(static_cast<long long>(INT32_MAX) + 1), true},
        {"OnKey", tsl::Value("yes"), true},
        {"LabelKey", tsl::Value(3), true},
        {"LinesKey", tsl::Value(tsl::Data {1}), true},
    };
    for (const Case& c : cases) {
        tsl::KeyedArchiver archiver;
        archiver.encodeValue(c.key, c.stored);
        const tsl::KeyedUnarchiver u(archiver.encodedData());
        // Starts from the sample rather than from initial values, so that "keeps the previous
        // value" can be seen.
        Settings s = sample();
        if (c.damaged) {
            EXPECT_THROW(table().decode(u, s), tsl::ArchiveError) << c.key;
        } else {
            EXPECT_EQ(table().decode(u, s), std::vector<std::string> {c.key}) << c.key;
        }
        // The other fields are compared too, because their keys are absent from this archive and
        // must not be reset either.
        const Settings kept = sample();
        EXPECT_EQ(s.on, kept.on) << c.key;
        EXPECT_EQ(s.mode, kept.mode) << c.key;
        EXPECT_EQ(s.length, kept.length) << c.key;
        EXPECT_EQ(s.overlap, kept.overlap) << c.key;
        EXPECT_EQ(s.label, kept.label) << c.key;
        EXPECT_EQ(s.lines, kept.lines) << c.key;
    }
}

namespace {

// An object whose settings come from the table, as a tool's window.
struct SettingsHolder : tsl::Archivable {
    // Starting from the sample gives a newly decoded holder a valid value to fall back on when a
    // stored one is refused.
    Settings settings = sample();
    std::string archiveClassName() const override { return "SettingsHolder"; }
    void encode(tsl::KeyedArchiver& archiver) const override { table().encode(archiver, settings); }
    // The list of refused keys is dropped here. The unarchiver notes refusals itself, which is how
    // they still reach its report.
    void decode(tsl::KeyedUnarchiver& unarchiver) override { table().decode(unarchiver, settings); }
};

// Constructed before the tests run, so the class name can be resolved when an archive with holders
// is decoded.
const tsl::ArchiveClassRegistration<SettingsHolder> holderRegistration("SettingsHolder");

} // namespace

// What an open reports: each refused key with the class that holds it,
// once however many objects hold it, and the top level without a class.
TEST(FieldTable, RefusedValuesAreNotedOnceInTheUnarchiversReport)
{
    SettingsHolder first, second, fine;
    // Writing does not check ranges, so 9 and -4 for the mode and 0 for the length reach the
    // archive and are refused on reading.
    first.settings.mode = 9;
    first.settings.length = 0;
    second.settings.mode = -4;
    tsl::KeyedArchiver archiver;
    archiver.encodeObjectArray("holders", std::vector<const SettingsHolder*> {&first, &second, &fine});
    archiver.encodeValue("OverlapKey", tsl::Value(250.0));
    tsl::KeyedUnarchiver u(archiver.encodedData());
    // Refusals are noted as a table decodes, so opening the archive alone reports nothing.
    EXPECT_TRUE(u.refusedValues().empty());

    const auto holders = u.decodeOwnedObjectArray<SettingsHolder>("holders");
    ASSERT_EQ(holders.size(), 3u);
    EXPECT_EQ(holders[0]->settings.mode, sample().mode) << "a refused value keeps the default";
    Settings top = sample();
    EXPECT_EQ(table().decode(u, top), std::vector<std::string> {"OverlapKey"});

    using Refused = tsl::KeyedUnarchiver::RefusedValue;
    // Both modes, 9 and -4, were refused in the same class and give one entry. Entries stand in
    // the order they were first met, and the key read outside any object has an empty class name.
    const std::vector<Refused> expected {
        {"ModeKey", "SettingsHolder"}, {"LengthKey", "SettingsHolder"}, {"OverlapKey", ""}};
    EXPECT_EQ(u.refusedValues(), expected);
}

TEST(FieldTable, BoundsAndTextEntriesAreAdmitted)
{
    tsl::KeyedArchiver archiver;
    archiver.encodeInt32("ModeKey", 3);
    archiver.encodeInt64("LengthKey", 1);
    archiver.encodeDouble("OverlapKey", 0.0);
    // A number field also admits text and keeps it as text, without reading 800 out of it.
    archiver.encodeString("LinesKey", "800 lines");
    archiver.encodeInt32("OnKey", 1);
    const tsl::KeyedUnarchiver u(archiver.encodedData());
    Settings s;
    EXPECT_TRUE(table().decode(u, s).empty());
    EXPECT_EQ(s.mode, 3);
    EXPECT_EQ(s.length, 1);
    EXPECT_EQ(s.lines, tsl::Value("800 lines"));
    EXPECT_TRUE(s.on) << "a bool stored as a number";
}

TEST(FieldTable, OlderArchivesAreNotReadForNewerFieldsAndLegacyKeysAreRead)
{
    Settings stored = sample();
    stored.recent = 9;
    tsl::KeyedArchiver archiver;
    // This archive claims build 12 and yet holds the newer key with 9. Were the key simply
    // missing, keeping 1 would prove nothing about the build.
    archiver.encodeString(tsl::kRevisionKey, "12");
    table().encode(archiver, stored);
    // Added by hand, since the table never writes a legacy key.
    archiver.encodeInt32("LegacyKey", 5);
    const tsl::KeyedUnarchiver old(archiver.encodedData());
    Settings s;
    s.recent = 1;
    table().decode(old, s);
    EXPECT_EQ(s.recent, 1) << "build 12 had no such field";
    EXPECT_EQ(s.legacy, 5);

    // Build 40 is the very build named in since, so the limit itself counts as new enough.
    const tsl::KeyedUnarchiver recent(encoded(stored, "40"));
    Settings r;
    table().decode(recent, r);
    EXPECT_EQ(r.recent, 9);
}

namespace {

// Records the order its setters run in.
class Switches {
public:
    virtual ~Switches() = default;
    bool on() const { return on_; }
    virtual void setOn(bool on)
    {
        on_ = on;
        order.push_back("on");
    }
    double level() const { return level_; }
    void setLevel(double level)
    {
        level_ = level;
        order.push_back("level");
    }
    // Public so that the tests can compare the sequence of calls; the setters append to it and
    // nothing clears it.
    std::vector<std::string> order;

private:
    bool on_ = false;
    double level_ = 0.0;
};

class LoggedSwitches : public Switches {
public:
    void setOn(bool on) override
    {
        // The base setter logs first, so one call through the override leaves "on" and then
        // "override". Calling the base version directly would leave only "on".
        Switches::setOn(on);
        order.push_back("override");
    }
};

} // namespace

TEST(FieldTable, AccessorsCallTheOverridingSetterAndLastFieldsComeLast)
{
    tsl::FieldTable<Switches> t;
    // A pointer to a virtual member function calls the override of the actual object. Being
    // decoded last changes only the reading order; the key is still written first, as declared.
    t.accessor("OnKey", tsl::FieldType::Bool, &Switches::on, &Switches::setOn).decodedAfterTheOthers();
    t.accessor("LevelKey", tsl::FieldType::Double, &Switches::level, &Switches::setLevel);
    LoggedSwitches from;
    from.setOn(true);
    from.setLevel(0.5);
    tsl::KeyedArchiver archiver;
    t.encode(archiver, from);
    const tsl::Data bytes = archiver.encodedData();
    EXPECT_EQ(keysInFile(bytes), (std::vector<std::string> {"OnKey", "LevelKey"})) << "written as declared";

    LoggedSwitches to;
    t.decode(tsl::KeyedUnarchiver(bytes), to);
    // The level is set before the switch although its key comes second in the file, and "override"
    // shows that the derived setter ran.
    EXPECT_EQ(to.order, (std::vector<std::string> {"level", "on", "override"}));
    EXPECT_TRUE(to.on());
    EXPECT_EQ(to.level(), 0.5);
}

namespace {

// A block written by hand between two settings; its reader counts its calls.
struct Recording {
    std::int32_t mode = 0;
    std::vector<float> block;
    double gain = 1.0;
    int reads = 0;
    std::vector<std::string> order;
};

const tsl::FieldTable<Recording>& recordingTable()
{
    static const tsl::FieldTable<Recording> t = [] {
        tsl::FieldTable<Recording> t;
        // Goes through a pair of functions rather than a member pointer, so the setter can also
        // log when it ran.
        t.add(
            "ModeKey", tsl::FieldType::Int32, [](const Recording& r) { return tsl::Value(r.mode); },
            [](Recording& r, const tsl::Value& v) {
                r.mode = static_cast<std::int32_t>(v.toInt());
                r.order.push_back("mode");
            });
        // The table gives this key its place in the order and leaves the content to the two
        // functions, which must name the same key themselves.
        t.byHand(
             "BlockKey",
             [](tsl::KeyedArchiver& a, const Recording& r) {
                 a.encodeFloatBlock("BlockKey", r.block.data(), r.block.size());
             },
             [](const tsl::KeyedUnarchiver& u, Recording& r) {
                 ++r.reads;
                 // The flag says that the bytes need no swapping, which holds because the same
                 // host wrote them.
                 r.block = u.decodeFloatBlock("BlockKey", false);
                 r.order.push_back("block");
             })
            .decodedAfterTheOthers();
        t.member("GainKey", tsl::FieldType::Double, &Recording::gain).within(0, 10);
        // The counter doubles as an ordinary field: it is written and read like the others, and
        // only copy passes over it.
        t.member("TakeKey", tsl::FieldType::Int32, &Recording::reads).leftOutOfCopies();
        return t;
    }();
    return t;
}

} // namespace

TEST(FieldTable, HandWrittenKeysKeepTheirPlaceAndAreReadByTheirReader)
{
    Recording from;
    from.mode = 2;
    from.block = {0.5f, -0.25f};
    from.gain = 3.0;
    tsl::KeyedArchiver archiver;
    recordingTable().encode(archiver, from);
    const tsl::Data bytes = archiver.encodedData();
    EXPECT_EQ(keysInFile(bytes), (std::vector<std::string> {"ModeKey", "BlockKey", "GainKey", "TakeKey"}));

    // The logged order starts empty, so the check below sees only this decoding: the mode first
    // and the block once, after it.
    Recording to;
    EXPECT_TRUE(recordingTable().decode(tsl::KeyedUnarchiver(bytes), to).empty());
    EXPECT_EQ(to.block, from.block);
    EXPECT_EQ(to.gain, 3.0);
    // Once, after the fields it may depend on.
    EXPECT_EQ(to.order, (std::vector<std::string> {"mode", "block"}));
}

TEST(FieldTable, ACopyTakesEverySettingButHandWrittenKeysAndThoseLeftOut)
{
    Recording from;
    from.mode = 3;
    from.block = {1.0f};
    from.gain = 0.5;
    from.reads = 7;
    Recording to;
    // Copying works from owner to owner without an archive. The block has only archive functions
    // and so is not carried over.
    recordingTable().copy(from, to);
    EXPECT_EQ(to.mode, 3);
    EXPECT_EQ(to.gain, 0.5);
    EXPECT_TRUE(to.block.empty()) << "the owner copies its block";
    EXPECT_EQ(to.reads, 0) << "left out of copies";
}
