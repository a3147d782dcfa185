/*
 * Checks the settings store from its lookup rules down to the bytes it writes. UserDefaults lays
 * the user's values over registered ones and hands the user's values to a storage, on
 * synchronize() or on destruction. Tests of the lookup rules use a storage in memory. Tests of
 * persistence write a file in a temporary folder and open a second UserDefaults on the same path,
 * so what they read must have come from disk. The last test takes the binary coding of values
 * alone and feeds it damaged data.
 */
#include "SettingsFileStorage.h"
#include "UserDefaults.h"
#include "ValueCoding.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

using namespace tsl;

namespace {

// Returns the bytes unchanged, without newline conversion. A file that cannot be opened gives an
// empty string, which then fails the comparison with the expected content.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Replaces the whole file. The stream closes on return, so a storage opened afterwards sees all
// the bytes.
void writeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Every kind of value, nested, with keys that the settings layer would
// otherwise mangle: device UIDs carry "/", ":", spaces, "=" and non-ASCII.
Dictionary everyKind()
{
    // Some keys imitate syntax: one looks like a section header, another like a key that is
    // already percent-escaped and would turn into "a/b" if it were unescaped once too often.
    Dictionary perDevice {
        {"AppleHDAEngineInput:1B,0,1,0:1", Dictionary {{"label", "Left mic"}}},
        {"hw:CARD=USB,DEV=0 / capture", Array {1, 2.5, true}},
        {"Gerät Nº 3 — Eingang", "ü€😀"},
        {"", "empty key"},
        {"[General]", 7},
        {"a%2Fb", 8},
    };
    // The numbers are chosen to expose lossy storage. The integer is one past 2^53 in size, which
    // a double cannot hold exactly, and the tiny real is the smallest positive double. True, 1 and
    // 1.0 would merge if the type were not stored.
    return Dictionary {
        {"BoolKey", true},
        {"FalseKey", false},
        {"IntKey", -9007199254740993LL},
        {"OneKey", 1},
        {"OneRealKey", 1.0},
        {"RealKey", 0.1},
        {"TinyKey", 4.9406564584124654e-324},
        {"StringKey", std::string("line1\nline2\t\"quoted\" = ; # [x]")},
        {"EmptyStringKey", std::string()},
        {"DataKey", Data {0, 1, 0xff, 0x7f, 0x80, '\n', '=', '/'}},
        {"EmptyDataKey", Data {}},
        {"EmptyArrayKey", Array {}},
        {"ZEVOAudioDevicesKey", perDevice},
        {"Deep", Array {Array {Dictionary {{"x/y", Array {Data {1}, Dictionary {}}}}}}},
        {"Top/level:key = é", "slash in a top-level key"},
    };
}

// Lets a test look at the store after the defaults that own it are gone.
class SharedStore : public DefaultsStorage {
public:
    // UserDefaults owns its storage through a unique_ptr. This wrapper is what it destroys, while
    // the test's own shared_ptr keeps the inner store and its save count alive.
    explicit SharedStore(std::shared_ptr<MemoryDefaultsStorage> inner) : inner_(std::move(inner)) {}
    bool load(Dictionary& v, std::string& e) override { return inner_->load(v, e); }
    bool save(const Dictionary& v, std::string& e) override { return inner_->save(v, e); }

private:
    std::shared_ptr<MemoryDefaultsStorage> inner_;
};

} // namespace

TEST(UserDefaults, UserValueHidesRegisteredOneUntilRemoved)
{
    UserDefaults d(std::make_unique<MemoryDefaultsStorage>());
    d.registerDefaults({{"OpenRecentProjectKey", 2}, {"FontName", "Helvetica"}});
    EXPECT_EQ(d.integerForKey("OpenRecentProjectKey"), 2);

    // Zero is a value like any other, not a sign of absence, so it hides the registered 2.
    d.setInteger(0, "OpenRecentProjectKey");
    EXPECT_EQ(d.integerForKey("OpenRecentProjectKey"), 0);

    // A later registration replaces registered values, never the user's.
    d.registerDefaults({{"OpenRecentProjectKey", 5}, {"FontName", "DejaVu Sans"}, {"FontSize", 12.0}});
    EXPECT_EQ(d.integerForKey("OpenRecentProjectKey"), 0);
    EXPECT_EQ(d.stringForKey("FontName"), "DejaVu Sans");
    EXPECT_EQ(d.doubleForKey("FontSize"), 12.0);

    // With the user's value gone, the newest registration shows through: 5, not the earlier 2.
    d.removeObjectForKey("OpenRecentProjectKey");
    EXPECT_EQ(d.integerForKey("OpenRecentProjectKey"), 5);

    // Setting none is a removal too.
    d.setString("Courier", "FontName");
    d.setObject(Value(), "FontName");
    EXPECT_EQ(d.stringForKey("FontName"), "DejaVu Sans");

    EXPECT_TRUE(d.objectForKey("NoSuchKey").isNone());
}

