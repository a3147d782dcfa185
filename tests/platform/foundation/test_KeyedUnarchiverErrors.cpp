/*
 * Feeds broken, foreign and hostile archives to KeyedUnarchiver and checks that each ends in an
 * ArchiveError with a fitting message. The bytes come from two sources: a real archive written by
 * KeyedArchiver and then damaged, or hand-built property lists from BplistBuilder for faults the
 * writer would not produce. A table pairs such bytes with a piece of the expected message, and one
 * shared loading routine runs over them. Further tests check that the undamaged archive loads,
 * that thousands of randomly damaged copies give no other kind of exception, and that reader and
 * writer agree on the depth limit.
 */
#include "ArchiveError.h"
#include "ArchiveTestClasses.h"
#include "BplistBuilder.h"
#include "KeyedArchiver.h"
#include "KeyedUnarchiver.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using tsl::ArchiveError;
using tsl::KeyedArchiver;
using tsl::KeyedUnarchiver;
using Ref = BplistBuilder::Ref;

namespace {

// What a loader does: open the archive, then read an object graph and plain
// values from its top level.
void load(const tsl::Data& bytes)
{
    // The order matters to the table: cases that hold only "count" or "value" reach their error
    // only if the absent keys read before them are passed over without one.
    KeyedUnarchiver u(bytes);
    auto root = u.decodeOwnedObject<TestNode>("root");
    u.decodeInt32("count");
    u.decodeValue("value");
}

// The graph has a child list, a non-ASCII name and a peer link from one child to the other, so the
// same object is referred to twice. "block" is written but not read by load.
tsl::Data realArchive()
{
    TestNode root("device");
    TestNode* in = root.add("input \xC2\xB5");
    root.add("output")->peer = in;
    KeyedArchiver a;
    a.encodeObject("root", &root);
    a.encodeInt32("count", 3);
    a.encodeValue("value", tsl::Dictionary {{"FS", 1.0}, {"list", tsl::Array {tsl::Value(1), tsl::Value("x")}}});
    const float block[] = {1.0f, 2.0f};
    a.encodeFloatBlock("block", block, 2);
    return a.encodedData();
}

tsl::Data bytesOf(const std::string& s) { return tsl::Data(s.begin(), s.end()); }

// The standard fixes the output of mt19937 for a given seed, so a case gets the same bytes on
// every platform. Each byte is the low eight bits of one draw.
tsl::Data randomBytes(std::size_t n, std::uint32_t seed)
{
    std::mt19937 rng(seed);
    tsl::Data d(n);
    for (auto& b : d)
        b = static_cast<std::uint8_t>(rng());
    return d;
}

// An archive whose top level holds the given entries and whose object table
// holds the given records.
tsl::Data archiveWith(BplistBuilder& b, const std::vector<std::pair<std::string, Ref>>& top,
                      const std::vector<Ref>& records, std::int64_t version = 1)
{
    // References count records from 1: with a single record, b.uid(1) means that record.
    const Ref topRef = b.dict(top);
    return b.build(b.archive(topRef, records, version));
}

struct Case {
    const char* name;
    tsl::Data bytes;
    // Only a part of the error text, searched for as a substring, so the rest of the wording may
    // change freely.
    const char* message;
};

std::vector<Case> corruptCases()
{
    std::vector<Case> cases;
    const tsl::Data good = realArchive();

    cases.push_back({"empty file", {}, "empty"});
    // A binary property list is read from a trailer at its very end. Cutting the end off makes
    // other bytes stand where the trailer is expected.
    cases.push_back({"truncated to half", tsl::Data(good.begin(), good.begin() + good.size() / 2), "damaged"});
    cases.push_back({"last byte missing", tsl::Data(good.begin(), good.end() - 1), "damaged"});
    cases.push_back({"header only", bytesOf("bplist00"), "damaged"});
    {
        tsl::Data garbage = randomBytes(256, 7);
        // Fixes the first byte so that the data can start neither with the 'b' of the binary
        // header nor with the '<' of XML, whatever the seed gives.
        garbage[0] = 0x17;
        cases.push_back({"garbage bytes", garbage, "not a binary property list"});
    }
    {
        // With a valid header the format check passes, and the failure has to come from the
        // structure behind it.
        tsl::Data garbage = bytesOf("bplist00");
        const tsl::Data tail = randomBytes(300, 11);
        garbage.insert(garbage.end(), tail.begin(), tail.end());
        cases.push_back({"garbage after the header", garbage, "damaged"});
    }
    cases.push_back({"XML property list of another program",
                     bytesOf("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                             "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                             "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                             "<plist version=\"1.0\"><dict><key>CFBundleName</key><string>Other</string>"
                             "</dict></plist>\n"),
                     "XML"});
    {
        BplistBuilder b;
        cases.push_back({"binary property list of another program",
                         b.build(b.dict({{"CFBundleName", b.string("Other")}})), "not an archive of this application"});
    }
    {
        BplistBuilder b;
        cases.push_back({"array at the root", b.build(b.array({b.string("$archiver")})), "not an archive"});
    }
    {
        BplistBuilder b;
        // Has the same four top-level keys but another archiver name. The version is far above 1
        // too, so the expected message requires the name to be checked before the version.
        const Ref root = b.dict({{"$archiver", b.string("NSKeyedArchiver")},
                                 {"$version", b.integer(100000)},
                                 {"$top", b.dict({})},
                                 {"$objects", b.array({b.string("$null")})}});
        cases.push_back({"keyed archive of another archiver", b.build(root), "not an archive"});
    }
    {
        BplistBuilder b;
        cases.push_back({"newer format", archiveWith(b, {}, {}, 2), "newer version"});
    }
    {
        BplistBuilder b;
        // Name and version are accepted here, so the missing parts count as damage and not as a
        // foreign file.
        const Ref root = b.dict({{"$archiver", b.string("TessalineKeyedArchiver")}, {"$version", b.integer(1)}});
        cases.push_back({"no top level or object table", b.build(root), "damaged"});
    }
    {
        BplistBuilder b;
        const Ref record = b.dict({{"$class", b.string("NoSuchClass")}});
        cases.push_back(
            {"unknown class", archiveWith(b, {{"root", b.uid(1)}}, {record}), "unknown class 'NoSuchClass'"});
    }
    {
        BplistBuilder b;
        cases.push_back({"reference to a missing object", archiveWith(b, {{"root", b.uid(9)}}, {}), "does not hold"});
    }
    {
        BplistBuilder b;
        const Ref record = b.string("not a record");
        cases.push_back(
            {"object record that is not a dictionary", archiveWith(b, {{"root", b.uid(1)}}, {record}), "damaged"});
    }
    {
        BplistBuilder b;
        const Ref record = b.dict({{"name", b.string("x")}});
        cases.push_back({"object record without class", archiveWith(b, {{"root", b.uid(1)}}, {record}), "damaged"});
    }
    {
        BplistBuilder b;
        cases.push_back({"key of the wrong type", archiveWith(b, {{"count", b.string("seven")}}, {}), "'count'"});
    }
    {
        BplistBuilder b;
        // The expected message names the class, so an error raised while an object decodes must
        // tell which object it was in.
        const Ref record = b.dict({{"$class", b.string("TestNode")}, {"children", b.string("none")}});
        cases.push_back({"wrong type inside an object", archiveWith(b, {{"root", b.uid(1)}}, {record}),
                         "in an object of class 'TestNode'"});
    }
    {
        BplistBuilder b;
        const Ref record = b.dict({{"$class", b.string("TestNode")}, {"children", b.array({b.integer(1)})}});
        cases.push_back(
            {"number in a list of objects", archiveWith(b, {{"root", b.uid(1)}}, {record}), "not an object"});
    }
    {
        BplistBuilder b;
        // TestOther has to be a class the unarchiver knows; otherwise this case and the next would
        // end in the unknown class error.
        const Ref record = b.dict({{"$class", b.string("TestOther")}});
        cases.push_back(
            {"object where a plain value belongs", archiveWith(b, {{"value", b.uid(1)}}, {record}), "plain value"});
    }
    {
        BplistBuilder b;
        const Ref record = b.dict({{"$class", b.string("TestOther")}});
        cases.push_back(
            {"object of another class", archiveWith(b, {{"root", b.uid(1)}}, {record}), "not of the expected kind"});
    }
    {
        // 100000 arrays inside one another: far beyond any stack.
        BplistBuilder b;
        // References are object indexes in order of creation, so array i can point to i + 1 before
        // that exists. Object 0 is the outermost array and object 99999 the empty one. Nothing
        // else may be added to this builder first, or the indexes shift.
        const int depth = 100000;
        for (int i = 0; i < depth - 1; ++i)
            b.array({static_cast<Ref>(i + 1)});
        b.array({});
        cases.push_back({"deep nesting", b.build(0), "nested too deeply"});
    }
    {
        // 40 levels, each holding the next twice: 2^40 nodes once expanded.
        BplistBuilder b;
        // Objects 0 to 39 are arrays and object 40 is the number, so a file of only 41 objects is
        // enough. Its size gives no warning of the expansion.
        for (int i = 0; i < 40; ++i)
            b.array({static_cast<Ref>(i + 1), static_cast<Ref>(i + 1)});
        b.integer(1);
        cases.push_back({"shared sub-objects expanding exponentially", b.build(0), "expands too far"});
    }
    {
        BplistBuilder b;
        b.array({0});
        cases.push_back({"array that contains itself", b.build(0), "contains itself"});
    }
    {
        // Each object owns the next as its child: 300 objects decoded inside one another.
        BplistBuilder b;
        std::vector<Ref> records;
        const int chain = 300;
        for (int i = 0; i < chain; ++i) {
            // Record i is reference i + 1, so its child is i + 2: the root, uid(1), holds uid(2),
            // and the last record, uid(300), has an empty list. The records lie side by side in
            // the object table, so the depth arises only while objects are decoded, not while the
            // property list is parsed.
            const Ref list = i + 1 < chain ? b.array({b.uid(static_cast<std::uint32_t>(i + 2))}) : b.array({});
            records.push_back(b.dict({{"$class", b.string("TestNode")}, {"children", list}}));
        }
        cases.push_back(
            {"objects nested too deeply", archiveWith(b, {{"root", b.uid(1)}}, records), "nested too deeply"});
    }
    {
        BplistBuilder b;
        const Ref record = b.dict({{"$class", b.string("TestNode")}, {"children", b.array({b.uid(1)})}});
        cases.push_back(
            {"object that owns itself", archiveWith(b, {{"root", b.uid(1)}}, {record}), "would own itself"});
    }
    {
        BplistBuilder b;
        const Ref parent = b.dict({{"$class", b.string("TestNode")}, {"children", b.array({b.uid(2)})}});
        const Ref child = b.dict({{"$class", b.string("TestNode")}, {"children", b.array({b.uid(1)})}});
        cases.push_back({"two objects owning each other", archiveWith(b, {{"root", b.uid(1)}}, {parent, child}),
                         "would own itself"});
    }
    {
        tsl::Data bad = good;
        // The last byte is the low byte of a big-endian number, so flipping this bit moves the
        // offset by 64.
        bad[bad.size() - 1] ^= 0x40; // offset table offset
        cases.push_back({"offset table outside the data", bad, "damaged"});
    }
    {
        BplistBuilder b;
        const Ref key = b.integer(5);
        const Ref value = b.string("v");
        // 0xD1 marks a dictionary with one entry; a four-byte key reference and a four-byte value
        // reference follow. Only the lowest byte of each is filled in, which holds for indexes
        // below 256. Here the key is object 0 and the value object 1. The dictionary is no
        // archive, so the expected message shows that keys are checked before the archive format.
        const Ref dict =
            b.raw({0xD1, 0, 0, 0, static_cast<std::uint8_t>(key), 0, 0, 0, static_cast<std::uint8_t>(value)});
        cases.push_back({"dictionary key that is not text", b.build(dict), "key is not a text"});
    }
    {
        BplistBuilder b;
        // 0x62 marks a UTF-16 text of two units. 0xD800 opens a surrogate pair, but 0x0041, the
        // letter A, cannot complete it.
        cases.push_back(
            {"text with a lone surrogate", b.build(b.raw({0x62, 0xD8, 0x00, 0x00, 0x41})), "invalid character"});
    }
    {
        // libplist itself aborts on such a key.
        BplistBuilder b;
        // The explicit length of 4 keeps the zero; built from the literal alone, the string would
        // end after "Ke".
        const Ref value = b.dict({{std::string("Ke\0y", 4), b.integer(1)}});
        cases.push_back({"dictionary key with a zero character", archiveWith(b, {{"value", value}}, {}),
                         "key holds a zero character"});
    }
    {
        BplistBuilder b;
        // Two UTF-16 units, the letter A and a zero, so the check has to cover this encoding as
        // well as the single-byte one.
        const Ref key = b.raw({0x62, 0x00, 0x41, 0x00, 0x00});
        const Ref value = b.integer(1);
        const Ref dict =
            b.raw({0xD1, 0, 0, 0, static_cast<std::uint8_t>(key), 0, 0, 0, static_cast<std::uint8_t>(value)});
        cases.push_back({"UTF-16 dictionary key with a zero character", b.build(dict), "key holds a zero character"});
    }
    {
        // One level deeper than the archiver writes: it would load and
        // never save again.
        BplistBuilder b;
        Ref value = b.integer(1);
        // The number is a level of its own, so this many arrays around it make kMaxValueDepth + 1
        // levels.
        for (int i = 0; i < tsl::kMaxValueDepth; ++i)
            value = b.array({value});
        cases.push_back({"plain value one level deeper than the writer's limit", archiveWith(b, {{"value", value}}, {}),
                         "nested too deeply"});
    }
    return cases;
}

} // namespace