TEST(UserDefaults, TypedReadersConvertOrFallBack)
{
    UserDefaults d(std::make_unique<MemoryDefaultsStorage>());
    d.registerDefaults({
        {"yes", "YES"},
        {"no", "NO"},
        {"true", "true"},
        {"spacedOne", "  01"},
        {"zero", "0"},
        {"num", "12.5abc"},
        {"negInt", "-42"},
        {"word", "Helvetica"},
        {"i", 3},
        {"r", 2.75},
        {"b", true},
        {"data", Data {1, 2}},
        {"arr", Array {1}},
        {"dict", Dictionary {{"k", 1}}},
    });

    struct Case {
        const char* key;
        bool b;
        std::int64_t i;
        double d;
        std::string s;
    };
    // Text is read by its leading number: "12.5abc" gives 12 and 12.5, and "  01" gives 1 after
    // the spaces. Words such as "YES" count for the boolean alone and are 0 as numbers. The real
    // 2.75 is cut to 2, not rounded to 3. Numbers and booleans do not turn into text, and
    // containers, data and absent keys give false, 0 and an empty string.
    const Case cases[] = {
        {"yes", true, 0, 0.0, "YES"},
        {"no", false, 0, 0.0, "NO"},
        {"true", true, 0, 0.0, "true"},
        {"spacedOne", true, 1, 1.0, "  01"},
        {"zero", false, 0, 0.0, "0"},
        {"num", true, 12, 12.5, "12.5abc"},
        {"negInt", true, -42, -42.0, "-42"},
        {"word", false, 0, 0.0, "Helvetica"},
        {"i", true, 3, 3.0, ""},
        {"r", true, 2, 2.75, ""},
        {"b", true, 1, 1.0, ""},
        {"data", false, 0, 0.0, ""},
        {"arr", false, 0, 0.0, ""},
        {"dict", false, 0, 0.0, ""},
        {"absent", false, 0, 0.0, ""},
    };
    for (const auto& c : cases) {
        // The rows share the same checks, so the key is added to a failure message to tell which
        // row failed.
        SCOPED_TRACE(c.key);
        EXPECT_EQ(d.boolForKey(c.key), c.b);
        EXPECT_EQ(d.integerForKey(c.key), c.i);
        EXPECT_EQ(d.doubleForKey(c.key), c.d);
        EXPECT_EQ(d.floatForKey(c.key), static_cast<float>(c.d));
        EXPECT_EQ(d.stringForKey(c.key), c.s);
    }
    // The container readers do not convert: a value of another kind gives an empty container.
    EXPECT_EQ(d.dataForKey("data"), (Data {1, 2}));
    EXPECT_TRUE(d.dataForKey("arr").empty());
    EXPECT_EQ(d.arrayForKey("arr"), (Array {1}));
    EXPECT_TRUE(d.arrayForKey("dict").empty());
    EXPECT_EQ(d.dictionaryForKey("dict"), (Dictionary {{"k", 1}}));
    EXPECT_TRUE(d.dictionaryForKey("data").empty());
}

TEST(UserDefaults, WritesOnlyWhenChangedAndOnDestruction)
{
    // The store starts with one value, so that setting the same value again can be told apart from
    // a real change.
    auto s = std::make_shared<MemoryDefaultsStorage>(Dictionary {{"Kept", 1}});
    {
        UserDefaults d(std::make_unique<SharedStore>(s));
        d.registerDefaults({{"Registered", 5}});
        EXPECT_TRUE(d.synchronize());
        EXPECT_EQ(s->saveCount(), 0);

        d.setInteger(1, "Kept"); // the same value: nothing to write
        EXPECT_TRUE(d.synchronize());
        EXPECT_EQ(s->saveCount(), 0);

        d.setDouble(2.0, "New");
        EXPECT_TRUE(d.synchronize());
        EXPECT_EQ(s->saveCount(), 1);
        // Registered values are never written.
        EXPECT_EQ(s->stored(), (Dictionary {{"Kept", 1}, {"New", 2.0}}));

        // Not synchronized on purpose: the second save has to come from the destructor at the end
        // of this block.
        d.removeObjectForKey("Kept");
    }
    EXPECT_EQ(s->saveCount(), 2);
    EXPECT_EQ(s->stored(), (Dictionary {{"New", 2.0}}));
}

TEST(UserDefaults, EveryKindRoundTripsThroughARealFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The folder "sub" does not exist yet, so the storage has to create it before it can write.
    const std::string path = dir.filePath("sub/Tessaline.conf").toStdString();
    const Dictionary values = everyKind();
    {
        UserDefaults d(std::make_unique<SettingsFileStorage>(path));
        for (const auto& [k, v] : values)
            d.setObject(v, k);
        ASSERT_TRUE(d.synchronize());
    }
    UserDefaults fresh(std::make_unique<SettingsFileStorage>(path));
    for (const auto& [k, v] : values) {
        SCOPED_TRACE(k);
        const Value got = fresh.objectForKey(k);
        // The type is compared on its own, so the check does not depend on how equality treats an
        // integer and a real of the same size.
        EXPECT_EQ(got.type(), v.type());
        EXPECT_EQ(got, v);
    }
    // Integer, real and boolean 1 stay three different things.
    EXPECT_EQ(fresh.objectForKey("OneKey").type(), Value::Type::Integer);
    EXPECT_EQ(fresh.objectForKey("OneRealKey").type(), Value::Type::Real);
    EXPECT_EQ(fresh.objectForKey("BoolKey").type(), Value::Type::Bool);

    // Removing a key and writing again leaves it out of the file.
    fresh.removeObjectForKey("Top/level:key = é");
    ASSERT_TRUE(fresh.synchronize());
    // The previous object is still alive here, so the new content must have reached the disk in
    // synchronize(), not in a destructor.
    UserDefaults again(std::make_unique<SettingsFileStorage>(path));
    EXPECT_TRUE(again.objectForKey("Top/level:key = é").isNone());
    EXPECT_EQ(again.dictionaryForKey("ZEVOAudioDevicesKey"), *values.at("ZEVOAudioDevicesKey").dictionary());
}

TEST(UserDefaults, CorruptFileFallsBackAndIsKeptUntilAChange)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.filePath("Tessaline.conf").toStdString();
    // The length is given because the text starts with a zero byte, where construction from a
    // plain literal would stop and leave an empty string.
    const std::string garbage("\x00\x01\x02\xff\xfe garbage [[[ \n=\n", 22);
    writeFile(path, garbage);

    testing::internal::CaptureStderr();
    {
        UserDefaults d(std::make_unique<SettingsFileStorage>(path));
        d.registerDefaults({{"FontName", "Helvetica"}});
        EXPECT_EQ(d.stringForKey("FontName"), "Helvetica");
        // Registering a default is no change by the user. Neither this call nor the destructor may
        // therefore write, and the damaged bytes stay as they were.
        EXPECT_TRUE(d.synchronize());
    }
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(path), std::string::npos) << err;
    EXPECT_EQ(readFile(path), garbage);

    {
        testing::internal::CaptureStderr();
        // The file is read, and the complaint printed, during construction. The first block has
        // checked that message, so here it is captured and dropped.
        UserDefaults d(std::make_unique<SettingsFileStorage>(path));
        testing::internal::GetCapturedStderr();
        // The first real change allows a write. The damaged bytes must survive under the
        // ".corrupt" name before the new file takes the path.
        d.setString("Courier", "FontName");
        EXPECT_TRUE(d.synchronize());
    }
    EXPECT_EQ(readFile(path + ".corrupt"), garbage);
    UserDefaults fresh(std::make_unique<SettingsFileStorage>(path));
    EXPECT_EQ(fresh.stringForKey("FontName"), "Courier");
}

TEST(UserDefaults, UnreadableEntryIsSkippedAndTheRestServes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.filePath("Tessaline.conf").toStdString();
    {
        UserDefaults d(std::make_unique<SettingsFileStorage>(path));
        d.setInteger(7, "Good");
        d.setInteger(8, "Bad");
        ASSERT_TRUE(d.synchronize());
    }
    // Someone edits the file by hand: one entry is now plain text, one is
    // our form cut short.
    std::string text = readFile(path);
    const auto bad = text.find("Bad=");
    ASSERT_NE(bad, std::string::npos);
    const auto eol = text.find('\n', bad);
    // The line of "Bad" is cut out, from its key to its newline, and two lines take its place; the
    // text before and after stays. "Cut" carries the opening bytes of an encoded value with one
    // byte after them, so it starts like a valid entry and ends too soon.
    text = text.substr(0, bad) + "Bad=hello\nCut=@ByteArray(TSV\\x1\\x2)\n" + text.substr(eol + 1);
    writeFile(path, text);

    testing::internal::CaptureStderr();
    UserDefaults d(std::make_unique<SettingsFileStorage>(path));
    const std::string err = testing::internal::GetCapturedStderr();
    // The message has to name both entries, so the user can find them in the file.
    EXPECT_NE(err.find("Bad"), std::string::npos) << err;
    EXPECT_NE(err.find("Cut"), std::string::npos) << err;
    EXPECT_EQ(d.integerForKey("Good"), 7);
    d.registerDefaults({{"Bad", 3}});
    // A skipped entry counts as absent, so the registered value shows through instead of a zero or
    // the damaged text.
    EXPECT_EQ(d.integerForKey("Bad"), 3);
    EXPECT_TRUE(d.objectForKey("Cut").isNone());
}