// Only ArchiveError is caught; another exception type fails the test. A case that loads without
// error is recorded as a failure and the loop goes on, with the trace naming the case.
TEST(KeyedUnarchiver, EveryDamagedOrForeignArchiveGivesAClearError)
{
    for (const Case& c : corruptCases()) {
        SCOPED_TRACE(c.name);
        try {
            load(c.bytes);
            ADD_FAILURE() << "no error";
        } catch (const ArchiveError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

// The cases cut or altered from this archive prove something only if it loads when intact.
TEST(KeyedUnarchiver, TheRealArchiveOfTheErrorTableLoads) { EXPECT_NO_THROW(load(realArchive())); }

// A damaged copy may load or be rejected with ArchiveError; both are fine. The fixed seed repeats
// the same sequence of draws in each run.
TEST(KeyedUnarchiver, DamagedCopiesOfARealArchiveNeverCrash)
{
    const tsl::Data good = realArchive();
    std::mt19937 rng(20240611);
    int rejected = 0;
    for (int i = 0; i < 4000; ++i) {
        tsl::Data d = good;
        switch (rng() % 4) {
        case 0:
            // Flips one to three bits.
            for (unsigned n = 1 + rng() % 3; n > 0; --n)
                d[rng() % d.size()] ^= static_cast<std::uint8_t>(1u << (rng() % 8));
            break;
        // The new size is below the old one and may be 0.
        case 1: d.resize(rng() % d.size()); break;
        // The byte may already have this value, which leaves the copy intact.
        case 2: d[rng() % d.size()] = (rng() & 1) ? 0xFF : 0x00; break;
        // Inserts in front of an existing byte, so at least the last byte of the trailer moves.
        default: d.insert(d.begin() + static_cast<long>(rng() % d.size()), static_cast<std::uint8_t>(rng())); break;
        }
        try {
            load(d);
        } catch (const ArchiveError&) {
            ++rejected;
        }
    }
    // Some damage can go unnoticed, so no exact count is expected, only proof that the damage
    // reaches the checks.
    EXPECT_GT(rejected, 0);
}

TEST(KeyedUnarchiver, TheDeepestValueItReadsIsWrittenAgain)
{
    // Each array is one level, and so is the number inside the last.
    tsl::Value value(1);
    for (int i = 0; i < tsl::kMaxValueDepth - 1; ++i)
        value = tsl::Value(tsl::Array {value});
    KeyedArchiver first;
    first.encodeValue("value", value);
    const tsl::Data bytes = first.encodedData();

    KeyedUnarchiver u(bytes);
    const tsl::Value read = u.decodeValue("value");
    KeyedArchiver second;
    EXPECT_NO_THROW(second.encodeValue("value", read));
    // Equal bytes show that reading lost nothing and that the writer gives the same output for the
    // same value.
    EXPECT_EQ(second.encodedData(), bytes);

    KeyedArchiver deeper;
    // One more array exceeds the limit, which shows that the value above sat exactly on it.
    EXPECT_THROW(deeper.encodeValue("value", tsl::Value(tsl::Array {value})), ArchiveError);
}