TEST(UserDefaults, StandardUsesTheStorageGivenForTesting)
{
    auto store = std::make_unique<MemoryDefaultsStorage>(Dictionary {{"FromStore", "x"}});
    // The storage moves into the standard object. This pointer stays usable only until the next
    // useStorageForTesting() replaces it, so its last use comes before that call.
    auto* s = store.get();
    UserDefaults::useStorageForTesting(std::move(store));
    UserDefaults& d = UserDefaults::standard();
    d.registerDefaults({{"Registered", 1}});
    EXPECT_EQ(d.stringForKey("FromStore"), "x");
    d.setBool(true, "Flag");
    EXPECT_TRUE(d.synchronize());
    EXPECT_EQ(s->stored().at("Flag"), Value(true));

    // Starting afresh forgets registrations and reads the new store.
    UserDefaults::useStorageForTesting(std::make_unique<MemoryDefaultsStorage>());
    // The standard object is reset in place, so a reference taken earlier remains good after the
    // storage is changed.
    EXPECT_EQ(&UserDefaults::standard(), &d);
    EXPECT_TRUE(d.objectForKey("Registered").isNone());
    EXPECT_TRUE(d.objectForKey("Flag").isNone());
}

TEST(UserDefaults, ConcurrentReadersAndWritersSeeWholeValues)
{
    UserDefaults d(std::make_unique<MemoryDefaultsStorage>());
    d.registerDefaults({{"List", Array {0, 0, 0}}});
    std::atomic<bool> torn {false};
    std::vector<std::thread> threads;
    // Odd threads write and even ones read, two of each. A writer stores the same number three
    // times, so a list with differing numbers, or of another length, is a mix of two writes.
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 2000; ++i) {
                if (t % 2) {
                    d.setObject(Array {i, i, i}, "List");
                    // Saves now and then, 20 times for each writer, so that saving also overlaps
                    // with reads and writes.
                    if (i % 100 == 0)
                        d.synchronize();
                } else {
                    const Array a = d.arrayForKey("List");
                    if (a.size() != 3 || a[0] != a[1] || a[1] != a[2])
                        torn = true;
                }
            }
        });
    }
    for (auto& th : threads)
        th.join();
    EXPECT_FALSE(torn);
}

TEST(ValueCoding, EveryTruncationAndCorruptionIsRejected)
{
    const Data good = encodeValue(Value(everyKind()));
    ASSERT_EQ(decodeValue(good), Value(everyKind()));
    // Runs from no bytes at all to one byte short of the whole.
    for (std::size_t n = 0; n < good.size(); ++n) {
        Data cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
        EXPECT_FALSE(decodeValue(cut)) << "prefix of " << n << " bytes";
    }
    // A complete value followed by one more byte is refused too: the reader must use up exactly
    // what it is given.
    Data trailing = good;
    trailing.push_back(0);
    EXPECT_FALSE(decodeValue(trailing));

    Data wrongVersion = good;
    // The byte at index 3 is the version, after the three letters; the reader accepts 1.
    wrongVersion[3] = 2;
    EXPECT_FALSE(decodeValue(wrongVersion));

    // A count far beyond the data must not be trusted for allocation.
    Data hugeArray {'T', 'S', 'V', 1, 6, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x7f};
    EXPECT_FALSE(decodeValue(hugeArray));

    // Nesting deep enough to exhaust the stack is refused.
    Data deep {'T', 'S', 'V', 1};
    // Each pair of bytes opens an array with one element, which is the next array, so this nests
    // 100000 levels around the final byte. A reader that recursed without a limit would run out of
    // stack.
    for (int i = 0; i < 100000; ++i) {
        deep.push_back(6);
        deep.push_back(1);
    }
    deep.push_back(0);
    EXPECT_FALSE(decodeValue(deep));

    // Flipping any single byte never crashes the reader.
    for (std::size_t i = 0; i < good.size(); ++i) {
        Data flipped = good;
        // The mask is not zero, so the byte does change. The result is ignored because a flip
        // inside text or data may still leave a valid value.
        flipped[i] ^= 0xa5;
        (void)decodeValue(flipped);
    }
}
